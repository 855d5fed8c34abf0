// The core and math nodes per block of 512 stereo samples at 48 kHz, each beside the JUCE class
// that does the same job, timed in the same loop: "ratio" is the node's time over JUCE's.
//   gain (a 20 ms ramp running in every block)     juce::dsp::Gain with a 20 ms ramp
//   oscillator (sine)                              juce::dsp::Oscillator over a 2,048-point table
//   fix_delay (100 ms)                             juce::dsp::DelayLine
//   smoother (10 ms)                               juce::dsp::FirstOrderTPTFilter, low-pass
// and the one-voice forms beside their 256-voice forms (rendering voice 3): "ratio" is the
// 256-voice time over the one-voice time. The "allocations" counter must stay 0.

#include "nodegraph/core/fix_delay.h"
#include "nodegraph/core/gain.h"
#include "nodegraph/core/oscillator.h"
#include "nodegraph/core/smoother.h"
#include "nodegraph/math/OpNode.h"
#include "BesideCounters.h"
#include "support/AllocationCounter.h"

#include <juce_dsp/juce_dsp.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace vantra::coreNodeBench
{

constexpr int blockSize = 512;
constexpr double sampleRate = 48000.0;

/** A stereo block refilled with the same test signal before every run. */
struct StereoBlock
{
    StereoBlock()
    {
        for (int i = 0; i < blockSize; ++i)
            source[(size_t) i] = 0.5f * std::sin ((float) i * 0.05f);

        refill();
    }

    void refill()
    {
        left = source;
        right = source;
    }

    ProcessData data()
    {
        ProcessData d;
        d.channels = channels;
        d.numChannels = 2;
        d.numSamples = blockSize;
        return d;
    }

    juce::dsp::AudioBlock<float> audioBlock()      { return juce::dsp::AudioBlock<float> (channels, 2, (size_t) blockSize); }

    std::vector<float> source = std::vector<float> ((size_t) blockSize);
    std::vector<float> left, right;
    float* channels[2] = { nullptr, nullptr };
};

/** Times ours and theirs, one after the other in each iteration, over their own blocks. */
template <typename Ours, typename Theirs>
void runBeside (benchmark::State& state, Ours&& ours, Theirs&& theirs)
{
    StereoBlock a, b;
    kobu::bench::BesideTimer timer;

    for (auto _ : state)
    {
        a.refill();
        b.refill();
        a.channels[0] = a.left.data(); a.channels[1] = a.right.data();
        b.channels[0] = b.left.data(); b.channels[1] = b.right.data();

        timer.time ([&] { ours (a); }, [&] { theirs (b); });

        benchmark::DoNotOptimize (a.left.data());
        benchmark::DoNotOptimize (b.left.data());
        benchmark::ClobberMemory();
    }

    timer.report (state);
}

juce::dsp::ProcessSpec juceSpec()  { return { sampleRate, (juce::uint32) blockSize, 2 }; }

//==============================================================================
static void BM_GainNode_BesideJuceGain (benchmark::State& state)
{
    core::gain<1> node;
    node.setSmoothing (20.0);
    node.prepare ({ sampleRate, blockSize, 2 });

    juce::dsp::Gain<float> juceGain;
    juceGain.setRampDurationSeconds (0.02);
    juceGain.prepare (juceSpec());

    // A new target every block keeps both ramps running.
    bool up = false;

    runBeside (state,
               [&] (StereoBlock& block) { up = ! up; node.setGain (up ? 0.0 : -12.0); auto d = block.data(); node.process (d); },
               [&] (StereoBlock& block) { juceGain.setGainDecibels (up ? 0.0f : -12.0f);
                                          auto ab = block.audioBlock();
                                          juceGain.process (juce::dsp::ProcessContextReplacing<float> (ab)); });
}

static void BM_OscillatorNode_BesideJuceOscillator (benchmark::State& state)
{
    core::oscillator<1> node;
    node.setFrequency (440.0);
    node.prepare ({ sampleRate, blockSize, 2 });

    juce::dsp::Oscillator<float> juceOsc ([] (float x) { return std::sin (x); }, 2048);
    juceOsc.setFrequency (440.0f);
    juceOsc.prepare (juceSpec());

    runBeside (state,
               [&] (StereoBlock& block) { auto d = block.data(); node.process (d); },
               [&] (StereoBlock& block) { auto ab = block.audioBlock();
                                          juce::dsp::ProcessContextReplacing<float> context (ab);
                                          context.isBypassed = false;
                                          juceOsc.process (context); });
}

static void BM_FixDelayNode_BesideJuceDelayLine (benchmark::State& state)
{
    core::fix_delay node;
    node.setDelayTime (100.0);
    node.prepare ({ sampleRate, blockSize, 2 });

    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::None> juceDelay (65536);
    juceDelay.prepare (juceSpec());
    juceDelay.setDelay (4800.0f);

    runBeside (state,
               [&] (StereoBlock& block) { auto d = block.data(); node.process (d); },
               [&] (StereoBlock& block) { auto ab = block.audioBlock();
                                          juceDelay.process (juce::dsp::ProcessContextReplacing<float> (ab)); });
}

static void BM_SmootherNode_BesideJuceFirstOrderFilter (benchmark::State& state)
{
    // The smoother filters its first channel only: JUCE's filter gets a mono block to match.
    core::smoother<1> node;
    node.setSmoothingTime (10.0);
    node.prepare ({ sampleRate, blockSize, 2 });

    juce::dsp::FirstOrderTPTFilter<float> juceFilter;
    juceFilter.setType (juce::dsp::FirstOrderTPTFilterType::lowpass);
    juceFilter.setCutoffFrequency (100.0f);
    juceFilter.prepare ({ sampleRate, (juce::uint32) blockSize, 1 });

    runBeside (state,
               [&] (StereoBlock& block) { auto d = block.data(); node.process (d); },
               [&] (StereoBlock& block) { auto ab = block.audioBlock().getSingleChannelBlock (0);
                                          juceFilter.process (juce::dsp::ProcessContextReplacing<float> (ab)); });
}

//==============================================================================
/** The 256-voice form (rendering voice 3) beside the one-voice form, set up alike. */
template <typename OneVoice, typename ManyVoices, typename Setup>
void runVoiceForms (benchmark::State& state, Setup&& setup)
{
    static brel::Types::PolyHandler voice { true };
    voice.setVoiceIndex (3);
    OneVoice one;
    auto many = std::make_unique<ManyVoices>();

    setup (one);
    setup (*many);
    one.prepare ({ sampleRate, blockSize, 2 });
    many->prepare ({ sampleRate, blockSize, 2, &voice });

    runBeside (state,
               [&] (StereoBlock& block) { auto d = block.data(); many->process (d); },
               [&] (StereoBlock& block) { auto d = block.data(); one.process (d); });
}

static void BM_GainNode_256VoicesBesideOneVoice (benchmark::State& state)
{
    runVoiceForms<core::gain<1>, core::gain<256>> (state, [] (auto& g) { g.setSmoothing (0.0); g.setGain (-6.0); });
}

static void BM_OscillatorNode_256VoicesBesideOneVoice (benchmark::State& state)
{
    runVoiceForms<core::oscillator<1>, core::oscillator<256>> (state, [] (auto& o) { o.setFrequency (440.0); });
}

static void BM_MulNode_256VoicesBesideOneVoice (benchmark::State& state)
{
    using namespace vantra::math;
    runVoiceForms<OpNode<Operations::mul, 1>, OpNode<Operations::mul, 256>> (state, [] (auto& o) { o.template setParameter<0> (0.5); });
}

} // namespace vantra::coreNodeBench

BENCHMARK (vantra::coreNodeBench::BM_GainNode_BesideJuceGain);
BENCHMARK (vantra::coreNodeBench::BM_OscillatorNode_BesideJuceOscillator);
BENCHMARK (vantra::coreNodeBench::BM_FixDelayNode_BesideJuceDelayLine);
BENCHMARK (vantra::coreNodeBench::BM_SmootherNode_BesideJuceFirstOrderFilter);
BENCHMARK (vantra::coreNodeBench::BM_GainNode_256VoicesBesideOneVoice);
BENCHMARK (vantra::coreNodeBench::BM_OscillatorNode_256VoicesBesideOneVoice);
BENCHMARK (vantra::coreNodeBench::BM_MulNode_256VoicesBesideOneVoice);
