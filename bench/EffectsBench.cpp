// The dynamics effect with its gate, compressor and limiter all on, and the gain effect with
// gain, width and balance in use, one block of 512 stereo samples at 48 kHz each, rendered as
// the effect chain renders them (modulation, then the whole buffer). Beside them, JUCE's
// compressor (and its gate, compressor and limiter in a row) and JUCE's gain as reference
// cost. The "allocations" counter of our effects must stay 0: this is the audio thread's work.

#include "core/effects/EffectProcessorChain.h"
#include "frontend/controller/MainController.h"
#include "modules/effects/DynamicsEffect.h"
#include "modules/effects/GainEffect.h"
#include "support/AllocationCounter.h"

#include <juce_dsp/juce_dsp.h>

#include <benchmark/benchmark.h>

#include <cmath>

namespace kobu::effectsBench
{

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int numSignalBlocks = 16;

/** A stereo signal whose level alternates between quiet and loud passages of a few blocks,
    so that every stage of the dynamics effect works.
*/
juce::AudioBuffer<float> makeSignal()
{
    juce::AudioBuffer<float> signal (2, numSignalBlocks * blockSize);

    for (int i = 0; i < signal.getNumSamples(); ++i)
    {
        const auto level = ((i / (3 * blockSize)) % 2 == 0) ? 0.02f : 0.9f;
        signal.setSample (0, i, level * std::sin (0.031f * (float) i));
        signal.setSample (1, i, level * std::sin (0.017f * (float) i));
    }

    return signal;
}

/** Copies the next block of the signal into the block buffer. */
void nextBlock (const juce::AudioBuffer<float>& signal, juce::AudioBuffer<float>& block, int& index)
{
    block.copyFrom (0, 0, signal, 0, index * blockSize, blockSize);
    block.copyFrom (1, 0, signal, 1, index * blockSize, blockSize);
    index = (index + 1) % numSignalBlocks;
}

/** Renders one of our effects block by block. */
void runEffect (benchmark::State& state, MasterEffectProcessor& effect)
{
    effect.prepareToPlay (sampleRate, blockSize);

    const auto signal = makeSignal();
    juce::AudioBuffer<float> block (2, blockSize);
    int index = 0, allocations = 0;

    for (auto _ : state)
    {
        nextBlock (signal, block, index);

        test::ScopedAllocationCounter counter;
        effect.renderNextBlock (block, 0, blockSize);
        effect.renderWholeBuffer (block);
        allocations += counter.getCount();

        benchmark::DoNotOptimize (block.getReadPointer (0));
    }

    state.counters["allocations"] = allocations;
    state.SetItemsProcessed ((int64_t) state.iterations() * blockSize);
}

/** Renders a JUCE processor block by block. */
template <typename JuceProcessor>
void runJuce (benchmark::State& state, JuceProcessor& processor)
{
    processor.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });

    const auto signal = makeSignal();
    juce::AudioBuffer<float> block (2, blockSize);
    int index = 0;

    for (auto _ : state)
    {
        nextBlock (signal, block, index);

        juce::dsp::AudioBlock<float> audioBlock (block);
        processor.process (juce::dsp::ProcessContextReplacing<float> (audioBlock));

        benchmark::DoNotOptimize (block.getReadPointer (0));
    }

    state.SetItemsProcessed ((int64_t) state.iterations() * blockSize);
}

//==============================================================================
void BM_Effect_Dynamics_AllStages (benchmark::State& state)
{
    MainController mc;

    {
        DynamicsEffect dynamics (&mc, "Dynamics1");

        const std::pair<int, float> settings[] = {
            { DynamicsEffect::GateEnabled, 1.0f },      { DynamicsEffect::GateThreshold, -30.0f },
            { DynamicsEffect::CompressorEnabled, 1.0f }, { DynamicsEffect::CompressorThreshold, -12.0f },
            { DynamicsEffect::CompressorRatio, 4.0f },   { DynamicsEffect::CompressorMakeup, 1.0f },
            { DynamicsEffect::LimiterEnabled, 1.0f },    { DynamicsEffect::LimiterThreshold, -1.0f },
        };

        for (const auto& s : settings)
            dynamics.setAttribute (s.first, s.second, dispatch::dontDispatch);

        runEffect (state, dynamics);
    }

    mc.setMainSynthChain (nullptr);
}

void BM_Effect_Dynamics_JuceCompressor (benchmark::State& state)
{
    juce::dsp::Compressor<float> compressor;
    compressor.setThreshold (-12.0f);
    compressor.setRatio (4.0f);
    compressor.setAttack (10.0f);
    compressor.setRelease (100.0f);
    runJuce (state, compressor);
}

void BM_Effect_Dynamics_JuceGateCompressorLimiter (benchmark::State& state)
{
    juce::dsp::ProcessorChain<juce::dsp::NoiseGate<float>, juce::dsp::Compressor<float>, juce::dsp::Limiter<float>> chain;
    chain.get<0>().setThreshold (-30.0f);
    chain.get<1>().setThreshold (-12.0f);
    chain.get<1>().setRatio (4.0f);
    chain.get<2>().setThreshold (-1.0f);
    runJuce (state, chain);
}

void BM_Effect_Gain (benchmark::State& state)
{
    MainController mc;

    {
        GainEffect gain (&mc, "Master Gain");
        gain.setAttribute (GainEffect::Gain, -3.0f, dispatch::dontDispatch);
        gain.setAttribute (GainEffect::Width, 150.0f, dispatch::dontDispatch);
        gain.setAttribute (GainEffect::Balance, 20.0f, dispatch::dontDispatch);
        runEffect (state, gain);
    }

    mc.setMainSynthChain (nullptr);
}

void BM_Effect_Gain_Juce (benchmark::State& state)
{
    juce::dsp::Gain<float> gain;
    gain.setGainDecibels (-3.0f);
    gain.setRampDurationSeconds (0.05);
    runJuce (state, gain);
}

} // namespace kobu::effectsBench

BENCHMARK (kobu::effectsBench::BM_Effect_Dynamics_AllStages);
BENCHMARK (kobu::effectsBench::BM_Effect_Dynamics_JuceCompressor);
BENCHMARK (kobu::effectsBench::BM_Effect_Dynamics_JuceGateCompressorLimiter);
BENCHMARK (kobu::effectsBench::BM_Effect_Gain);
BENCHMARK (kobu::effectsBench::BM_Effect_Gain_Juce);
