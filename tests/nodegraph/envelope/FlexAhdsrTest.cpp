// The flexible AHDSR node: its stages at the defaults, its curves, its modes (Loop with every
// time 0 ends), its outputs, the first two channels of a block multiplied by the envelope and
// frames that carry its value, and a release while it rests.

#include "EnvelopeTestHelpers.h"
#include "../control/ControlTestHelpers.h"

#include "nodegraph/control/dynamic_list.h"
#include "nodegraph/envelope/flex_ahdsr.h"

#include <functional>
#include <vector>

namespace vantra::envelope_tests
{

namespace
{
    /** A drag handler that never reaches a node, so values apply directly. */
    struct NoDragHandler
    {
        bool setParameterValue (int, double)    { return false; }
    };

    // The outputs land in node.p.sends as pairs of output index and value, in sending order: index
    // 0 is the CV, index 1 the gate. NV is the number of voices.
    template <int NV>
    using Flex = envelope::flex_ahdsr<NV, RecordingOutputs, NoDragHandler>;

} // namespace

// Follows one note through its stages at 48 kHz. A timed stage is run for one sample more than its
// length, because both end positions are put out: 5 ms is 240 samples, so positions 0 to 240 make
// 241.
TEST (FlexAhdsr, DefaultsRiseHoldAtSustainAndRelease)
{
    // Declared ahead of the node, so it is destroyed after it.
    NodePropertyRegistry::ScopedReference registry;
    Flex<1> node;
    applyDefaults (node);
    node.prepare ({ 48000.0, 512, 1 });
    node.reset();
    EXPECT_EQ (node.getState().mode, 1) << "\"Note\"";

    // Setting up may have sent values already. Clearing here lets the count of three below stand
    // for the first stretch of the note alone.
    node.p.sends.clear();
    auto on = noteOn (64);
    node.handleKobuEvent (on);
    auto attack = runOnes (node, 241);                      // 5 ms = 240 samples, positions 0 ... 240
    EXPECT_FLOAT_EQ (attack[0], 0.0f);
    // Halfway through the attack the level is half, so the default attack curve is a straight
    // line.
    EXPECT_NEAR (attack[120], 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ (attack[240], 1.0f);

    ASSERT_EQ (node.p.sends.size(), 3u) << "CV value, Gate 1.0, CV 0.0";
    EXPECT_EQ (node.p.sends[0].first, 0);
    EXPECT_NEAR (node.p.sends[0].second, 1.0, 1e-6);
    EXPECT_EQ (node.p.sends[1], (std::pair<int, double> (1, 1.0)));
    EXPECT_EQ (node.p.sends[2], (std::pair<int, double> (0, 0.0)));

    // The decay starts again at 1.0, so the peak appears twice in a row, as attack[240] and
    // decay[0]. Its midpoint lies between the peak and the sustain level: 1.0 - 0.5 * 0.5 = 0.75.
    auto decay = runOnes (node, 4801);                      // the zero hold is skipped; 100 ms
    EXPECT_FLOAT_EQ (decay[0], 1.0f);
    EXPECT_NEAR (decay[2400], 0.75f, 1e-5f);
    EXPECT_NEAR (decay[4800], 0.5f, 1e-6f);

    auto sustain = runOnes (node, 1000);
    EXPECT_FLOAT_EQ (sustain[999], 0.5f);

    auto off = noteOff (64);
    node.handleKobuEvent (off);
    // Cleared after the note-off, so the two sends counted below come from rendering the release,
    // not from handling the event.
    node.p.sends.clear();
    auto release = runOnes (node, 14401);                   // 300 ms
    EXPECT_NEAR (release[0], 0.5f, 1e-6f);
    EXPECT_NEAR (release[14400], 0.0f, 1e-6f);

    // The order matters here: the gate closes first, then the CV goes to 0.
    ASSERT_EQ (node.p.sends.size(), 2u) << "the block in which the release ends closes the gate";
    EXPECT_EQ (node.p.sends[0], (std::pair<int, double> (1, 0.0)));
    EXPECT_EQ (node.p.sends[1], (std::pair<int, double> (0, 0.0)));

    node.p.sends.clear();
    runOnes (node, 8);
    EXPECT_TRUE (node.p.sends.empty()) << "an inactive envelope sends nothing";
}

// Checks the two extreme curves and the straight middle. Halfway up, curve 1.0 is still almost
// silent (0.5 to the 16th is about 0.000015), while curve 0.0 is almost at the top (about
// 0.999985).
TEST (FlexAhdsr, AttackCurvesAreThePowersOfSixteen)
{
    NodePropertyRegistry::ScopedReference registry;
    // The lambdas capture nothing, which is what lets them convert to plain function pointers.
    const struct { double curve; float (*expected) (float); } cases[] = {
        { 1.0, [] (float x) { return std::pow (x, 16.0f); } },
        { 0.0, [] (float x) { return 1.0f - std::pow (1.0f - x, 16.0f); } },
        { 0.5, [] (float x) { return x; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.curve);
        Flex<1> node;
        applyDefaults (node);
        // Must come before prepare: a curve still gliding during the attack would not match a
        // formula with one fixed exponent.
        node.setParameter<Flex<1>::AttackCurve> (c.curve);
        node.prepare ({ 48000.0, 512, 1 });      // snaps the glide
        auto on = noteOn (64);
        node.handleKobuEvent (on);
        auto attack = runOnes (node, 241);

        // These positions are x = 0.1, 0.5, 0.833 and 1. The last is 1.0 for all three curves; the
        // earlier ones tell them apart.
        for (const int i : { 24, 120, 200, 240 })
            EXPECT_NEAR (attack[(size_t) i], c.expected ((float) i / 240.0f), 1e-5f) << i;

        // The buffer has room for the ten display values; the attack curve sits at index 7.
        float values[10];
        node.getDisplayState (values);
        EXPECT_NEAR (values[7], c.curve, 1e-6);
    }
}

// Three independent cases, each with its own node, so that no stage or key carries over from one
// to the next.
TEST (FlexAhdsr, TriggerRunsThroughReleaseZeroEndsAndSustainLiftsTheAttack)
{
    NodePropertyRegistry::ScopedReference registry;
    using S = envelope::pimpl::flex_ahdsr_state;

    {
        SCOPED_TRACE ("Trigger: no wait at the sustain, no release needed");
        Flex<1> node;
        applyDefaults (node);
        node.applyValue (Flex<1>::Mode, 0.0);
        node.prepare ({ 48000.0, 512, 1 });
        auto on = noteOn (64);
        node.handleKobuEvent (on);
        // Attack, decay and release run in one call with no note-off. The decay ends at index 241
        // + 4800 and the release starts on the next sample, so 7200 samples into it the level has
        // halved from 0.5 to 0.25.
        const auto v = runOnes (node, 241 + 4801 + 14401);
        EXPECT_NEAR (v[241 + 4800], 0.5f, 1e-6f);
        EXPECT_NEAR (v[241 + 4801 + 7200], 0.25f, 1e-5f) << "straight into the release";
        EXPECT_EQ (node.getState().stage, S::Done);
    }

    {
        SCOPED_TRACE ("Release 0 ends at once");
        Flex<1> node;
        applyDefaults (node);
        node.applyValue (Flex<1>::Release, 0.0);
        node.prepare ({ 48000.0, 512, 1 });
        auto on = noteOn (64);
        auto off = noteOff (64);
        node.handleKobuEvent (on);
        // Attack and decay take 241 + 4801 = 5042 samples, so after 6000 the note rests at its
        // sustain level when the key goes up.
        runOnes (node, 6000);
        // Cleared ahead of the note-off, unlike in the test of the defaults, so a send made while
        // the event is handled counts as well.
        node.p.sends.clear();
        node.handleKobuEvent (off);
        // The stage is checked before anything is rendered: with no release time, the event itself
        // ends the envelope.
        EXPECT_EQ (node.getState().stage, S::Done);
        EXPECT_EQ (runOnes (node, 4)[0], 0.0f);
        ASSERT_EQ (node.p.sends.size(), 2u);
        EXPECT_EQ (node.p.sends[0], (Send (1, 0.0)));
    }

    {
        SCOPED_TRACE ("Sustain above AttackLevel");
        Flex<1> node;
        applyDefaults (node);
        // The attack aims at the higher of the two levels, here 0.8 and not 0.5. The decay then
        // runs from 0.8 to 0.8, instead of having to climb.
        node.applyValue (Flex<1>::AttackLevel, 0.5);
        node.applyValue (Flex<1>::Sustain, 0.8);
        node.prepare ({ 48000.0, 512, 1 });
        auto on = noteOn (64);
        node.handleKobuEvent (on);
        const auto v = runOnes (node, 241 + 4801);
        EXPECT_NEAR (v[240], 0.8f, 1e-6f);
        EXPECT_NEAR (v[241 + 2400], 0.8f, 1e-6f) << "a flat decay";
    }
}

// With one voice, the release waits until the last key is up and the pedal is no longer down.
TEST (FlexAhdsr, OneVoiceFollowsTheLastKeyAndThePedal)
{
    NodePropertyRegistry::ScopedReference registry;
    using S = envelope::pimpl::flex_ahdsr_state;
    Flex<1> node;
    applyDefaults (node);
    node.prepare ({ 48000.0, 512, 1 });

    auto a = noteOn (60), b = noteOn (62), offA = noteOff (60), offB = noteOff (62);
    node.handleKobuEvent (a);
    runOnes (node, 100);
    node.handleKobuEvent (b);
    // The position counts the samples run in the current stage, so 100 samples after the first key
    // it must still read 100.
    EXPECT_EQ (node.getState().position, 100.0f) << "a second key does not restart";
    node.handleKobuEvent (offA);
    EXPECT_NE (node.getState().stage, S::Release);

    // Controller 64 is the MIDI sustain pedal; 127 presses it and 0 lets it go.
    auto down = controller (64, 127), up = controller (64, 0);
    node.handleKobuEvent (down);
    node.handleKobuEvent (offB);
    EXPECT_NE (node.getState().stage, S::Release) << "held by the pedal";
    node.handleKobuEvent (up);
    EXPECT_EQ (node.getState().stage, S::Release);
}

// Stages without a length use up no samples, so a loop made of nothing else could never fill a
// block. The envelope has to end instead.
TEST (FlexAhdsr, LoopWithEveryTimeZeroEnds)
{
    NodePropertyRegistry::ScopedReference registry;
    Flex<1> node;
    applyDefaults (node);
    node.prepare ({ 44100.0, 64, 1 });

    // Start in Note at a zero-time sustain, then loop: the search finds no stage with a time.
    for (const int p : { Flex<1>::Attack, Flex<1>::Hold, Flex<1>::Decay, Flex<1>::Release })
        node.applyValue (p, 0.0);

    auto on = noteOn (64);
    node.handleKobuEvent (on);
    EXPECT_FLOAT_EQ (runOnes (node, 4)[3], 0.5f) << "a jump to the sustain level, held";

    // The mode changes while the key is still held, so it is the next block, not an event, that
    // has to leave the sustain.
    node.applyValue (Flex<1>::Mode, 2.0);
    runOnes (node, 4);
    EXPECT_EQ (node.getState().stage, envelope::pimpl::flex_ahdsr_state::Done);
}

// In Loop the sustain level does not hold the envelope: the decay passes straight into the
// release, and the release into a new attack. 1 ms at 48 kHz is 48 samples, hence 49 positions a
// stage and 3 * 49 = 147 for one round.
TEST (FlexAhdsr, LoopRepeatsWhileTheKeyIsHeld)
{
    NodePropertyRegistry::ScopedReference registry;
    Flex<1> node;
    applyDefaults (node);
    node.applyValue (Flex<1>::Mode, 2.0);
    node.applyValue (Flex<1>::Attack, 1.0);
    node.applyValue (Flex<1>::Decay, 1.0);
    node.applyValue (Flex<1>::Release, 1.0);
    node.prepare ({ 48000.0, 64, 1 });

    auto on = noteOn (64);
    node.handleKobuEvent (on);
    runOnes (node, 147);                   // 49 samples each for attack, decay and release
    EXPECT_EQ (node.getState().stage, envelope::pimpl::flex_ahdsr_state::Attack) << "back at the attack";

    auto off = noteOff (64);
    node.handleKobuEvent (off);
    // 200 samples are far more than the 49 a release needs, so a loop that went on after the
    // note-off would not be found at Done.
    runOnes (node, 200);
    EXPECT_EQ (node.getState().stage, envelope::pimpl::flex_ahdsr_state::Done);
}

TEST (FlexAhdsr, InANetworkBlocksShapeTheFirstTwoChannelsAndFramesCarryTheValue)
{
    // What the envelope makes of ones: its value at each sample of the note's first block.
    EnvelopeTestNetwork reference ("envelope.flex_ahdsr", false, { "container.midichain" });
    reference.network->setNumChannels (1);
    reference.network->prepareToPlay (48000.0, 512);
    std::vector<std::vector<float>> ones (1, std::vector<float> (512, 1.0f));
    ASSERT_TRUE (reference.render (ones, { noteOn (64) }));
    const auto& envelopeValues = ones[0];
    // Sample 100 lies at about 100 / 240 = 0.42 of the attack. The two bounds make sure the
    // reference really moves; a constant 0 or 1 would let the cases below pass too easily.
    ASSERT_GT (envelopeValues[100], 0.2f);
    ASSERT_LT (envelopeValues[100], 0.9f);

    // Different values, one of them negative, so swapped channels or a lost sign would show.
    const float inputs[] = { 0.5f, -0.25f, 0.75f };

    const struct
    {
        const char* name;
        juce::StringArray containers;
        int numChannels;
        std::function<float (int channel, float input, float envelope)> expected;
    } cases[] = {
        { "a block multiplies channels 0 and 1 and leaves channel 2", { "container.midichain" }, 3,
          [] (int c, float x, float e) { return c < 2 ? x * e : x; } },
        { "a frame of two takes the value into its first sample", { "container.midichain", "container.frame2_block" }, 2,
          [] (int c, float x, float e) { return c == 0 ? e : x; } },
        { "a frame of one takes the value", { "container.midichain", "container.frame1_block" }, 1,
          [] (int, float, float e) { return e; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new network for each case starts its note from rest, which keeps its samples in step
        // with the reference.
        EnvelopeTestNetwork n ("envelope.flex_ahdsr", false, c.containers);
        n.network->setNumChannels (c.numChannels);
        n.network->prepareToPlay (48000.0, 512);

        std::vector<std::vector<float>> channels;

        for (int ch = 0; ch < c.numChannels; ++ch)
            channels.emplace_back (512, inputs[ch]);

        ASSERT_TRUE (n.render (channels, { noteOn (64) }));

        // Steps of 37 give 14 samples a channel, 0 to 481: seven within the attack and seven in
        // the decay.
        for (int ch = 0; ch < c.numChannels; ++ch)
            for (size_t i = 0; i < 512; i += 37)
                EXPECT_FLOAT_EQ (channels[(size_t) ch][i], c.expected (ch, inputs[ch], envelopeValues[i])) << "channel " << ch << ", sample " << i;
    }
}

// A release that arrives with no note sounding still runs its full length, seen at the gate,
// though the signal stays at 0.
TEST (FlexAhdsr, AReleaseWhileIdleRunsTheReleaseStage)
{

    const struct
    {
        const char* name;
        bool polyphonic;
        kobu::KobuEvent release;
    } cases[] = {
        { "one voice, a note-off without a key held", false, noteOff (64) },
        { "one voice, all notes off", false, allNotesOff() },
        { "256 voices, a note-off outside a voice", true, noteOff (64) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EnvelopeTestNetwork n ("envelope.flex_ahdsr", c.polyphonic, { "container.midichain" });
        n.network->setNumChannels (1);
        n.network->prepareToPlay (48000.0, 512);

        // The gate is output 1 of the node's list. The recorder is connected before the first
        // block, so the opening of the gate is not missed.
        auto& list = n.envelope<parameter::dynamic_list>()->getParameter();
        controltest::ValueRecorder gate;
        gate.connect (*list.getOutputHolder (1));

        // The release (300 ms by default) runs from the last output, 0, and opens the gate
        // for its length: 14,400 samples at 48 kHz, 28 blocks and a part.
        std::vector<std::vector<float>> block (1, std::vector<float> (512, 1.0f));
        ASSERT_TRUE (n.render (block, { c.release }));
        EXPECT_EQ (gate.get(), std::vector<double> ({ 1.0 })) << "the release stage runs";
        gate.clear();

        // Together with the block above this makes 28 blocks, or 14,336 samples. The remaining 64
        // of the 14,400 fall into the next block, which is where the gate closes.
        for (int i = 1; i < 28; ++i)
            n.render (block);

        EXPECT_TRUE (gate.get().empty()) << "the gate stays open through the release";
        n.render (block);
        EXPECT_EQ (gate.get(), std::vector<double> ({ 0.0 })) << "and closes after it";
        EXPECT_EQ (block[0][511], 0.0f) << "an envelope released from 0 stays at 0";

        // Once done, a further release changes nothing.
        gate.clear();
        n.render (block, { c.release });
        n.render (block);
        EXPECT_TRUE (gate.get().empty());
    }
}

// Each voice has its own state, and the handler's current index picks the one that events and
// rendering work on.
TEST (FlexAhdsr, VoicesRestartFromTheirValueAndReleaseOnTheirOwn)
{
    NodePropertyRegistry::ScopedReference registry;
    Flex<256> node;
    applyDefaults (node);
    brel::Types::PolyHandler voice { true };
    node.prepare ({ 48000.0, 512, 1, &voice });

    voice.setVoiceIndex (5);
    auto on = noteOn (64);
    node.handleKobuEvent (on);
    // The hundredth sample is at position 99, about 0.41. The tolerance of 0.01 below leaves room
    // for a step or two of 1/240, yet a restart from 0 would fail.
    const float before = runOnes (node, 100)[99];
    node.handleKobuEvent (on);               // a retrigger starts again from the current value
    EXPECT_NEAR (runOnes (node, 1)[0], before, 0.01f);

    voice.setVoiceIndex (7);
    auto off = noteOff (64);
    node.handleKobuEvent (off);              // voice 7 rests: its release runs from 0
    EXPECT_EQ (runOnes (node, 8), std::vector<float> (8, 0.0f));
    // The state is read by voice number, so voice 5 can be checked while the handler still points
    // at voice 7.
    EXPECT_EQ (node.getState (7).stage, envelope::pimpl::flex_ahdsr_state::Release);
    EXPECT_EQ (node.getState (5).stage, envelope::pimpl::flex_ahdsr_state::Attack) << "voice 5 goes on";
}

} // namespace vantra::envelope_tests
