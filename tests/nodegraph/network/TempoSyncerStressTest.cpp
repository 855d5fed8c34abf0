// The tempo source of a network is told tempo and transport on the audio thread while the
// message thread adds and removes its listeners (a node's first prepare, a node deleted) and
// reads the tempo and position for a display: every read gives a value that was sent, and
// nothing races (run under ThreadSanitizer in the stress leg).

#include "NetworkModelHelpers.h"

#include "nodegraph/control/transport.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace vantra
{

using namespace modeltest;

namespace
{
    /** Told the state on the adding thread and then on the audio thread. */
    struct SharedStateListener : public kobu::TempoListener
    {
        void tempoChanged (double t) override                   { tempo.store (t); }
        void onTransportChange (bool, double ppq) override      { position.store (ppq); }
        void onResync (double ppq) override                     { position.store (ppq); }

        std::atomic<double> tempo { 0.0 }, position { -1.0 };
    };

    bool isSentTempo (double t)                                 { return t == 100.0 || t == 140.0; }
} // namespace

TEST (TempoSyncerStress, TempoAndPositionAreReadBesideTheAudioThreadThatSetsThem)
{
    NodePropertyRegistry::ScopedReference registry;
    DspNetwork network (juce::ValueTree ("Network", { { "ID", "n" } }), nullptr);
    auto& syncer = network.getTempoSyncer();
    syncer.tempoChanged (100.0);

    constexpr int numChanges = 20000;
    std::atomic<bool> audioDone { false };

    std::thread audio ([&]
    {
        for (int i = 0; i < numChanges; ++i)
        {
            syncer.tempoChanged (i % 2 == 0 ? 140.0 : 100.0);
            syncer.onTransportChange (i % 3 != 0, (double) i);
            syncer.onResync ((double) i + 0.5);
        }

        audioDone = true;
    });

    int numBadTempos = 0, numBadPositions = 0, numRounds = 0;

    while (! audioDone.load() || numRounds == 0)
    {
        SharedStateListener l;
        syncer.addTempoListener (&l);

        numBadTempos += isSentTempo (l.tempo.load()) ? 0 : 1;
        numBadTempos += isSentTempo (syncer.getBpm()) ? 0 : 1;
        numBadPositions += (l.position.load() >= 0.0 && l.position.load() < numChanges) ? 0 : 1;
        numBadPositions += (syncer.getLastPpqPosition() >= 0.0 && syncer.getLastPpqPosition() < numChanges) ? 0 : 1;

        syncer.removeTempoListener (&l);
        ++numRounds;
    }

    audio.join();

    EXPECT_EQ (numBadTempos, 0);
    EXPECT_EQ (numBadPositions, 0);
    EXPECT_DOUBLE_EQ (syncer.getBpm(), 100.0);
    EXPECT_DOUBLE_EQ (syncer.getLastPpqPosition(), numChanges - 0.5);
    EXPECT_EQ (syncer.getNumListeners(), 0);
}

// Timing nodes go while the audio thread tells the tempo source of a change: each leaves the
// source before any part of it is taken down, so no change reaches a node half gone.
TEST (TempoSyncerStress, TimingNodesGoWhileTheAudioThreadTellsThemTheTempo)
{
    NodePropertyRegistry::ScopedReference registry;
    brel::Types::DllBoundaryTempoSyncer syncer;
    std::atomic<bool> running { true };
    std::atomic<int> numChanges { 0 };

    // A node is prepared while its network does not render (here: while no change is told);
    // it may go at any time.
    std::mutex rendering;

    std::thread audio ([&]
    {
        for (int i = 0; running.load(); ++i)
        {
            const std::lock_guard<std::mutex> block (rendering);
            syncer.tempoChanged (i % 2 == 0 ? 140.0 : 100.0);
            syncer.onTransportChange (i % 3 != 0, (double) i);
            numChanges.fetch_add (1);
        }
    });

    const PrepareSpecs specs { 48000.0, 512, 2, nullptr, &syncer };

    for (int round = 0; round < 300 || numChanges.load() < 1000; ++round)
    {
        auto sync = std::make_unique<control::tempo_sync<1>>();
        auto transport = std::make_unique<control::transport<1>>();
        auto ppq = std::make_unique<control::ppq<1>>();

        {
            const std::lock_guard<std::mutex> suspended (rendering);
            sync->prepare (specs);
            transport->prepare (specs);
            ppq->prepare (specs);
        }

        sync.reset();
        transport.reset();
        ppq.reset();
    }

    running = false;
    audio.join();

    EXPECT_EQ (syncer.getNumListeners(), 0);
}

} // namespace vantra
