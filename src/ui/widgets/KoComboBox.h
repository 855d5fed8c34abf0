#pragma once

#include "ui/widgets/MacroControlledObject.h"
#include "ui/widgets/SubmenuComboBox.h"
#include "ui/widgets/TouchAndHoldComponent.h"

namespace kobu
{

/**
    The framework combo box bound to a module attribute: the attribute is the selected item's
    id (1 ... number of items). A choice writes it with one undo step (and moves a macro that
    drives the attribute); a right click or a long press opens the automation menu.
*/
class KoComboBox : public SubmenuComboBox,
                   public juce::ComboBox::Listener,
                   public MacroControlledObject,
                   public TouchAndHoldComponent
{
public:
    explicit KoComboBox (const juce::String& name = {});
    ~KoComboBox() override;

    void setup (Processor* p, int attributeIndex, const juce::String& parameterName) override;
    void updateValue (juce::NotificationType n) override;
    juce::NormalisableRange<double> getRange() const override;

    /** Item list "Nothing" followed by the items' texts. */
    ValueToTextConverter getValueToTextConverter() const override;

    void comboBoxChanged (juce::ComboBox*) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void resized() override;
    void touchAndHold (juce::Point<int>) override                 { showAutomationPopup(); }

private:
    juce::Font font;

    JUCE_DECLARE_NON_COPYABLE (KoComboBox)
};

} // namespace kobu
