/*
 * Builds a combo box for a script combo box and carries property and value changes over to it. The
 * constructor connects the box to the processor and to the popup look-and-feel, then applies the
 * properties and last the value. Later property changes go through applyProperty(), which hands
 * items and fonts to functions that read the whole state from the component again. Item ids count
 * from 1, and the component's value is the id of the selected item.
 */
#include "scripting/components/ui/ComboBoxWrapper.h"

#include "scripting/components/ScriptLabel.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"
#include "scripting/components/ui/ButtonWrapper.h"
#include "scripting/components/ui/CommonWidgetProperties.h"

namespace kobu::ScriptCreatedComponentWrappers
{

using ScriptComponent = ScriptingApi::Content::ScriptComponent;

ComboBoxWrapper::ComboBoxWrapper (Holder& holder, int index)
    : ScriptCreatedComponentWrapper (holder, index)
{
    auto* sc = getScriptComboBox();
    const auto name = sc != nullptr ? sc->getName().toString() : juce::String();

    auto box = std::make_unique<KoComboBox> (name);
    // The reference stays valid after the box has moved into the widget member, since only the
    // ownership changes. The deferral below relies on that, as it lasts until the constructor ends
    // and so covers the property pass and the first value.
    auto& b = *box;

    // The colours and the look-and-feel of the set-up reach the text label in one rebuild.
    const KoComboBox::LabelRebuildDeferral hold (b);

    b.setup (getProcessor(), index, name);
    b.addListener (this);
    b.setLookAndFeel (&popupLookAndFeel);

    widget = std::move (box);
    applyAllProperties();
    // The argument is ignored, as the box reads its value itself. This follows the property pass
    // so that the items are there to select from.
    updateWidgetValue ({});
}

ComboBoxWrapper::~ComboBoxWrapper()
{
    if (auto* box = getComboBox())
    {
        box->removeListener (this);
        // The box lets go of the wrapper's look-and-feel while both still exist.
        box->setLookAndFeel (nullptr);
    }
}

void ComboBoxWrapper::updateWidgetProperty (int index, const juce::var& newValue)
{
    ScriptCreatedComponentWrapper::updateWidgetProperty (index, newValue);

    auto* box = getComboBox();
    auto* sc = getScriptComboBox();

    if (box != nullptr && sc != nullptr)
        applyProperty (*box, popupLookAndFeel, *sc, index, newValue);
}

void ComboBoxWrapper::updateWidgetValue (const juce::var&)
{
    if (auto* box = getComboBox())
        box->updateValue (juce::dontSendNotification);
}

//==============================================================================

void ComboBoxWrapper::applyItems (KoComboBox& widget, const ScriptComboBox& component)
{
    // Clearing also drops the selection, which the last line restores from the component. Nothing
    // here notifies, so new items do not look like a choice by the user.
    widget.clear (juce::dontSendNotification);
    // Ids start at 1 because JUCE keeps 0 for "nothing selected". With the items "Sine", "Saw" and
    // "Square", a value of 2 selects "Saw", and a value of 0 leaves the box showing its
    // placeholder text.
    widget.addItemList (component.getItemList(), 1);

    if (widget.isUsingCustomPopup())
        widget.rebuildPopupMenu();

    widget.setSelectedId ((int) component.getValue(), juce::dontSendNotification);
}

void ComboBoxWrapper::applyFont (KoComboBox& widget, PopupLookAndFeel& laf, const ScriptComboBox& component)
{
    auto* mc = ProcessorWithScriptingContent::getMainControllerOf (component.getScriptProcessor());

    laf.comboBoxFont = ScriptingApi::Content::ScriptLabel::createFont (
        mc,
        component.getPropertyValueByIndex (ScriptComboBox::fontName).toString(),
        component.getPropertyValueByIndex (ScriptComboBox::fontStyle).toString(),
        (float) (double) component.getPropertyValueByIndex (ScriptComboBox::fontSize));

    // The font sits in the look-and-feel, so the box does not notice the change by itself.
    // resized() makes JUCE lay out the text label again, which is where it asks for the font.
    widget.resized();
    widget.repaint();
}

void ComboBoxWrapper::applyProperty (KoComboBox& widget, PopupLookAndFeel& laf, const ScriptComboBox& component,
                                     int index, const juce::var& value)
{
    if (CommonWidgetProperties::apply (widget, index, value, [&] { ButtonWrapper::applyColours (widget, component); }))
        return;

    switch (index)
    {
        case ScriptComponent::text:
            // The component's text is the placeholder shown while no item is selected, not the
            // text of an item. An unchanged one causes no repaint.
            if (widget.getTextWhenNothingSelected() != value.toString())
            {
                widget.setTextWhenNothingSelected (value.toString());
                widget.repaint();
            }
            break;

        case ScriptComboBox::items:
            applyItems (widget, component);
            break;

        case ScriptComboBox::fontName:
        case ScriptComboBox::fontSize:
        case ScriptComboBox::fontStyle:
            applyFont (widget, laf, component);
            break;

        case ScriptComboBox::enableMidiLearn:
            widget.setMidiLearnEnabled ((bool) value);
            break;

        case ScriptComboBox::popupAlignment:
            // Only stored as a named property of the widget; no repaint or menu rebuild follows.
            widget.getProperties().set ("popupAlignment", value);
            break;

        case ScriptComboBox::useCustomPopup:
            if ((bool) value != widget.isUsingCustomPopup())
            {
                // The raw entries go back in before the menu is built from their markup.
                widget.setUseCustomPopup ((bool) value);
                // Needs the new mode to be set already: applyItems() asks isUsingCustomPopup() to
                // decide whether to rebuild the menu. It also selects the current value again.
                applyItems (widget, component);
            }
            break;

        default:
            break;
    }
}

} // namespace kobu::ScriptCreatedComponentWrappers
