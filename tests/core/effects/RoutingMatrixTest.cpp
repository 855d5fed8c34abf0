/*
 * Drives a routing matrix through its setters and through restored trees, then reads the result
 * back from the matrix, from the left and right channels its owner caches, or from the exported
 * tree. CountingRoutable stands in as the owner and counts the notifications it receives. The
 * connection tests that depend on a place in the module tree use a TestEffectOwner instead. The
 * peak tests push values or buffers into the matrix and check smoothing, the decay to zero, what
 * happens while a writer holds the lock, and which channels are metered.
 */
#include "RoutingMatrixTestHelpers.h"

#include "support/MessageLoop.h"

#include <thread>

namespace kobu::test
{

namespace
{
    // The cached source channels of a routable object; -1 marks a side without a connection.
    struct Pair
    {
        int left, right;
    };

    Pair pairOf (const RoutableProcessor& r)
    {
        return { r.getLeftSourceChannel(), r.getRightSourceChannel() };
    }
} // namespace

//==============================================================================
TEST (RoutingMatrix, NewMatrixConnectsTheFirstPairAndStoresIt)
{
    CountingRoutable r;

    EXPECT_EQ (r.getLeftSourceChannel(), 0);
    EXPECT_EQ (r.getLeftDestinationChannel(), 0);
    EXPECT_EQ (r.getRightSourceChannel(), 1);
    EXPECT_EQ (r.getRightDestinationChannel(), 1);
    EXPECT_FALSE (r.getMatrix().isStereoPairMatrix());

    // The default state is stored in full: ChannelN holds the destination of source N, and SendN
    // is written as -1 even though no send is connected.
    EXPECT_EQ (toXml (r.getMatrix().exportAsValueTree()),
               toXml (matrixTree ({ { "NumSourceChannels", 2 }, { "Channel0", 0 }, { "Send0", -1 },
                                    { "Channel1", 1 }, { "Send1", -1 } })));
}

TEST (RoutingMatrix, CachedPairFollowsTheMode)
{
    struct Case
    {
        const char* name;
        bool stereoPair;
        std::vector<std::pair<int, int>> connections;
        Pair expected;
    };

    // In pair mode sources 2 and 5 become left 2 and right 5, and a lone source 3 fills both
    // sides. In free mode the third connection (7) is not cached, and a lone source leaves the
    // right side at -1.
    const Case cases[] = {
        { "pair mode: the lowest and the highest connection", true, { { 2, 0 }, { 5, 1 } }, { 2, 5 } },
        { "pair mode: one connection is used twice", true, { { 3, 3 } }, { 3, 3 } },
        { "free mode: the first two connections", false, { { 1, 1 }, { 4, 4 }, { 7, 7 } }, { 1, 4 } },
        { "free mode: a single connection leaves the right side empty", false, { { 3, 3 } }, { 3, -1 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        CountingRoutable r;
        auto& m = r.getMatrix();
        // Two allowed connections select pair mode and -1 selects free mode. This is done before
        // the restore, so the restored connections are evaluated in the mode under test.
        m.setNumAllowedConnections (c.stereoPair ? 2 : -1);

        // Only the listed connections, on an eight-channel matrix.
        auto tree = matrixTree ({ { "NumSourceChannels", 8 } });

        // Sources without a ChannelN property end up unconnected, so the default pair does not mix
        // into the case.
        for (const auto& [source, destination] : c.connections)
            tree.setProperty ("Channel" + juce::String (source), destination, nullptr);

        m.restoreFromValueTree (tree);

        EXPECT_EQ (pairOf (r).left, c.expected.left);
        EXPECT_EQ (pairOf (r).right, c.expected.right);
    }
}

TEST (RoutingMatrix, PairModeWithoutConnectionKeepsTheLastPair)
{
    CountingRoutable r;
    r.getMatrix().setNumAllowedConnections (2);
    r.getMatrix().restoreFromValueTree (matrixTree ({ { "NumSourceChannels", 4 }, { "Channel2", 0 }, { "Channel3", 1 } }));
    ASSERT_EQ (pairOf (r).left, 2);

    // This tree has a channel count but no connections. In pair mode the cached pair stays at 2
    // and 3 instead of turning to -1.
    r.getMatrix().restoreFromValueTree (matrixTree ({ { "NumSourceChannels", 4 } }));

    EXPECT_EQ (pairOf (r).left, 2);
    EXPECT_EQ (pairOf (r).right, 3);
}

TEST (RoutingMatrix, RestoreClampsTheChannelCountAndTellsTheOwner)
{
    struct Case
    {
        std::optional<int> stored;
        int expected;
    };

    // A missing count reads as 2, and stored counts are clamped to 1..16: 40 becomes 16, and both
    // 0 and -3 become 1.
    const Case cases[] = { { std::nullopt, 2 }, { 40, 16 }, { 0, 1 }, { -3, 1 }, { 6, 6 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored.has_value() ? std::to_string (*c.stored) : std::string ("absent"));

        CountingRoutable r;
        juce::ValueTree v ("RoutingMatrix");

        if (c.stored.has_value())
            v.setProperty ("NumSourceChannels", *c.stored, nullptr);

        r.getMatrix().restoreFromValueTree (v);

        EXPECT_EQ (r.getMatrix().getNumSourceChannels(), c.expected);
        // A new matrix has two source channels, so the owner is told once when the restored count
        // differs from 2 and not at all when it is equal.
        EXPECT_EQ (r.numSourceChanges, c.expected != 2 ? 1 : 0);
    }
}

TEST (RoutingMatrix, RestoreDoesNotBringBackDefaultConnections)
{
    CountingRoutable r;
    auto& m = r.getMatrix();

    // Channel0 is absent, which means unconnected, although a new matrix connects source 0 by
    // default.
    m.restoreFromValueTree (matrixTree ({ { "Channel1", 0 } }));

    EXPECT_EQ (m.getConnectionForSourceChannel (0), -1);
    EXPECT_EQ (m.getConnectionForSourceChannel (1), 0);
    // Source 1 is now the first connected one, so it moves to the left side.
    EXPECT_EQ (pairOf (r).left, 1);

    // A tree of another type changes nothing.
    m.restoreFromValueTree (juce::ValueTree ("Something"));
    EXPECT_EQ (m.getConnectionForSourceChannel (1), 0);
}

TEST (RoutingMatrix, StoreAndRestoreRoundTrip)
{
    CountingRoutable a, b;
    // The count is raised first, since source 3 does not exist on a two-channel matrix.
    a.getMatrix().setNumSourceChannels (4);
    ASSERT_TRUE (a.getMatrix().addConnection (3, 1));

    b.getMatrix().restoreFromValueTree (a.getMatrix().exportAsValueTree());

    EXPECT_EQ (toXml (b.getMatrix().exportAsValueTree()), toXml (a.getMatrix().exportAsValueTree()));
    EXPECT_EQ (b.getMatrix().getNumSourceChannels(), 4);
}

//==============================================================================
class RoutingMatrixConnections : public ModuleTreeTest
{
};

TEST_F (RoutingMatrixConnections, RefusesChannelsOutsideTheCounts)
{
    TestEffectOwner owner (&mc, "Owner");
    auto& m = owner.getMatrix();

    // Both counts are 2 here, so destination 2, destination -1 and source 2 are each out of range
    // and refused.
    EXPECT_FALSE (m.addConnection (0, 2));
    EXPECT_FALSE (m.addConnection (0, -1));
    EXPECT_FALSE (m.addConnection (2, 0));
    EXPECT_TRUE (m.addConnection (1, 0));
    EXPECT_EQ (m.getConnectionForSourceChannel (1), 0);
}

TEST_F (RoutingMatrixConnections, RootChainMayReachTheHostPair)
{
    TestEffectOwner root (&mc, "Root");
    mc.setMainSynthChain (&root);

    auto& m = root.getMatrix();
    // One destination channel would normally leave just destination 0. The main chain may still
    // connect to destination 1, but not to 2.
    m.setNumDestinationChannels (1);

    EXPECT_TRUE (m.addConnection (0, 1));
    EXPECT_FALSE (m.addConnection (0, 2));
}

TEST_F (RoutingMatrixConnections, PairModeKeepsOneSourceOfEachParity)
{
    CountingRoutable r;
    auto& m = r.getMatrix();
    m.setNumAllowedConnections (2);
    m.setNumSourceChannels (6);
    m.setNumDestinationChannels (6);

    // The defaults connect sources 0 and 1. Source 4 is even, so it displaces source 0 and leaves
    // the odd source 1 alone.
    ASSERT_TRUE (m.addConnection (4, 0));

    EXPECT_EQ (m.getConnectionForSourceChannel (0), -1);
    EXPECT_EQ (m.getConnectionForSourceChannel (1), 1);
    EXPECT_EQ (m.getConnectionForSourceChannel (4), 0);
    // The pair is sorted by channel number, not by parity or by order of adding, so the odd source
    // 1 is left and the even source 4 is right.
    EXPECT_EQ (pairOf (r).left, 1);
    EXPECT_EQ (pairOf (r).right, 4);

    // In free mode a third connection stays.
    CountingRoutable free;
    free.getMatrix().setNumSourceChannels (6);
    ASSERT_TRUE (free.getMatrix().addConnection (4, 0));
    EXPECT_EQ (free.getMatrix().getConnectionForSourceChannel (0), 0);
}

TEST (RoutingMatrix, ChannelCountNotifications)
{
    CountingRoutable r;
    auto& m = r.getMatrix();

    // Setting the source count it already has tells the owner nothing, whereas setting two
    // destinations does notify.
    m.setNumSourceChannels (2);
    m.setNumDestinationChannels (2);
    EXPECT_EQ (r.numSourceChanges, 0);
    EXPECT_EQ (r.numDestinationChanges, 1);

    // 99 is clamped to 16, which is still a change from 2 and so notifies once.
    m.setNumSourceChannels (99);
    EXPECT_EQ (m.getNumSourceChannels(), 16);
    EXPECT_EQ (r.numSourceChanges, 1);

    m.setNumDestinationChannels (0);
    EXPECT_EQ (m.getNumDestinationChannels(), 1);
}

TEST (RoutingMatrix, ListenersHearOfChangesLaterOnTheMessageThread)
{
    struct Listener : public SafeChangeListener
    {
        void changeListenerCallback (SafeChangeBroadcaster*) override { ++numCalls; }
        int numCalls = 0;
    };

    CountingRoutable r;
    Listener l;
    r.getMatrix().addChangeListener (&l);

    // Source 0 moves from destination 0 to 1. The callback must not run inside this call; it
    // arrives once the message loop runs.
    r.getMatrix().addConnection (0, 1);
    EXPECT_EQ (l.numCalls, 0);

    EXPECT_TRUE (runMessageLoopUntil ("the listener to hear of the change", [&] { return l.numCalls > 0; }));
    // The listener is declared after the matrix's owner and so is destroyed first, which is why it
    // is taken off here.
    r.getMatrix().removeChangeListener (&l);
}

//==============================================================================
TEST (RoutingMatrixPeaks, CoefficientsOfOneCopyEvenBelowTheFloor)
{
    CountingRoutable r;
    auto& m = r.getMatrix();
    // With both coefficients at 1 each new value replaces the old one exactly. Even 1.0e-6 (-120
    // dB), far below the -90 dB floor, is kept.
    m.setPeakSmoothing (1.0f, 1.0f);

    float values[16] {};
    values[0] = 1.0e-6f;
    values[1] = 0.5f;
    m.setPeakValues (values, true);

    EXPECT_EQ (m.getSourcePeak (0), 1.0e-6f);
    EXPECT_EQ (m.getSourcePeak (1), 0.5f);
    // The flag true addresses the source peaks, so the destination peaks stay at 0.
    EXPECT_EQ (m.getDestinationPeak (1), 0.0f);
}

TEST (RoutingMatrixPeaks, DefaultsRiseAtOnceAndDecayToZero)
{
    CountingRoutable r;
    auto& m = r.getMatrix();

    float values[16] {};
    values[0] = 1.0f;
    m.setPeakValues (values, false);
    EXPECT_EQ (m.getDestinationPeak (0), 1.0f);

    // Each silent update multiplies the peak by 0.97: first 0.97, then 0.97 * 0.97 = 0.9409.
    values[0] = 0.0f;
    m.setPeakValues (values, false);
    EXPECT_NEAR (m.getDestinationPeak (0), 0.97f, 1.0e-6f);
    m.setPeakValues (values, false);
    EXPECT_NEAR (m.getDestinationPeak (0), 0.9409f, 1.0e-6f);

    // 0.97^n falls below -90 dB after 341 decays; from then on it reads exactly 0.
    int steps = 2;

    // The count starts at 2 for the decays already made. The limit of 1000 turns a peak that does
    // not reach 0 into a failure instead of an endless loop.
    while (m.getDestinationPeak (0) > 0.0f && steps < 1000)
    {
        m.setPeakValues (values, false);
        ++steps;
    }

    EXPECT_NEAR (steps, 341, 1);
}

TEST (RoutingMatrixPeaks, UpdateDuringAWriteIsDropped)
{
    CountingRoutable r;
    auto& m = r.getMatrix();
    float values[16] {};
    values[0] = 0.8f;

    std::atomic<bool> writing { false }, done { false };

    std::thread writer ([&]
    {
        // The writer keeps the lock until done is set, which happens after the update below.
        ReadWriteSpinLock::ScopedWriteLock sl (m.getLock());
        writing = true;

        while (! done)
            std::this_thread::yield();
    });

    EXPECT_TRUE (waitUntil ("the writer to hold the lock", [&] { return writing.load(); }));

    // This call has to return while the lock is held. If it waited, done would not be set and the
    // test would hang.
    m.setPeakValues (values, true);
    done = true;
    writer.join();

    EXPECT_EQ (m.getSourcePeak (0), 0.0f);

    // The dropped values are not delivered later; a new update is needed, and it goes through now
    // that the lock is free.
    m.setPeakValues (values, true);
    EXPECT_EQ (m.getSourcePeak (0), 0.8f);
}

TEST (RoutingMatrixPeaks, PeakMetersReadOnlyWatchedChannels)
{
    CountingRoutable r;
    auto& m = r.getMatrix();

    juce::AudioBuffer<float> source (3, 64), target (2, 32);
    fillBuffer (source, 0.25f);
    // The negative sample shows that a peak is a magnitude: channel 2 reads 0.75.
    source.setSample (2, 10, -0.75f);
    fillBuffer (target, 0.5f);

    // No channel is watched yet, so the buffers are not metered.
    RoutableProcessor::updatePeakMeters (m, source, target, true);
    EXPECT_EQ (m.getSourcePeak (0), 0.0f);

    m.setNumSourceChannels (3);
    m.addMeterWatcher (2);
    m.addMeterWatcher (1);
    RoutableProcessor::updatePeakMeters (m, source, target, true);

    // Channel 0 holds 0.25 as well, but without a watcher its peak stays 0.
    EXPECT_EQ (m.getSourcePeak (0), 0.0f);
    EXPECT_EQ (m.getSourcePeak (1), 0.25f);
    EXPECT_EQ (m.getSourcePeak (2), 0.75f);
    // Watching channel 1 covers the destination side of that index too.
    EXPECT_EQ (m.getDestinationPeak (1), 0.5f);

    m.removeMeterWatcher (1);
    m.removeMeterWatcher (2);
    EXPECT_FALSE (m.isAnyChannelMetered());
}

} // namespace kobu::test
