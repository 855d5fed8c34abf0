#pragma once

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

} // namespace kobu::bench
