// A modulation drag marks every slider below a component that shows modulation, however deep,
// and nothing else; other drags change nothing.

#include "WidgetTestHelpers.h"

#include "core/effects/EffectProcessorChain.h"
#include "modules/effects/GainEffect.h"
#include "ui/widgets/KoSlider.h"
#include "ui/widgets/MatrixSliderDrag.h"

namespace kobu::test
{

class MatrixSliderDragTest : public WidgetTest
{
protected:
    static juce::var drag (const char* type, int sourceIndex)
    {
        auto* d = new juce::DynamicObject();
        d->setProperty ("Type", type);
        d->setProperty ("SourceIndex", sourceIndex);
        return juce::var (d);
    }

    static juce::var stateOf (const KoSlider& s)  { return s.getProperties()["modulationDragState"]; }
};

TEST_F (MatrixSliderDragTest, AModulationDragMarksTheSlidersThatShowModulationAndNothingElse)
{
    // The gain effect's gain and width are modulated by its chains, its polarity switch is not.
    auto* gain = new GainEffect (&mc, "Gain");
    sine->getEffectChain()->getHandler()->add (gain, nullptr);

    // root -> { modulated slider, group -> { modulated slider, slider without modulation, unbound slider } }
    juce::Component root, group;
    KoSlider top ("Top"), nested ("Nested"), plain ("Plain"), unbound ("Unbound");
    top.setup (gain, GainEffect::Gain, "Gain");
    nested.setup (gain, GainEffect::Width, "Width");
    plain.setup (gain, GainEffect::InvertPolarity, "InvertPolarity");
    root.addAndMakeVisible (top);
    root.addAndMakeVisible (group);
    group.addAndMakeVisible (nested);
    group.addAndMakeVisible (plain);
    group.addAndMakeVisible (unbound);

    struct Case { const char* type; int source; bool marks; };

    for (const auto& c : { Case { "FileDrag", 2, false }, Case { "ModulationDrag", -1, false }, Case { "ModulationDrag", 2, true } })
    {
        MatrixIds::Helpers::repaintMatrixSlidersOnDrag (root, drag (c.type, c.source), 3);

        EXPECT_EQ (stateOf (top) == juce::var (3), c.marks) << c.type << " " << c.source;
        EXPECT_EQ (stateOf (nested) == juce::var (3), c.marks) << c.type << " " << c.source;
        EXPECT_EQ (stateOf (plain), juce::var (0)) << "a slider that shows no modulation takes no source";
        EXPECT_EQ (stateOf (unbound), juce::var (0)) << "a slider without a module keeps its idle state";
    }

    MatrixIds::Helpers::repaintMatrixSlidersOnDrag (root, drag ("ModulationDrag", 0), 0);
    EXPECT_EQ (stateOf (nested), juce::var (0)) << "the state is stored unchanged, also 0";
}

} // namespace kobu::test
