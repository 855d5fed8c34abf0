// The AHDSR envelope node: how its parameters reach the engine (effective times equal the
// parameters), its gate from notes (one voice with retrigger, 256 voices each on its own) and
// the Gate parameter, the hold length that follows the sample rate, the display values and
// the throttled stage position, and what it sends.

#include "EnvelopeTestHelpers.h"

#include "nodegraph/envelope/ahdsr.h"

#include <algorithm>
#include <tuple>
#include <vector>

namespace vantra::envelope_tests
{

// Drives the envelope node sample by sample, and once inside a network, and checks its stage,
// level, sends and display position. A test sets the values, prepares and resets the node, opens
// the gate by parameter or note, then feeds it ones so that the output is the envelope itself. The
// stage is read back from the node's state, one state per voice, and the recording outputs keep
// each send in order. Times are in milliseconds, so the expected sample counts depend on the
// prepared rate.
template <int NV>
using AhdsrNode = envelope::ahdsr<NV, RecordingOutputs>;
using Stage = envelope::pimpl::ahdsr_base::Stage;

namespace
{
    /** As a network prepares a modulation-source node: the values, then prepare and reset. */
    template <int NV>
    void prepare (AhdsrNode<NV>& n, double rate = 48000.0, int blockSize = 512, const brel::Types::PolyHandler* voice = nullptr)
    {
        // The values come first because prepare turns the stored hold time into samples; the reset
        // then leaves the node idle for the test's gate.
        applyDefaults (n);
        n.prepare ({ rate, blockSize, 2, voice });
        n.reset();
    }

    template <int NV>
    std::vector<float> run (AhdsrNode<NV>& node, int n)     { return runOnes (node, n); }

    /** Samples (single steps) until the state leaves the stage. */
    template <int NV>
    int samplesIn (AhdsrNode<NV>& node, Stage stage, int limit = 2000000)
    {
        // Stepping one sample at a time makes the count exact, where a larger block could run past
        // the end of the stage. The limit ends the loop if a stage is never left. If the node is
        // not in the stage to begin with, the result is 0. Some tests drop the count and use this
        // just to advance.
        int n = 0;

        while (node.getState().stage == stage && n < limit)
        {
            run (node, 1);
            ++n;
        }

        return n;
    }
} // namespace

struct AhdsrNodeTest : public ::testing::Test
{
    // Google Test builds a new fixture for each test, so this reference is held through the whole
    // test body and released after it.
    NodePropertyRegistry::ScopedReference registry;
};

TEST_F (AhdsrNodeTest, EffectiveTimesAreTheParameters)
{
    AhdsrNode<1> n;
    prepare (n);
    n.setParameter<AhdsrNode<1>::Attack> (100.0);
    n.setParameter<AhdsrNode<1>::Hold> (50.0);
    n.setParameter<AhdsrNode<1>::Decay> (200.0);
    n.setParameter<AhdsrNode<1>::Release> (300.0);

    // No sample has been processed since the setters ran, so the new times must show in the state
    // at once.
    const auto& s = n.getState();
    EXPECT_FLOAT_EQ (s.attackTime, 100.0f);
    EXPECT_FLOAT_EQ (s.decayTime, 200.0f);
    EXPECT_FLOAT_EQ (s.releaseTime, 300.0f);
    // 50 ms at 48 kHz: 50 * 48 = 2400 samples.
    EXPECT_FLOAT_EQ (n.holdLength, 2400.0f);

    n.setGate (1.0);
    // 100 ms is 4800 samples; the attack gets a wider tolerance than the hold, which is a plain
    // sample count.
    EXPECT_NEAR (samplesIn (n, Stage::Attack), 4800, 50);
    EXPECT_NEAR (samplesIn (n, Stage::Hold), 2400, 2);
    EXPECT_EQ (n.getState().stage, Stage::Decay);
    samplesIn (n, Stage::Decay);
    EXPECT_EQ (n.getState().stage, Stage::Sustain);
    // 0.5 is the default sustain level, which this test leaves alone.
    EXPECT_FLOAT_EQ (run (n, 1)[0], 0.5f);
}

TEST_F (AhdsrNodeTest, HoldFollowsTheSampleRate)
{
    // Hold is stored in milliseconds: preparing at another rate makes its length again.
    AhdsrNode<1> n;
    // Not the prepare helper: the first check needs a node that has not been given a rate yet.
    applyDefaults (n);
    n.setParameter<AhdsrNode<1>::Hold> (100.0);
    EXPECT_FLOAT_EQ (n.holdLength, 4410.0f);         // the engine's rate before any prepare

    for (const double rate : { 96000.0, 22050.0, 44100.0 })
    {
        n.prepare ({ rate, 512, 2, nullptr });
        // 100 ms is a tenth of the rate: 9600, 2205 and 4410 samples. Hold is not set again in the
        // loop, so prepare alone has to convert it.
        EXPECT_FLOAT_EQ (n.holdLength, (float) (rate / 10.0)) << rate;

        n.setParameter<AhdsrNode<1>::Attack> (0.0);
        n.setGate (1.0);
        samplesIn (n, Stage::Attack);
        EXPECT_NEAR (samplesIn (n, Stage::Hold), rate / 10.0, 2.0) << rate;
        // Back to idle, so that the gate of the next rate starts a new attack.
        n.reset();
    }
}

TEST_F (AhdsrNodeTest, ShortcutsOfTheStages)
{
    {
        SCOPED_TRACE ("attack 0: the level jumps to the attack level");
        AhdsrNode<1> n;
        prepare (n);
        n.setParameter<AhdsrNode<1>::Attack> (0.0);
        n.setParameter<AhdsrNode<1>::AttackLevel> (0.8);
        n.setGate (1.0);
        EXPECT_FLOAT_EQ (run (n, 1)[0], 0.8f);
    }
    {
        SCOPED_TRACE ("attack level not above sustain: no hold, no decay");
        AhdsrNode<1> n;
        prepare (n);
        // 0.4 lies below the default sustain of 0.5, so there is nothing to decay from; the state
        // goes straight to the sustain and takes its level.
        n.setParameter<AhdsrNode<1>::AttackLevel> (0.4);
        n.setGate (1.0);
        samplesIn (n, Stage::Attack);
        EXPECT_EQ (n.getState().stage, Stage::Sustain);
        EXPECT_FLOAT_EQ (n.getState().level, 0.5f);
    }
    {
        SCOPED_TRACE ("sustain 0: idle after the decay, without a release");
        AhdsrNode<1> n;
        prepare (n);
        n.setParameter<AhdsrNode<1>::Sustain> (0.0);
        // A reference, so it also sees the sends made after the gate opens.
        auto& sends = n.getParameter().sends;
        n.setGate (1.0);
        run (n, 48000);
        EXPECT_EQ (n.getState().stage, Stage::Idle);
        EXPECT_FALSE (n.getState().active);
        // Guards the size() - 2 below, which would wrap around on a shorter list. The gate output
        // (1) closes first, then the value output (0) sends its final 0.
        ASSERT_GE (sends.size(), 2u);
        EXPECT_EQ (sends[sends.size() - 2], Send (1, 0.0));
        EXPECT_EQ (sends.back(), Send (0, 0.0));
    }
    {
        SCOPED_TRACE ("a gate during the release restarts from the current level");
        AhdsrNode<1> n;
        prepare (n);
        n.setGate (1.0);
        run (n, 48000);
        n.setGate (0.0);
        // 96 samples are 2 ms, short enough for the release to be still well above silence.
        run (n, 96);
        const float level = n.getState().level;
        EXPECT_GT (level, 0.01f);
        n.setGate (1.0);
        EXPECT_GE (run (n, 1)[0], level);
    }
    {
        SCOPED_TRACE ("reset in the sustain keeps the level");
        AhdsrNode<1> n;
        prepare (n);
        n.setGate (1.0);
        run (n, 48000);
        n.reset();
        EXPECT_EQ (n.getState().stage, Stage::Idle);
        // The stage is idle, yet the output stays at the sustain level of 0.5 instead of dropping
        // to 0.
        EXPECT_FLOAT_EQ (run (n, 4).back(), 0.5f);
    }
}

// The node in a network, as a file or the editor sets it up: an attack level below the
// sustain with a curve that levels off still reaches the sustain within the attack's time.
TEST_F (AhdsrNodeTest, InANetworkAnAttackBelowTheSustainReachesTheSustain)
{
    EnvelopeTestNetwork n ("envelope.ahdsr", false, { "container.midichain" });
    ASSERT_NE (n.node, nullptr);

    const std::pair<const char*, double> values[] = { { "Attack", 100.0 }, { "AttackLevel", 0.5 }, { "Sustain", 0.8 },
                                                      { "AttackCurve", 0.0 } };

    for (const auto& [id, value] : values)
    {
        auto* p = n.node->getParameter (juce::String (id));
        ASSERT_NE (p, nullptr) << id;
        p->setValueSync (value);
    }

    // 480 samples at 48 kHz make each block 10 ms, which the times in the checks below count on.
    n.network->prepareToPlay (48000.0, 480);

    // 10 ms blocks of a constant 1: the output is the envelope.
    std::vector<std::vector<float>> block (2, std::vector<float> (480, 1.0f));
    const auto renderBlock = [&] (std::vector<kobu::KobuEvent> events = {})
    {
        // Rendering works in place, so the last block's envelope has to be overwritten with ones
        // before each call.
        for (auto& c : block)
            std::fill (c.begin(), c.end(), 1.0f);

        EXPECT_TRUE (n.render (block, events));
        return block[0].back();
    };

    renderBlock ({ noteOn (64) });

    // The note's own block was the first 10 ms, so these eight end at 20 to 90 ms, all inside the
    // 100 ms attack.
    for (int i = 1; i < 9; ++i)
        EXPECT_LT (renderBlock(), 0.8f) << "still rising after " << (i + 1) * 10 << " ms";

    // 10 s later: the sustain, not a level stuck in the attack.
    float level = 0.0f;

    for (int i = 0; i < 1000; ++i)
        level = renderBlock();

    EXPECT_FLOAT_EQ (level, 0.8f);
    // The second channel carries the same envelope, already settled at the start of the block.
    EXPECT_FLOAT_EQ (block[1].front(), 0.8f);
}

TEST_F (AhdsrNodeTest, AttackCurvesNearTheMiddleStillOpenTheNote)
{
    // Two curves just either side of 0.5 and 0.5 itself: each must pass 0.2 within 240 samples (5
    // ms) and have left the attack after 480 (10 ms).
    for (const double curve : { 0.495, 0.505, 0.5 })
    {
        AhdsrNode<1> n;
        prepare (n);
        n.setParameter<AhdsrNode<1>::AttackCurve> (curve);
        n.setGate (1.0);
        const auto block = run (n, 480);
        EXPECT_GT (block[239], 0.2f) << curve;
        EXPECT_NE (n.getState().stage, Stage::Attack) << curve;
    }
}

TEST_F (AhdsrNodeTest, NotesOpenAndCloseTheGate)
{
    using K = AhdsrNode<1>;

    {
        SCOPED_TRACE ("one voice, retrigger off");
        K n;
        prepare (n);
        auto a = noteOn (60), b = noteOn (62), offA = noteOff (60), offB = noteOff (62);
        n.handleKobuEvent (a);
        run (n, 24000);
        n.handleKobuEvent (b);
        EXPECT_EQ (n.getState().stage, Stage::Sustain) << "no restart";
        // Note 62 is still held, so the gate stays open; the release starts with the last key.
        n.handleKobuEvent (offA);
        EXPECT_EQ (n.getState().stage, Stage::Sustain);
        n.handleKobuEvent (offB);
        EXPECT_EQ (n.getState().stage, Stage::Release);
    }
    {
        SCOPED_TRACE ("one voice, retrigger on");
        K n;
        prepare (n);
        n.setParameter<K::Retrigger> (1.0);
        auto a = noteOn (60), b = noteOn (62);
        n.handleKobuEvent (a);
        run (n, 24000);
        n.handleKobuEvent (b);
        // A second note while the first is held goes through a stage of its own, not straight to
        // the attack.
        EXPECT_EQ (n.getState().stage, Stage::Retrigger);
    }
    {
        SCOPED_TRACE ("one voice, pedal and all-notes-off");
        K n;
        prepare (n);
        // Controller 64 is the sustain pedal and 127 is down: the note-off leaves the gate open,
        // while all-notes-off closes it although the pedal was never lifted.
        auto pedal = controller (64, 127), on = noteOn (60), off = noteOff (60), all = allNotesOff();
        n.handleKobuEvent (pedal);
        n.handleKobuEvent (on);
        n.handleKobuEvent (off);
        run (n, 64);
        EXPECT_EQ (n.getState().stage, Stage::Attack);
        n.handleKobuEvent (all);
        EXPECT_EQ (n.getState().stage, Stage::Release);
    }
    {
        SCOPED_TRACE ("256 voices");
        brel::Types::PolyHandler voice { true };
        AhdsrNode<256> n;
        prepare (n, 48000.0, 512, &voice);
        voice.setVoiceIndex (7);
        auto on = noteOn (60, 7), all = allNotesOff(), pedalUp = controller (64, 0);
        n.handleKobuEvent (on);
        n.handleKobuEvent (all);
        n.handleKobuEvent (pedalUp);
        // With 256 voices, neither all-notes-off nor the pedal closes a voice; its own note-off
        // does.
        EXPECT_EQ (n.getState (7).stage, Stage::Attack);
        EXPECT_EQ (n.getState (8).stage, Stage::Idle);
        auto off = noteOff (60, 7);
        n.handleKobuEvent (off);
        EXPECT_EQ (n.getState (7).stage, Stage::Release);
        voice.setVoiceIndex (8);
        n.handleKobuEvent (off);
        EXPECT_EQ (n.getState (8).stage, Stage::Idle) << "closing an idle state keeps it idle";

        // Reset of the 256-voice node sends nothing.
        n.getParameter().sends.clear();
        n.reset();
        EXPECT_TRUE (n.getParameter().sends.empty());
    }
}

TEST_F (AhdsrNodeTest, DisplayValuesDividerAndStagePosition)
{
    using K = AhdsrNode<1>;
    AhdsrNode<1> n;

    // The index is the slot in displayValues, which need not match the parameter's number. Levels
    // are shown in decibels: 0.5 gives 20 * log10 (0.5) = -6.0206, and 0 stops at -100.
    struct Case { int parameter; double value; int index; float expected; };
    const Case cases[] = {
        { K::AttackLevel, 0.0, 1, -100.0f }, { K::AttackLevel, 1.0, 1, 0.0f }, { K::Sustain, 0.5, 4, -6.0206f },
        { K::Attack, 12.5, 0, 12.5f }, { K::Hold, 3.0, 2, 3.0f }, { K::Retrigger, 1.0, 7, 1.0f }, { K::Gate, 1.0, 8, 1.0f },
    };

    for (const auto& c : cases)
    {
        juce::Array<parameter::Definition> list;
        n.createParameters (list);
        // The parameter's number picks the list entry, so the list must be in the order of the
        // enumeration.
        list.getReference (c.parameter).callSetter (c.value);
        EXPECT_NEAR (n.displayValues[c.index], c.expected, 1.0e-3f) << c.parameter;
    }

    // The divider is the number of blocks per display position, about 1/30 s: 25 * 64 = 1600
    // samples at 48 kHz, and 3 * 512 = 1536 near 1470 at 44.1 kHz. A block of 8192 is already
    // longer, and the divider stays at 1.
    for (const auto& [rate, block, divider] : { std::tuple (44100.0, 512, 3), std::tuple (44100.0, 8192, 1), std::tuple (48000.0, 64, 25) })
    {
        n.prepare ({ rate, block, 2, nullptr });
        EXPECT_EQ (n.getDisplayDivider(), divider) << rate << " / " << block;
    }

    // A fifth of the decay after the display first saw it: 2.2 (the exponential decay with
    // its small target ratio reaches the sustain level at about 0.4 of its time).
    AhdsrNode<1> d;
    kobu::SimpleRingBuffer::Ptr ring (new kobu::SimpleRingBuffer());
    brel::ExternalData block (ring.get());
    d.setExternalData (block, 0);
    EXPECT_NE (dynamic_cast<envelope::pimpl::ahdsr_base::AhdsrRingBufferProperties*> (ring->getPropertyObject()), nullptr);
    // One slot for each display value, indices 0 to 8.
    EXPECT_EQ (ring->getRingBufferSize(), 9);

    applyDefaults (d);
    d.setParameter<K::Attack> (0.0);
    d.setParameter<K::Hold> (0.0);
    d.setParameter<K::Decay> (1000.0);
    d.setParameter<K::Sustain> (0.25);
    d.prepare ({ 48000.0, 1600, 2, nullptr });           // a position every 1600 samples
    d.reset();
    d.setGate (1.0);

    run (d, 1600);
    EXPECT_EQ (d.getState().stage, Stage::Decay);
    // The whole part is the stage (2 for the decay), the fraction its progress. The progress
    // counts from this first sighting, so it is still 0.
    EXPECT_FLOAT_EQ (ring->getLastDisplayIndex(), 2.0f);

    // 6 * 1600 = 9600 samples, or 200 ms of the 1000 ms decay: a fraction of 0.2.
    for (int i = 0; i < 6; ++i)
        run (d, 1600);

    EXPECT_EQ (d.getState().stage, Stage::Decay);
    EXPECT_NEAR (ring->getLastDisplayIndex(), 2.2f, 1.0e-4f);

    // Frames count as single samples: a position every 1600 frames.
    d.setParameter<K::Release> (1000.0);
    d.setGate (0.0);
    span<1> frame { 1.0f };

    for (int i = 0; i < 1600; ++i)
        d.processFrame (frame);

    // 5 stands for the release. The 1600 frames are 1/30 of its 1000 ms, about 0.033, so the
    // tolerance covers a position counted from the gate or from the first sighting.
    EXPECT_NEAR (ring->getLastDisplayIndex(), 5.0f, 0.05f);
}

} // namespace vantra::envelope_tests
