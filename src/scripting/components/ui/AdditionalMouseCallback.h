#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "scripting/components/ScriptComponent.h"
#include "scripting/components/ui/ScriptCreatedComponentWrapper.h"
#include "ui/widgets/MouseCallbackComponent.h"

namespace kobu
{

//==============================================================================
/**
    Serves one mouse-listener entry of a script component while its widget is shown: the
    broadcasters that attach to a component's mouse events or context menu are such entries.

    It listens to the widget and every child of it, keeps the events that the entry's level
    asks for (the levels of MouseCallbackComponent: moves at "All Callbacks", entering and
    leaving from "Clicks & Hover", presses, releases and double clicks from "Clicks Only",
    drags from "Clicks, Hover & Dragging" once the mouse moved 4 pixels from the press), and
    calls the entry's callable with [component, event object]. One event object per kind of
    action is kept and filled again by each event of that kind.

    At the level "Context Menu" a press whose button and modifier flags equal the entry's
    shows a menu of the entry's items (after the entry's delay): "{DYNAMIC}" takes the text
    hook's text, an item whose enabled hook answers false is shown greyed out, one whose
    active hook answers true is ticked; headers ("**") and separators ("__") are not counted.
    Choosing item i calls the callable with [component, i]; dismissing the menu calls nothing.

    The wrapper makes one per entry when it applies its properties and deletes them first
    when it goes; delayed events and menus do nothing after that. Message thread only.
*/
class ScriptCreatedComponentWrapper::AdditionalMouseCallback : public juce::MouseListener
{
public:
    using MouseListenerData = ScriptComponent::MouseListenerData;
    using Action = MouseCallbackComponent::Action;
    using EnterState = MouseCallbackComponent::EnterState;

    /** Listens to the widget and its children at once. */
    AdditionalMouseCallback (ScriptComponent* component, juce::Component* widget, const MouseListenerData& entry);
    ~AdditionalMouseCallback() override;

    //==============================================================================
    /** The texts of the menu in the markup of SubmenuComboBox, and the zero-based numbers of
        its ticked items, as the entry's hooks give them now.
    */
    struct MenuContent
    {
        juce::StringArray items;
        juce::Array<int> ticked;

        /** The number of the item behind each menu id (index: the id), -1 for none. The menu
            hands out its ids in the order its items are added, and a sub-menu gathers all
            items of its name where the first of them stands; a text with "**" inside (not at
            its start) is a header there but a numbered item here. So an id and a number differ
            after such a text and around a sub-menu whose items are apart or nested.
        */
        juce::Array<int> itemOfMenuId;
    };

    MenuContent createMenuContent() const;

    /** The menu of the content: its items ticked by their numbers. */
    static juce::PopupMenu createMenu (const MenuContent& content, juce::LookAndFeel* laf);

    /** The number of the item that a chosen menu id stands for, or -1. */
    static int getChosenItem (const MenuContent& content, int menuId);

    /** Whether the menu opened by a press on the clicked component (the widget or one of its
        children) is attached to it, else it opens at the mouse position: a panel's
        "popupMenuAlign" decides; in a dynamic container the nearest element from the clicked
        one up that says it (false when none does); every other widget's menu is attached.
    */
    bool isMenuAlignedTo (juce::Component* clicked) const;

    /** What a script hears as the component of an event on the clicked component: for a
        dynamic container the handle of the nearest element from the clicked component up,
        else (and when no element lies between) the component itself.
    */
    juce::var getSubComponentReference (ScriptComponent& component, juce::Component* clicked) const;

    /** Calls the callable with [component, event object], or [component, menuIndex] at the
        level "Context Menu". Nothing happens when the callable, the component or the widget
        is gone.
    */
    void sendMessage (const juce::MouseEvent& e, Action action, EnterState state, int menuIndex);

    //==============================================================================
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

private:
    /** At once, or after the entry's delay while this object still exists. */
    void sendMessageOrAsync (const juce::MouseEvent& e, Action action, EnterState state, int menuIndex);
    void showPopupMenu (const juce::MouseEvent& e);

    juce::Component::SafePointer<juce::Component> widgetReference;
    juce::WeakReference<ScriptComponent> componentReference;
    MouseListenerData entry;
    juce::var eventObjects[MouseCallbackComponent::numActions];

    JUCE_DECLARE_WEAK_REFERENCEABLE (AdditionalMouseCallback)
    JUCE_DECLARE_NON_COPYABLE (AdditionalMouseCallback)
};

} // namespace kobu
