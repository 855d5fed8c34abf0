// The tempo source of a network is told tempo and transport on the audio thread while the
// message thread adds and removes its listeners (a node's first prepare, a node deleted) and
// reads the tempo and position for a display: every read gives a value that was sent, and
// nothing races (run under ThreadSanitizer in the stress leg).

#include "NetworkModelHelpers.h"

#include <atomic>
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

} // namespace vantra
