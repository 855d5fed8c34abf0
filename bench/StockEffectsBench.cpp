// The stock effects, each beside the JUCE class that does the same job, in one run: blocks of
// 512 stereo samples at 48 kHz, ours rendered as the effect chain renders a whole-buffer effect
// (modulation, then the whole buffer). Counters: "ratio" (our time over JUCE's), "oursNs" and
// "besideNs" per block, "allocations" (heap calls of both sides while timed: must stay 0) and,
// where both sides compute the same samples, "maxDifference" (checked before timing).
//
//   delay        DelayEffect (two lines, feedback, mix)      juce::dsp::DelayLine, same loop
//   chorus       ChorusEffect                                juce::dsp::Chorus (its own algorithm)
//   saturator    SaturatorEffect                             juce::dsp::WaveShaper, same curve
//   shaper 1x/4x ShapeFX tanh, filters and limiter off       juce::dsp::WaveShaper (+ Oversampling 4x)
//   reverb       SimpleReverbEffect                          juce::Reverb alone
//
// The convolution effect has its own benchmark below: a 3 s stereo impulse at 48 kHz, blocks of
// 64 and 256, its tails in the processing call ("off") and on its background thread ("on"),
// mean and worst block beside juce::dsp::Convolution and zita-convolver.

#include "BesideCounters.h"
#include "ConvolutionBeside.h"
#include "StereoBenchBlock.h"

#include "complexdata/MultiChannelAudioBuffer.h"
#include "frontend/controller/MainController.h"
#include "modules/effects/ChorusEffect.h"
#include "modules/effects/ConvolutionEffect.h"
#include "modules/effects/DelayEffect.h"
#include "modules/effects/SaturatorEffect.h"
#include "modules/effects/ShapeFX.h"
#include "modules/effects/SimpleReverbEffect.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace kobu::stockEffectsBench
{

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

using Block = bench::StereoBenchBlock<blockSize>;

/** One block of ours as the effect chain renders it. */
void render (MasterEffectProcessor& effect, Block& b)
{
    juce::AudioBuffer<float> buffer (b.channels, 2, blockSize);
    effect.renderNextBlock (buffer, 0, blockSize);
    effect.renderWholeBuffer (buffer);
}

/** Runs both sides over the same blocks for a while and returns the largest difference of
    their last blocks (ours scaled by oursScale first).
*/
template <typename Ours, typename Theirs>
double compareOutputs (Ours&& ours, Theirs&& theirs, int numBlocks, float oursScale = 1.0f)
{
    Block a, b;
    double difference = 0.0;

    for (int block = 0; block < numBlocks; ++block)
    {
        a.fill (block);
        b.fill (block);
        ours (a);
        theirs (b);

        if (block >= numBlocks - 4)
            for (size_t i = 0; i < (size_t) blockSize; ++i)
                difference = std::max ({ difference, (double) std::abs (oursScale * a.left[i] - b.left[i]),
                                         (double) std::abs (oursScale * a.right[i] - b.right[i]) });
    }

    return difference;
}

//==============================================================================
void BM_StockEffect_Delay_BesideJuceDelayLine (benchmark::State& state)
{
    MainController mc;
    DelayEffect delay (&mc, "Delay");
    const std::pair<int, float> settings[] = { { DelayEffect::TempoSync, 0.0f }, { DelayEffect::DelayTimeLeft, 250.0f },
                                               { DelayEffect::DelayTimeRight, 375.0f }, { DelayEffect::FeedbackLeft, 0.4f },
                                               { DelayEffect::FeedbackRight, 0.5f }, { DelayEffect::Mix, 0.5f } };

    for (const auto& s : settings)
        delay.setAttribute (s.first, s.second, dispatch::dontDispatch);

    delay.prepareToPlay (sampleRate, blockSize);

    using JuceLine = juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::None>;
    JuceLine lines[2] { JuceLine (65536), JuceLine (65536) };
    const float feedback[2] = { 0.4f, 0.5f };

    for (int c = 0; c < 2; ++c)
    {
        lines[c].prepare ({ sampleRate, (juce::uint32) blockSize, 1 });
        lines[c].setDelay ((float) delay.getDelaySamples (c == 0));
    }

    auto theirs = [&] (Block& b)
    {
        float* channels[2] = { b.left.data(), b.right.data() };

        for (int c = 0; c < 2; ++c)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const float x = channels[c][i];
                const float d = lines[c].popSample (0);
                lines[c].pushSample (0, x + feedback[c] * d);
                channels[c][i] = x + d;
            }
        }
    };

    // Our first block passes untouched: JUCE's lines start one block later.
    Block first;
    first.fill (-1);
    render (delay, first);

    state.counters["maxDifference"] = compareOutputs ([&] (Block& b) { render (delay, b); }, theirs, 64);

    bench::runBlocksBeside<Block> (state, [&] (Block& b) { render (delay, b); }, theirs);
}

void BM_StockEffect_Chorus_BesideJuceChorus (benchmark::State& state)
{
    MainController mc;
    ChorusEffect chorus (&mc, "Chorus");
    chorus.prepareToPlay (sampleRate, blockSize);

    // A chorus of the same rate, depth of delay, feedback and mix (JUCE's has its own
    // algorithm: a sine oscillator and an interpolating delay line per channel).
    juce::dsp::Chorus<float> juceChorus;
    juceChorus.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });
    juceChorus.setRate ((float) std::pow (10.0, 3.0 * 0.3 - 2.0));
    juceChorus.setCentreDelay (7.7f);
    juceChorus.setDepth (0.5f);
    juceChorus.setFeedback (1.9f * 0.3f - 0.95f);
    juceChorus.setMix (ChorusEffect::wetLevel);

    bench::runBlocksBeside<Block> (state, [&] (Block& b) { render (chorus, b); }, [&] (Block& b)
    {
        auto block = b.audioBlock();
        juceChorus.process (juce::dsp::ProcessContextReplacing<float> (block));
    });
}

void BM_StockEffect_Saturator_BesideJuceWaveShaper (benchmark::State& state)
{
    MainController mc;
    SaturatorEffect saturator (&mc, "Saturator");
    saturator.setAttribute (SaturatorEffect::Saturation, 0.6f, dispatch::dontDispatch);
    saturator.prepareToPlay (sampleRate, blockSize);

    struct Curve
    {
        static float apply (float x) noexcept
        {
            constexpr float s = 2.0f * 0.6f / (1.0f - 0.6f);
            return (1.0f + s) * x / (1.0f + s * std::abs (x));
        }
    };

    juce::dsp::WaveShaper<float, float (*) (float)> shaper { &Curve::apply };
    shaper.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });

    auto theirs = [&] (Block& b)
    {
        auto block = b.audioBlock();
        shaper.process (juce::dsp::ProcessContextReplacing<float> (block));
    };

    state.counters["maxDifference"] = compareOutputs ([&] (Block& b) { render (saturator, b); }, theirs, 8);

    bench::runBlocksBeside<Block> (state, [&] (Block& b) { render (saturator, b); }, theirs);
}

void BM_StockEffect_ShapeTanh_BesideJuceWaveShaper (benchmark::State& state)
{
    const int factor = (int) state.range (0);

    MainController mc;
    ShapeFX shape (&mc, "Shape");
    const std::pair<int, float> settings[] = { { ShapeFX::Mode, 3.0f }, { ShapeFX::Oversampling, (float) factor },
                                               { ShapeFX::Autogain, 0.0f }, { ShapeFX::LimitInput, 0.0f },
                                               { ShapeFX::BypassFilters, 1.0f } };

    for (const auto& s : settings)
        shape.setAttribute (s.first, s.second, dispatch::dontDispatch);

    shape.prepareToPlay (sampleRate, blockSize);

    struct Tanh
    {
        static float apply (float x) noexcept       { return std::tanh (x); }
    };

    juce::dsp::WaveShaper<float, float (*) (float)> shaper { &Tanh::apply };
    juce::dsp::Oversampling<float> oversampling (2, (size_t) (factor > 1 ? 2 : 0), juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, false);
    oversampling.initProcessing ((size_t) blockSize);

    auto theirs = [&] (Block& b)
    {
        auto block = b.audioBlock();

        if (factor == 1)
        {
            shaper.process (juce::dsp::ProcessContextReplacing<float> (block));
            return;
        }

        auto up = oversampling.processSamplesUp (block);
        shaper.process (juce::dsp::ProcessContextReplacing<float> (up));
        oversampling.processSamplesDown (block);
    };

    // Past the 40 ms gain smoothing of ours, the same samples.
    state.counters["maxDifference"] = compareOutputs ([&] (Block& b) { render (shape, b); }, theirs, 64);

    bench::runBlocksBeside<Block> (state, [&] (Block& b) { render (shape, b); }, theirs);
}

void BM_StockEffect_Reverb_BesideJuceReverb (benchmark::State& state)
{
    MainController mc;
    SimpleReverbEffect reverb (&mc, "Reverb");
    reverb.prepareToPlay (sampleRate, blockSize);

    juce::Reverb juceReverb;
    juceReverb.setParameters (reverb.getReverbParameters());
    juceReverb.setSampleRate (sampleRate);

    auto theirs = [&] (Block& b) { juceReverb.processStereo (b.left.data(), b.right.data(), blockSize); };

    // Ours halves JUCE's output.
    state.counters["maxDifference"] = compareOutputs ([&] (Block& b) { render (reverb, b); }, theirs, 16, 2.0f);

    bench::runBlocksBeside<Block> (state, [&] (Block& b) { render (reverb, b); }, theirs);
}

//==============================================================================
namespace convolutionSide
{
    constexpr int impulseLength = 3 * 48000;

    juce::AudioBuffer<float> makeImpulse()
    {
        juce::AudioBuffer<float> b (2, impulseLength);
        std::mt19937 rng (7);
        std::uniform_real_distribution<float> dist (-1.0f, 1.0f);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < impulseLength; ++i)
                b.setSample (c, i, 0.3f * dist (rng) * std::exp (-5.0f * (float) i / (float) impulseLength));

        return b;
    }

    /** The effect with the impulse in its audio file, wet only (as the others). */
    struct Ours
    {
        Ours (MainController& mc, int blockSize, bool backgroundThread)
            : effect (&mc, "Convolution")
        {
            effect.getAudioFile (0)->setFromAudioBuffer (makeImpulse(), sampleRate, {});
            effect.setAttribute (ConvolutionEffect::UseBackgroundThread, backgroundThread ? 1.0f : 0.0f, dispatch::dontDispatch);
            effect.prepareToPlay (sampleRate, blockSize);
        }

        void process (float* const* channels, int numSamples) noexcept
        {
            juce::AudioBuffer<float> buffer (channels, 2, numSamples);
            effect.renderNextBlock (buffer, 0, numSamples);
            effect.renderWholeBuffer (buffer);
        }

        ConvolutionEffect effect;
    };
}

void BM_StockEffect_Convolution_BesideJuceAndZita (benchmark::State& state)
{
    using namespace bench::convolution;
    using namespace convolutionSide;

    const auto block = (int) state.range (0);

    MainController mc;
    Ours off (mc, block, false), on (mc, block, true);
    JuceConvolution juceSide (makeImpulse(), sampleRate, block);
    ZitaConvolution zitaSide (makeImpulse(), block);

    timeBesideJuceAndZita (state, block, off, on, juceSide, zitaSide);
}

} // namespace kobu::stockEffectsBench

BENCHMARK (kobu::stockEffectsBench::BM_StockEffect_Delay_BesideJuceDelayLine);
BENCHMARK (kobu::stockEffectsBench::BM_StockEffect_Chorus_BesideJuceChorus);
BENCHMARK (kobu::stockEffectsBench::BM_StockEffect_Saturator_BesideJuceWaveShaper);
BENCHMARK (kobu::stockEffectsBench::BM_StockEffect_ShapeTanh_BesideJuceWaveShaper)->Arg (1)->Arg (4);
BENCHMARK (kobu::stockEffectsBench::BM_StockEffect_Reverb_BesideJuceReverb);

// Ten seconds of audio per block size.
BENCHMARK (kobu::stockEffectsBench::BM_StockEffect_Convolution_BesideJuceAndZita)->Name ("BM_StockEffect_Convolution_BesideJuceAndZita/64")->Arg (64)->Iterations (480000 / 64);
BENCHMARK (kobu::stockEffectsBench::BM_StockEffect_Convolution_BesideJuceAndZita)->Name ("BM_StockEffect_Convolution_BesideJuceAndZita/256")->Arg (256)->Iterations (480000 / 256);
