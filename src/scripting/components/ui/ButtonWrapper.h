#pragma once

#include "scripting/components/ScriptButton.h"
#include "ui/laf/FilmstripLookAndFeel.h"
#include "ui/widgets/KoToggleButton.h"

#include <memory>

namespace kobu::ScriptCreatedComponentWrappers
{

//==============================================================================
/**
    Shows a script button as a KoToggleButton bound to the script processor's attribute at
    the component's index: a click writes 1 or 0 there, which sets the component's value and
    runs its control callback.

    applyProperty() applies one of the button's own properties to the widget (the wrapper
    base handles visibility, position and the other shared ones); updateAll() applies the
    whole state at once.
*/
class ButtonWrapper
{
public:
    using ScriptButton = ScriptingApi::Content::ScriptButton;

    /** Holds the filmstrip look-and-feel that the widget uses; a new one replaces (and
        deletes) the previous one.
    */
    using FilmstripOwner = std::unique_ptr<FilmstripLookAndFeel>;

    /** The framework colour ids of the component colours, in the order "bgColour",
        "itemColour", "itemColour2", "textColour".
    */
    static constexpr int colourIds[] = { (int) 0xff123535, (int) 0xff123533, (int) 0xff123534, (int) 0xff123536 };

    /** Sets the four framework colours of a widget from the component's colour properties. */
    static void applyColours (juce::Component& widget, const ScriptingApi::Content::ScriptComponent& component);

    /** Applies the property at the index to the widget; indexes the button does not handle
        change nothing.
    */
    static void applyProperty (KoToggleButton& widget, const ScriptButton& component, int index, const juce::var& value,
                               FilmstripOwner& filmstripOwner);

    /** The complete state: enablement, undo, the filmstrip scale, the momentary flag, the
        colours, the text, the toggle state (from the component's value, without
        notification) and the radio group.
    */
    static void updateAll (KoToggleButton& widget, const ScriptButton& component, FilmstripOwner& filmstripOwner);

    /** A new radio group id: the widget switches the other buttons of the group with the same
        parent off when it is on, and toggles on clicks.
    */
    static void setRadioGroup (KoToggleButton& widget, int groupId);

    /** Draws the widget from the component's filmstrip image, when one is loaded; nothing
        otherwise.
    */
    static void updateFilmstrip (KoToggleButton& widget, const ScriptButton& component, FilmstripOwner& owner);
};

} // namespace kobu::ScriptCreatedComponentWrappers
