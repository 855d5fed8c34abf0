#pragma once

#include "scripting/components/ScriptPanel.h"
#include "scripting/components/ui/BorderPanel.h"
#include "update/SafeChangeBroadcaster.h"

namespace kobu::ScriptCreatedComponentWrappers
{

//==============================================================================
/**
    The widget of a child panel (ScriptPanel.addChildPanel()) inside the widget of its parent:
    a BorderPanel that replays the child's draw actions at the child's position, size,
    colours and border, shows while the child is visible and hands a copy of each mouse and
    file-drop event to the child's callbacks (once onInit has ended). It takes the child's
    settings as the widget of a top-level panel does (BorderPanelSetup), without the MIDI-learn
    menu, since a child has no slot of its own in the script processor; a dragged child writes
    its new "x" and "y" back; a disabled child takes no clicks. It follows the child's
    setZLevel(), fadeComponent() and repaint() (with its style-sheet state) as the wrapper of a
    top-level component does. A popup child shows while it is
    shown as a popup, and its close button closes it as one. The widgets of the child's own
    children sit inside it, made and removed as the script adds and removes them.

    Property changes of the child (which may come from the script thread) are applied on the
    message thread, and so are its value notifications: a child popup panel shows while it is
    shown as a popup (showAsPopup(), closeAsPopup()). Message thread only.
*/
class ChildPanelWidget : public BorderPanel,
                         public MouseCallbackComponent::Listener,
                         public MouseCallbackComponent::RectangleConstrainer::Listener,
                         public ScriptingApi::Content::ScriptComponent::SubComponentListener,
                         public ScriptingApi::Content::ScriptPanel::AnimationListener,
                         public ScriptingApi::Content::ScriptComponent::ZLevelListener,
                         private juce::ValueTree::Listener,
                         private juce::AsyncUpdater,
                         private SafeChangeListener
{
public:
    using ScriptPanel = ScriptingApi::Content::ScriptPanel;

    explicit ChildPanelWidget (ScriptPanel& childPanel);
    ~ChildPanelWidget() override;

    ScriptPanel* getPanel() const noexcept                          { return panel.get(); }

    /** Applies the child's bounds, colours, border, visibility, enablement, callback level,
        tooltip, opacity, popup menu and its flags, and value range.
    */
    void updateFromPanel();

    /** The widgets of this panel's children, in creation order. */
    const juce::OwnedArray<ChildPanelWidget>& getChildWidgets() const noexcept { return childWidgets; }

    /** Makes the widgets of the children of the panel that are missing inside the parent. */
    static void addMissingChildWidgets (ScriptPanel& parentPanel, juce::Component& parentWidget,
                                        juce::OwnedArray<ChildPanelWidget>& widgets);

    /** Removes the widgets that show the panel. */
    static void removeChildWidgetsOf (ScriptingApi::Content::ScriptComponent* removed,
                                      juce::OwnedArray<ChildPanelWidget>& widgets);

    //==============================================================================
    void mouseCallback (const juce::var& eventObject) override;
    void fileDropCallback (const juce::var& eventObject) override;
    void subComponentAdded (ScriptingApi::Content::ScriptComponent* newComponent) override;
    void subComponentRemoved (ScriptingApi::Content::ScriptComponent* removed) override;

    /** The child's animation (or none) is shown, on the message thread. */
    void animationChanged() override;

    /** Follows the child's paint routine on the message thread, then repaints. */
    void paintRoutineChanged() override;

    /** A drag moved the widget: the child's "x" and then "y" follow, each with a change message. */
    void boundsChanged (const juce::Rectangle<int>& newBounds) override;

    /** Follows the child's paint routine, then repaints. */
    void newPaintActionsAvailable() override;

    /** The child's setZLevel() places the widget among its siblings, as a top-level panel's. */
    void zLevelChanged (ZLevel newLevel) override;

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void handleAsyncUpdate() override                               { updateFromPanel(); }

    /** A value notification of the child (showAsPopup() and closeAsPopup() send one): the
        widget shows exactly while the child is showing.
    */
    void changeListenerCallback (SafeChangeBroadcaster* source) override;
    bool takesEvents() const;

    /** The owner of the broadcaster functions: they end with the widget. */
    juce::Component& asComponent() noexcept                         { return *this; }

    juce::WeakReference<ScriptPanel> panel;
    juce::ValueTree properties;
    juce::OwnedArray<ChildPanelWidget> childWidgets;

    JUCE_DECLARE_NON_COPYABLE (ChildPanelWidget)
};

} // namespace kobu::ScriptCreatedComponentWrappers
