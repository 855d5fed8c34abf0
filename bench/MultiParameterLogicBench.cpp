// Frame sends of a multi-parameter logic node into chains of targets, beside juce::dsp::Gain
// set once per block ("ratio" is ours over JUCE's; "allocations" must stay 0):
//   ours     a network's "control.pma" (one voice, or 256 voices in a polyphonic network with
//            a different voice current in each block) whose output drives the "Gain" of 1 or
//            32 "core.gain" nodes (20 ms smoothing); its "Value" changes at every frame of a
//            512-sample stereo block at 48 kHz ("sends" 512), or once per block ("sends" 1,
//            the same work as JUCE's), each change sent through the chain, scaled into every
//            target's range; then the gain nodes process the block
//   beside   as many juce::dsp::Gain (20 ms ramp), each set once per block and processing
//            the same block
// "sendNs" is our time per send (the whole block's time over its sends).

#include "BesideCounters.h"
#include "StereoBenchBlock.h"

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/interpreted/InterpretedCableNode.h"
#include "nodegraph/network/DspNetwork.h"

#include <juce_dsp/juce_dsp.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace vantra::multiParameterLogicBench
{

constexpr int blockSize = 512;
constexpr double sampleRate = 48000.0;
using Block = kobu::bench::StereoBenchBlock<blockSize>;

juce::String networkXml (int numTargets)
{
    juce::String connections, gains;

    for (int i = 0; i < numTargets; ++i)
    {
        connections << "<Connection NodeId=\"g" << i << "\" ParameterId=\"Gain\"/>";
        gains << "<Node ID=\"g" << i << "\" FactoryPath=\"core.gain\"/>";
    }

    return "<Network ID=\"bench\"><Node ID=\"root\" FactoryPath=\"container.chain\"><Nodes>"
           "<Node ID=\"pma\" FactoryPath=\"control.pma\"><ModulationTargets>" + connections + "</ModulationTargets></Node>"
           + gains + "</Nodes></Node></Network>";
}

static void BM_PmaFrameSendsIntoGains_BesideJuceGain (benchmark::State& state)
{
    const int numVoices = (int) state.range (0);
    const int numTargets = (int) state.range (1);
    const int numSends = (int) state.range (2);
    const bool poly = numVoices > 1;

    NodePropertyRegistry::ScopedReference registry;
    DspNetwork network (juce::ValueTree::fromXml (networkXml (numTargets)), nullptr, poly);
    network.setNumChannels (2);
    network.prepareToPlay (sampleRate, blockSize);

    auto* pma = dynamic_cast<InterpretedCableNode*> (network.getNodeWithId ("pma"));
    std::vector<NodeBase*> gains;

    for (int i = 0; i < numTargets; ++i)
        gains.push_back (network.getNodeWithId ("g" + juce::String (i)));

    if (pma == nullptr || pma->isPolyphonic() != poly || std::find (gains.begin(), gains.end(), nullptr) != gains.end())
    {
        state.SkipWithError ("the network was not built");
        return;
    }

    // The network's specs carry no voice index: the polyphonic nodes share this one.
    brel::Types::PolyHandler voice { true };

    if (poly)
    {
        const PrepareSpecs specs { sampleRate, blockSize, 2, &voice };
        pma->prepare (specs);

        for (auto* g : gains)
            g->prepare (specs);
    }

    auto& value = pma->getOpaqueNode();

    std::vector<std::unique_ptr<juce::dsp::Gain<float>>> juceGains;

    for (int i = 0; i < numTargets; ++i)
    {
        juceGains.push_back (std::make_unique<juce::dsp::Gain<float>>());
        juceGains.back()->setRampDurationSeconds (0.02);
        juceGains.back()->prepare ({ sampleRate, (juce::uint32) blockSize, 2 });
    }

    int block = 0;

    kobu::bench::runBlocksBeside<Block> (state,
        [&] (Block& b)
        {
            voice.setVoiceIndex (poly ? block % 256 : -1);
            ++block;

            for (int i = 0; i < numSends; ++i)
                value.setParameter (0, (double) (i + blockSize - numSends) / (double) blockSize);

            auto d = b.data();

            for (auto* g : gains)
                g->process (d);
        },
        [&] (Block& b)
        {
            auto ab = b.audioBlock();

            for (auto& g : juceGains)
            {
                g->setGainLinear (0.5f);
                g->process (juce::dsp::ProcessContextReplacing<float> (ab));
            }
        });

    state.counters["sendNs"] = state.counters["oursNs"] / (double) numSends;
    // The gain the last send set in dB (the top of the chain's range is 0 dB): proof that the
    // sends reached the targets.
    state.counters["lastGainDb"] = gains.back()->getParameter (0)->getValue();
}
BENCHMARK (BM_PmaFrameSendsIntoGains_BesideJuceGain)
    ->Name ("MultiParameterLogic/pma frame sends into core.gain beside juce::dsp::Gain")
    ->ArgNames ({ "voices", "targets", "sends" })
    ->ArgsProduct ({ { 1, 256 }, { 1, 32 }, { 1, blockSize } });

} // namespace vantra::multiParameterLogicBench
