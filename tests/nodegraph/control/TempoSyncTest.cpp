// The tempo-sync node: the synced durations in single precision, the parameter limits, the
// once-only report of a duration, the voices in scope of the 256-voice form, and the
// registration with the network's tempo source.

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/control/tempo_sync.h"
#include "nodegraph/interpreted/InterpretedModNode.h"
#include "nodegraph/network/DspNetwork.h"

#include <gtest/gtest.h>

namespace vantra::control_tests
{

using control::tempo_sync;

/** A one-voice node prepared against a tempo source of its own. */
struct PreparedTempoSync
{
    // Preparing hands the node its tempo source and registers it there, so each test can change
    // the tempo straight away.
    PreparedTempoSync()
    {
        node.prepare ({ 48000.0, 512, 2, nullptr, &syncer });
    }

    double poll()
    {
        // A duration is never negative, so a -1 coming back means that there was nothing to
        // report.
        double v = -1.0;
        EXPECT_TRUE (node.handleModulation (v));
        return v;
    }

    // The order matters: members are destroyed from the last to the first, so the node leaves the
    // tempo source while that still exists.
    NodePropertyRegistry::ScopedReference registry;
    brel::Types::DllBoundaryTempoSyncer syncer;
    tempo_sync<1> node;
};

TEST (TempoSync, SyncedDurationsFollowTempoNoteValueAndMultiplier)
{
    // A beat lasts 60000 / bpm ms, and entry 5 is one beat: 500 ms at 120. Entry 8 is half a beat,
    // 0 is four, 9 a third. At 100 bpm entry 3 gives 600 * 4/3 * 2 = 1600. The odd digits are
    // single-precision results widened to double, so they can be compared exactly.
    const struct { double bpm; double tempo; double multiplier; double expectedMs; } cases[] = {
        { 120.0, 5, 1, 500.0 },
        { 120.0, 8, 1, 250.0 },
        { 120.0, 0, 1, 2000.0 },
        { 120.0, 9, 1, 166.66667175292969 },
        { 90.0, 5, 1, 666.66668701171875 },
        { 100.0, 3, 2, 1600.0001220703125 },
        { 0.0, 5, 1, 500.0 },            // no tempo yet counts as 120 bpm
        { 120.0, 25, 1, -1.0 },          // beyond the table: the last entry ("1/64T")
        { 120.0, -3, 1, 2000.0 },        // below it: the first
        { 120.0, 5.9, 1, 500.0 },        // truncated
        { 120.0, 5, 40, 500.0 * 32 },    // the multiplier stops at 32 ...
        { 120.0, 5, 0.2, 500.0 },        // ... and at 1
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.bpm << " bpm, tempo " << c.tempo << ", multiplier " << c.multiplier);

        PreparedTempoSync t;
        t.syncer.tempoChanged (c.bpm);
        // Parameter 2 turns sync on, 0 picks the note value and 1 is the multiplier. Each call may
        // change the duration, but the single query below only sees the last one.
        t.node.setParameter<2> (1.0);
        t.node.setParameter<0> (c.tempo);
        t.node.setParameter<1> (c.multiplier);

        // Entry 18 ends the table. The 0.5 is the length of a beat in seconds at 120 bpm, and the
        // product is formed in float like the node's own.
        const double lastEntryMs = (double) (kobu::TempoSyncer::getTempoFactor (18) * 0.5f * 1000.0f);
        EXPECT_EQ (t.poll(), c.expectedMs >= 0.0 ? c.expectedMs : lastEntryMs);

        // A tempo of 0 stays 0 in the state; 120 only takes its place when the duration is worked
        // out.
        EXPECT_EQ (t.node.getState (0).bpm, c.bpm) << "the tempo is stored as it came";
    }
}

TEST (TempoSync, EnabledSwitchesBetweenSyncedAndFreeTime)
{
    PreparedTempoSync t;
    t.node.setParameter<3> (333.3);
    t.node.setParameter<0> (5);

    // The switch needs more than 0.5 to turn on, so this value is the highest that still means
    // off.
    t.node.setParameter<2> (0.5);
    EXPECT_EQ (t.poll(), 333.3) << "0.5 leaves sync off";

    t.syncer.tempoChanged (60.0);
    double v = 0.0;
    EXPECT_FALSE (t.node.handleModulation (v)) << "the free time does not follow the tempo";

    t.node.setParameter<2> (0.51);
    // One beat at the 60 bpm that arrived earlier.
    EXPECT_EQ (t.poll(), 1000.0) << "the tempo received while off is used once sync is on";
}

TEST (TempoSync, ADurationIsReportedOnceUntilItChanges)
{
    PreparedTempoSync t;
    t.node.setParameter<2> (1.0);
    t.node.setParameter<0> (5);

    EXPECT_EQ (t.poll(), 500.0);

    double v = 0.0;
    EXPECT_FALSE (t.node.handleModulation (v));
    t.node.setParameter<0> (5);
    EXPECT_FALSE (t.node.handleModulation (v)) << "the same duration again is no news";

    // Only a change of the duration itself makes news: twice the tempo halves the beat to 250 ms.
    t.syncer.tempoChanged (240.0);
    EXPECT_EQ (t.poll(), 250.0);
}

TEST (TempoSync, ANodeNeverPreparedReportsItsParametersButNoTempo)
{
    NodePropertyRegistry::ScopedReference registry;
    brel::Types::DllBoundaryTempoSyncer syncer;
    tempo_sync<1> node;
    node.setParameter<2> (1.0);
    node.setParameter<0> (5);

    // If the node heard this, a beat would last 1000 ms. The 500 below shows that it still counts
    // with 120.
    syncer.tempoChanged (60.0);
    EXPECT_EQ (syncer.getNumListeners(), 0);

    double v = 0.0;
    // The parameters alone are enough to produce a duration, with no prepare before them.
    ASSERT_TRUE (node.handleModulation (v));
    EXPECT_EQ (v, 500.0);
}

TEST (TempoSync, TheNodeLeavesItsTempoSourceWhenDestroyed)
{
    NodePropertyRegistry::ScopedReference registry;
    brel::Types::DllBoundaryTempoSyncer syncer;
    // Sent before the node exists, so the node can only learn it from the source when it
    // registers.
    syncer.tempoChanged (90.0);

    {
        tempo_sync<1> node;
        node.setParameter<2> (1.0);
        node.setParameter<0> (5);
        node.prepare ({ 44100.0, 512, 2, nullptr, &syncer });
        // A node is prepared again whenever the settings change. A second entry would deliver each
        // tempo twice.
        node.prepare ({ 44100.0, 512, 2, nullptr, &syncer });

        EXPECT_EQ (syncer.getNumListeners(), 1) << "registered once, at the first prepare";
        EXPECT_EQ (node.getState (0).bpm, 90.0) << "told the tempo on registering";
    }

    EXPECT_EQ (syncer.getNumListeners(), 0);
    syncer.tempoChanged (100.0);    // would reach a dead node otherwise
}

TEST (TempoSync, TheVoiceFormChangesTheVoicesInScope)
{
    NodePropertyRegistry::ScopedReference registry;
    brel::Types::DllBoundaryTempoSyncer syncer;
    brel::Types::PolyHandler voice { true };

    tempo_sync<256> node;
    node.prepare ({ 48000.0, 512, 2, &voice, &syncer });
    // No voice index is set yet, so these two values go to all 256 voices.
    node.setParameter<2> (1.0);
    node.setParameter<0> (5);

    double v = 0.0;
    EXPECT_FALSE (node.handleModulation (v)) << "no single voice renders: nothing to report";

    voice.setVoiceIndex (7);
    // Only voice 7 moves to half a beat; the others stay at one beat, 500 ms.
    node.setParameter<0> (8);
    ASSERT_TRUE (node.handleModulation (v));
    EXPECT_EQ (v, 250.0) << "inside a voice only that voice changes";
    EXPECT_FALSE (node.handleModulation (v));

    voice.setVoiceIndex (3);
    // Voice 3 has not been asked yet, so its duration from the calls outside a voice is still
    // waiting, although voice 7 has already reported.
    ASSERT_TRUE (node.handleModulation (v));
    EXPECT_EQ (v, 500.0) << "each voice reports its own duration";

    voice.setVoiceIndex (-1);
    syncer.tempoChanged (60.0);
    EXPECT_EQ (node.getState (255).durationMs, 1000.0) << "a tempo change outside a voice reaches all";
    // Voice 7 keeps its own note value: half a beat at 60 bpm, where the others have 1000 ms.
    EXPECT_EQ (node.getState (7).durationMs, 500.0);
}

TEST (TempoSync, TheInterpretedNodeSendsUnscaledDurationsAtTheNetworkTempo)
{
    NodePropertyRegistry::ScopedReference registry;
    DspNetwork network (juce::ValueTree ("Network"), nullptr);
    network.setNumChannels (2);

    // The cast gives null both when creation failed and when another kind of node came back; the
    // message below adds the network's reason.
    auto* node = dynamic_cast<InterpretedModNode*> (network.createFromValueTree (false,
        juce::ValueTree ("Node", { { "ID", "tempo" }, { "FactoryPath", "control.tempo_sync" } })));

    ASSERT_NE (node, nullptr) << network.getLastCreationError();
    EXPECT_FALSE (node->isNormalisedModulation());
    EXPECT_EQ (node->getNodeDescription(), "Sends the tempo duration as modulation signal");
    for (auto* property : { "OutsideSignalPath", "IsPolyphonic", "IsProcessingKobuEvent", "UseUnnormalisedModulation" })
        EXPECT_TRUE (NodePropertyRegistry::hasProperty ("tempo_sync", property)) << property;

    EXPECT_FALSE (NodePropertyRegistry::hasProperty ("tempo_sync", "IsControlNode"));

    network.prepareToPlay (44100.0, 512);
    // Preparing the network is what connects the node to the tempo source.
    EXPECT_EQ (network.getTempoSyncer().getNumListeners(), 1);

    auto* out = node->getParameterHolder();
    // Already there before any block is processed, so the default duration is sent while
    // preparing.
    EXPECT_DOUBLE_EQ (out->getDisplayValue(), 200.0) << "defaults: sync off, 200 ms";

    // Set through the parameter trees, the way a stored network or an editor changes them, and not
    // by calling the node.
    node->getParameterTree (2).setProperty ("Value", 1.0, nullptr);
    node->getParameterTree (0).setProperty ("Value", 5.0, nullptr);
    network.getTempoSyncer().tempoChanged (90.0);

    float sample[2] {};
    // The new duration goes out when the node processes, so one frame has to run before the output
    // is read.
    node->processFrame (sample, 2);
    // One beat at 90 bpm in plain milliseconds, not limited to the range from 0 to 1.
    EXPECT_EQ (out->getDisplayValue(), 666.66668701171875);
}

} // namespace vantra::control_tests
