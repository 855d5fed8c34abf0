// The tempo source of a network: a listener is registered once but told the state on every
// add, a full list refuses further listeners instead of overwriting one, and the network
// reports the refusal when it is prepared.

#include "NetworkModelHelpers.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace vantra
{

using namespace modeltest;

namespace
{
    struct Listener : public kobu::TempoListener
    {
        void tempoChanged (double t) override                   { tempo = t; ++numTempoCalls; }
        void onTransportChange (bool p, double) override        { playing = p; ++numTransportCalls; }
        void onResync (double ppq) override                     { resyncPosition = ppq; ++numResyncCalls; }

        double tempo = 0.0, resyncPosition = -1.0;
        bool playing = false;
        int numTempoCalls = 0, numTransportCalls = 0, numResyncCalls = 0;
    };
} // namespace
} // namespace vantra

namespace brel::Types
{
    struct TempoSyncerTestAccess
    {
        static kobu::ReadWriteSpinLock& getLock (DllBoundaryTempoSyncer& s) { return s.lock; }
    };
} // namespace brel::Types

namespace vantra
{

TEST (TempoListenerList, AListenerIsKeptOnceAndToldTheStateOnEveryAdd)
{
    brel::Types::DllBoundaryTempoSyncer syncer;
    Listener l;

    EXPECT_TRUE (syncer.addTempoListener (&l));
    EXPECT_TRUE (syncer.addTempoListener (&l));
    EXPECT_EQ (syncer.getNumListeners(), 1);
    EXPECT_EQ (l.numTempoCalls, 2);
    EXPECT_EQ (l.numTransportCalls, 2);
    EXPECT_DOUBLE_EQ (l.tempo, 120.0);

    EXPECT_FALSE (syncer.addTempoListener (nullptr));
}

// The audio thread never waits for a listener being added or removed on another thread: the
// changes it meets then reach the listeners once the list is let go, through the thread that
// held it or through the next change the audio thread passes on.
TEST (TempoListenerList, ChangesThatMeetAListChangeArePassedOnOnceItIsDone)
{
    for (const bool releasedByTheListChange : { true, false })
    {
        SCOPED_TRACE (releasedByTheListChange ? "the list change passes them on" : "the next change passes them on");

        brel::Types::DllBoundaryTempoSyncer syncer;
        Listener l, other;
        ASSERT_TRUE (syncer.addTempoListener (&l));

        {
            kobu::ReadWriteSpinLock::ScopedWriteLock listChange (brel::Types::TempoSyncerTestAccess::getLock (syncer));

            // Were the forwarding to wait for the write side, this join would never return.
            std::thread audio ([&] { syncer.tempoChanged (90.0); syncer.onTransportChange (true, 4.0); });
            audio.join();

            EXPECT_DOUBLE_EQ (l.tempo, 120.0);
            EXPECT_EQ (l.numTransportCalls, 1);
            EXPECT_DOUBLE_EQ (syncer.getBpm(), 90.0);
        }

        if (releasedByTheListChange)
            syncer.removeTempoListener (&other);
        else
            syncer.onResync (8.0);

        EXPECT_DOUBLE_EQ (l.tempo, 90.0);
        EXPECT_EQ (l.numTempoCalls, 2);
        EXPECT_TRUE (l.playing);
        EXPECT_EQ (l.numTransportCalls, 2);
        EXPECT_EQ (l.numResyncCalls, releasedByTheListChange ? 0 : 1);

        // Passed on once: a further list change tells nobody anything.
        syncer.removeTempoListener (&other);
        EXPECT_EQ (l.numTempoCalls, 2);
        EXPECT_EQ (l.numTransportCalls, 2);
    }
}

// A change that meets a listener being removed on another thread, at the very moment the list
// is let go, reaches the listener all the same: either the thread that lets go sees the mark
// or the change sees the list free. Each round waits for both threads and then asks whether
// the listener has the round's tempo; a change that is only marked waits for the next one.
TEST (TempoListenerList, AChangeMeetingTheReleaseOfTheListIsNeverLeftWaiting)
{
    struct SharedListener : public kobu::TempoListener
    {
        void tempoChanged (double t) override                   { tempo.store (t); }
        std::atomic<double> tempo { 0.0 };
    };

    brel::Types::DllBoundaryTempoSyncer syncer;
    SharedListener l, neverAdded;
    ASSERT_TRUE (syncer.addTempoListener (&l));

    constexpr int numRounds = 500000;
    std::atomic<int> round { -1 }, listChanged { -1 }, tempoChanged { -1 };
    std::atomic<bool> abandoned { false };

    // Waits for the other threads of a round; a time-out abandons the test.
    const auto waitUntil = [&abandoned] (const std::function<bool()>& reached)
    {
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + 30000.0;

        while (! reached())
        {
            if (abandoned.load() || juce::Time::getMillisecondCounterHiRes() > deadline)
            {
                abandoned.store (true);
                return false;
            }

            std::this_thread::yield();
        }

        return true;
    };

    const auto tempoOf = [] (int r) { return 61.0 + (double) (r % 1000); };

    std::thread messageThread ([&]
    {
        for (int r = 0; r < numRounds && waitUntil ([&] { return round.load() == r; }); ++r)
        {
            syncer.removeTempoListener (&neverAdded);
            listChanged.store (r);
        }
    });

    std::thread audioThread ([&]
    {
        for (int r = 0; r < numRounds && waitUntil ([&] { return round.load() == r; }); ++r)
        {
            syncer.tempoChanged (tempoOf (r));
            tempoChanged.store (r);
        }
    });

    int numLeftWaiting = 0, firstLeftWaiting = -1;

    for (int r = 0; r < numRounds; ++r)
    {
        round.store (r);

        if (! waitUntil ([&] { return listChanged.load() == r && tempoChanged.load() == r; }))
            break;

        if (l.tempo.load() != tempoOf (r))
        {
            if (numLeftWaiting++ == 0)
                firstLeftWaiting = r;

            syncer.onResync (0.0); // passes the waiting change on, so the next round starts clean
        }
    }

    abandoned.store (true);
    messageThread.join();
    audioThread.join();

    EXPECT_EQ (listChanged.load(), numRounds - 1) << "the threads did not finish their rounds in 30 s";
    EXPECT_EQ (numLeftWaiting, 0) << "first in round " << firstLeftWaiting << " of " << numRounds;
}

// A tempo change on the audio thread that meets the thread passing earlier changes on (the one
// that has just removed a listener) never leaves a listener with the older tempo: the first
// listener, told the older tempo by that thread, has the host change the tempo again before
// the second listener is told. Each listener must end at the newer tempo, as the syncer does.
TEST (TempoListenerList, AChangeMeetingAnotherThreadPassingChangesOnLeavesNoListenerBehind)
{
    struct Listener : public kobu::TempoListener
    {
        void tempoChanged (double t) override
        {
            tempo.store (t);

            if (onTempo)
                onTempo (t);
        }

        std::atomic<double> tempo { 0.0 };
        std::function<void (double)> onTempo;
    };

    brel::Types::DllBoundaryTempoSyncer syncer;
    Listener first, second, neverAdded;
    ASSERT_TRUE (syncer.addTempoListener (&first));
    ASSERT_TRUE (syncer.addTempoListener (&second));

    const auto listThread = std::this_thread::get_id();
    bool audioThreadReturned = false;
    std::unique_ptr<std::thread> audio;

    first.onTempo = [&] (double t)
    {
        if (t != 130.0 || std::this_thread::get_id() != listThread || audio != nullptr)
            return;

        auto done = std::make_shared<std::promise<void>>();
        auto returned = done->get_future();
        audio = std::make_unique<std::thread> ([&syncer, done] { syncer.tempoChanged (140.0); done->set_value(); });

        // The audio thread never waits for the other thread to finish passing changes on.
        audioThreadReturned = returned.wait_for (std::chrono::seconds (10)) == std::future_status::ready;
    };

    {
        // The host's tempo change meets a listener being added or removed: it is marked, and
        // the thread that removes a listener below passes it on.
        kobu::ReadWriteSpinLock::ScopedWriteLock listChange (brel::Types::TempoSyncerTestAccess::getLock (syncer));
        std::thread ([&] { syncer.tempoChanged (130.0); }).join();
    }

    syncer.removeTempoListener (&neverAdded);

    ASSERT_NE (audio, nullptr) << "the first listener was never told the marked tempo on the list thread";

    if (! audioThreadReturned)
    {
        audio->detach();
        FAIL() << "the audio thread waited for the thread that passes changes on";
    }

    audio->join();

    EXPECT_DOUBLE_EQ (syncer.getBpm(), 140.0);
    EXPECT_DOUBLE_EQ (first.tempo.load(), 140.0);
    EXPECT_DOUBLE_EQ (second.tempo.load(), 140.0) << "the second listener kept the tempo that came first";
}

TEST (TempoListenerList, AFullListRefusesAndTheNetworkReportsIt)
{
    NodePropertyRegistry::ScopedReference registry;
    DspNetwork network (juce::ValueTree ("Network", { { "ID", "n" } }), nullptr);
    auto& syncer = network.getTempoSyncer();

    std::vector<std::unique_ptr<Listener>> listeners;

    for (int i = 0; i < brel::Types::DllBoundaryTempoSyncer::maxListeners; ++i)
    {
        listeners.push_back (std::make_unique<Listener>());
        ASSERT_TRUE (syncer.addTempoListener (listeners.back().get()));
    }

    Listener last, beforeLast;
    EXPECT_FALSE (syncer.addTempoListener (&beforeLast));
    EXPECT_FALSE (syncer.addTempoListener (&last));
    EXPECT_EQ (syncer.getNumListeners(), 255);
    EXPECT_EQ (syncer.getNumRefusedListeners(), 2);

    // Every registered listener still follows the tempo; the refused ones were told once.
    syncer.tempoChanged (90.0);
    EXPECT_DOUBLE_EQ (listeners.back()->tempo, 90.0);
    EXPECT_DOUBLE_EQ (last.tempo, 120.0);

    network.setNumChannels (1);
    network.prepareToPlay (44100.0, 64);
    const auto errors = network.getErrors (network.getRootNode());
    ASSERT_EQ (errors.size(), 1);
    EXPECT_EQ (errors[0].code, (int) Error::ModSourceCountExceeded);
    EXPECT_EQ (errors[0].actual, 257);

    // Room again after one leaves.
    syncer.removeTempoListener (listeners.front().get());
    EXPECT_TRUE (syncer.addTempoListener (&last));
}

} // namespace vantra
