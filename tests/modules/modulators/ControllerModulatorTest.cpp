#include "ModulatorTestHelpers.h"

#include "complexdata/Table.h"
#include "core/presets/MacroControlBroadcaster.h"
#include "core/presets/MidiControllerAutomationHandler.h"
#include "core/synth/ModulatorSynthChain.h"
#include "modules/modulators/SmoothedModulatorOutput.h"

namespace kobu::test
{

/** The MIDI-driven time-variant modulators, prepared at 48 kHz without smoothing. */
class ControllerModulatorTest : public ModulatorUnitTest
{
protected:
    template <typename T>
    std::unique_ptr<T> make (int smoothTimeIndex)
    {
        auto m = std::make_unique<T> (&mc, "M", Modulation::Gain);
        m->prepareToPlay (48000.0, 512);
        set (*m, smoothTimeIndex, 0.0f);
        return m;
    }

    static float valueAfter (TimeVariantModulator& m, const KobuEvent& e)
    {
        m.handleKobuEvent (e);
        return steps (m, 8).back();
    }
};

TEST_F (ControllerModulatorTest, ControllerSourcesFollowTheirEvents)
{
    struct Case
    {
        float controllerNumber;
        KobuEvent event;
        float inverted;
        float expected;     // -1: the event leaves the value as it was
    };

    const Case cases[] = {
        { 1.0f, controller (1, 127), 0.0f, 1.0f },
        { 1.0f, controller (1, 127), 1.0f, 0.0f },
        { 1.0f, controller (2, 127), 0.0f, -1.0f },
        { 129.0f, pitchBend (8192), 0.0f, 8192.0f / 16383.0f },
        { 129.0f, controller (1, 0), 0.0f, -1.0f },
        { 128.0f, aftertouch (64), 0.0f, 64.0f / 127.0f },
        { 128.0f, controller (1, 0), 0.0f, -1.0f },
    };

    for (const auto& c : cases)
    {
        auto m = make<ControlModulator> (ControlModulator::SmoothTime);
        set (*m, ControlModulator::ControllerNumber, c.controllerNumber);
        set (*m, ControlModulator::Inverted, c.inverted);
        const float before = valueAfter (*m, controller (0, 0));

        EXPECT_NEAR (valueAfter (*m, c.event), c.expected < 0.0f ? before : c.expected, 1.0e-5f) << c.controllerNumber;
    }
}

TEST_F (ControllerModulatorTest, DefaultValueActsAsAMessageOfTheSource)
{
    for (const float number : { 0.0f, 7.0f, 128.0f, 129.0f })
    {
        auto m = make<ControlModulator> (ControlModulator::SmoothTime);
        set (*m, ControlModulator::ControllerNumber, number);
        set (*m, ControlModulator::DefaultValue, 64.0f);
        EXPECT_FLOAT_EQ (m->getTargetValue(), 64.0f / 127.0f) << number;
    }
}

TEST_F (ControllerModulatorTest, LearnTakesTheSourceOfTheNextEventAndUsesThatEvent)
{
    struct Case { KobuEvent event; float number; float expected; };

    // A note-off is no source: learning waits for the next controller, bend or aftertouch.
    const Case cases[] = { { controller (7, 127), 7.0f, 1.0f },
                           { pitchBend (0), 129.0f, 0.0f },
                           { aftertouch (0), 128.0f, 0.0f } };

    for (const auto& c : cases)
    {
        auto m = make<ControlModulator> (ControlModulator::SmoothTime);
        m->enableLearnMode();

        m->handleKobuEvent (KobuEvent (KobuEvent::Type::NoteOff, 1, 60, 0));
        EXPECT_TRUE (m->isInLearnMode());

        EXPECT_NEAR (valueAfter (*m, c.event), c.expected, 1.0e-5f) << c.number;
        EXPECT_EQ (m->getAttribute (ControlModulator::ControllerNumber), c.number);
        EXPECT_FALSE (m->isInLearnMode());

        // Learnt once: a controller of another number no longer moves it.
        EXPECT_NEAR (valueAfter (*m, controller (11, 64)), c.expected, 1.0e-5f) << c.number;
    }
}

TEST_F (ControllerModulatorTest, TableAndInversionMapTheNextValueOnly)
{
    auto m = make<ControlModulator> (ControlModulator::SmoothTime);
    const Table::GraphPoint falling[] = { { 0.0f, 1.0f, 0.5f }, { 1.0f, 0.0f, 0.5f } };
    m->getTable (0)->setGraphPoints (falling, 2, juce::dontSendNotification);

    set (*m, ControlModulator::UseTable, 1.0f);
    EXPECT_NEAR (valueAfter (*m, controller (1, 127)), 0.0f, 1.0e-3f);

    // Switching a setting moves nothing until the next value arrives.
    set (*m, ControlModulator::Inverted, 1.0f);
    EXPECT_NEAR (m->getTargetValue(), 0.0f, 1.0e-3f);
    EXPECT_NEAR (valueAfter (*m, controller (1, 127)), 1.0f, 1.0e-3f);

    // The default value goes through the table and the inversion too.
    set (*m, ControlModulator::DefaultValue, 0.0f);
    EXPECT_NEAR (m->getTargetValue(), 0.0f, 1.0e-3f);

    // A stored state without the table leaves the table as it is.
    auto tree = m->storeAsValueTree();
    tree.setProperty ("UseTable", 0, nullptr);
    tree.removeProperty ("ControllerTableData", nullptr);
    const auto before = m->getTable (0)->exportData();
    m->restoreFromValueTree (tree);
    EXPECT_EQ (m->getTable (0)->exportData(), before);
}

TEST_F (ControllerModulatorTest, MpeUsesTheFirstChannelOnly)
{
    auto m = make<ControlModulator> (ControlModulator::SmoothTime);
    m->onMpeEnabledChanged (true);

    EXPECT_FLOAT_EQ (valueAfter (*m, controller (1, 127, 2)), 1.0f);      // the initial value
    EXPECT_FLOAT_EQ (valueAfter (*m, controller (1, 0, 2)), 1.0f);
    EXPECT_FLOAT_EQ (valueAfter (*m, controller (1, 0, 1)), 0.0f);
}

TEST_F (ControllerModulatorTest, SmoothingGlidesAndNearTargetsJump)
{
    auto m = make<ControlModulator> (ControlModulator::SmoothTime);
    set (*m, ControlModulator::SmoothTime, 200.0f);

    m->handleKobuEvent (controller (1, 0));
    const auto glide = steps (*m, 600);

    // 200 ms is a 5 Hz corner: the value moves towards 0 over many control samples.
    EXPECT_LT (glide[0], 1.0f);
    EXPECT_GT (glide[0], 0.9f);
    EXPECT_LT (glide[599], glide[0]);
    EXPECT_GT (glide[599], 0.0f);

    // Without smoothing the target arrives at the first sample of the next block.
    set (*m, ControlModulator::SmoothTime, 0.0f);
    m->handleKobuEvent (controller (1, 127));
    EXPECT_FLOAT_EQ (steps (*m, 1)[0], 1.0f);
}

TEST (SmoothedModulatorOutput, ABlockBesideASmoothingChangeHoldsTheOutputInsteadOfJumping)
{
    SmoothedModulatorOutput output (1.0f);
    output.prepare (48000.0, 6000.0);
    output.setSmoothingTime (200.0f);
    output.setTarget (0.0f);

    float block[16] = {};
    output.render (block, 16);
    const float reached = block[15];
    ASSERT_TRUE (reached > 0.0f && reached < 1.0f) << reached;

    {
        // Another thread changes the smoothing time: the block neither waits nor jumps.
        const juce::SpinLock::ScopedLockType changing (output.getSmoothingLock());
        output.render (block, 16);

        for (const auto v : block)
            EXPECT_FLOAT_EQ (v, reached);
    }

    output.render (block, 16);
    EXPECT_LT (block[0], reached) << "the glide goes on from where it was held";
    EXPECT_GT (block[15], 0.0f);
}

TEST_F (ControllerModulatorTest, TableDataIsStoredOnlyWhileTheTableIsOn)
{
    auto m = make<ControlModulator> (ControlModulator::SmoothTime);
    EXPECT_FALSE (m->storeAsValueTree().hasProperty ("ControllerTableData"));

    set (*m, ControlModulator::UseTable, 1.0f);
    EXPECT_TRUE (m->storeAsValueTree().hasProperty ("ControllerTableData"));

    auto p = make<PitchwheelModulator> (PitchwheelModulator::SmoothTime);
    EXPECT_FALSE (p->storeAsValueTree().hasProperty ("PitchwheelTableData"));
}

TEST_F (ControllerModulatorTest, PitchWheelSpansTheWheel)
{
    struct Case { int position; float inverted; float expected; };
    const Case cases[] = { { 0, 0.0f, 0.0f }, { 16383, 0.0f, 1.0f }, { 0, 1.0f, 1.0f }, { 16383, 1.0f, 0.0f },
                           { 8192, 0.0f, 0.50003f } };

    for (const auto& c : cases)
    {
        auto m = make<PitchwheelModulator> (PitchwheelModulator::SmoothTime);
        EXPECT_FLOAT_EQ (steps (*m, 1)[0], 0.5f);       // the centre until the first bend
        set (*m, PitchwheelModulator::Inverted, c.inverted);
        EXPECT_NEAR (valueAfter (*m, pitchBend (c.position)), c.expected, 1.0e-5f) << c.position;
    }

    // With MPE on only channel 1 bends.
    auto m = make<PitchwheelModulator> (PitchwheelModulator::SmoothTime);
    m->onMpeEnabledChanged (true);
    EXPECT_FLOAT_EQ (valueAfter (*m, pitchBend (0, 3)), 0.5f);
    EXPECT_FLOAT_EQ (valueAfter (*m, pitchBend (0, 1)), 0.0f);
}

TEST_F (ControllerModulatorTest, MacroModulatorFollowsItsMacro)
{
    ModulatorSynthChain root (&mc, "Root", 8);
    mc.setMainSynthChain (&root);

    {
        auto m = make<MacroModulator> (MacroModulator::SmoothTime);
        EXPECT_EQ (m->getAttribute (MacroModulator::MacroIndex), -1.0f);
        EXPECT_FLOAT_EQ (steps (*m, 1)[0], 1.0f);

        set (*m, MacroModulator::MacroIndex, 2.0f);
        set (*m, MacroModulator::MacroIndex, 2.0f);
        EXPECT_EQ (root.getMacroControlData (2)->getNumParameters(), 1);

        root.getMacroControlData (2)->setValue (0.0f);
        EXPECT_FLOAT_EQ (steps (*m, 1)[0], 0.0f);
        root.getMacroControlData (2)->setValue (127.0f);
        EXPECT_FLOAT_EQ (steps (*m, 1)[0], 1.0f);
        EXPECT_EQ (m->getAttribute (MacroModulator::MacroValue), 1.0f);

        // Off the macro: the output stays where it was.
        set (*m, MacroModulator::MacroIndex, -1.0f);
        EXPECT_EQ (root.getMacroControlData (2)->getNumParameters(), 0);
        root.getMacroControlData (2)->setValue (0.0f);
        EXPECT_FLOAT_EQ (steps (*m, 1)[0], 1.0f);

        // Without the table a value set by hand is the target as it is.
        set (*m, MacroModulator::MacroValue, 1.5f);
        EXPECT_FLOAT_EQ (m->getTargetValue(), 1.5f);
        EXPECT_FLOAT_EQ (m->getStoredMacroValue(), 1.0f);

        // The table maps the value from the next "MacroValue" on; switching it on moves nothing.
        const Table::GraphPoint falling[] = { { 0.0f, 1.0f, 0.5f }, { 1.0f, 0.0f, 0.5f } };
        m->getTable (0)->setGraphPoints (falling, 2, juce::dontSendNotification);
        set (*m, MacroModulator::MacroValue, 0.25f);
        set (*m, MacroModulator::UseTable, 1.0f);
        EXPECT_FLOAT_EQ (m->getTargetValue(), 0.25f);
        set (*m, MacroModulator::MacroValue, 0.25f);
        EXPECT_NEAR (m->getTargetValue(), 0.75f, 0.002f);
        set (*m, MacroModulator::UseTable, 0.0f);

        // A connection that a macro editor makes chooses the macro.
        root.getMacroControlData (3)->addParameter (m.get(), MacroModulator::MacroValue, "Macro Modulator", ValueToTextConverter(), { 0.0, 1.0 });
        dispatchPendingMessages();
        EXPECT_EQ (m->getAttribute (MacroModulator::MacroIndex), 3.0f);

        // A stored module without "MacroIndex" connects to the first macro.
        auto tree = m->storeAsValueTree();
        EXPECT_FALSE (tree.hasProperty ("MacroValue"));
        tree.removeProperty ("MacroIndex", nullptr);
        m->restoreFromValueTree (tree);
        EXPECT_EQ (m->getAttribute (MacroModulator::MacroIndex), 0.0f);
        EXPECT_EQ (root.getMacroControlData (0)->getNumParameters(), 1);
    }

    // A deleted module leaves its macro.
    EXPECT_EQ (root.getMacroControlData (0)->getNumParameters(), 0);
    dispatchPendingMessages();
    mc.setMainSynthChain (nullptr);
}

} // namespace kobu::test
