// The gate, compressor and limiter nodes per stereo block of 512 samples at 48 kHz, in one loop
// beside the bare kit processor they wrap and beside JUCE's dsp::NoiseGate, dsp::Compressor and
// dsp::Limiter doing the same job, each on its own copy of the same block:
//   "nodeNs", "kitNs", "juceNs"   time per block of each side;
//   "ratioKit"                    the node's time over the bare kit's (the wrapper's cost);
//   "ratioJuce"                   the node's time over JUCE's;
//   "allocations"                 heap calls of the node and the kit, which must stay 0.
// The nodes run behind their opaque node, as a network calls them, and send their ducking
// amount after every block.

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/core/OpaqueNode.h"
#include "nodegraph/dynamics/dynamics_wrapper.h"
#include "support/AllocationCounter.h"

#include <juce_dsp/juce_dsp.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace vantra::dynamicsNodeBench
{

constexpr int blockSize = 512;
constexpr double sampleRate = 48000.0;

/** Two channels of a block, refilled with the same signal before every pass: quiet and loud
    passages of three blocks each, so that every processor works.
*/
struct StereoBlock
{
    StereoBlock() : left ((size_t) blockSize), right ((size_t) blockSize) {}

    void fill (int block) noexcept
    {
        const auto level = (block / 3) % 2 == 0 ? 0.02f : 0.9f;

        for (int i = 0; i < blockSize; ++i)
        {
            const auto t = (float) (block * blockSize + i);
            left[(size_t) i] = level * std::sin (t * 0.031f);
            right[(size_t) i] = level * std::sin (t * 0.017f);
        }
    }

    ProcessData data() noexcept
    {
        ProcessData d;
        d.channels = channels;
        d.numChannels = 2;
        d.numSamples = blockSize;
        return d;
    }

    juce::dsp::AudioBlock<float> audioBlock() noexcept  { return { channels, 2, (size_t) blockSize }; }

    std::vector<float> left, right;
    float* channels[2] { left.data(), right.data() };
};

/** The node with threshold, attack, release and ratio set through its parameters. */
template <typename Processor>
void prepareNode (OpaqueNode& node, double thresholdDb, double attackMs, double releaseMs, double ratio)
{
    node.create<dynamics::dynamics_wrapper<Processor>>();
    node.setParameter (0, thresholdDb);
    node.setParameter (1, attackMs);
    node.setParameter (2, releaseMs);
    node.setParameter (3, ratio);
    node.prepare ({ sampleRate, blockSize, 2 });
    node.reset();
}

template <typename Processor>
void prepareKit (Processor& p, double thresholdDb, double attackMs, double releaseMs)
{
    p.setSampleRate (sampleRate);
    p.setThreshold (thresholdDb);
    p.setAttack (attackMs);
    p.setRelease (releaseMs);
    p.resetState();
}

/** Times the node, the kit and JUCE one after the other in each iteration. */
template <typename Processor, typename JuceProcessor>
void runThree (benchmark::State& state, OpaqueNode& node, Processor& kit, JuceProcessor& juceProcessor)
{
    using Clock = std::chrono::steady_clock;
    Clock::duration nodeTime {}, kitTime {}, juceTime {};
    int64_t allocations = 0;
    int block = 0;
    StereoBlock a, b, c;
    double modulation = 0.0;

    juceProcessor.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });

    for (auto _ : state)
    {
        a.fill (block);
        b.fill (block);
        c.fill (block);
        ++block;

        kobu::test::ScopedAllocationCounter counter;

        auto t0 = Clock::now();
        auto d = a.data();
        node.process (d);
        node.handleModulation (modulation);
        auto t1 = Clock::now();
        chunkware_simple::processStereoBlock (kit, b.left.data(), b.right.data(), blockSize);
        auto t2 = Clock::now();
        allocations += counter.getCount();

        auto audio = c.audioBlock();
        juceProcessor.process (juce::dsp::ProcessContextReplacing<float> (audio));
        auto t3 = Clock::now();

        nodeTime += t1 - t0;
        kitTime += t2 - t1;
        juceTime += t3 - t2;

        benchmark::DoNotOptimize (a.left.data());
        benchmark::DoNotOptimize (b.left.data());
        benchmark::DoNotOptimize (c.left.data());
        benchmark::DoNotOptimize (modulation);
        benchmark::ClobberMemory();
    }

    const auto n = (double) state.iterations();
    auto ns = [n] (Clock::duration x)
    {
        return n > 0.0 ? (double) std::chrono::duration_cast<std::chrono::nanoseconds> (x).count() / n : 0.0;
    };

    state.counters["nodeNs"] = ns (nodeTime);
    state.counters["kitNs"] = ns (kitTime);
    state.counters["juceNs"] = ns (juceTime);
    state.counters["ratioKit"] = kitTime.count() > 0 ? (double) nodeTime.count() / (double) kitTime.count() : 0.0;
    state.counters["ratioJuce"] = juceTime.count() > 0 ? (double) nodeTime.count() / (double) juceTime.count() : 0.0;
    state.counters["allocations"] = (double) allocations;
}

//==============================================================================
void GateNode (benchmark::State& state)
{
    NodePropertyRegistry::ScopedReference registry;
    OpaqueNode node;
    prepareNode<chunkware_simple::SimpleGate> (node, -20.0, 1.0, 100.0, 1.0);

    chunkware_simple::SimpleGate kit;
    prepareKit (kit, -20.0, 1.0, 100.0);

    juce::dsp::NoiseGate<float> gate;
    gate.setThreshold (-20.0f);
    gate.setRatio (10.0f);
    gate.setAttack (1.0f);
    gate.setRelease (100.0f);

    runThree (state, node, kit, gate);
}

void CompressorNode (benchmark::State& state)
{
    NodePropertyRegistry::ScopedReference registry;
    OpaqueNode node;
    prepareNode<chunkware_simple::SimpleComp> (node, -20.0, 10.0, 100.0, 4.0);

    chunkware_simple::SimpleComp kit;
    kit.setRatio (0.25);
    prepareKit (kit, -20.0, 10.0, 100.0);

    juce::dsp::Compressor<float> comp;
    comp.setThreshold (-20.0f);
    comp.setRatio (4.0f);
    comp.setAttack (10.0f);
    comp.setRelease (100.0f);

    runThree (state, node, kit, comp);
}

void LimiterNode (benchmark::State& state)
{
    NodePropertyRegistry::ScopedReference registry;
    OpaqueNode node;
    prepareNode<chunkware_simple::SimpleLimit> (node, -6.0, 1.0, 10.0, 1.0);

    chunkware_simple::SimpleLimit kit;
    prepareKit (kit, -6.0, 1.0, 10.0);

    juce::dsp::Limiter<float> limiter;
    limiter.setThreshold (-6.0f);
    limiter.setRelease (10.0f);

    runThree (state, node, kit, limiter);
}

BENCHMARK (GateNode);
BENCHMARK (CompressorNode);
BENCHMARK (LimiterNode);

} // namespace vantra::dynamicsNodeBench
