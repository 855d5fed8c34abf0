#include "multipage/factory/ui/Choice.h"

#include "multipage/DescriptionValues.h"

namespace kobu::multipage::factory
{

Choice::Choice (Dialog& d, int width, const juce::var& info)
    : LabelledComponent (d, width, info, new SubmenuComboBox (juce::String()))
{
    valueMode = getValueMode (info["ValueMode"]);
    loadFromInfo (info);

    auto& cb = getComboBox();
    cb.setColour (0xff123532, juce::Colour (0x00000000));
    cb.setColour (0xff123533, juce::Colour (0x66333333));
    cb.setColour (0xff123534, juce::Colour (0xfb111111));
    cb.setColour (0xff123535, juce::Colours::white.withAlpha ((juce::uint8) 0x4c));
    cb.setColour (0xff123536, juce::Colour (0xffffffff));

    rebuildLayout();
}

int Choice::getValueMode (const juce::var& modeValue)
{
    if (modeValue.isVoid() || modeValue.isUndefined())
        return 0;

    const auto text = modeValue.toString();

    if (text == "Text")  return 0;
    if (text == "Index") return 1;
    if (text == "ID")    return 2;

    return -1;
}

juce::NamedValueSet Choice::getDefaultProperties() const
{
    return { { "Text", "Label" }, { "ID", "choiceId" }, { "Help", "" },
             { "Items", juce::Array<juce::var> { juce::var ("Option 1"), juce::var ("Option 2") } } };
}

juce::Result Choice::loadFromInfo (const juce::var& info)
{
    LabelledComponent::loadFromInfo (info);

    auto& cb = getComboBox();
    const auto custom = (bool) info["Custom"];

    if (custom != useCustomPopup)
    {
        useCustomPopup = custom;
        cb.setUseCustomPopup (custom);
    }

    cb.clear (juce::dontSendNotification);
    cb.addItemList (getItemsAsStringArray(), 1);

    if (useCustomPopup)
        cb.rebuildPopupMenu();

    return juce::Result::ok();
}

void Choice::postInit()
{
    LabelledComponent::postInit();

    const auto v = getValueFromGlobalState();
    auto& cb = getComboBox();

    const auto emptyText = infoObject["EmptyText"].toString();

    if (cb.getTextWhenNothingSelected() != emptyText)
    {
        cb.setTextWhenNothingSelected (emptyText);
        cb.repaint();
    }

    cb.onChange = [this]
    {
        writeSelection();
        callOnValueChange ("change");
    };

    switch (valueMode)
    {
        // Nothing stored selects nothing (not the first entry).
        case 1:  cb.setSelectedItemIndex (readInt (v, -1), juce::dontSendNotification); break;
        case 2:  cb.setSelectedId (readInt (v, 0), juce::dontSendNotification); break;
        case 0:  cb.setText (v.toString(), juce::dontSendNotification); break;
        default: break;
    }

    cb.refreshTickState();
}

void Choice::writeSelection()
{
    auto& cb = getComboBox();

    switch (valueMode)
    {
        case 2:  writeState (cb.getSelectedId()); break;
        case 1:  writeState (cb.getSelectedItemIndex()); break;
        case 0:  writeState (cb.getText()); break;
        default: break;
    }
}

juce::Result Choice::checkGlobalState (juce::var)
{
    writeSelection();
    return juce::Result::ok();
}

} // namespace kobu::multipage::factory
