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
#include <cstdio>
#include <string>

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

/** The settings of our gain effect in the two gain benchmarks: gain alone, or gain, width and
    balance.
*/
struct GainSettings
{
    float decibels = -3.0f;
    float widthPercent = 100.0f;
    float balance = 0.0f;
};

constexpr GainSettings gainOnly {};
constexpr GainSettings gainWidthAndBalance { -3.0f, 150.0f, 20.0f };

void setUp (GainEffect& gain, const GainSettings& settings)
{
    gain.setAttribute (GainEffect::Gain, settings.decibels, dispatch::dontDispatch);
    gain.setAttribute (GainEffect::Width, settings.widthPercent, dispatch::dontDispatch);
    gain.setAttribute (GainEffect::Balance, settings.balance, dispatch::dontDispatch);
}

/** The JUCE way of our gain effect's settled work: juce::dsp::Gain with its smoothed gain,
    then the width by mid/side and the balance as two channel gains, in plain loops, each only
    when it changes the signal (as our effect skips them).
*/
struct JuceGainWidthBalance
{
    void prepare (const juce::dsp::ProcessSpec& spec)
    {
        gain.prepare (spec);
    }

    // Kept out of line, so that instruction counts find it as the counterpart of our effect.
    [[gnu::noinline]] void process (const juce::dsp::ProcessContextReplacing<float>& context)
    {
        gain.process (context);

        auto& block = context.getOutputBlock();
        float* left = block.getChannelPointer (0);
        float* right = block.getChannelPointer (1);
        const int numSamples = (int) block.getNumSamples();

        if (useWidth)
        {
            for (int i = 0; i < numSamples; ++i)
            {
                const float mid = (left[i] + right[i]) * 0.5f;
                const float side = (right[i] - left[i]) * sideScale;
                left[i] = mid - side;
                right[i] = mid + side;
            }
        }

        if (leftBalance != rightBalance)
        {
            juce::FloatVectorOperations::multiply (left, leftBalance, numSamples);
            juce::FloatVectorOperations::multiply (right, rightBalance, numSamples);
        }
    }

    juce::dsp::Gain<float> gain;
    bool useWidth = false;
    float sideScale = 0.5f, leftBalance = 1.0f, rightBalance = 1.0f;
};

/** The JUCE processor for our gain effect with these settings. */
JuceGainWidthBalance makeJuceGain (const GainSettings& settings, float balance)
{
    JuceGainWidthBalance j;
    j.gain.setGainDecibels (settings.decibels);
    j.gain.setRampDurationSeconds (0.05);
    j.useWidth = settings.widthPercent != 100.0f;
    j.sideScale = settings.widthPercent / 100.0f * 0.5f;

    if (balance != 0.0f)
    {
        const float angle = (juce::jlimit (-1.0f, 1.0f, balance / 100.0f) + 1.0f) * juce::MathConstants<float>::pi * 0.25f;
        j.leftBalance = juce::MathConstants<float>::sqrt2 * std::cos (angle);
        j.rightBalance = juce::MathConstants<float>::sqrt2 * std::sin (angle);
    }

    return j;
}

/** Our gain effect's balance once its smoothing has settled: it steps once per block, one
    second long, so ten thousand blocks reach the value it then keeps.
*/
constexpr int numSettlingBlocks = 10000;

/** Plays the signal through our effect until its balance has settled, then compares the next
    blocks sample for sample with the JUCE side; an empty string when they agree. Gain alone
    must give the same samples. With a balance, the effect's smoothed balance ends within a
    rounding step of its target, so the samples may differ by a few steps of the last bit:
    they must agree within 1e-6 (a signal of 0.9 at most), which a missed step (no width, no
    balance, a gain applied twice) exceeds by orders of magnitude.
*/
std::string compareGainWithJuce (const GainSettings& settings)
{
    MainController mc;
    std::string difference;
    const float tolerance = settings.balance != 0.0f ? 1.0e-6f : 0.0f;

    {
        GainEffect ours (&mc, "Master Gain");
        setUp (ours, settings);
        ours.prepareToPlay (sampleRate, blockSize);

        const auto signal = makeSignal();
        juce::AudioBuffer<float> a (2, blockSize), b (2, blockSize);
        int indexA = 0, indexB = 0;

        for (int i = 0; i < numSettlingBlocks; ++i)
        {
            nextBlock (signal, a, indexA);
            ours.renderNextBlock (a, 0, blockSize);
            ours.renderWholeBuffer (a);
        }

        auto theirs = makeJuceGain (settings, settings.balance);
        theirs.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });
        indexB = indexA;

        for (int block = 0; block < numSignalBlocks && difference.empty(); ++block)
        {
            nextBlock (signal, a, indexA);
            ours.renderNextBlock (a, 0, blockSize);
            ours.renderWholeBuffer (a);

            nextBlock (signal, b, indexB);
            juce::dsp::AudioBlock<float> audioBlock (b);
            theirs.process (juce::dsp::ProcessContextReplacing<float> (audioBlock));

            for (int c = 0; c < 2 && difference.empty(); ++c)
                for (int i = 0; i < blockSize && difference.empty(); ++i)
                    if (std::abs (a.getSample (c, i) - b.getSample (c, i)) > tolerance)
                    {
                        char text[256];
                        const float in = signal.getSample (c, ((indexB + numSignalBlocks - 1) % numSignalBlocks) * blockSize + i);
                        std::snprintf (text, sizeof (text), "channel %d sample %d: %a against JUCE's %a (input %a, product %a, gains %a %a)", c, i,
                                       (double) a.getSample (c, i), (double) b.getSample (c, i), (double) in, (double) (in * ours.getGainFactor()),
                                       (double) ours.getGainFactor(), (double) theirs.gain.getGainLinear());
                        difference = text;
                    }
        }
    }

    mc.setMainSynthChain (nullptr);
    return difference;
}

void runGain (benchmark::State& state, const GainSettings& settings)
{
    if (const auto difference = compareGainWithJuce (settings); ! difference.empty())
    {
        state.SkipWithError (("not the same samples as JUCE's gain: " + difference).c_str());
        return;
    }

    MainController mc;

    {
        GainEffect gain (&mc, "Master Gain");
        setUp (gain, settings);
        runEffect (state, gain);
    }

    mc.setMainSynthChain (nullptr);
}

void runJuceGain (benchmark::State& state, const GainSettings& settings)
{
    if (const auto difference = compareGainWithJuce (settings); ! difference.empty())
    {
        state.SkipWithError (("not the same samples as JUCE's gain: " + difference).c_str());
        return;
    }

    if (settings.widthPercent == 100.0f && settings.balance == 0.0f)
    {
        juce::dsp::Gain<float> gain;
        gain.setGainDecibels (settings.decibels);
        gain.setRampDurationSeconds (0.05);
        runJuce (state, gain);
        return;
    }

    auto gain = makeJuceGain (settings, settings.balance);
    runJuce (state, gain);
}

/** Gain, width and balance: our effect against JUCE's gain with the same width and balance. */
void BM_Effect_Gain (benchmark::State& state)         { runGain (state, gainWidthAndBalance); }
void BM_Effect_Gain_Juce (benchmark::State& state)    { runJuceGain (state, gainWidthAndBalance); }

/** Gain alone: our effect against juce::dsp::Gain with its smoothed gain. */
void BM_Effect_GainOnly (benchmark::State& state)         { runGain (state, gainOnly); }
void BM_Effect_GainOnly_Juce (benchmark::State& state)    { runJuceGain (state, gainOnly); }

} // namespace kobu::effectsBench

BENCHMARK (kobu::effectsBench::BM_Effect_Dynamics_AllStages);
BENCHMARK (kobu::effectsBench::BM_Effect_Dynamics_JuceCompressor);
BENCHMARK (kobu::effectsBench::BM_Effect_Dynamics_JuceGateCompressorLimiter);
BENCHMARK (kobu::effectsBench::BM_Effect_Gain);
BENCHMARK (kobu::effectsBench::BM_Effect_Gain_Juce);
BENCHMARK (kobu::effectsBench::BM_Effect_GainOnly);
BENCHMARK (kobu::effectsBench::BM_Effect_GainOnly_Juce);

// Fixed numbers of blocks, for instruction counts that repeat (see SoundGeneratorBench.cpp).
BENCHMARK (kobu::effectsBench::BM_Effect_Gain)->Iterations (4096);
BENCHMARK (kobu::effectsBench::BM_Effect_Gain_Juce)->Iterations (4096);
BENCHMARK (kobu::effectsBench::BM_Effect_GainOnly)->Iterations (4096);
BENCHMARK (kobu::effectsBench::BM_Effect_GainOnly_Juce)->Iterations (4096);
