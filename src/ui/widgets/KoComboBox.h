#pragma once

#include "update/ui/DummyProfiledComponent.h"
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
                   public dummy::DummyProfiledComponent,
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

    //==============================================================================
    /**
        Holds the label rebuilds of every box made or changed on this thread while it lives, as
        a LabelRebuildDeferral made at the box's construction or first change and ended with the
        batch would: each box that changed meanwhile builds its label once when the batch ends,
        from the colours, look-and-feel and parents it has then. A box deleted meanwhile builds
        none.

        Use one around the build of a whole interface, whose boxes are placed in their parents,
        and those in theirs, and given their look-and-feels after the boxes are made (each of
        these steps would make every box below build its label again), and around its teardown
        (each box would build a label for every ancestor that leaves and for the look-and-feel
        it gives back). Only the outermost batch of a thread holds: one made inside another
        changes nothing, so that the boxes wait for the end of the whole build.
    */
    class LabelRebuildBatch
    {
    public:
        LabelRebuildBatch();
        ~LabelRebuildBatch();

        /** The number of boxes that this batch holds (0 for a batch inside another). */
        int getNumHeldBoxes() const noexcept;

    private:
        friend class KoComboBox;

        /** The batch that the boxes made on this thread join, if any. */
        static LabelRebuildBatch*& getActiveBatch() noexcept;

        bool isActive = false;
        juce::Array<juce::Component::SafePointer<KoComboBox>> heldBoxes;

        JUCE_DECLARE_NON_COPYABLE (LabelRebuildBatch)
    };

private:
    void holdLabelRebuilds() noexcept;
    void releaseLabelRebuilds();

    juce::Font font;
    int labelRebuildHolds = 0;
    bool labelRebuildPending = false;

    JUCE_DECLARE_NON_COPYABLE (KoComboBox)
};

} // namespace kobu
