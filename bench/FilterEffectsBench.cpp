// The filter and stereo effects, each beside the JUCE classes that do the same job, in one run:
// blocks of 512 stereo samples at 48 kHz. Counters: "ratio" (our time over JUCE's), "oursNs"
// and "besideNs" per block, "allocations" (heap calls of both sides while timed: must stay 0).
//
//   polyphonic filter, summed signal   state-variable low pass   juce::dsp::StateVariableTPTFilter
//   polyphonic filter, summed signal   biquad low pass           juce::dsp::IIR::Filter (one per channel)
//   polyphonic filter, 64 voices       state-variable low pass   64 juce::dsp::StateVariableTPTFilter
//   harmonic filter, 16 bands          one voice                 16 juce::dsp::IIR::Filter peaks
//   curve equaliser, 8 peak bands                                8 juce::dsp::IIR::Filter peaks per channel
//   phaser                                                       juce::dsp::Phaser
//   stereo effect, a voice's pan with its pan chain              juce::dsp::Panner (not the same job:
//                                                                the chain's work is ours alone)
//   stereo effect, a voice's pan, the chain computed beforehand  juce::dsp::Panner (the same job)

#include "BesideCounters.h"
#include "StereoBenchBlock.h"

#include "frontend/controller/MainController.h"
#include "modules/effects/CurveEq.h"
#include "modules/effects/HarmonicFilter.h"
#include "modules/effects/PhaseFX.h"
#include "modules/effects/PolyFilterEffect.h"
#include "modules/effects/StereoEffect.h"
#include "modules/modulators/ConstantModulator.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace kobu::filterEffectsBench
{

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr double cutoff = 1000.0;

using Block = bench::StereoBenchBlock<blockSize>;

juce::dsp::ProcessSpec stereoSpec()        { return { sampleRate, (juce::uint32) blockSize, 2 }; }
juce::dsp::ProcessSpec monoSpec()          { return { sampleRate, (juce::uint32) blockSize, 1 }; }

/** The summed path as a sound generator's chain runs it while a voice plays. */
void renderSummed (PolyFilterEffect& filter, Block& b)
{
    juce::AudioBuffer<float> buffer (b.channels, 2, blockSize);
    filter.renderModulationSpan (0, blockSize);
    filter.applyEffect (0, buffer, 0, 0);   // a voice rendered: the summed filter keeps running
    filter.renderNextBlock (buffer, 0, blockSize);
}

std::unique_ptr<PolyFilterEffect> makeFilter (MainController& mc, int mode)
{
    auto filter = std::make_unique<PolyFilterEffect> (&mc, "Filter", 64);
    filter->setAttribute (PolyFilterEffect::Mode, (float) mode, dispatch::dontDispatch);
    filter->setAttribute (PolyFilterEffect::Frequency, (float) cutoff, dispatch::dontDispatch);
    filter->setAttribute (PolyFilterEffect::Q, 1.0f, dispatch::dontDispatch);
    filter->prepareToPlay (sampleRate, blockSize);
    return filter;
}

//==============================================================================
void BM_FilterEffect_PolyFilterSum_BesideJuceStateVariable (benchmark::State& state)
{
    MainController mc;
    auto filter = makeFilter (mc, FilterBank::StateVariableLP);
    filter->startVoice (0, KobuEvent (KobuEvent::Type::NoteOn, 1, 60, 100));

    juce::dsp::StateVariableTPTFilter<float> juceFilter;
    juceFilter.prepare (stereoSpec());
    juceFilter.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
    juceFilter.setCutoffFrequency ((float) cutoff);
    juceFilter.setResonance (1.0f);

    bench::runBlocksBeside<Block> (state, [&] (Block& b) { renderSummed (*filter, b); }, [&] (Block& b)
    {
        auto block = b.audioBlock();
        juceFilter.process (juce::dsp::ProcessContextReplacing<float> (block));
    });
}

void BM_FilterEffect_PolyFilterSum_BesideJuceIIR (benchmark::State& state)
{
    MainController mc;
    auto filter = makeFilter (mc, FilterBank::LowPass);
    filter->startVoice (0, KobuEvent (KobuEvent::Type::NoteOn, 1, 60, 100));

    juce::dsp::IIR::Filter<float> juceFilters[2];

    for (auto& f : juceFilters)
    {
        f.prepare (monoSpec());
        f.coefficients = juce::dsp::IIR::Coefficients<float>::makeLowPass (sampleRate, cutoff);
        f.reset();   // sizes its state for the coefficients' order before the timing
    }

    bench::runBlocksBeside<Block> (state, [&] (Block& b) { renderSummed (*filter, b); }, [&] (Block& b)
    {
        for (int c = 0; c < 2; ++c)
        {
            auto block = b.audioBlock().getSingleChannelBlock ((size_t) c);
            juceFilters[c].process (juce::dsp::ProcessContextReplacing<float> (block));
        }
    });
}

void BM_FilterEffect_PolyFilter64Voices_BesideJuceStateVariable (benchmark::State& state)
{
    constexpr int numVoices = 64;
    MainController mc;
    auto filter = makeFilter (mc, FilterBank::StateVariableLP);
    // A voice-start modulator in the gain chain makes the filter polyphonic; with Gain 0 dB it
    // changes nothing of the filter.
    filter->getModulationChains()[PolyFilterEffect::GainChain].getChain()->getHandler()->add (
        new ConstantModulator (&mc, "Constant", numVoices, Modulation::Gain), nullptr);
    filter->prepareToPlay (sampleRate, blockSize);

    for (int v = 0; v < numVoices; ++v)
        filter->startVoice (v, KobuEvent (KobuEvent::Type::NoteOn, 1, 40 + v, 100));

    std::vector<juce::dsp::StateVariableTPTFilter<float>> juceFilters ((size_t) numVoices);

    for (auto& f : juceFilters)
    {
        f.prepare (stereoSpec());
        f.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
        f.setCutoffFrequency ((float) cutoff);
        f.setResonance (1.0f);
    }

    if (! filter->isPolyphonic())
        state.SkipWithError ("the filter did not become polyphonic");

    bench::runBlocksBeside<Block> (state, [&] (Block& b)
    {
        juce::AudioBuffer<float> buffer (b.channels, 2, blockSize);
        filter->renderModulationSpan (0, blockSize);

        for (int v = 0; v < numVoices; ++v)
            filter->renderVoice (v, buffer, 0, blockSize);
    }, [&] (Block& b)
    {
        auto block = b.audioBlock();

        for (auto& f : juceFilters)
            f.process (juce::dsp::ProcessContextReplacing<float> (block));
    });
}

//==============================================================================
void BM_FilterEffect_Harmonic16Bands_BesideJuceIIRPeaks (benchmark::State& state)
{
    MainController mc;
    HarmonicFilter filter (&mc, "Harmonic", 16);
    filter.setAttribute (BaseHarmonicFilter::NumFilterBands, 5.0f, dispatch::dontDispatch);
    filter.prepareToPlay (sampleRate, blockSize);

    for (int p = 0; p < 2; ++p)
        for (int i = 0; i < 16; ++i)
            filter.getSliderPack (p)->setValue (i, 6.0f, juce::dontSendNotification);

    filter.startVoice (0, KobuEvent (KobuEvent::Type::NoteOn, 1, 45, 100));   // 110 Hz: 16 bands below 40 % of the rate

    const double q = 12.0;
    juce::dsp::IIR::Filter<float> peaks[16];

    for (int i = 0; i < 16; ++i)
    {
        peaks[i].prepare (monoSpec());
        peaks[i].coefficients = juce::dsp::IIR::Coefficients<float>::makePeakFilter (sampleRate, 110.0 * (i + 1), q,
                                                                                      juce::Decibels::decibelsToGain (6.0f));
        peaks[i].reset();
    }

    if (filter.getBank (0).getNumActiveBands() != 16)
        state.SkipWithError ("the note did not get 16 bands");

    bench::runBlocksBeside<Block> (state, [&] (Block& b)
    {
        juce::AudioBuffer<float> buffer (b.channels, 2, blockSize);
        filter.renderModulationSpan (0, blockSize);
        filter.renderVoice (0, buffer, 0, blockSize);
    }, [&] (Block& b)
    {
        // The same job: the left channel through 16 bells, written to both channels.
        auto left = b.audioBlock().getSingleChannelBlock (0);

        for (auto& p : peaks)
            p.process (juce::dsp::ProcessContextReplacing<float> (left));

        b.audioBlock().getSingleChannelBlock (1).copyFrom (left);
    });
}

void BM_FilterEffect_CurveEq8Bands_BesideJuceIIRPeaks (benchmark::State& state)
{
    MainController mc;
    CurveEq eq (&mc, "EQ");
    eq.prepareToPlay (sampleRate, blockSize);

    const double frequencies[8] = { 60.0, 150.0, 400.0, 1000.0, 2500.0, 5000.0, 9000.0, 14000.0 };
    auto stats = eq.getFilterStatistics();

    for (auto f : frequencies)
        stats->addFilterBand (-1, f, juce::Decibels::decibelsToGain (3.0));

    juce::dsp::IIR::Filter<float> peaks[2][8];

    for (int c = 0; c < 2; ++c)
    {
        for (int i = 0; i < 8; ++i)
        {
            peaks[c][i].prepare (monoSpec());
            peaks[c][i].coefficients = juce::dsp::IIR::Coefficients<float>::makePeakFilter (sampleRate, frequencies[i], 1.0,
                                                                                             juce::Decibels::decibelsToGain (3.0f));
            peaks[c][i].reset();
        }
    }

    bench::runBlocksBeside<Block> (state, [&] (Block& b)
    {
        juce::AudioBuffer<float> buffer (b.channels, 2, blockSize);
        eq.renderNextBlock (buffer, 0, blockSize);
        eq.renderWholeBuffer (buffer);
    }, [&] (Block& b)
    {
        for (int c = 0; c < 2; ++c)
        {
            auto block = b.audioBlock().getSingleChannelBlock ((size_t) c);

            for (auto& p : peaks[c])
                p.process (juce::dsp::ProcessContextReplacing<float> (block));
        }
    });
}

// GCC sees a null dereference in JUCE's phaser's inlined first-order filters, which its
// prepare() rules out.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
void BM_FilterEffect_Phaser_BesideJucePhaser (benchmark::State& state)
{
    MainController mc;
    PhaseFX phaser (&mc, "Phaser");
    phaser.setAttribute (PhaseFX::Frequency1, 400.0f, dispatch::dontDispatch);
    phaser.setAttribute (PhaseFX::Frequency2, 1600.0f, dispatch::dontDispatch);
    phaser.setAttribute (PhaseFX::Feedback, 0.7f, dispatch::dontDispatch);
    phaser.setAttribute (PhaseFX::Mix, 0.5f, dispatch::dontDispatch);
    phaser.prepareToPlay (sampleRate, blockSize);

    // JUCE's has its own oscillator and six stages per channel, the same feedback and mix.
    juce::dsp::Phaser<float> jucePhaser;
    jucePhaser.prepare (stereoSpec());
    jucePhaser.setRate (0.5f);
    jucePhaser.setCentreFrequency (1000.0f);
    jucePhaser.setDepth (0.6f);
    jucePhaser.setFeedback (0.7f * 0.99f);
    jucePhaser.setMix (0.5f);

    bench::runBlocksBeside<Block> (state, [&] (Block& b)
    {
        juce::AudioBuffer<float> buffer (b.channels, 2, blockSize);
        phaser.renderNextBlock (buffer, 0, blockSize);
        phaser.renderWholeBuffer (buffer);
    }, [&] (Block& b)
    {
        auto block = b.audioBlock();
        jucePhaser.process (juce::dsp::ProcessContextReplacing<float> (block));
    });
}
#pragma GCC diagnostic pop

/** A stereo effect whose pan chain holds a constant modulation of 1 times Pan 50 (half right,
    as JUCE's pan of 0.5), with voice 0 started; and JUCE's panner with the same pan law (equal
    power: JUCE's squareRoot3dB rule; its "balanced" rule is linear).
*/
struct StereoPanPair
{
    StereoPanPair()
    {
        stereo.getModulationChains()[0].getChain()->getHandler()->add (new ConstantModulator (&mc, "Pan", 16, Modulation::Pan), nullptr);
        stereo.setAttribute (StereoEffect::Pan, 50.0f, dispatch::dontDispatch);
        stereo.prepareToPlay (sampleRate, blockSize);
        stereo.startVoice (0, KobuEvent (KobuEvent::Type::NoteOn, 1, 60, 100));

        panner.prepare (stereoSpec());
        panner.setRule (juce::dsp::PannerRule::squareRoot3dB);
        panner.setPan (0.5f);
    }

    void processJuce (Block& b)
    {
        auto block = b.audioBlock();
        panner.process (juce::dsp::ProcessContextReplacing<float> (block));
    }

    MainController mc;
    StereoEffect stereo { &mc, "Stereo", 16 };
    juce::dsp::Panner<float> panner;
};

void BM_FilterEffect_StereoPan_BesideJucePanner (benchmark::State& state)
{
    // Ours computes the voice's pan chain for the block too, which JUCE's panner has no part of.
    StereoPanPair p;

    bench::runBlocksBeside<Block> (state, [&] (Block& b)
    {
        juce::AudioBuffer<float> buffer (b.channels, 2, blockSize);
        p.stereo.renderModulationSpan (0, blockSize);
        p.stereo.renderVoice (0, buffer, 0, blockSize);
    }, [&] (Block& b) { p.processJuce (b); });
}

void BM_FilterEffect_StereoPanChainReady_BesideJucePanner (benchmark::State& state)
{
    // The same job on both sides: the pan chain's values for the block are computed once
    // before the timing, and ours applies the voice's pan to the block as renderVoice() does.
    StereoPanPair p;
    p.stereo.renderModulationSpan (0, blockSize);
    p.stereo.calculateVoiceModulation (0, 0, blockSize);

    bench::runBlocksBeside<Block> (state, [&] (Block& b)
    {
        juce::AudioBuffer<float> buffer (b.channels, 2, blockSize);

        p.stereo.applyEffect (0, buffer, 0, blockSize);
    }, [&] (Block& b) { p.processJuce (b); });
}

} // namespace kobu::filterEffectsBench

BENCHMARK (kobu::filterEffectsBench::BM_FilterEffect_PolyFilterSum_BesideJuceStateVariable);
BENCHMARK (kobu::filterEffectsBench::BM_FilterEffect_PolyFilterSum_BesideJuceIIR);
BENCHMARK (kobu::filterEffectsBench::BM_FilterEffect_PolyFilter64Voices_BesideJuceStateVariable);
BENCHMARK (kobu::filterEffectsBench::BM_FilterEffect_Harmonic16Bands_BesideJuceIIRPeaks);
BENCHMARK (kobu::filterEffectsBench::BM_FilterEffect_CurveEq8Bands_BesideJuceIIRPeaks);
BENCHMARK (kobu::filterEffectsBench::BM_FilterEffect_Phaser_BesideJucePhaser);
BENCHMARK (kobu::filterEffectsBench::BM_FilterEffect_StereoPan_BesideJucePanner);
BENCHMARK (kobu::filterEffectsBench::BM_FilterEffect_StereoPanChainReady_BesideJucePanner);
