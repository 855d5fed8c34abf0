// One flush of the dispatch system delivering to 1,000 attribute listeners: either all on one
// module (each following one of its 32 attributes) or one on each of 1,000 modules. The
// "allocations" counter must stay 0: a flush runs at every 30 ms tick.

#include "update/dispatch/Dispatch.h"
#include "update/PooledUIUpdater.h"

#include "support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace kobu::dispatch::dispatchBench
{

using library::Processor;
using library::ProcessorHandler;

// It is also the module count where each module gets one listener, so those benchmarks deliver the
// same 1,000 callbacks per flush as the one-module benchmark.
constexpr int numListeners = 1000;

struct BenchModule : public SourceOwner {};

// Declaration order matters here: the root takes the updater's address and the handler takes the
// root, so each must be built after the one it depends on and destroyed before it.
struct BenchSetup
{
    PooledUIUpdater updater;        // not started: the benchmark flushes by hand
    RootObject root { &updater };
    ProcessorHandler handler { root };
    BenchModule owner;
    std::vector<std::unique_ptr<Processor>> modules;
    std::vector<std::unique_ptr<ProcessorHandler::AttributeListener>> listeners;
    int64_t calls = 0;

    std::unique_ptr<ProcessorHandler::AttributeListener> makeListener()
    {
        // The callback captures this and only counts the delivery, so the listener must not
        // outlive the setup, and the setup must not move once a listener exists.
        return std::make_unique<ProcessorHandler::AttributeListener> (root, handler, [this] (Processor*, uint16_t) { ++calls; });
    }

    ~BenchSetup()
    {
        // Listeners go before the modules they are registered with, and both go while the handler
        // and the root are still alive.
        listeners.clear();
        modules.clear();
    }
};

void BM_DispatchFlushOneModule1000Listeners (benchmark::State& state)
{
    BenchSetup s;
    s.modules.push_back (std::make_unique<Processor> (s.root, s.handler, "Module", s.owner));
    auto& module = *s.modules.front();
    module.setNumAttributes (32);

    for (int i = 0; i < numListeners; ++i)
    {
        s.listeners.push_back (s.makeListener());
        // The attributes are dealt out in turn: listeners 0, 32, 64 and so on follow attribute 0.
        // As 1,000 is 31 * 32 + 8, attributes 0 to 7 end up with 32 listeners each and attributes
        // 8 to 31 with 31.
        module.addAttributeListener (*s.listeners.back(), { (uint16_t) (i % 32) }, dispatchAsync);
    }

    int64_t allocations = 0;

    for (auto _ : state)
    {
        state.PauseTiming();

        // Marking all 32 attributes gives every listener something to receive. It happens while
        // the timer is paused, so the result holds the delivery and not the sending.
        for (uint16_t a = 0; a < 32; ++a)
            module.sendAttributeChange (a, dispatchAsync);

        state.ResumeTiming();

        // A fresh counter per iteration, made after the sends, keeps their heap calls out of the
        // total.
        kobu::test::ScopedAllocationCounter counter;
        s.handler.timerCallback();
        allocations += counter.getCount();
    }

    state.counters["allocations"] = (double) allocations;
    // The calls add up over all iterations, so one call per listener and flush gives 1,000 here;
    // another number means the benchmark did not measure the delivery it claims.
    state.counters["callbacksPerFlush"] = (double) s.calls / (double) state.iterations();
}

void BM_DispatchFlush1000Modules (benchmark::State& state)
{
    BenchSetup s;

    for (int i = 0; i < numListeners; ++i)
    {
        s.modules.push_back (std::make_unique<Processor> (s.root, s.handler, "Module " + juce::String (i), s.owner));
        s.modules.back()->setNumAttributes (8);
        s.listeners.push_back (s.makeListener());
        // Each listener follows index 3 of its own module's 8 attributes, the same index the loop
        // below sends.
        s.modules.back()->addAttributeListener (*s.listeners.back(), { 3 }, dispatchAsync);
    }

    int64_t allocations = 0;

    for (auto _ : state)
    {
        state.PauseTiming();

        for (auto& m : s.modules)
            m->sendAttributeChange (3, dispatchAsync);

        state.ResumeTiming();

        kobu::test::ScopedAllocationCounter counter;
        s.handler.timerCallback();
        allocations += counter.getCount();
    }

    state.counters["allocations"] = (double) allocations;
    state.counters["callbacksPerFlush"] = (double) s.calls / (double) state.iterations();
}

/** The price of a tick when nothing changed: every sender of every module is asked once. */
void BM_DispatchIdleFlush1000Modules (benchmark::State& state)
{
    BenchSetup s;

    for (int i = 0; i < numListeners; ++i)
    {
        s.modules.push_back (std::make_unique<Processor> (s.root, s.handler, "Module " + juce::String (i), s.owner));
        s.modules.back()->setNumAttributes (8);
        s.listeners.push_back (s.makeListener());
        s.modules.back()->addAttributeListener (*s.listeners.back(), { 3 }, dispatchAsync);
    }

    // Nothing is sent between the ticks, so there is no setup to hide from the timer and the loop
    // body is the flush alone.
    for (auto _ : state)
        s.handler.timerCallback();
}

/** Marking one attribute from the audio thread, with a synchronous listener waiting. */
void BM_DispatchSendAsync (benchmark::State& state)
{
    BenchSetup s;
    s.modules.push_back (std::make_unique<Processor> (s.root, s.handler, "Module", s.owner));
    s.modules.front()->setNumAttributes (32);
    s.listeners.push_back (s.makeListener());
    s.modules.front()->addAttributeListener (*s.listeners.back(), { 5 }, dispatchSync);

    uint16_t a = 0;

    // The mask keeps the index within the 32 attributes. The counter wraps from 65535 to 0, and
    // since 65536 is a multiple of 32 the sequence goes on without a jump. No flush runs in this
    // loop, so from the 33rd send on it marks attributes that were sent before.
    for (auto _ : state)
        s.modules.front()->sendAttributeChange ((uint16_t) (a++ & 31), dispatchAsync);
}

} // namespace kobu::dispatch::dispatchBench

BENCHMARK (kobu::dispatch::dispatchBench::BM_DispatchFlushOneModule1000Listeners)->Unit (benchmark::kMicrosecond);
BENCHMARK (kobu::dispatch::dispatchBench::BM_DispatchFlush1000Modules)->Unit (benchmark::kMicrosecond);
BENCHMARK (kobu::dispatch::dispatchBench::BM_DispatchIdleFlush1000Modules)->Unit (benchmark::kMicrosecond);
BENCHMARK (kobu::dispatch::dispatchBench::BM_DispatchSendAsync);
