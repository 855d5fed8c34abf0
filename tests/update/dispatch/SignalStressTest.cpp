// The signal/slot layer under threads: observers come and go while several threads emit.
// Runs again under ThreadSanitizer.

#include "update/dispatch/Signal.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace kobu::dispatch::signalTests
{

using IntSignal = Signal<int>;

/** An observer that fails loudly when it is called after it started to go away. */
struct GuardedObserver : public SignalObserver
{
    explicit GuardedObserver (std::atomic<int>& lateCalls) : late (lateCalls) {}

    ~GuardedObserver() override
    {
        disconnectAllSignals();
        alive = false;
    }

    void call (int v)
    {
        if (! alive.load())
            ++late;

        sum.fetch_add (v);
    }

    std::atomic<int>& late;
    std::atomic<bool> alive { true };
    std::atomic<int> sum { 0 };
};

TEST (SignalStress, ObserversComeAndGoWhileThreadsEmit)
{
    IntSignal signal;
    std::atomic<bool> stop { false };
    std::atomic<int> lateCalls { 0 };
    std::atomic<int> emissions { 0 };

    std::vector<std::thread> emitters;

    for (int t = 0; t < 4; ++t)
        emitters.emplace_back ([&]
        {
            while (! stop)
            {
                signal (1);
                ++emissions;
            }
        });

    // On a loaded machine the emitters may not have run at all before the rounds end.
    EXPECT_TRUE (kobu::test::waitUntil ("the emitters to start", [&] { return emissions.load() >= 100; }));
    const auto emittedBefore = emissions.load();

    int round = 0;

    auto comeAndGo = [&]
    {
        std::vector<std::unique_ptr<GuardedObserver>> observers;

        for (int i = 0; i < 4; ++i)
        {
            observers.push_back (std::make_unique<GuardedObserver> (lateCalls));
            auto* o = observers.back().get();
            signal.connect ([o] (int v) { o->call (v); }, o, o);
        }

        if (round++ % 3 == 0)
            signal.disconnect (observers.front().get());

        observers.clear();
    };

    while (round < 300)
        comeAndGo();

    // The emitters went on emitting meanwhile (on a loaded machine that may need more rounds).
    EXPECT_TRUE (kobu::test::waitUntil ("the emitters to emit while observers come and go", [&]
    {
        comeAndGo();
        return emissions.load() >= emittedBefore + 100;
    }));

    stop = true;

    for (auto& t : emitters)
        t.join();

    EXPECT_EQ (lateCalls.load(), 0);
    EXPECT_EQ (signal.getNumConnections(), 0);
    EXPECT_GT (emissions.load(), emittedBefore);
}

} // namespace kobu::dispatch::signalTests
