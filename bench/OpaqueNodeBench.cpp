// The cost of the opaque node's function table per block of 512 stereo samples: a chain of 32
// gain nodes called one by one through 32 opaque nodes, and the same chain as one compiled
// container held by one opaque node, each beside the container called directly in the same
// loop. "ratio" is the 32 opaque nodes' time over the direct chain's, "wholeChainRatio" the
// single opaque node's over the direct chain's. The "allocations" counter must stay 0.

#include "nodegraph/container/chain.h"
#include "nodegraph/core/OpaqueNode.h"
#include "nodegraph/parameter/empty.h"
#include "support/AllocationCounter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <utility>
#include <vector>

namespace vantra::opaqueNodeBench
{

constexpr int blockSize = 512;
constexpr int numNodes = 32;

/** A gain node whose factor keeps the signal near its level over 32 stages. */
struct BenchGain
{
    void prepare (PrepareSpecs) {}
    void reset() {}

    template <typename PD>
    void process (PD& d)
    {
        for (int c = 0; c < d.numChannels; ++c)
            juce::FloatVectorOperations::multiply (d.channels[c], gain, d.numSamples);
    }

    template <typename FD>
    void processFrame (FD& f)
    {
        for (auto& s : f)
            s *= gain;
    }

    template <int P>
    void setParameter (double v)    { gain = (float) v; }

    float gain = 1.0001f;
};

template <size_t I> using GainAt = BenchGain;

template <typename Sequence> struct GainChainOf;

template <size_t... I>
struct GainChainOf<std::index_sequence<I...>>
{
    using type = container::chain<parameter::empty, GainAt<I>...>;
};

using GainChain = GainChainOf<std::make_index_sequence<numNodes>>::type;

static void BM_OpaqueNodeChainBesideDirectChain (benchmark::State& state)
{
    const PrepareSpecs specs { 48000.0, blockSize, 2 };

    GainChain direct;
    direct.prepare (specs);

    std::vector<OpaqueNode> nodes ((size_t) numNodes);

    for (auto& n : nodes)
    {
        n.create<BenchGain>();
        n.prepare (specs);
    }

    OpaqueNode whole;
    whole.create<GainChain>();
    whole.prepare (specs);

    std::vector<float> left (blockSize, 0.5f), right (blockSize, -0.5f);
    float* channels[] = { left.data(), right.data() };
    ProcessData d;
    d.channels = channels;
    d.numChannels = 2;
    d.numSamples = blockSize;

    using Clock = std::chrono::steady_clock;
    Clock::duration opaque {}, single {}, plain {};
    int64_t allocations = 0;

    for (auto _ : state)
    {
        kobu::test::ScopedAllocationCounter counter;

        auto t = Clock::now();

        for (auto& n : nodes)
            n.process (d);

        auto next = Clock::now();
        opaque += next - t;
        t = next;

        whole.process (d);

        next = Clock::now();
        single += next - t;
        t = next;

        direct.process (d);

        plain += Clock::now() - t;

        allocations += counter.getCount();
        benchmark::DoNotOptimize (left.data());
        benchmark::ClobberMemory();

        // Keep the level from drifting away over many iterations.
        juce::FloatVectorOperations::fill (left.data(), 0.5f, blockSize);
        juce::FloatVectorOperations::fill (right.data(), -0.5f, blockSize);
    }

    const auto n = (double) state.iterations();
    auto ns = [n] (Clock::duration x) { return (double) std::chrono::duration_cast<std::chrono::nanoseconds> (x).count() / n; };

    state.counters["opaqueNs"] = ns (opaque);
    state.counters["wholeChainNs"] = ns (single);
    state.counters["directNs"] = ns (plain);
    state.counters["ratio"] = plain.count() > 0 ? (double) opaque.count() / (double) plain.count() : 0.0;
    state.counters["wholeChainRatio"] = plain.count() > 0 ? (double) single.count() / (double) plain.count() : 0.0;
    state.counters["allocations"] = (double) allocations;
}

} // namespace vantra::opaqueNodeBench

BENCHMARK (vantra::opaqueNodeBench::BM_OpaqueNodeChainBesideDirectChain)->Unit (benchmark::kMicrosecond);
