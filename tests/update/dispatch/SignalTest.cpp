// The signal/slot layer under the dispatch system.

#include "update/dispatch/Signal.h"

#include "support/AllocationCounter.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace kobu::dispatch::signalTests
{

using IntSignal = Signal<int>;

/** An observer that records the values it was called with. */
struct Recorder : public SignalObserver
{
    // Runs before `values` is destroyed. The connected lambdas write into that vector through
    // `this`, so they must be disconnected while it still exists.
    ~Recorder() override { disconnectAllSignals(); }

    void connectTo (IntSignal& s)
    {
        // The second argument is the target that signal.disconnect (&r) looks for. The third is
        // the observer, which lets disconnectAllSignals() and getNumSignalConnections() know about
        // the connection.
        s.connect ([this] (int v) { values.push_back (v); }, this, this);
    }

    std::vector<int> values;
};

TEST (Signal, CallsConnectionsInOrderUnlessBlocked)
{
    IntSignal signal;
    std::vector<int> calls;

    // The last digit tells which connection was called and the rest is the value, so emitting 1
    // must log 11 and then 12.
    signal.connect ([&] (int v) { calls.push_back (v * 10 + 1); });
    signal.connect ([&] (int v) { calls.push_back (v * 10 + 2); });

    EXPECT_TRUE (signal (1));
    EXPECT_EQ (calls, (std::vector<int> { 11, 12 }));

    signal.setBlocked (true);
    // A blocked emission returns false and is dropped, not kept for later: after unblocking, 3
    // adds 31 and 32, and no 21 or 22 turns up.
    EXPECT_FALSE (signal (2));
    EXPECT_EQ (calls.size(), 2u);

    signal.setBlocked (false);
    signal (3);
    EXPECT_EQ (calls, (std::vector<int> { 11, 12, 31, 32 }));
}

TEST (Signal, DisconnectByTargetRemovesOnlyThatTargetsConnections)
{
    IntSignal signal;
    int a = 0, b = 0;

    // The address serves as a key only. Two connections may share one target, and disconnect()
    // removes both and returns how many it removed.
    signal.connect ([&] (int) { ++a; }, &a);
    signal.connect ([&] (int) { ++a; }, &a);
    signal.connect ([&] (int) { ++b; }, &b);

    EXPECT_EQ (signal.getNumConnections(), 3);
    EXPECT_EQ (signal.disconnect (&a), 2);
    EXPECT_EQ (signal.getNumConnections(), 1);

    signal (0);
    EXPECT_EQ (a, 0);
    EXPECT_EQ (b, 1);

    // Nothing is left for this target, so the result is 0 and not an error. The one connection
    // that disconnectAll() then finds is b's.
    EXPECT_EQ (signal.disconnect (&a), 0);
    EXPECT_EQ (signal.disconnectAll(), 1);
    EXPECT_EQ (signal.getNumConnections(), 0);
}

TEST (Signal, ConnectionHandleEndsItsConnection)
{
    IntSignal signal;
    int calls = 0;

    auto c = signal.connect ([&] (int) { ++calls; });
    EXPECT_TRUE (c.isConnected());

    c.disconnect();
    EXPECT_FALSE (c.isConnected());

    signal (0);
    EXPECT_EQ (calls, 0);
}

TEST (SignalObserver, DestroyedObserverIsNoLongerCalled)
{
    IntSignal signal;

    {
        Recorder r;
        r.connectTo (signal);
        // Connecting the same observer again is not merged with the first connection, so one
        // emission of 5 is recorded twice and both connections are counted.
        r.connectTo (signal);
        signal (5);
        EXPECT_EQ (r.values, (std::vector<int> { 5, 5 }));
        EXPECT_EQ (r.getNumSignalConnections(), 2);
    }

    EXPECT_EQ (signal.getNumConnections(), 0);
    // A connection left behind by the observer would write into its destroyed vector here.
    signal (6);
}

TEST (SignalObserver, SignalDestroyedFirstLeavesTheObserverSafe)
{
    Recorder r;

    {
        IntSignal signal;
        r.connectTo (signal);
        signal (1);
    }

    // The signal's end must also remove its entries from the observer. The next call, and the one
    // in the destructor, then find nothing to end and must not reach for the dead signal.
    EXPECT_EQ (r.getNumSignalConnections(), 0);
    r.disconnectAllSignals();
    EXPECT_EQ (r.values, std::vector<int> { 1 });
}

TEST (SignalObserver, ConnectionsEndedElsewhereAreForgotten)
{
    // An observer that is connected and disconnected over and over must not collect records
    // of ended connections.
    IntSignal signal;
    Recorder r;

    for (int i = 0; i < 100; ++i)
    {
        // If ended connections stayed on record, the count after the loop and the last connect
        // would be 101 instead of 1.
        r.connectTo (signal);
        signal.disconnect (&r);
    }

    r.connectTo (signal);
    EXPECT_EQ (r.getNumSignalConnections(), 1);
}

TEST (Signal, ConnectionRemovedDuringEmissionIsSkipped)
{
    IntSignal signal;
    // Both the log of the first connection and, by its address, the target under which it is
    // disconnected.
    std::vector<int> calls;
    int second = 0;

    // The first connection removes itself and the second one while the signal runs.
    signal.connect ([&] (int v) { calls.push_back (v); signal.disconnect (&calls); signal.disconnect (&second); }, &calls);
    // Connected after the one that removes it, so it would be next in the same emission. That
    // `second` stays 0 shows that removal takes effect at once, even for a call already due.
    signal.connect ([&] (int) { ++second; }, &second);

    signal (1);
    signal (2);

    EXPECT_EQ (calls, std::vector<int> { 1 });
    EXPECT_EQ (second, 0);
    EXPECT_EQ (signal.getNumConnections(), 0);
}

TEST (Signal, ConnectionAddedDuringEmissionIsCalledFromTheNextOne)
{
    IntSignal signal;
    int added = 0;
    bool connected = false;

    signal.connect ([&] (int)
    {
        // Without the flag each emission would add one more connection. With it, `added` is 0
        // after the first emission and 1 after the second.
        if (! connected)
        {
            connected = true;
            signal.connect ([&] (int) { ++added; });
        }
    });

    signal (0);
    EXPECT_EQ (added, 0);
    signal (0);
    EXPECT_EQ (added, 1);
}

TEST (Signal, EmittingAllocatesNothing)
{
    IntSignal signal;
    Recorder r;
    // The recorder gets 1 value before the count starts and 10 during it. Room for 16 keeps
    // push_back() from growing the vector, which would be counted as an allocation.
    r.values.reserve (16);
    r.connectTo (signal);
    int sum = 0;
    signal.connect ([&sum] (int v) { sum += v; });

    // One emission ahead of the counter, so that anything set up on first use stays out of the
    // count.
    signal (1);

    kobu::test::ScopedAllocationCounter allocations;

    for (int i = 0; i < 10; ++i)
        signal (i);

    EXPECT_EQ (allocations.getCount(), 0);
    // 1 from the emission before the counter, plus 0 + 1 + ... + 9 = 45.
    EXPECT_EQ (sum, 46);
}

TEST (Signal, DisconnectWaitsForACallRunningOnAnotherThread)
{
    IntSignal signal;
    std::atomic<bool> insideCall { false }, releaseCall { false }, disconnectReturned { false };
    std::atomic<bool> returnedWhileInside { false };

    signal.connect ([&] (int)
    {
        insideCall = true;

        while (! releaseCall)
            std::this_thread::yield();

        // Read as the last act of the call but one: if disconnect() came back while this lambda
        // was still running, the flag can already be true here.
        returnedWhileInside = disconnectReturned.load();
        insideCall = false;
    }, &signal);

    std::thread emitter ([&] { signal (1); });
    EXPECT_TRUE (kobu::test::waitUntil ("the call to begin", [&] { return insideCall.load(); }));

    std::atomic<bool> disconnecting { false };

    std::thread disconnector ([&]
    {
        disconnecting = true;
        // The target is the signal's own address, used as a plain key that matches the connection
        // above. This call must block until the lambda has returned.
        signal.disconnect (&signal);
        disconnectReturned = true;
    });

    // A moment for the disconnecting thread to get from its flag into the call: one that did
    // not wait would return meanwhile. On a slow machine the check is weaker, never wrong.
    EXPECT_TRUE (kobu::test::waitUntil ("the other thread to disconnect", [&] { return disconnecting.load(); }));
    std::this_thread::sleep_for (std::chrono::milliseconds (20));
    EXPECT_FALSE (disconnectReturned.load());

    // Must come before the joins. The emitter spins until this flag is set, and the disconnecting
    // thread waits for the emitter's call, so joining first would hang the test.
    releaseCall = true;
    emitter.join();
    disconnector.join();

    EXPECT_FALSE (returnedWhileInside.load());
    EXPECT_TRUE (disconnectReturned.load());
}

} // namespace kobu::dispatch::signalTests
