// The product's Gate, Filter, Delay and Chorus networks, each run as a slot runs it (loaded
// through the static factory into an opaque node) on a stereo block of 512 samples at 48 kHz,
// beside the same job done with JUCE's dsp classes in the same loop: "ratio" is the
// network's time over JUCE's.
//   Gate     juce::dsp::NoiseGate (a threshold gate without the tempo-synced timer)
//   Filter   two juce::dsp::StateVariableTPTFilter in series, high pass 6315 Hz, low pass 20 kHz
//   Delay    juce::dsp::DelayLine of 250 ms with 0.52 feedback, dry and wet summed
//   Chorus   juce::dsp::Chorus with the network's settings and an even mix
// The "allocations" counter must stay 0.

#include "networks/compiled/Factory.h"
#include "nodegraph/network/DllBoundaryTempoSyncer.h"
#include "BesideCounters.h"
#include "StereoBenchBlock.h"

#include <juce_dsp/juce_dsp.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace project::timedNetworksBench
{

constexpr int blockSize = 512;
constexpr double sampleRate = 48000.0;

/** The benchmarks' input block. */
struct StereoBlock : public kobu::bench::StereoBenchBlock<blockSize>
{
    StereoBlock() : StereoBenchBlock (0.5f) {}
};

/** A network of the product, prepared for the blocks, with the parameters set by name. */
struct Network
{
    Network (const char* id, std::initializer_list<std::pair<const char*, double>> parameters)
    {
        factory->initialiseNode (&node, Factory::getNetworkIds().indexOf (id), false);

        for (const auto& [name, value] : parameters)
            for (const auto& p : node.getParameterList())
                if (p.descriptor.getId() == name)
                    p.callSetter (value);

        vantra::PrepareSpecs specs;
        specs.sampleRate = sampleRate;
        specs.blockSize = blockSize;
        specs.numChannels = 2;
        specs.tempoSyncer = &tempo;
        node.prepare (specs);
        node.reset();
    }

    void process (StereoBlock& b) noexcept
    {
        vantra::ProcessData d;
        d.channels = b.channels;
        d.numChannels = 2;
        d.numSamples = blockSize;
        node.process (d);
    }

    std::unique_ptr<vantra::dll::FactoryBase> factory = createStaticNetworkFactory();
    brel::Types::DllBoundaryTempoSyncer tempo;
    vantra::OpaqueNode node;
};

template <typename P>
void prepareJuce (P& p)
{
    p.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });
    p.reset();
}

template <typename P>
void processJuce (P& p, StereoBlock& b)
{
    auto block = b.audioBlock();
    p.process (juce::dsp::ProcessContextReplacing<float> (block));
}

//==============================================================================
void BM_GateNetwork_BesideJuce (benchmark::State& state)
{
    Network gate ("Gate", { { "Tempo", 11.0 } });

    juce::dsp::NoiseGate<float> juceGate;
    juceGate.setThreshold (-20.0f);
    juceGate.setAttack (3.3f);
    juceGate.setRelease (2.27f);
    prepareJuce (juceGate);

    kobu::bench::runBlocksBeside<StereoBlock> (state,
                                               [&] (StereoBlock& b) { gate.process (b); },
                                               [&] (StereoBlock& b) { processJuce (juceGate, b); });
}
BENCHMARK (BM_GateNetwork_BesideJuce);

void BM_FilterNetwork_BesideJuce (benchmark::State& state)
{
    Network filter ("Filter", {});

    juce::dsp::StateVariableTPTFilter<float> highPass, lowPass;
    highPass.setType (juce::dsp::StateVariableTPTFilterType::highpass);
    highPass.setCutoffFrequency (6315.36f);
    lowPass.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
    lowPass.setCutoffFrequency (20000.0f);
    prepareJuce (highPass);
    prepareJuce (lowPass);

    kobu::bench::runBlocksBeside<StereoBlock> (state,
                                               [&] (StereoBlock& b) { filter.process (b); },
                                               [&] (StereoBlock& b)
                                               {
                                                   processJuce (highPass, b);
                                                   processJuce (lowPass, b);
                                               });
}
BENCHMARK (BM_FilterNetwork_BesideJuce);

void BM_DelayNetwork_BesideJuce (benchmark::State& state)
{
    Network delay ("Delay", { { "Amount", 0.5 } });

    constexpr int delaySamples = (int) (0.25 * sampleRate);
    constexpr float feedback = 0.52f;
    constexpr float makeUp = 1.1614486f;

    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::None> line (65536);
    line.setDelay ((float) delaySamples);
    prepareJuce (line);

    kobu::bench::runBlocksBeside<StereoBlock> (state,
                                               [&] (StereoBlock& b) { delay.process (b); },
                                               [&] (StereoBlock& b)
                                               {
                                                   for (int c = 0; c < 2; ++c)
                                                   {
                                                       auto* s = b.channels[c];

                                                       for (int i = 0; i < blockSize; ++i)
                                                       {
                                                           const auto echo = line.popSample (c);
                                                           line.pushSample (c, s[i] + feedback * echo);
                                                           s[i] += makeUp * echo;
                                                       }
                                                   }
                                               });
}
BENCHMARK (BM_DelayNetwork_BesideJuce);

void BM_ChorusNetwork_BesideJuce (benchmark::State& state)
{
    Network chorus ("Chorus", { { "Mix", 0.5 } });

    juce::dsp::Chorus<float> juceChorus;
    juceChorus.setCentreDelay (7.0f);
    juceChorus.setDepth (0.276f);
    juceChorus.setFeedback (0.304f);
    juceChorus.setRate (0.44558f);
    juceChorus.setMix (0.5f);
    prepareJuce (juceChorus);

    kobu::bench::runBlocksBeside<StereoBlock> (state,
                                               [&] (StereoBlock& b) { chorus.process (b); },
                                               [&] (StereoBlock& b) { processJuce (juceChorus, b); });
}
BENCHMARK (BM_ChorusNetwork_BesideJuce);

} // namespace project::timedNetworksBench
