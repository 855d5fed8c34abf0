// The free ramp (period, loop start, gate, voices) and the clock-synced ramp (cycle length
// from tempo and note value, the two update modes, the hold value while stopped, the guards
// against a tempo index outside the table and a multiplier of 0).

#include "update/events/KobuEvent.h"
#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/core/clock_ramp.h"
#include "nodegraph/core/ramp.h"
#include "NodeTestBuffer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vantra::node_tests
{

// Prepares a ramp for one channel and resets it. The voice handler and the tempo source are
// optional; the clock-synced ramps get their tempo and transport position through the latter.
template <typename T>
void prepareNode (T& node, double rate, int blockSize, brel::Types::PolyHandler* voice = nullptr, brel::Types::DllBoundaryTempoSyncer* syncer = nullptr)
{
    node.prepare ({ rate, blockSize, 1, voice, syncer });
    node.reset();
}

// The period is left at its default of 100 ms, which is 10 rises per second and gives the
// increment of 10 / 44100.
TEST (Ramp, RisesByTheIncrementOfItsPeriodAndPublishesTheNextValue)
{
    NodePropertyRegistry::ScopedReference registry;
    core::ramp<1> r;
    // Opened before prepare, so that the ramp runs from the first sample of the block.
    r.setGate (1.0);
    prepareNode (r, 44100.0, 512);

    EXPECT_DOUBLE_EQ (r.getState (0).increment, 10.0 / 44100.0);

    NodeTestBuffer b (2, 4410);
    b.processWith (r);

    EXPECT_EQ (b[0][0], 0.0f);
    EXPECT_FLOAT_EQ (b[0][1], (float) (10.0 / 44100.0));
    EXPECT_EQ (b[0], b[1]) << "both channels carry the same ramp";
    EXPECT_NEAR (b[0][4409], 1.0f, 1.0e-3f) << "a rise takes about 4410 samples";

    double v = 0.0;
    ASSERT_TRUE (r.handleModulation (v));
    // After 4410 samples the position is 4410 × 10 / 44100 = 1, while the last sample written was
    // one step lower, about 0.99977.
    EXPECT_NEAR (v, 4410.0 * 10.0 / 44100.0, 1.0e-9) << "the next value, not the last one written";
    // The value is handed out once per block: the call above took it, and nothing has been
    // processed since.
    EXPECT_FALSE (r.handleModulation (v));

    // The period is in milliseconds, so 0.1 means 10000 rises per second. Zero would mean a
    // division by zero, and the increment checked after it shows that the old one stays.
    r.setPeriodTime (0.1);
    EXPECT_DOUBLE_EQ (r.getState (0).increment, 10000.0 / 44100.0);
    r.setPeriodTime (0.0);
    EXPECT_DOUBLE_EQ (r.getState (0).increment, 10000.0 / 44100.0) << "a period of 0 is ignored";
}

TEST (Ramp, LoopStartChoosesTheCycleOrAOneShot)
{
    NodePropertyRegistry::ScopedReference registry;

    for (const double loopStart : { 0.5, 1.0 })
    {
        core::ramp<1> r;
        r.setGate (1.0);
        r.setLoopStart (loopStart);
        // At 1000 Hz a period of 10 ms is ten samples, so each step is 0.1 and the first rise from
        // 0 is over after about ten samples.
        r.setPeriodTime (10.0);
        prepareNode (r, 1000.0, 64);

        NodeTestBuffer b (1, 100);
        b.processWith (r);

        // The first rise starts at 0 and may lie below the loop start. Looking from sample 20 on
        // leaves it out with room to spare.
        for (int i = 20; i < 100; ++i)
        {
            EXPECT_GE (b[0][(size_t) i], (float) loopStart) << i;
            EXPECT_LE (b[0][(size_t) i], 1.0f) << i;
        }

        // With the loop start at 1 there is nothing left to repeat, so the ramp stays at its end.
        // With 0.5 it keeps cycling through the upper half, and its value at sample 99 is not
        // fixed here.
        if (loopStart == 1.0)
        {
            EXPECT_EQ (b[0][99], 1.0f) << "one rise, then 1";
        }
    }
}

TEST (Ramp, GateRestartsOnlyOnAChangeAndSilencesWhenClosed)
{
    NodePropertyRegistry::ScopedReference registry;
    core::ramp<1> r;
    r.setGate (1.0);
    prepareNode (r, 44100.0, 64);

    NodeTestBuffer b (1, 64);
    b.processWith (r);
    // After 64 samples the position is about 0.0145, so a restart caused by the second On would be
    // visible as a change.
    const auto position = r.getState (0).position;

    r.setGate (1.0);
    EXPECT_EQ (r.getState (0).position, position) << "On twice does not restart";

    double v = 0.0;
    // Takes the value left by the first block. Otherwise the check after the closed block could
    // find that old value instead of showing that no new one was made.
    r.handleModulation (v);
    r.setGate (0.0);

    NodeTestBuffer silent (1, 64, 0.25f);
    silent.processWith (r);
    EXPECT_EQ (silent[0], std::vector<float> (64, 0.25f)) << "closed: the audio passes";
    EXPECT_FALSE (r.handleModulation (v));

    r.setGate (1.0);
    NodeTestBuffer again (1, 2);
    again.processWith (r);
    EXPECT_EQ (again[0][0], 0.0f) << "Off then On restarts at 0";
}

TEST (Ramp, VoicesKeepTheirOwnGate)
{
    NodePropertyRegistry::ScopedReference registry;
    core::ramp<256> r;
    brel::Types::PolyHandler voice { true };
    // No voice is chosen before the gate is closed, so the closing applies to the voices in
    // general and voice 4 serves below as one that was not opened again.
    prepareNode (r, 44100.0, 64, &voice);
    r.setGate (0.0);

    voice.setVoiceIndex (3);
    r.setGate (1.0);
    EXPECT_TRUE (r.getState (3).active);
    EXPECT_FALSE (r.getState (4).active);

    double v = 0.0;
    NodeTestBuffer b (1, 8);
    b.processWith (r);
    EXPECT_TRUE (r.handleModulation (v));

    // Index -1 stands for no single voice. The block is processed all the same, but it leaves no
    // value to report.
    voice.setVoiceIndex (-1);
    b.processWith (r);
    EXPECT_FALSE (r.handleModulation (v)) << "no value while no single voice renders";
}

//==============================================================================
struct ClockRampFixture
{
    // The tempo is announced before the node is connected, so the node has to pick up the current
    // tempo during prepare and cannot wait for a change.
    ClockRampFixture (double rate, double bpm)
    {
        syncer.tempoChanged (bpm);
        prepareNode (node, rate, 512, nullptr, &syncer);
    }

    // Runs n samples and returns the value published after them, which is the position for the
    // next sample. The result of handleModulation is ignored, so a return of 0 may also mean that
    // nothing was reported.
    float processSamples (int n)
    {
        NodeTestBuffer b (1, n);
        b.processWith (node);
        double v = 0.0;
        node.handleModulation (v);
        return (float) v;
    }

    // Declared before the node, so it is built first and destroyed last; the node is connected to
    // it from the constructor on.
    brel::Types::DllBoundaryTempoSyncer syncer;
    core::clock_ramp<1> node;
};

// At 120 bpm a quarter lasts half a second, which is 22050 samples at 44.1 kHz. The cycle length
// is the node's default, as no tempo index is set.
TEST (ClockRamp, AQuarterAt120BpmCyclesEvery22050Samples)
{
    NodePropertyRegistry::ScopedReference registry;
    ClockRampFixture f (44100.0, 120.0);
    f.syncer.onTransportChange (true, 0.0);

    const auto first = f.processSamples (1);
    EXPECT_NEAR (first, 1.0f / 22050.0f, 1.0e-7f);
    EXPECT_NEAR (f.node.getState (0).increment, 1.0 / 22050.0, 1.0e-15);

    // Together with the single sample above this makes 22050, one full cycle, so the ramp is back
    // near 0. The calls build on each other and cannot be reordered.
    EXPECT_NEAR (f.processSamples (22049), 0.0f, 1.0e-4f) << "one cycle later the ramp starts again";
    EXPECT_NEAR (f.processSamples (11025), 0.5f, 1.0e-4f);
}

TEST (ClockRamp, AMultiplierChangeJumpsWhenSyncedAndGoesOnWhenContinuous)
{
    NodePropertyRegistry::ScopedReference registry;

    for (const bool synced : { true, false })
    {
        SCOPED_TRACE (synced ? "Synced" : "Continuous");

        // 24000 samples per quarter: PPQ 3.25 is sample 78000.
        ClockRampFixture f (48000.0, 120.0);
        f.node.setUpdateMode (synced ? 1.0 : 0.0);
        f.syncer.onTransportChange (true, 0.0);

        // 78000 / 24000 = 3.25 quarters, so three cycles are complete and the fourth is a quarter
        // of the way up.
        EXPECT_NEAR (f.processSamples (78000), 0.25f, 1.0e-3f);

        f.node.setMultiplier (2.0);
        // A multiplier of 2 makes the cycle two quarters long. Synced derives the phase from the
        // song position, 3.25 / 2 = 1.625, which shows as 0.625; Continuous keeps its phase of
        // 0.25 and changes the slope from there.
        EXPECT_NEAR (f.processSamples (1), synced ? 0.625f : 0.25f, 1.0e-3f);
    }
}

TEST (ClockRamp, StartsAtTheTransportPositionAndHoldsWhileStopped)
{
    NodePropertyRegistry::ScopedReference registry;
    ClockRampFixture f (44100.0, 120.0);
    f.syncer.onTransportChange (true, 2.5);

    // Position 2.5 lies halfway through a quarter, and the published value is one step of 1 /
    // 22050 further.
    EXPECT_NEAR (f.processSamples (1), 0.50005f, 1.0e-5f);

    // Mode 0 keeps the last running value, mode 1 gives 0 and mode 2 gives 1. Mode 0 comes first,
    // directly after the running sample whose value it has to hold.
    const struct { int inactive; float expected; } holds[] = { { 0, 0.50005f }, { 1, 0.0f }, { 2, 1.0f } };

    for (const auto& h : holds)
    {
        f.node.setInactiveValue ((double) h.inactive);
        f.syncer.onTransportChange (false, 2.5);
        EXPECT_NEAR (f.processSamples (64), h.expected, 1.0e-5f) << "Inactive " << h.inactive;
    }

    f.node.setInactiveValue (7.0);
    EXPECT_EQ (f.node.getState (0).inactiveMode, 2) << "clamped";
}

TEST (ClockRamp, StaysBetweenZeroAndOneBeforeTheSongStart)
{
    // Hosts report negative positions during a pre-roll or count-in: the phase there is the
    // one that leads into the bar at 0, never a value below 0.
    NodePropertyRegistry::ScopedReference registry;
    // One step of a quarter-note cycle. For the rows with tempo index 0 it is divided by four, as
    // the cycle there is four times as long.
    constexpr double step = 1.0 / 22050.0;   // quarter notes per sample at 120 bpm, 44.1 kHz

    const struct { double position; int tempoIndex; bool synced; float expected; } cases[] = {
        { -0.25, 5, true,  (float) (0.75 + step) },
        { -0.25, 5, false, (float) (0.75 + step) },
        { -3.0,  5, true,  (float) step },
        { -1.0,  0, true,  (float) (0.75 + step / 4.0) },     // "1/1": a cycle of four quarters
        { -5.5,  0, false, (float) (0.625 + step / 4.0) },
    };

    // The phase is the distance above the next lower cycle boundary: -0.25 gives 0.75, and -5.5
    // quarters in a cycle of four are -1.375 cycles, which gives 0.625. Simply cutting off the
    // whole part would leave a negative phase.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "position " << c.position << ", tempo index " << c.tempoIndex
                                         << (c.synced ? ", Synced" : ", Continuous"));
        ClockRampFixture f (44100.0, 120.0);
        f.node.setTempoIndex ((double) c.tempoIndex);
        f.node.setUpdateMode (c.synced ? 1.0 : 0.0);
        f.syncer.onTransportChange (true, c.position);
        EXPECT_NEAR (f.processSamples (1), c.expected, 1.0e-5f);
    }

    // A second of pre-roll into the song: every value the ramp adds lies in 0 ... 1.
    ClockRampFixture f (44100.0, 120.0);
    // The ramp is added to the audio here so that every sample can be inspected, where the
    // modulation value shows just one point per block.
    f.node.setAddToSignal (1.0);
    f.syncer.onTransportChange (true, -2.0);

    // 44100 samples at 120 bpm are two quarters, so the block leads from position -2 up to the
    // start of the song and crosses a cycle boundary on the way.
    NodeTestBuffer b (1, 44100);
    b.processWith (f.node);

    const auto range = juce::FloatVectorOperations::findMinAndMax (b[0].data(), (int) b[0].size());
    EXPECT_GE (range.getStart(), 0.0f);
    // The upper bound is strict: the ramp wraps before it reaches 1, so 1 itself must not appear.
    EXPECT_LT (range.getEnd(), 1.0f);
}

TEST (ClockRamp, ANewSampleRateKeepsTheCycleOnTheBeat)
{
    // The host moves from 44.1 kHz to 88.2 kHz while the tempo stays: a quarter now lasts
    // 44100 samples, and the tempo source says nothing new.
    NodePropertyRegistry::ScopedReference registry;
    ClockRampFixture f (44100.0, 120.0);
    f.syncer.onTransportChange (true, 0.0);
    EXPECT_NEAR (f.processSamples (11025), 0.5f, 1.0e-4f);

    // The same tempo source is passed again with its tempo unchanged, so the new increment has to
    // come from the new rate alone.
    prepareNode (f.node, 88200.0, 512, nullptr, &f.syncer);
    // Puts the position back to 0, so the samples counted below start from a cycle boundary and
    // not from the 0.5 reached before.
    f.syncer.onResync (0.0);

    EXPECT_NEAR (f.processSamples (22050), 0.5f, 1.0e-4f) << "half a quarter at the new rate";
    EXPECT_NEAR (f.node.getState (0).increment, 1.0 / 44100.0, 1.0e-15);
}

TEST (ClockRamp, RisesSmoothlyLateInALongSong)
{
    // Forty minutes into a song at 120 bpm (4800 quarter notes) a "1/16" cycle still rises by
    // the same small step every sample, in both modes: no stairs of many samples each.
    NodePropertyRegistry::ScopedReference registry;
    const double stepPerSample = 4.0 / 22050.0;     // four cycles per quarter, 22050 samples per quarter

    for (const bool synced : { true, false })
    {
        SCOPED_TRACE (synced ? "Synced" : "Continuous");
        ClockRampFixture f (44100.0, 120.0);
        f.node.setTempoIndex (11.0);
        f.node.setUpdateMode (synced ? 1.0 : 0.0);
        f.syncer.onTransportChange (true, 4800.0);

        // 4800 quarters are 19200 whole cycles of a sixteenth, so the phase starts at 0 and one
        // sample later it is one step up, about 0.00018.
        auto last = f.processSamples (1);
        EXPECT_NEAR (last, stepPerSample, 1.0e-5);

        for (int i = 0; i < 64; ++i)
        {
            const auto v = f.processSamples (1);
            // Near 4800 neighbouring floats lie about 0.0005 apart, while a sample moves the
            // position by about 0.000045 quarters. A position held in single precision would stand
            // still for around ten samples and then jump, which this check on each difference
            // would catch.
            EXPECT_NEAR (v - last, stepPerSample, 1.0e-5) << "sample " << i;
            last = v;
        }
    }
}

TEST (ClockRamp, AddsToTheFirstChannelOnlyWhenAsked)
{
    NodePropertyRegistry::ScopedReference registry;
    ClockRampFixture f (44100.0, 120.0);
    f.syncer.onTransportChange (true, 0.0);

    // The input is 0.5 and not 0, so adding the ramp can be told from replacing the signal by it.
    NodeTestBuffer b (2, 64, 0.5f);
    b.processWith (f.node);
    EXPECT_EQ (b[0], std::vector<float> (64, 0.5f)) << "AddToSignal No";

    f.node.setAddToSignal (1.0);
    b.processWith (f.node);
    // At sample 10 the ramp is still small, but it is above 0, so the sum has to lie above the
    // input.
    EXPECT_GT (b[0][10], 0.5f);
    EXPECT_EQ (b[1], std::vector<float> (64, 0.5f)) << "the second channel never changes";
}

TEST (ClockRamp, TempoIndexOutsideTheTableAndMultiplierZeroRunAsAQuarter)
{
    NodePropertyRegistry::ScopedReference registry;

    // Two tempo indices that lie outside the table with a normal multiplier, then the index of the
    // quarter with multipliers of 0 and below. Each row must end up as a plain quarter.
    const struct { double tempoIndex, multiplier; } cases[] = { { -3.0, 1.0 }, { 25.0, 1.0 }, { 5.0, 0.0 }, { 5.0, -2.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "tempo index " << c.tempoIndex << ", multiplier " << c.multiplier);

        ClockRampFixture f (44100.0, 120.0);
        f.node.setTempoIndex (c.tempoIndex);
        f.node.setMultiplier (c.multiplier);
        f.syncer.onTransportChange (true, 0.0);

        // 11025 samples are half a quarter at this tempo and rate. A multiplier of 0 used as it is
        // would lead to a division by zero, which the finite check would show.
        const auto v = f.processSamples (11025);
        EXPECT_TRUE (std::isfinite (v));
        EXPECT_NEAR (v, 0.5f, 1.0e-3f) << "a quarter note per cycle";
        EXPECT_DOUBLE_EQ (f.node.getState (0).cycleFactor, 1.0);
    }
}

TEST (ClockRamp, ANoteOnResynchronisesItsVoiceAndShowsIt)
{
    NodePropertyRegistry::ScopedReference registry;
    brel::Types::DllBoundaryTempoSyncer syncer;
    syncer.tempoChanged (120.0);

    core::clock_ramp<256> node;
    brel::Types::PolyHandler voice { true };
    prepareNode (node, 44100.0, 512, &voice, &syncer);
    // The transport starts before a voice is chosen, so the position of 1.75 is known to the node
    // by the time the note arrives.
    syncer.onTransportChange (true, 1.75);

    voice.setVoiceIndex (4);
    kobu::KobuEvent on (kobu::KobuEvent::Type::NoteOn, 1, 60, 100);
    node.handleKobuEvent (on);

    // The display follows the voice that received the note-on.
    EXPECT_EQ (node.getDisplayVoice(), 4);
    EXPECT_DOUBLE_EQ (node.getState (4).startPosition, 1.75) << "the last position without a position function";
    // The samples counted since the start position begin again at 0, so the phase of this voice is
    // measured from the note's own position.
    EXPECT_DOUBLE_EQ (node.getState (4).elapsed, 0.0);
}

} // namespace vantra::node_tests
