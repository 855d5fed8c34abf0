#pragma once

#include "support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

namespace kobu::bench
{

/** The counters of a benchmark that times our code and another doing the same work in one
    loop: each side's time per iteration ("oursNs", "besideNs"), ours over theirs ("ratio")
    and the heap allocations counted while both ran ("allocations", which must stay 0).
*/
inline void reportBeside (benchmark::State& state, std::chrono::steady_clock::duration ours,
                          std::chrono::steady_clock::duration theirs, int64_t allocations)
{
    const auto n = (double) state.iterations();
    auto ns = [n] (std::chrono::steady_clock::duration x)
    {
        return n > 0.0 ? (double) std::chrono::duration_cast<std::chrono::nanoseconds> (x).count() / n : 0.0;
    };

    state.counters["oursNs"] = ns (ours);
    state.counters["besideNs"] = ns (theirs);
    state.counters["ratio"] = theirs.count() > 0 ? (double) ours.count() / (double) theirs.count() : 0.0;
    state.counters["allocations"] = (double) allocations;
}

/** Adds up the time of ours and theirs, run one after the other, and the heap allocations
    counted while both ran; report() hands the sums to reportBeside(). A benchmark loop calls
    time() once per iteration, after setting up both sides' input.
*/
class BesideTimer
{
public:
    template <typename Ours, typename Theirs>
    void time (Ours&& ours, Theirs&& theirs)
    {
        kobu::test::ScopedAllocationCounter counter;

        const auto start = Clock::now();
        ours();
        const auto middle = Clock::now();
        theirs();
        const auto end = Clock::now();

        oursTime += middle - start;
        theirsTime += end - middle;
        allocations += counter.getCount();
    }

    void report (benchmark::State& state) const
    {
        reportBeside (state, oursTime, theirsTime, allocations);
    }

private:
    using Clock = std::chrono::steady_clock;
    Clock::duration oursTime {}, theirsTime {};
    int64_t allocations = 0;
};

/** Times ours and theirs, one after the other in each iteration, each on its own copy of the
    same block, and reports them with reportBeside(). Block is default-constructible, has
    fill (int blockIndex) and a `left` channel vector.
*/
template <typename Block, typename Ours, typename Theirs>
void runBlocksBeside (benchmark::State& state, Ours&& ours, Theirs&& theirs)
{
    BesideTimer timer;
    int block = 0;
    Block a, b;

    for (auto _ : state)
    {
        a.fill (block);
        b.fill (block);
        ++block;

        timer.time ([&] { ours (a); }, [&] { theirs (b); });

        benchmark::DoNotOptimize (a.left.data());
        benchmark::DoNotOptimize (b.left.data());
        benchmark::ClobberMemory();
    }

    timer.report (state);
}

} // namespace kobu::bench
