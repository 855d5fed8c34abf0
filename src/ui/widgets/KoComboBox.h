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

    /** Builds the text label again, unless a LabelRebuildDeferral holds the box. */
    void lookAndFeelChanged() override;

    //==============================================================================
    /**
        While one of these lives, the box does not build its text label again at each colour,
        look-and-feel or parent change (JUCE's combo box makes a new label at each): the last
        one to end builds it once, if anything changed. That label reads the colours, the
        look-and-feel and the parents as they are then, so it is the label the single rebuilds
        would have left; a change after the hold rebuilds as usual.

        Holds nest. Use one around a batch of set-up steps of a box that is not shown yet.
    */
    class LabelRebuildDeferral
    {
    public:
        explicit LabelRebuildDeferral (KoComboBox& box) noexcept;
        ~LabelRebuildDeferral();

    private:
        KoComboBox& box;

        JUCE_DECLARE_NON_COPYABLE (LabelRebuildDeferral)
    };

private:
    juce::Font font;
    int labelRebuildHolds = 0;
    bool labelRebuildPending = false;

    JUCE_DECLARE_NON_COPYABLE (KoComboBox)
};

} // namespace kobu
