// The rhythmic gate: its parameters, the open and closed phases it cuts at the host tempo,
// "Active", and the settings its parameters reach.

#include "networks/compiled/GateNetwork.h"
#include "networks/compiled/StereoNetworkRig.h"

namespace project::network_tests::gate_network
{

namespace
{
    using Gate = Gate_impl::instance<1>;

    constexpr double rate = 48000.0;
    constexpr int sixteenth = 11;              // "1/16": 125 ms at 120 bpm, 6000 samples at 48 kHz
    constexpr float level = 0.5f;
    constexpr int blockOf512 = 512;

    /** The gate is open at the end of a block that starts at `start` when the constant input
        comes through nearly whole (the 3.3 ms attack has done most of its work).
    */
    bool isOpenAtEndOfBlock (const StereoSignal& s, int start, int blockSize)
    {
        return s.left[(size_t) (start + blockSize - 1)] > 0.8f * level;
    }

    bool isClosedAtEndOfBlock (const StereoSignal& s, int start, int blockSize)
    {
        return std::abs (s.left[(size_t) (start + blockSize - 1)]) < 0.02f * level;
    }

    /** Sets the gate to sixteenths and prepares it for blocks of 512. */
    void prepareForSteps (StereoNetworkRig& rig)
    {
        rig.set ("Tempo", sixteenth);
        rig.prepare (rate, blockOf512);
    }

    /** Renders that many blocks of 512 of the constant input. */
    StereoSignal renderSteps (StereoNetworkRig& rig, int numSteps)
    {
        StereoSignal s (numSteps * blockOf512, level);
        rig.render (s);
        return s;
    }

    /** Switches the rhythm off and then on again: off, the gate stays open for 36 blocks (many
        periods); on, it starts a full closed phase (its first 4 blocks are checked).
    */
    void expectOffHoldsItOpenAndOnRestartsClosed (StereoNetworkRig& rig)
    {
        constexpr int b = blockOf512;

        rig.set ("Active", 0.0);
        const auto held = renderSteps (rig, 36);

        for (int start = 0; start < held.size(); start += b)
            ASSERT_TRUE (isOpenAtEndOfBlock (held, start, b)) << "off, at " << start;

        rig.set ("Active", 1.0);
        const auto restarted = renderSteps (rig, 4);

        for (int start = 0; start < restarted.size(); start += b)
            ASSERT_TRUE (isClosedAtEndOfBlock (restarted, start, b)) << "on again, at " << start;
    }
} // namespace

TEST (GateNetwork, ParametersFlagsAndSettings)
{
    StereoNetworkRig rig ("Gate");
    ASSERT_TRUE (rig.loaded);

    expectParameters (rig.node, {
        { "Tempo",     0.0f, 18.0f,  0.0f,   1.0f,                 1.0f },
        { "Release",   0.0f, 250.0f, 17.0f,  0.43067654967308044f, 0.10000000149011612f },
        { "Parameter", 0.0f, 1.0f,   1.0f,   1.0f,                 0.0f },
        { "Rel2",      0.0f, 1.0f,   0.132f, 1.0f,                 0.0f },
        { "Active",    0.0f, 1.0f,   1.0f,   1.0f,                 0.0f },
    });

    EXPECT_EQ (rig.node.numChannels, 2);
    EXPECT_TRUE (rig.node.processesEvents);
    EXPECT_TRUE (rig.node.hasTail);
    EXPECT_TRUE (rig.node.hasPolyphonicVersion);
    EXPECT_EQ (rig.node.description, "");

    auto& gate = rig.getNetwork<Gate>();
    const auto& clock = gate.getTempoClock().getObject().getState (0);
    EXPECT_TRUE (clock.enabled);
    EXPECT_EQ (clock.unsyncedMs, 200.0);
    EXPECT_EQ (clock.multiplier, 1.0);
    EXPECT_EQ (clock.tempoIndex, 0);
    EXPECT_EQ (clock.durationMs, 2000.0);

    EXPECT_TRUE (gate.getTimer().getObject().getState (0).active);
    EXPECT_EQ (gate.getGate().getProcessor().getAttack(), 3.3);
    EXPECT_EQ (gate.getGate().getSidechainMode(), 0);
    EXPECT_NEAR (gate.getGate().getProcessor().getRelease(), 2.269749909553329, 1.0e-9);
}

TEST (GateNetwork, ParameterValuesReachTheirNodes)
{
    StereoNetworkRig rig ("Gate");
    ASSERT_TRUE (rig.loaded);
    auto& gate = rig.getNetwork<Gate>();

    struct ReleaseCase { double rel2; double ms; };

    for (const auto& c : { ReleaseCase { 0.0, 0.01 }, ReleaseCase { 0.132, 2.269749909553329 }, ReleaseCase { 1.0, 250.0 } })
    {
        rig.set ("Rel2", c.rel2);
        EXPECT_NEAR (gate.getGate().getProcessor().getRelease(), c.ms, 1.0e-9) << c.rel2;
    }

    struct TempoCase { double value; int index; };

    for (const auto& c : { TempoCase { 18.9, 18 }, TempoCase { -3.0, 0 }, TempoCase { 5.0, 5 }, TempoCase { 40.0, 18 } })
    {
        rig.set ("Tempo", c.value);
        EXPECT_EQ (gate.getTempoClock().getObject().getState (0).tempoIndex, c.index) << c.value;
    }
}

TEST (GateNetwork, CutsTheSignalIntoPhasesOfOneNoteValueWhateverTheBlockSize)
{
    // A phase lasts its note value to the sample, 6000 samples here, whatever the block size:
    // the block is split where the countdown runs out, and the gate opens (or closes) with the
    // next sample. Blocks of any size cut the same phases, sample for sample.
    constexpr int flips[] = { 6000, 12000, 18000 };
    constexpr int b = blockOf512;
    std::vector<float> reference;

    for (const int blockSize : { 512, 500, 64, 8, 1, 441, 4096, 8192 })
    {
        SCOPED_TRACE (blockSize);
        StereoNetworkRig rig ("Gate");
        rig.set ("Tempo", sixteenth);
        rig.prepare (rate, blockSize);

        StereoSignal s (20000, level);
        rig.render (s);

        for (int i = 0; i < flips[0]; ++i)
            ASSERT_EQ (s.left[(size_t) i], 0.0f) << "closed after the reset, sample " << i;

        EXPECT_GT (s.left[(size_t) flips[0]], 0.0f) << "the open phase starts with its first sample";
        EXPECT_TRUE (isOpenAtEndOfBlock (s, flips[0], b));
        EXPECT_TRUE (isOpenAtEndOfBlock (s, flips[1] - b, b));
        EXPECT_TRUE (isClosedAtEndOfBlock (s, flips[1] + b, b));
        EXPECT_TRUE (isClosedAtEndOfBlock (s, flips[2] - b, b));
        EXPECT_TRUE (isOpenAtEndOfBlock (s, flips[2], b));
        EXPECT_EQ (s.left, s.right);

        if (reference.empty())
            reference = s.left;
        else
            EXPECT_EQ (s.left, reference);
    }
}

TEST (GateNetwork, AWholeNoteAt120BpmIsClosedFor96000Samples)
{
    for (const int blockSize : { 64, 512, 1000 })
    {
        SCOPED_TRACE (blockSize);
        StereoNetworkRig rig ("Gate");
        rig.set ("Tempo", 0.0);        // "1/1": 2000 ms at 120 bpm
        rig.prepare (rate, blockSize);

        StereoSignal s (96256, level);
        rig.render (s);

        EXPECT_EQ (s.rms (0, 96000), 0.0);
        EXPECT_GT (s.left[96000], 0.0f);
    }
}

TEST (GateNetwork, AResetRestartsOnAClosedPhase)
{
    constexpr int b = 500;
    StereoNetworkRig rig ("Gate");
    rig.set ("Tempo", sixteenth);
    rig.prepare (rate, b);

    StereoSignal first (7000, level);
    rig.render (first);
    ASSERT_TRUE (isOpenAtEndOfBlock (first, 6500, b));

    rig.node.reset();
    StereoSignal after (7000, level);
    rig.render (after);

    EXPECT_EQ (after.rms (0, 6000), 0.0);
    EXPECT_TRUE (isOpenAtEndOfBlock (after, 6000, b));
}

TEST (GateNetwork, SilenceStaysSilentInTheOpenPhase)
{
    StereoNetworkRig rig ("Gate");
    rig.set ("Tempo", sixteenth);
    rig.set ("Active", 0.0);      // the open phase, held
    rig.prepare (rate, 500);

    StereoSignal s (7000, 0.0f);
    rig.render (s);
    EXPECT_EQ (s.rms (0, s.size()), 0.0);
}

TEST (GateNetwork, ActiveHoldsThePhaseAndRestartsAFullInterval)
{
    // A change between two blocks reaches the gate with the next one.
    constexpr int b = blockOf512;
    StereoNetworkRig rig ("Gate");
    prepareForSteps (rig);

    const auto closed = renderSteps (rig, 2);
    EXPECT_EQ (closed.rms (0, 2 * b), 0.0);

    // Off during the closed phase: the gate opens and stays open past several periods. On
    // again: the opposite (closed) phase for a full interval of 6000 samples after the restart.
    ASSERT_NO_FATAL_FAILURE (expectOffHoldsItOpenAndOnRestartsClosed (rig));

    // "Active" 1 sent again while the timer runs (as a host restoring its attributes does)
    // leaves the rhythm alone: the phase still ends as it would have.
    rig.set ("Active", 1.0);
    const auto rest = renderSteps (rig, 12);

    // The rest starts 2048 samples after the restart: the phase ends 3952 samples into it.
    EXPECT_LT (rest.rms (0, 3952), 1.0e-6) << "the closed phase (its start ends the release of the held-open gate)";
    EXPECT_GT (rest.left[3952], 1.0e-3f) << "the repeated value moved the phase";
    EXPECT_TRUE (isOpenAtEndOfBlock (rest, 8 * b, b));
    EXPECT_TRUE (isOpenAtEndOfBlock (rest, 11 * b, b));
}

TEST (GateNetwork, SwitchedOffInAnOpenPhaseItStaysOpen)
{
    constexpr int b = blockOf512;
    StereoNetworkRig rig ("Gate");
    prepareForSteps (rig);

    // The closed phase of 6000 samples, then into the open one.
    const auto running = renderSteps (rig, 14);
    ASSERT_TRUE (isOpenAtEndOfBlock (running, 13 * b, b));

    // Off now used to flip the gate into the closed phase and keep it there for good. On
    // again: a full closed phase first, as from the closed phase.
    ASSERT_NO_FATAL_FAILURE (expectOffHoldsItOpenAndOnRestartsClosed (rig));
}

TEST (GateNetwork, SwitchedOffAResetLeavesItOpenAndItPassesTheSignalAsItIs)
{
    // A reset while off (a prepare, a restored state) used to close the gate for good. It is
    // open at once instead, and an open gate is exact: the signal passes sample for sample,
    // through silent stretches (a key of 0, on which a running gate releases) too.
    struct Case { const char* name; int blockSize; bool frames; };

    for (const auto& c : { Case { "blocks of 512", 512, false }, Case { "blocks of 37", 37, false }, Case { "frames", 1, true } })
    {
        SCOPED_TRACE (c.name);
        StereoNetworkRig rig ("Gate");
        rig.set ("Tempo", sixteenth);
        rig.set ("Active", 0.0);
        rig.prepare (rate, c.blockSize);
        rig.node.reset();

        auto input = makeSine (220.0, rate, 30000);

        for (int i = 9000; i < 15000; ++i)
            input.left[(size_t) i] = input.right[(size_t) i] = 0.0f;

        auto output = input;

        if (c.frames)
            rig.renderFrames (output);
        else
            rig.render (output);

        EXPECT_EQ (output.left, input.left);
        EXPECT_EQ (output.right, input.right);
    }
}

TEST (GateNetwork, SwitchedOffInAClosedPhaseItOpensWithoutAJumpAndThenPassesTheSignal)
{
    constexpr int b = blockOf512;
    StereoNetworkRig rig ("Gate");
    prepareForSteps (rig);

    const auto closed = renderSteps (rig, 2);
    ASSERT_EQ (closed.rms (0, 2 * b), 0.0);

    rig.set ("Active", 0.0);
    StereoSignal opening (48000, level);
    rig.render (opening);

    // The attack (3.3 ms) opens it: no step larger than an attack's first one.
    for (int i = 1; i < 2000; ++i)
        ASSERT_LT (std::abs (opening.left[(size_t) i] - opening.left[(size_t) i - 1]), 0.01f * level) << i;

    // Within a quarter of a second the envelope is full, and from then on the input passes.
    for (int i = 12000; i < opening.size(); ++i)
        ASSERT_EQ (opening.left[(size_t) i], level) << i;
}

TEST (GateNetwork, FollowsTheHostTempo)
{
    constexpr int b = blockOf512;
    StereoNetworkRig rig ("Gate");
    rig.tempo.tempoChanged (240.0);
    rig.set ("Tempo", sixteenth);
    rig.prepare (rate, b);             // registers with the tempo source: 3000 samples

    StereoSignal s (10240, level);
    float* channels[] = { s.left.data(), s.right.data() };

    for (int start = 0; start < s.size(); start += b)
    {
        if (start == 2 * b)
            rig.tempo.tempoChanged (120.0);    // the running countdown ends as it was

        float* block[] = { channels[0] + start, channels[1] + start };
        vantra::ProcessData d;
        d.channels = block;
        d.numChannels = 2;
        d.numSamples = b;
        rig.node.process (d);
    }

    // Open at 3000 (the countdown at 240 bpm), closed again at 9000 (6000 more).
    EXPECT_EQ (s.rms (0, 3000), 0.0);
    EXPECT_GT (s.left[3000], 0.0f);
    EXPECT_TRUE (isOpenAtEndOfBlock (s, 6 * b, b));
    EXPECT_TRUE (isOpenAtEndOfBlock (s, 16 * b, b));   // then 6000 samples per phase
    EXPECT_TRUE (isClosedAtEndOfBlock (s, 18 * b, b));
}

TEST (GateNetwork, APrepareAtANewRateKeepsTheNoteValue)
{
    constexpr int b = 500;
    StereoNetworkRig rig ("Gate");
    rig.set ("Tempo", sixteenth);
    rig.prepare (rate, b);
    rig.prepare (2.0 * rate, b);       // 12000 samples per phase

    StereoSignal s (14000, level);
    rig.render (s);

    EXPECT_TRUE (isClosedAtEndOfBlock (s, 5500, b)) << "the interval kept its length in samples";
    EXPECT_EQ (s.rms (0, 12000), 0.0);
    EXPECT_TRUE (isOpenAtEndOfBlock (s, 13000, b));     // opened at 12000, the attack is slower at 96 kHz
}

TEST (GateNetwork, ReleaseAndParameterChangeNothing)
{
    auto renderWith = [] (double release, double parameter)
    {
        StereoNetworkRig rig ("Gate");
        rig.set ("Tempo", sixteenth);
        rig.set ("Release", release);
        rig.set ("Parameter", parameter);
        rig.prepare (rate, 512);

        StereoSignal s (14000, level);
        rig.render (s);
        return s.left;
    };

    EXPECT_EQ (renderWith (17.0, 1.0), renderWith (250.0, 0.0));
}

} // namespace project::network_tests::gate_network
