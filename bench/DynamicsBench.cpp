// The gate, compressor and limiter of the simple dynamics kit, one block of 512 stereo samples at
// 48 kHz each, beside JUCE's noise gate, compressor and limiter as reference cost; and the
// crossfading delay line per block beside JUCE's delay line without interpolation. The
// "allocations" counter of our processors must stay 0: they run on the audio thread.

#include "nodegraph/dsp/DelayLine.h"
#include "nodegraph/dsp/SimpleDynamics.h"
#include "support/AllocationCounter.h"

#include <juce_dsp/juce_dsp.h>

#include <benchmark/benchmark.h>

#include <cmath>

namespace dynamics_bench
{

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

/** A stereo test signal whose level crosses the thresholds below, so that every processor
    works: quiet and loud passages of a few blocks each.
*/
juce::AudioBuffer<float> makeSignal (int numBlocks)
{
    juce::AudioBuffer<float> signal (2, numBlocks * blockSize);

    for (int i = 0; i < signal.getNumSamples(); ++i)
    {
        const auto level = ((i / (3 * blockSize)) % 2 == 0) ? 0.02f : 0.9f;
        signal.setSample (0, i, level * std::sin (0.031f * (float) i));
        signal.setSample (1, i, level * std::sin (0.017f * (float) i));
    }

    return signal;
}

/** Runs one kit processor over successive blocks of the signal. */
template <typename Processor>
void runKitProcessor (benchmark::State& state, Processor& processor)
{
    const auto signal = makeSignal (16);
    const auto numBlocks = signal.getNumSamples() / blockSize;
    juce::AudioBuffer<float> block (2, blockSize);
    int blockIndex = 0, allocations = 0;

    for (auto _ : state)
    {
        block.copyFrom (0, 0, signal, 0, blockIndex * blockSize, blockSize);
        block.copyFrom (1, 0, signal, 1, blockIndex * blockSize, blockSize);
        blockIndex = (blockIndex + 1) % numBlocks;

        kobu::test::ScopedAllocationCounter counter;
        chunkware_simple::processStereoBlock (processor, block.getWritePointer (0), block.getWritePointer (1), blockSize);
        allocations += counter.getCount();

        benchmark::DoNotOptimize (block.getReadPointer (0));
    }

    state.counters["allocations"] = allocations;
    state.SetItemsProcessed ((int64_t) state.iterations() * blockSize);
}

/** Runs one JUCE processor over successive blocks of the signal. */
template <typename Processor>
void runJuceProcessor (benchmark::State& state, Processor& processor)
{
    processor.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });

    const auto signal = makeSignal (16);
    const auto numBlocks = signal.getNumSamples() / blockSize;
    juce::AudioBuffer<float> block (2, blockSize);
    int blockIndex = 0;

    for (auto _ : state)
    {
        block.copyFrom (0, 0, signal, 0, blockIndex * blockSize, blockSize);
        block.copyFrom (1, 0, signal, 1, blockIndex * blockSize, blockSize);
        blockIndex = (blockIndex + 1) % numBlocks;

        juce::dsp::AudioBlock<float> audioBlock (block);
        processor.process (juce::dsp::ProcessContextReplacing<float> (audioBlock));

        benchmark::DoNotOptimize (block.getReadPointer (0));
    }

    state.SetItemsProcessed ((int64_t) state.iterations() * blockSize);
}

//==============================================================================
void BM_Dynamics_Gate_Kit (benchmark::State& state)
{
    chunkware_simple::SimpleGate gate;
    gate.setSampleRate (sampleRate);
    gate.setThreshold (-20.0);
    gate.setAttack (1.0);
    gate.setRelease (100.0);
    gate.resetState();
    runKitProcessor (state, gate);
}

void BM_Dynamics_Gate_Juce (benchmark::State& state)
{
    juce::dsp::NoiseGate<float> gate;
    gate.setThreshold (-20.0f);
    gate.setRatio (10.0f);
    gate.setAttack (1.0f);
    gate.setRelease (100.0f);
    runJuceProcessor (state, gate);
}

void BM_Dynamics_Compressor_Kit (benchmark::State& state)
{
    chunkware_simple::SimpleComp comp;
    comp.setSampleRate (sampleRate);
    comp.setThreshold (-20.0);
    comp.setRatio (0.25);
    comp.setAttack (10.0);
    comp.setRelease (100.0);
    comp.resetState();
    runKitProcessor (state, comp);
}

void BM_Dynamics_Compressor_Juce (benchmark::State& state)
{
    juce::dsp::Compressor<float> comp;
    comp.setThreshold (-20.0f);
    comp.setRatio (4.0f);
    comp.setAttack (10.0f);
    comp.setRelease (100.0f);
    runJuceProcessor (state, comp);
}

void BM_Dynamics_Limiter_Kit (benchmark::State& state)
{
    chunkware_simple::SimpleLimit limiter;
    limiter.setSampleRate (sampleRate);
    limiter.setThreshold (-6.0);
    limiter.setAttack (1.0);
    limiter.setRelease (10.0);
    limiter.resetState();
    runKitProcessor (state, limiter);
}

void BM_Dynamics_Limiter_Juce (benchmark::State& state)
{
    juce::dsp::Limiter<float> limiter;
    limiter.setThreshold (-6.0f);
    limiter.setRelease (10.0f);
    runJuceProcessor (state, limiter);
}

//==============================================================================
/** Our delay line over one channel, a block at a time; with state.range (0) set, the delay
    changes every block, so that a crossfade always runs.
*/
void BM_DelayLine_Kobu (benchmark::State& state)
{
    const auto crossfading = state.range (0) != 0;
    const auto signal = makeSignal (16);
    const auto numBlocks = signal.getNumSamples() / blockSize;

    auto line = std::make_unique<DelayLine<65536>>();
    line->setSampleRate (sampleRate);
    line->setFadeTimeSamples (crossfading ? blockSize : 1024);
    line->setDelayTimeSamples (4800);
    line->clear();

    std::vector<float> block ((size_t) blockSize);
    int blockIndex = 0, allocations = 0;

    for (auto _ : state)
    {
        std::copy_n (signal.getReadPointer (0, blockIndex * blockSize), blockSize, block.data());
        blockIndex = (blockIndex + 1) % numBlocks;

        kobu::test::ScopedAllocationCounter counter;

        if (crossfading)
            line->setDelayTimeSamples (blockIndex % 2 == 0 ? 4800 : 4900);

        line->processBlock (block.data(), blockSize);
        allocations += counter.getCount();

        benchmark::DoNotOptimize (block.data());
    }

    state.counters["allocations"] = allocations;
    state.SetItemsProcessed ((int64_t) state.iterations() * blockSize);
}

/** JUCE's delay line without interpolation over one channel at the same fixed delay. */
void BM_DelayLine_Juce (benchmark::State& state)
{
    const auto signal = makeSignal (16);
    const auto numBlocks = signal.getNumSamples() / blockSize;

    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::None> line (65536);
    line.prepare ({ sampleRate, (juce::uint32) blockSize, 1 });
    line.setDelay (4800.0f);

    std::vector<float> block ((size_t) blockSize);
    int blockIndex = 0;

    for (auto _ : state)
    {
        std::copy_n (signal.getReadPointer (0, blockIndex * blockSize), blockSize, block.data());
        blockIndex = (blockIndex + 1) % numBlocks;

        for (auto& x : block)
        {
            line.pushSample (0, x);
            x = line.popSample (0);
        }

        benchmark::DoNotOptimize (block.data());
    }

    state.SetItemsProcessed ((int64_t) state.iterations() * blockSize);
}

} // namespace dynamics_bench

BENCHMARK (dynamics_bench::BM_Dynamics_Gate_Kit);
BENCHMARK (dynamics_bench::BM_Dynamics_Gate_Juce);
BENCHMARK (dynamics_bench::BM_Dynamics_Compressor_Kit);
BENCHMARK (dynamics_bench::BM_Dynamics_Compressor_Juce);
BENCHMARK (dynamics_bench::BM_Dynamics_Limiter_Kit);
BENCHMARK (dynamics_bench::BM_Dynamics_Limiter_Juce);
BENCHMARK (dynamics_bench::BM_DelayLine_Kobu)->Arg (0)->Arg (1);
BENCHMARK (dynamics_bench::BM_DelayLine_Juce);
