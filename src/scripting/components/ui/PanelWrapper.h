#pragma once

#include "scripting/components/ScriptPanel.h"
#include "scripting/components/ui/ChildPanelWidget.h"
#include "scripting/components/ui/ScriptCreatedComponentWrapper.h"
#include "scripting/components/ui/BorderPanel.h"

namespace kobu::ScriptCreatedComponentWrappers
{

//==============================================================================
/**
    Shows a script panel as a BorderPanel that replays the draw actions of the panel's paint
    routine: the widget listens to the panel's draw-action handler and repaints whenever a
    paint job has flushed a new list, without running the script again.

    The widget reports mouse and file-drop events at the panel's callback levels
    ("allowCallbacks", the file-drop level and wildcards of setFileDropCallback); the wrapper
    hands a copy of each event object to the panel's callback, since the widget reuses its
    objects for the next event. A dragged panel ("allowDragging") writes its new position back
    to "x" and "y". The cursor follows the panel's setMouseCursor(). A panel given popup data
    (setPopupData(), before the interface is built) opens that floating-tile layout on a
    click, and closes it on the next one. Child panels show inside the widget, each as a
    ChildPanelWidget. While the panel plays a Lottie animation (setAnimation()), the widget
    shows the animation's current frame instead of anything else.

    Message thread only.
*/
class PanelWrapper : public ScriptCreatedComponentWrapper,
                     public MouseCallbackComponent::Listener,
                     public MouseCallbackComponent::RectangleConstrainer::Listener,
                     public ScriptingApi::Content::ScriptPanel::AnimationListener,
                     public ScriptingApi::Content::ScriptComponent::SubComponentListener
{
public:
    using ScriptPanel = ScriptingApi::Content::ScriptPanel;

    PanelWrapper (Holder& holder, int componentIndex);
    ~PanelWrapper() override;

    void updateWidget() override                                    {}
    void updateWidgetProperty (int propertyIndex, const juce::var& newValue) override;
    void updateWidgetValue (const juce::var& newValue) override;

    //==============================================================================
    void mouseCallback (const juce::var& eventObject) override;
    void fileDropCallback (const juce::var& eventObject) override;
    void boundsChanged (const juce::Rectangle<int>& newBounds) override;
    void animationChanged() override;
    void paintRoutineChanged() override;
    void subComponentAdded (ScriptingApi::Content::ScriptComponent* newComponent) override;
    void subComponentRemoved (ScriptingApi::Content::ScriptComponent* removed) override;

    /** The widgets of the panel's child panels, inside this panel's widget. */
    const juce::OwnedArray<ChildPanelWidget>& getChildWidgets() const noexcept { return childWidgets; }

    BorderPanel* getBorderPanel() const noexcept                    { return getWidgetAs<BorderPanel>(); }

    /** The level index of a file-drop level name ("No Callbacks", "Drop Only", ...); 0 for an
        unknown name.
    */
    static int getFileDropLevelIndex (const juce::String& levelName);

    /** The wildcards of a file-drop list ("*.wav;*.aif" or "*.wav, *.aif"). */
    static juce::StringArray parseFileDropPatterns (const juce::String& wildcards);

    /** The image of a drawn cursor: the description's path fitted into a square of
        drawnCursorSize pixels (proportions kept) and filled with its colour, and the hot spot
        at the hit point's share of that size, rounded (kept inside the image).
    */
    struct DrawnCursor
    {
        juce::Image image;
        juce::Point<int> hotSpot;
    };

    static constexpr int drawnCursorSize = 30;

    /** The drawn cursor of a description whose path has a line or curve in it. */
    static DrawnCursor drawCursor (const ScriptPanel::MouseCursorInfo& info);

    /** The standard cursor, or the drawn one, of a cursor description. */
    static juce::MouseCursor createMouseCursor (const ScriptPanel::MouseCursorInfo& info);

private:
    /** A modal popup panel shows above the content component's veil while it is showing, and
        hides with the veil; a click on the veil closes it as a popup. Showing a second one
        closes the first.
    */
    void updateModalPopup (BorderPanel& widget, ScriptPanel& panel);

    ScriptPanel* getScriptPanel() const noexcept                    { return dynamic_cast<ScriptPanel*> (getScriptComponent()); }

    /** Events reach the script only from a panel that its content still holds (or a child
        panel) once onInit has ended.
    */
    bool takesEvents() const;
    void repaintWidgetOnMessageThread();

    juce::OwnedArray<ChildPanelWidget> childWidgets;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PanelWrapper)
    JUCE_DECLARE_NON_COPYABLE (PanelWrapper)
};

} // namespace kobu::ScriptCreatedComponentWrappers
