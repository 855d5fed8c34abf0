// A clone cable driving 128 clones per block of 512 samples at 48 kHz, beside JUCE doing the
// same work:
//   ours     a network with a clone container of 128 clones (in series), each a "core.gain"
//            without smoothing, and a "control.clone_cable" ("Spread") connected to the first
//            clone's "Gain": every block a new "Value" (the cable sends all 128 clones their
//            gain) and the container processes the block
//   beside   128 juce::dsp::Gain, each given a new gain every block and run on the block in
//            series
// "ratio" is our time over JUCE's; the "allocations" counter must stay 0.

#include "BesideCounters.h"
#include "MonoBenchNetwork.h"

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/control/clone/clone_cable.h"
#include "nodegraph/control/clone/clone_holder.h"
#include "nodegraph/control/duplilogic/dynamic.h"
#include "nodegraph/interpreted/InterpretedCableNode.h"
#include "nodegraph/network/DspNetwork.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

namespace vantra::cloneCableBench
{

constexpr int blockSize = 512;
constexpr double sampleRate = 48000.0;
// The network text writes 128 out again as the value and the maximum of NumClones, so a change
// here has to be made in networkXml() too.
constexpr int numClones = 128;

using Cable = control::clone_cable<parameter::clone_holder, duplilogic::dynamic>;

// Builds the network as text. The benchmark takes the first of the two nodes under "root" as the
// clone container and the second as the cable, so their order matters. The connection names just
// "g0"; the other 127 gains have to be reached through the cable.
juce::String networkXml()
{
    juce::String clones;

    for (int i = 0; i < numClones; ++i)
        clones << "<Node ID=\"c" << i << "\" FactoryPath=\"container.chain\"><Nodes><Node ID=\"g" << i
               << "\" FactoryPath=\"core.gain\"><Parameters><Parameter ID=\"Gain\" MinValue=\"-100.0\" MaxValue=\"0.0\" SkewFactor=\"5.42227\" Value=\"0.0\"/>"
                  "<Parameter ID=\"Smoothing\" MinValue=\"0.0\" MaxValue=\"1000.0\" Value=\"0.0\"/>"
                  "<Parameter ID=\"ResetValue\" MinValue=\"-100.0\" MaxValue=\"0.0\" Value=\"0.0\"/></Parameters></Node></Nodes></Node>";

    return "<Network ID=\"bench\"><Node ID=\"root\" FactoryPath=\"container.chain\"><Nodes>"
           "<Node ID=\"clone\" FactoryPath=\"container.clone\"><Parameters>"
           "<Parameter ID=\"NumClones\" MinValue=\"1.0\" MaxValue=\"128.0\" StepSize=\"1.0\" Value=\"128.0\"/>"
           "<Parameter ID=\"SplitSignal\" MinValue=\"0.0\" MaxValue=\"2.0\" StepSize=\"1.0\" Value=\"0.0\"/>"
           "</Parameters><Nodes>" + clones + "</Nodes></Node>"
           "<Node ID=\"cable\" FactoryPath=\"control.clone_cable\"><Properties><Property ID=\"Mode\" Value=\"Spread\"/></Properties>"
           "<ModulationTargets><Connection NodeId=\"g0\" ParameterId=\"Gain\"/></ModulationTargets></Node>"
           "</Nodes></Node></Network>";
}

static void BM_CloneCable128_BesideJuceGain (benchmark::State& state)
{
    // Declared before the network, so it is destroyed after it.
    NodePropertyRegistry::ScopedReference registry;

    kobu::bench::MonoBenchNetwork bench (networkXml(), sampleRate, blockSize);
    auto& nodes = bench.nodes;

    auto* clone = nodes[0];
    auto* cableNode = dynamic_cast<InterpretedCableNode*> (nodes[1]);

    // A dynamic_cast of a null pointer gives null as well, so the second test covers both a
    // missing node and a node of another type.
    if (clone == nullptr || cableNode == nullptr)
    {
        state.SkipWithError ("the network was not built");
        return;
    }

    // Nothing checks this static_cast at run time: the alias Cable has to name the type of the
    // object the node holds.
    auto& cable = *static_cast<Cable*> (cableNode->getObjectPtr());
    auto& holder = dynamic_cast<parameter::clone_holder&> (*cableNode->getParameterHolder());

    // With fewer targets our side would set fewer gains than JUCE's, and the ratio would compare
    // unequal work.
    if (holder.getNumCloneTargets() != numClones)
    {
        state.SkipWithError ("the cable did not reach every clone");
        return;
    }

    std::array<juce::dsp::Gain<float>, numClones> juceGains;

    for (auto& g : juceGains)
    {
        // A ramp of 0 seconds lets a new gain take effect at once, to match the clones'
        // "Smoothing" of 0.
        g.setRampDurationSeconds (0.0);
        g.prepare ({ sampleRate, (juce::uint32) blockSize, 1 });
    }

    std::vector<float> ours ((size_t) blockSize), theirs ((size_t) blockSize);
    float* oursChannels[] = { ours.data() };
    float* theirsChannels[] = { theirs.data() };
    kobu::bench::BesideTimer timer;
    int block = 0;

    for (auto _ : state)
    {
        // Climbs from 0.5 in steps of 0.005 to 0.995 at block 99 and starts again at 0.5 with
        // block 100, so no two neighbouring blocks carry the same value.
        const double x = 0.5 + 0.5 * (double) (block++ % 100) * 0.01;
        // Both sides work in place, so the buffers are filled again for each block, outside the
        // timed calls. On JUCE's side the 128 gains add up to -81.28 dB times x, about -40.6 dB at
        // x = 0.5; without the refill the signal would shrink block after block towards zero.
        std::fill (ours.begin(), ours.end(), 0.5f);
        std::fill (theirs.begin(), theirs.end(), 0.5f);

        timer.time ([&]
                    {
                        cable.setValue (x);

                        ProcessData d;
                        d.channels = oursChannels;
                        d.numChannels = 1;
                        d.numSamples = blockSize;
                        clone->process (d);
                    },
                    [&]
                    {
                        juce::dsp::AudioBlock<float> ab (theirsChannels, 1, (size_t) blockSize);

                        for (int i = 0; i < numClones; ++i)
                        {
                            // At x = 0.5 the first gain gets 0 dB and the last one, i = 127, gets
                            // -0.635 dB.
                            juceGains[(size_t) i].setGainDecibels ((float) (-0.01 * x * (double) i));
                            juceGains[(size_t) i].process (juce::dsp::ProcessContextReplacing<float> (ab));
                        }
                    });

        benchmark::DoNotOptimize (ours.data());
        benchmark::DoNotOptimize (theirs.data());
        benchmark::ClobberMemory();
    }

    timer.report (state);
}
BENCHMARK (BM_CloneCable128_BesideJuceGain)->Name ("ControlNode/clone_cable 128 clones into core.gain vs juce::dsp::Gain");

} // namespace vantra::cloneCableBench
