// The Wobble, Width, Tone, Saturation and Reverb networks per stereo block of 512 samples at
// 48 kHz, each behind its opaque node as an effect slot runs it. Where JUCE's DSP classes do
// the same job, they run beside it in the same loop and "ratio" is the network's time over
// theirs:
//   Reverb       the Reverb network at its defaults   beside juce::dsp::Reverb with the same
//                                                      room, damping, width and levels
//   Saturation   the Saturation network at 0.5        beside juce::dsp::WaveShaper with the
//                                                      same curve (drive 2)
// The others have no JUCE counterpart and are timed alone ("usPerBlock"):
//   Wobble, Width, Tone   at their defaults
// The "allocations" counter must stay 0.

#include "networks/compiled/Factory.h"
#include "nodegraph/core/OpaqueNode.h"
#include "BesideCounters.h"
#include "StereoBenchBlock.h"
#include "support/AllocationCounter.h"

#include <juce_dsp/juce_dsp.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace project::effectNetworkBench
{

constexpr int blockSize = 512;
constexpr double sampleRate = 48000.0;

/** The benchmarks' input block. */
struct StereoBlock : public kobu::bench::StereoBenchBlock<blockSize>
{
    StereoBlock() : StereoBenchBlock (0.8f) {}
};

/** A network of the product's factory, prepared and reset for 512-sample blocks at 48 kHz. */
void makeNetwork (vantra::OpaqueNode& node, const juce::String& id)
{
    auto factory = createStaticNetworkFactory();
    factory->initialiseNode (&node, Factory::getNetworkIds().indexOf (id), false);
    node.prepare ({ sampleRate, blockSize, 2 });
    node.reset();
}

void Reverb (benchmark::State& state)
{
    vantra::OpaqueNode node;
    makeNetwork (node, "Reverb");

    // The network's defaults: "Mix" 0.5 gives both paths 0.4902; the reverb's own wet level
    // is 0.33 of that.
    juce::dsp::Reverb reverb;
    juce::dsp::Reverb::Parameters p;
    p.roomSize = 0.948f;
    p.damping = 0.36f;
    p.width = 0.5f;
    p.dryLevel = 0.4902f;
    p.wetLevel = 0.33f * 0.4902f;
    reverb.setParameters (p);
    reverb.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });

    kobu::bench::runBlocksBeside<StereoBlock> (state,
        [&] (StereoBlock& b) { auto d = b.data(); node.process (d); },
        [&] (StereoBlock& b) { auto block = b.audioBlock(); reverb.process (juce::dsp::ProcessContextReplacing<float> (block)); });
}

void Saturation (benchmark::State& state)
{
    vantra::OpaqueNode node;
    makeNetwork (node, "Saturation");
    node.setParameter (0, 0.5);
    node.reset();   // the drive in force at once

    juce::dsp::WaveShaper<float, float (*) (float)> shaper { [] (float x) { return 3.0f * x / (1.0f + 2.0f * std::abs (x)); } };
    shaper.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });

    kobu::bench::runBlocksBeside<StereoBlock> (state,
        [&] (StereoBlock& b) { auto d = b.data(); node.process (d); },
        [&] (StereoBlock& b) { auto block = b.audioBlock(); shaper.process (juce::dsp::ProcessContextReplacing<float> (block)); });
}

/** A network timed on its own. */
void Alone (benchmark::State& state, const char* id)
{
    vantra::OpaqueNode node;
    makeNetwork (node, id);

    StereoBlock b;
    int block = 0;
    int64_t allocations = 0;
    std::chrono::steady_clock::duration time {};

    for (auto _ : state)
    {
        b.fill (block++);
        kobu::test::ScopedAllocationCounter counter;
        const auto start = std::chrono::steady_clock::now();
        auto d = b.data();
        node.process (d);
        time += std::chrono::steady_clock::now() - start;
        allocations += counter.getCount();
        benchmark::DoNotOptimize (b.left.data());
        benchmark::ClobberMemory();
    }

    const auto n = (double) state.iterations();
    state.counters["usPerBlock"] = n > 0.0 ? (double) std::chrono::duration_cast<std::chrono::nanoseconds> (time).count() / n / 1000.0 : 0.0;
    state.counters["allocations"] = (double) allocations;
}

BENCHMARK (Reverb)->Name ("NetworkReverb");
BENCHMARK (Saturation)->Name ("NetworkSaturation");
BENCHMARK_CAPTURE (Alone, Wobble, "Wobble")->Name ("NetworkWobble");
BENCHMARK_CAPTURE (Alone, Width, "Width")->Name ("NetworkWidth");
BENCHMARK_CAPTURE (Alone, Tone, "Tone")->Name ("NetworkTone");

} // namespace project::effectNetworkBench
