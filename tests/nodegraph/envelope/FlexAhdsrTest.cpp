// The flexible AHDSR node: its stages at the defaults, its curves, its modes (Loop with every
// time 0 ends), its outputs, and every channel multiplied by the envelope, in blocks and
// frames alike.

#include "EnvelopeTestHelpers.h"

#include "nodegraph/envelope/flex_ahdsr.h"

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

    template <int NV>
    using Flex = envelope::flex_ahdsr<NV, RecordingOutputs, NoDragHandler>;

} // namespace

TEST (FlexAhdsr, DefaultsRiseHoldAtSustainAndRelease)
{
    NodePropertyRegistry::ScopedReference registry;
    Flex<1> node;
    applyDefaults (node);
    node.prepare ({ 48000.0, 512, 1 });
    node.reset();
    EXPECT_EQ (node.getState().mode, 1) << "\"Note\"";

    node.p.sends.clear();
    auto on = noteOn (64);
    node.handleKobuEvent (on);
    auto attack = runOnes (node, 241);                      // 5 ms = 240 samples, positions 0 ... 240
    EXPECT_FLOAT_EQ (attack[0], 0.0f);
    EXPECT_NEAR (attack[120], 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ (attack[240], 1.0f);

    ASSERT_EQ (node.p.sends.size(), 3u) << "CV value, Gate 1.0, CV 0.0";
    EXPECT_EQ (node.p.sends[0].first, 0);
    EXPECT_NEAR (node.p.sends[0].second, 1.0, 1e-6);
    EXPECT_EQ (node.p.sends[1], (std::pair<int, double> (1, 1.0)));
    EXPECT_EQ (node.p.sends[2], (std::pair<int, double> (0, 0.0)));

    auto decay = runOnes (node, 4801);                      // the zero hold is skipped; 100 ms
    EXPECT_FLOAT_EQ (decay[0], 1.0f);
    EXPECT_NEAR (decay[2400], 0.75f, 1e-5f);
    EXPECT_NEAR (decay[4800], 0.5f, 1e-6f);

    auto sustain = runOnes (node, 1000);
    EXPECT_FLOAT_EQ (sustain[999], 0.5f);

    auto off = noteOff (64);
    node.handleKobuEvent (off);
    node.p.sends.clear();
    auto release = runOnes (node, 14401);                   // 300 ms
    EXPECT_NEAR (release[0], 0.5f, 1e-6f);
    EXPECT_NEAR (release[14400], 0.0f, 1e-6f);

    ASSERT_EQ (node.p.sends.size(), 2u) << "the block in which the release ends closes the gate";
    EXPECT_EQ (node.p.sends[0], (std::pair<int, double> (1, 0.0)));
    EXPECT_EQ (node.p.sends[1], (std::pair<int, double> (0, 0.0)));

    node.p.sends.clear();
    runOnes (node, 8);
    EXPECT_TRUE (node.p.sends.empty()) << "an inactive envelope sends nothing";
}

TEST (FlexAhdsr, AttackCurvesAreThePowersOfSixteen)
{
    NodePropertyRegistry::ScopedReference registry;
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
        node.setParameter<Flex<1>::AttackCurve> (c.curve);
        node.prepare ({ 48000.0, 512, 1 });      // snaps the glide
        auto on = noteOn (64);
        node.handleKobuEvent (on);
        auto attack = runOnes (node, 241);

        for (const int i : { 24, 120, 200, 240 })
            EXPECT_NEAR (attack[(size_t) i], c.expected ((float) i / 240.0f), 1e-5f) << i;

        float values[10];
        node.getDisplayState (values);
        EXPECT_NEAR (values[7], c.curve, 1e-6);
    }
}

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
        runOnes (node, 6000);
        node.p.sends.clear();
        node.handleKobuEvent (off);
        EXPECT_EQ (node.getState().stage, S::Done);
        EXPECT_EQ (runOnes (node, 4)[0], 0.0f);
        ASSERT_EQ (node.p.sends.size(), 2u);
        EXPECT_EQ (node.p.sends[0], (Send (1, 0.0)));
    }

    {
        SCOPED_TRACE ("Sustain above AttackLevel");
        Flex<1> node;
        applyDefaults (node);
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
    EXPECT_EQ (node.getState().position, 100.0f) << "a second key does not restart";
    node.handleKobuEvent (offA);
    EXPECT_NE (node.getState().stage, S::Release);

    auto down = controller (64, 127), up = controller (64, 0);
    node.handleKobuEvent (down);
    node.handleKobuEvent (offB);
    EXPECT_NE (node.getState().stage, S::Release) << "held by the pedal";
    node.handleKobuEvent (up);
    EXPECT_EQ (node.getState().stage, S::Release);
}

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

    node.applyValue (Flex<1>::Mode, 2.0);
    runOnes (node, 4);
    EXPECT_EQ (node.getState().stage, envelope::pimpl::flex_ahdsr_state::Done);
}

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
    runOnes (node, 200);
    EXPECT_EQ (node.getState().stage, envelope::pimpl::flex_ahdsr_state::Done);
}

TEST (FlexAhdsr, FramesAndBlocksMultiplyEveryChannel)
{
    NodePropertyRegistry::ScopedReference registry;
    Flex<1> blockNode, frameNode;

    for (auto* n : { &blockNode, &frameNode })
    {
        applyDefaults (*n);
        n->prepare ({ 48000.0, 512, 2 });
        auto on = noteOn (64);
        n->handleKobuEvent (on);
    }

    std::vector<float> left (100, 0.5f), right (100, -0.25f);
    float* channels[] = { left.data(), right.data() };
    ProcessData d;
    d.channels = channels;
    d.numChannels = 2;
    d.numSamples = 100;
    blockNode.process (d);

    for (size_t i = 0; i < 100; ++i)
    {
        span<2> frame { 0.5f, -0.25f };
        frameNode.processFrame (frame);
        EXPECT_FLOAT_EQ (frame[0], left[i]) << i;
        EXPECT_FLOAT_EQ (frame[1], right[i]) << i;
        EXPECT_FLOAT_EQ (frame[1], -0.5f * frame[0]) << "both channels multiplied, " << i;
    }
}

TEST (FlexAhdsr, VoicesRestartFromTheirValueAndIgnoreStrayReleases)
{
    NodePropertyRegistry::ScopedReference registry;
    Flex<256> node;
    applyDefaults (node);
    brel::Types::PolyHandler voice { true };
    node.prepare ({ 48000.0, 512, 1, &voice });

    voice.setVoiceIndex (5);
    auto on = noteOn (64);
    node.handleKobuEvent (on);
    const float before = runOnes (node, 100)[99];
    node.handleKobuEvent (on);               // a retrigger starts again from the current value
    EXPECT_NEAR (runOnes (node, 1)[0], before, 0.01f);

    voice.setVoiceIndex (7);
    auto off = noteOff (64);
    node.p.sends.clear();
    node.handleKobuEvent (off);              // voice 7 rests: a note-off leaves it at rest
    runOnes (node, 8);
    EXPECT_TRUE (node.p.sends.empty());
    EXPECT_EQ (node.getState (7).stage, envelope::pimpl::flex_ahdsr_state::Idle);
    EXPECT_EQ (node.getState (5).stage, envelope::pimpl::flex_ahdsr_state::Attack);
}

} // namespace vantra::envelope_tests
