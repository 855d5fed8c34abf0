// Filling a block's event buffer: sorted inserts, and appending followed by one sort, for a
// full buffer of 256 events in a scrambled order. The "allocations" counter must stay 0: this
// runs on the audio thread.

#include "update/events/KobuEventBuffer.h"
#include "support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <array>

namespace event_buffer_bench
{

// Fills a fresh event buffer to its capacity in each iteration, once by sorted inserts and once by
// appending and sorting at the end. Both benchmarks build their events here before the timed loop,
// and the fixed seed gives them the same scrambled order, so their times can be compared.
std::array<kobu::KobuEvent, kobu::KobuEventBuffer::bufferSize> makeScrambledEvents()
{
    std::array<kobu::KobuEvent, kobu::KobuEventBuffer::bufferSize> events;
    juce::Random random (42);

    for (size_t i = 0; i < events.size(); ++i)
    {
        kobu::KobuEvent e (kobu::KobuEvent::Type::NoteOn, 1, (uint8_t) (i % 128), 100);
        // Timestamps run from 0 to 511. With 256 draws some are practically certain to coincide,
        // so equal timestamps are part of the load.
        e.setTimestamp (random.nextInt (512));
        events[i] = e;
    }

    return events;
}

void BM_EventBufferAddSorted (benchmark::State& state)
{
    const auto events = makeScrambledEvents();
    int allocations = 0;

    for (auto _ : state)
    {
        // Created before the buffer, so allocations made by the buffer's constructor count too.
        kobu::test::ScopedAllocationCounter counter;
        kobu::KobuEventBuffer buffer;

        for (const auto& e : events)
            buffer.addEvent (e);

        benchmark::DoNotOptimize (buffer.begin());
        allocations += counter.getCount();
    }

    // A sum over all iterations, not a mean: one allocation per iteration would show as the
    // iteration count.
    state.counters["allocations"] = allocations;
    state.SetItemsProcessed ((int64_t) state.iterations() * (int64_t) events.size());
}

void BM_EventBufferAppendThenSort (benchmark::State& state)
{
    const auto events = makeScrambledEvents();
    int allocations = 0;

    for (auto _ : state)
    {
        kobu::test::ScopedAllocationCounter counter;
        kobu::KobuEventBuffer buffer;

        for (const auto& e : events)
            buffer.appendEvent (e);

        // Part of the measured work, as the appended events are still in scrambled order here.
        buffer.sortTimestamps();

        benchmark::DoNotOptimize (buffer.begin());
        allocations += counter.getCount();
    }

    state.counters["allocations"] = allocations;
    state.SetItemsProcessed ((int64_t) state.iterations() * (int64_t) events.size());
}

} // namespace event_buffer_bench

BENCHMARK (event_buffer_bench::BM_EventBufferAddSorted);
BENCHMARK (event_buffer_bench::BM_EventBufferAppendThenSort);
