#include "ui/widgets/KoComboBox.h"

#include "identifiers/StaticTypefaces.h"
#include <utility>

namespace kobu
{

KoComboBox::KoComboBox (const juce::String& name)
    : SubmenuComboBox (name),
      font (StaticTypefaces::getRegularFont (13.0f))
{
    const LabelRebuildDeferral hold (*this);

    addChildComponent (getNumberTag());
    addListener (this);
    setWantsKeyboardFocus (false);

    setDefaultWidgetColours (*this, false);
    setColour (0xff123536, juce::Colour (0xffffffff));
}

KoComboBox::~KoComboBox()
{
    abortTouch();
    removeListener (this);
    setLookAndFeel (nullptr);
}

void KoComboBox::setup (Processor* p, int attributeIndex, const juce::String& parameterName)
{
    const LabelRebuildDeferral hold (*this);
    MacroControlledObject::setup (p, attributeIndex, parameterName);
    setDefaultWidgetColours (*this, true);
}

void KoComboBox::updateValue (juce::NotificationType)
{
    auto* p = getProcessor();

    if (p == nullptr || getParameter() < 0)
        return;

    setEnabled (canBeEditedNow());
    setSelectedId (juce::roundToInt (p->getAttribute (getParameter())), juce::dontSendNotification);
}

juce::NormalisableRange<double> KoComboBox::getRange() const
{
    return { 1.0, juce::jmax (1.0, (double) getNumItems()), 1.0 };
}

ValueToTextConverter KoComboBox::getValueToTextConverter() const
{
    ValueToTextConverter c;
    c.active = true;
    c.itemList.add ("Nothing");

    for (int i = 0; i < getNumItems(); ++i)
        c.itemList.add (getItemText (i));

    return c;
}

void KoComboBox::comboBoxChanged (juce::ComboBox*)
{
    const auto id = getSelectedId();

    if (id == 0 || getProcessor() == nullptr)
        return;

    if (auto* m = getMacroManager())
    {
        const auto slot = findMacroIndex();

        if (slot != -1 && ! isReadOnly())
            m->getMacroControlData (slot)->setValue ((float) (getRange().convertTo0to1 ((double) id) * 127.0));
    }

    if (! checkLearnMode())
        setAttributeWithUndo (false, (float) id, -1.0f);
}

void KoComboBox::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isLeftButtonDown())
    {
        showAutomationPopup();
        return;
    }

    startTouch (e.getPosition());
    checkLearnMode();
    SubmenuComboBox::mouseDown (e);
}

void KoComboBox::mouseUp (const juce::MouseEvent& e)
{
    abortTouch();
    SubmenuComboBox::mouseUp (e);
}

void KoComboBox::resized()
{
    SubmenuComboBox::resized();
    getNumberTag().setBounds (getLocalBounds());
}

void KoComboBox::lookAndFeelChanged()
{
    if (labelRebuildHolds > 0)
    {
        labelRebuildPending = true;
        return;
    }

    SubmenuComboBox::lookAndFeelChanged();
}

//==============================================================================
KoComboBox::LabelRebuildDeferral::LabelRebuildDeferral (KoComboBox& b) noexcept
    : box (b)
{
    ++box.labelRebuildHolds;
}

KoComboBox::LabelRebuildDeferral::~LabelRebuildDeferral()
{
    if (--box.labelRebuildHolds == 0 && std::exchange (box.labelRebuildPending, false))
        box.lookAndFeelChanged();
}

} // namespace kobu
