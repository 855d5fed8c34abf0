/*
 * Builds a toggle button for a script button and keeps it in step with the component's properties.
 * The constructor binds the widget to the processor and then runs the property pass; later changes
 * arrive singly through updateWidgetProperty() or as a refresh through updateWidget(). Both hand
 * over to static functions that get the widget, the component and the filmstrip owner as
 * arguments. The widget only points at the look-and-feel in that owner, so it has to let go of it
 * before the owner deletes it.
 */
#include "scripting/components/ui/ButtonWrapper.h"

#include "scripting/components/ui/CommonWidgetProperties.h"
#include "scripting/engine/ColourValueFromVar.h"
#include "ui/laf/ExplicitColours.h"
#include "ui/laf/FilmstripLookAndFeel.h"

namespace kobu::ScriptCreatedComponentWrappers
{

using ScriptComponent = ScriptingApi::Content::ScriptComponent;

ButtonWrapper::ButtonWrapper (Holder& holder, int index)
    : ScriptCreatedComponentWrapper (holder, index)
{
    // The component can be missing or of another type, since getScriptButton() is a dynamic_cast.
    // The widget is then still made, with an empty name and no popup.
    auto* sb = getScriptButton();
    const auto name = sb != nullptr ? sb->getName().toString() : juce::String();

    auto b = std::make_unique<KoToggleButton> (name);
    b->isMomentary = false;
    b->setWantsKeyboardFocus (false);
    b->addListener (this);
    b->setup (getProcessor(), index, name);

    // The popup's description reaches the widget only here, when the interface is built.
    if (sb != nullptr && sb->getPopupData().isObject())
        b->setPopupData (sb->getPopupData(), sb->getPopupPosition());

    // Takes the attribute's current value silently, so that building the interface does not count
    // as a click.
    b->updateValue (juce::dontSendNotification);

    // The widget is stored before the property pass because updateWidgetProperty() finds it
    // through getButton() and does nothing while that is null.
    widget = std::move (b);
    applyAllProperties();

    // A button that keeps "ParentCursor" shows the cursor of the panel it lies in, also
    // through components between them that are no panels.
    juce::MouseCursor cursor;

    if (findInheritedMouseCursor (sb, cursor))
        widget->setMouseCursor (cursor);
}

ButtonWrapper::~ButtonWrapper()
{
    if (auto* b = getButton())
    {
        // The filmstrip look-and-feel is a member of this class and goes before the base class and
        // its widget do. The widget is detached first, as JUCE expects no component to use a
        // look-and-feel that is being deleted.
        b->removeListener (this);
        b->setLookAndFeel (nullptr);
    }

    filmstripLookAndFeel.reset();
}

void ButtonWrapper::updateWidget()
{
    auto* b = getButton();
    auto* sb = getScriptButton();

    if (b != nullptr && sb != nullptr)
        updateAll (*b, *sb, filmstripLookAndFeel);
}

void ButtonWrapper::updateWidgetProperty (int index, const juce::var& newValue)
{
    ScriptCreatedComponentWrapper::updateWidgetProperty (index, newValue);

    auto* b = getButton();
    auto* sb = getScriptButton();

    if (b == nullptr || sb == nullptr)
        return;

    if (index == ScriptButton::mouseCursor)
    {
        const auto cursor = getCursorIndexFromName (newValue.toString());
        b->setMouseCursor (cursor == juce::MouseCursor::NormalCursor ? juce::MouseCursor()
                                                                     : juce::MouseCursor ((juce::MouseCursor::StandardCursorType) cursor));
        // Ends here, so a cursor change never reaches applyProperty().
        return;
    }

    applyProperty (*b, *sb, index, newValue, filmstripLookAndFeel);
}

void ButtonWrapper::updateWidgetValue (const juce::var&)
{
    if (auto* b = getButton())
        b->updateValue (juce::dontSendNotification);
}

//==============================================================================

void ButtonWrapper::applyColours (juce::Component& widget, const ScriptComponent& component)
{
    // The order has to match colourIds, as the two arrays are paired by position: at i = 1,
    // itemColour goes to 0xff123533, and at i = 2, itemColour2 goes to 0xff123534. A new colour
    // needs an entry in both arrays and a higher loop limit.
    const int properties[] = { ScriptComponent::bgColour, ScriptComponent::itemColour,
                               ScriptComponent::itemColour2, ScriptComponent::textColour };

    // In one change, under names made once (setColour() looks each one up in JUCE's pool).
    ExplicitColours colours;

    for (int i = 0; i < 4; ++i)
        colours.set (colourIds[i], juce::Colour (getColourValueFromVar (component.getPropertyValueByIndex (properties[i]))));

    colours.applyTo (widget);
}

void ButtonWrapper::setRadioGroup (KoToggleButton& widget, int groupId)
{
    // An unchanged id is skipped. For a new one the notification is synchronous, so buttons of the
    // group that go off have told their listeners before this returns.
    if (groupId != widget.getRadioGroupId())
        widget.setRadioGroupId (groupId, juce::sendNotificationSync);

    // Runs for every id, also 0, which is JUCE's "no group": a button outside a group toggles on
    // clicks too.
    widget.setClickingTogglesState (true);
}

void ButtonWrapper::updateFilmstrip (KoToggleButton& widget, const ScriptButton& component, FilmstripOwner& owner)
{
    const auto* image = component.getFilmstripImage().getData();

    if (image == nullptr || ! image->isValid())
    {
        // The default skin (or a picture that cannot be loaded) takes a strip shown before
        // off the widget; a widget without one keeps its look.
        if (owner != nullptr && &widget.getLookAndFeel() == owner.get())
        {
            // Detach first, then delete; the other order would leave the widget with a
            // look-and-feel that is gone.
            widget.setLookAndFeel (nullptr);
            owner.reset();
        }

        return;
    }

    auto laf = std::make_unique<FilmstripLookAndFeel>();
    // The count is read through its text, so a number and a string both work: 2 and "2" give 2,
    // while text that does not start with a number gives 0.
    const auto strips = component.getPropertyValueByIndex (ScriptButton::numStrips).toString().getIntValue();
    laf->setFilmstripImage (*image, strips, (bool) component.getPropertyValueByIndex (ScriptButton::isVertical));
    laf->stripScale = (float) (double) component.getPropertyValueByIndex (ScriptButton::scaleFactor);

    // The widget switches to the new look-and-feel before the assignment below deletes the
    // previous one. It is fully set up by now, so the widget never draws with a half-configured
    // strip.
    widget.setLookAndFeel (laf.get());
    owner = std::move (laf);
}

void ButtonWrapper::applyProperty (KoToggleButton& widget, const ScriptButton& component, int index, const juce::var& value,
                                   FilmstripOwner& filmstripOwner)
{
    // A true result means that the property has been dealt with. The lambda ignores the single
    // value and sets all four colours again from the component.
    if (CommonWidgetProperties::apply (widget, index, value, [&] { applyColours (widget, component); }))
        return;

    switch (index)
    {
        case ScriptComponent::text:
            if (widget.getButtonText() != value.toString())
            {
                widget.setButtonText (value.toString());
                widget.repaint();
            }
            break;

        case ScriptComponent::saveInPreset:
        case ScriptButton::enableMidiLearn:
            widget.setMidiLearnEnabled ((bool) value);
            break;

        case ScriptButton::filmstripImage:
        case ScriptButton::numStrips:
        case ScriptButton::isVertical:
        case ScriptButton::scaleFactor:
            // The four properties share one path, which ignores the value passed in and builds a
            // new look-and-feel from the component. The component must therefore hold the new
            // value already.
            updateFilmstrip (widget, component, filmstripOwner);
            break;

        case ScriptButton::radioGroup:
            setRadioGroup (widget, (int) value);
            break;

        case ScriptButton::isMomentary:
            widget.isMomentary = (bool) value;
            break;

        case ScriptButton::setValueOnClick:
            widget.setTriggeredOnMouseDown ((bool) value);
            break;

        default:
            break;
    }
}

void ButtonWrapper::updateAll (KoToggleButton& widget, const ScriptButton& component, FilmstripOwner& filmstripOwner)
{
    widget.enableMacroControlledComponent ((bool) component.getPropertyValueByIndex (ScriptComponent::enabled));
    widget.setUseUndoManagerForEvents ((bool) component.getPropertyValueByIndex (ScriptComponent::useUndoManager));

    // Only the scale of a strip already in use is refreshed. A changed image, strip count or
    // direction takes effect through updateFilmstrip(), which this function does not call.
    if (auto* filmstrip = dynamic_cast<FilmstripLookAndFeel*> (&widget.getLookAndFeel()))
        filmstrip->stripScale = (float) (double) component.getPropertyValueByIndex (ScriptButton::scaleFactor);

    widget.isMomentary = (bool) component.getPropertyValueByIndex (ScriptButton::isMomentary);
    applyColours (widget, component);
    applyProperty (widget, component, ScriptComponent::text, component.getPropertyValueByIndex (ScriptComponent::text), filmstripOwner);
    widget.setToggleState ((bool) component.getValue(), juce::dontSendNotification);
    // Comes after the toggle state: a button that is on is already on when it gets a new group id,
    // and so switches the others of that group off.
    setRadioGroup (widget, (int) component.getPropertyValueByIndex (ScriptButton::radioGroup));
}

} // namespace kobu::ScriptCreatedComponentWrappers
