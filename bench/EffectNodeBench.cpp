// The effect nodes per stereo block of 512 samples at 48 kHz, each beside the JUCE class (or
// library) that does the nearest work, in the same loop: "ratio" is the node's time over the
// other's.
//   JCompressor     jdsp.jcompressor, -20 dB, 4:1        beside juce::dsp::Compressor
//   UpDownComp      dynamics.updown_comp, -20 dB, 4:1    beside juce::dsp::Compressor
//   JLinkwitzRiley  jdsp.jlinkwitzriley, 1 kHz low-pass  beside juce::dsp::LinkwitzRileyFilter
//   Haas            fx.haas, position 0.5 (10 ms)        beside juce::dsp::DelayLine (none)
//   PhaseDelay      fx.phase_delay, 400 Hz               beside juce::dsp::FirstOrderTPTFilter (all-pass)
//   PitchShift      fx.pitch_shift, ratio 2              beside Rubber Band's real-time stretcher alone
// The nodes run behind their opaque node, as a network calls them. The "allocations" counter
// must stay 0.

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/core/OpaqueNode.h"
#include "nodegraph/dynamics/updown_comp.h"
#include "nodegraph/fx/haas.h"
#include "nodegraph/fx/phase_delay.h"
#include "nodegraph/fx/pitch_shift.h"
#include "nodegraph/jdsp/jcompressor.h"
#include "nodegraph/jdsp/jlinkwitzriley.h"
#include "BesideCounters.h"
#include "StereoBenchBlock.h"

#include <juce_dsp/juce_dsp.h>
#include <rubberband/RubberBandStretcher.h>

#include <benchmark/benchmark.h>

namespace vantra::effectNodeBench
{

constexpr int blockSize = 512;
constexpr double sampleRate = 48000.0;

struct StereoBlock : public kobu::bench::StereoBenchBlock<blockSize>
{
    StereoBlock() : StereoBenchBlock (0.8f) {}
};

template <typename Ours, typename Theirs>
void runBeside (benchmark::State& state, Ours&& ours, Theirs&& theirs)
{
    kobu::bench::runBlocksBeside<StereoBlock> (state, ours, theirs);
}

/** Creates T behind the opaque node, sets its parameter values and prepares it as a network
    does (values, prepare, reset, values again).
*/
template <typename T>
void prepareNode (OpaqueNode& node, std::initializer_list<std::pair<int, double>> values)
{
    node.create<T>();

    const auto apply = [&]
    {
        for (const auto& p : node.getParameterList())
            p.callSetter (p.descriptor.defaultValue);

        for (const auto& [index, value] : values)
            node.setParameter (index, value);
    };

    apply();
    node.prepare ({ sampleRate, blockSize, 2 });
    node.reset();
    apply();
}

void processBlock (OpaqueNode& node, StereoBlock& s) noexcept
{
    auto d = s.data();
    node.process (d);
    double value = 0.0;
    node.handleModulation (value);
}

template <typename Processor>
void processJuce (Processor& p, StereoBlock& s) noexcept
{
    auto block = s.audioBlock();
    p.process (juce::dsp::ProcessContextReplacing<float> (block));
}

juce::dsp::Compressor<float> makeJuceCompressor()
{
    juce::dsp::Compressor<float> c;
    c.setThreshold (-20.0f);
    c.setRatio (4.0f);
    c.setAttack (1.0f);
    c.setRelease (100.0f);
    c.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });
    return c;
}

//==============================================================================
void JCompressor (benchmark::State& state)
{
    NodePropertyRegistry::ScopedReference registry;
    OpaqueNode node;
    prepareNode<jdsp::jcompressor> (node, { { 0, -20.0 }, { 1, 4.0 } });
    auto juceCompressor = makeJuceCompressor();

    runBeside (state, [&] (StereoBlock& s) { processBlock (node, s); },
                      [&] (StereoBlock& s) { processJuce (juceCompressor, s); });
}

void UpDownComp (benchmark::State& state)
{
    NodePropertyRegistry::ScopedReference registry;
    OpaqueNode node;
    prepareNode<dynamics::updown_comp> (node, { { 2, -20.0 }, { 3, 4.0 } });
    auto juceCompressor = makeJuceCompressor();

    runBeside (state, [&] (StereoBlock& s) { processBlock (node, s); },
                      [&] (StereoBlock& s) { processJuce (juceCompressor, s); });
}

void JLinkwitzRiley (benchmark::State& state)
{
    NodePropertyRegistry::ScopedReference registry;
    OpaqueNode node;
    prepareNode<jdsp::jlinkwitzriley> (node, { { 0, 1000.0 } });

    juce::dsp::LinkwitzRileyFilter<float> filter;
    filter.setCutoffFrequency (1000.0f);
    filter.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });

    runBeside (state, [&] (StereoBlock& s) { processBlock (node, s); },
                      [&] (StereoBlock& s) { processJuce (filter, s); });
}

void Haas (benchmark::State& state)
{
    NodePropertyRegistry::ScopedReference registry;
    OpaqueNode node;
    prepareNode<fx::haas<1>> (node, { { 0, 0.5 } });

    // The same work: the left channel 10 ms late, the right one passed through a line of no
    // delay.
    using Line = juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::None>;
    Line left (2048), right (2048);
    left.prepare ({ sampleRate, (juce::uint32) blockSize, 1 });
    right.prepare ({ sampleRate, (juce::uint32) blockSize, 1 });
    left.setDelay (480.0f);
    right.setDelay (0.0f);

    runBeside (state, [&] (StereoBlock& s) { processBlock (node, s); },
                      [&] (StereoBlock& s)
                      {
                          for (size_t i = 0; i < (size_t) blockSize; ++i)
                          {
                              left.pushSample (0, s.left[i]);
                              s.left[i] = left.popSample (0);
                              right.pushSample (0, s.right[i]);
                              s.right[i] = right.popSample (0);
                          }
                      });
}

void PhaseDelay (benchmark::State& state)
{
    NodePropertyRegistry::ScopedReference registry;
    OpaqueNode node;
    prepareNode<fx::phase_delay<1>> (node, { { 0, 400.0 } });

    juce::dsp::FirstOrderTPTFilter<float> allpass;
    allpass.setType (juce::dsp::FirstOrderTPTFilterType::allpass);
    allpass.setCutoffFrequency (400.0f);
    allpass.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });

    runBeside (state, [&] (StereoBlock& s) { processBlock (node, s); },
                      [&] (StereoBlock& s) { processJuce (allpass, s); });
}

void PitchShift (benchmark::State& state)
{
    NodePropertyRegistry::ScopedReference registry;
    OpaqueNode node;
    prepareNode<fx::pitch_shift<1>> (node, { { 0, 2.0 } });

    using RB = RubberBand::RubberBandStretcher;
    RB rubberband ((size_t) sampleRate, 2, RB::OptionProcessRealTime | RB::OptionPitchHighConsistency);
    rubberband.setPitchScale (2.0);
    rubberband.setMaxProcessSize ((size_t) blockSize);

    // Primed so that every block gives a block out.
    {
        std::vector<float> silence ((size_t) blockSize, 0.0f);
        const float* in[] = { silence.data(), silence.data() };

        for (int i = 0; i < 16; ++i)
            rubberband.process (in, (size_t) blockSize, false);
    }

    std::vector<float> outL ((size_t) blockSize), outR ((size_t) blockSize);

    runBeside (state, [&] (StereoBlock& s) { processBlock (node, s); },
                      [&] (StereoBlock& s)
                      {
                          const float* in[] = { s.left.data(), s.right.data() };
                          rubberband.process (in, (size_t) blockSize, false);
                          float* out[] = { outL.data(), outR.data() };
                          const auto available = (size_t) juce::jmax (0, rubberband.available());
                          rubberband.retrieve (out, juce::jmin (available, (size_t) blockSize));
                      });
}

BENCHMARK (JCompressor);
BENCHMARK (UpDownComp);
BENCHMARK (JLinkwitzRiley);
BENCHMARK (Haas);
BENCHMARK (PhaseDelay);
BENCHMARK (PitchShift);

} // namespace vantra::effectNodeBench
