#pragma once

#include "scripting/components/ScriptButton.h"
#include "scripting/components/ui/ScriptCreatedComponentWrapper.h"
#include "ui/laf/FilmstripLookAndFeel.h"
#include "ui/widgets/KoToggleButton.h"

#include <memory>

namespace kobu::ScriptCreatedComponentWrappers
{

//==============================================================================
/**
    Shows a script button as a KoToggleButton bound to the script processor's attribute at
    the component's index: a click writes 1 or 0 there, which sets the component's value and
    runs its control callback (and switches the other buttons of its "radioGroup" off). A
    momentary button is on only while it is pressed. A button given popup data
    (ScriptButton::setPopupData(), before the interface is built) opens that floating-tile
    layout in a popup on a left click.

    The widget follows the button's text, tooltip, colours, MIDI-learn and undo flags,
    filmstrip image, radio group, momentary flag, "setValueOnClick" and mouse cursor. The
    set-up steps are static, so that a widget of one's own can be set up the same way.
*/
class ButtonWrapper : public ScriptCreatedComponentWrapper,
                      public juce::Button::Listener
{
public:
    using ScriptButton = ScriptingApi::Content::ScriptButton;

    /** Holds the filmstrip look-and-feel that the widget uses; a new one replaces (and
        deletes) the previous one.
    */
    using FilmstripOwner = std::unique_ptr<FilmstripLookAndFeel>;

    ButtonWrapper (Holder& holder, int componentIndex);
    ~ButtonWrapper() override;

    void updateWidget() override;
    void updateWidgetProperty (int propertyIndex, const juce::var& newValue) override;

    /** The widget re-reads its attribute (on from 0.5). */
    void updateWidgetValue (const juce::var& newValue) override;

    /** Nothing: the widget writes its attribute itself. */
    void buttonClicked (juce::Button*) override                     {}

    KoToggleButton* getButton() const noexcept                      { return getWidgetAs<KoToggleButton>(); }

    //==============================================================================
    /** The framework colour ids of the component colours, in the order "bgColour",
        "itemColour", "itemColour2", "textColour".
    */
    static constexpr int colourIds[] = { (int) 0xff123535, (int) 0xff123533, (int) 0xff123534, (int) 0xff123536 };

    /** Sets the four framework colours of a widget from the component's colour properties. */
    static void applyColours (juce::Component& widget, const ScriptComponent& component);

    /** Applies one of the button's properties to the widget: the common ones (see
        CommonWidgetProperties) and its own; other indexes change nothing.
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

    /** Draws the widget from the component's filmstrip image, when one is loaded; without
        one, a strip that this owner gave the widget goes and the widget draws its own look.
    */
    static void updateFilmstrip (KoToggleButton& widget, const ScriptButton& component, FilmstripOwner& owner);

private:
    ScriptButton* getScriptButton() const noexcept                  { return dynamic_cast<ScriptButton*> (getScriptComponent()); }

    FilmstripOwner filmstripLookAndFeel;

    JUCE_DECLARE_NON_COPYABLE (ButtonWrapper)
};

} // namespace kobu::ScriptCreatedComponentWrappers
