// The lookup nodes per value and the slider bank per block, beside JUCE doing the same work:
//   cable_table  512 inputs a run through a "cable_table" (the lookup with interpolation, the
//                send to one target) beside juce::dsp::LookupTableTransform over 512 points
//   cable_pack   the same through a "cable_pack" of 16 sliders beside a
//                LookupTableTransform of 16 points
//   sliderbank   a network of a "control.sliderbank" whose 8 outputs drive the "Gain" of 8
//                "core.gain" nodes in series: every block a new "Value", then the gains run
//                on the block of 512 samples at 48 kHz; beside 8 juce::dsp::Gain, each given
//                its gain every block and run in series
// "ratio" is our time over JUCE's; the "allocations" counter must stay 0.

#include "BesideCounters.h"
#include "MonoBenchNetwork.h"

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/control/cable_data/cable_pack.h"
#include "nodegraph/control/cable_data/cable_table.h"
#include "nodegraph/interpreted/InterpretedCableNode.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/parameter/dynamic_base.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cmath>
#include <vector>

namespace vantra::cableDataBench
{

// Two lookup benchmarks share one routine: it points a node at an array of curve values, connects
// a summing target to its output and times a run of inputs against JUCE's table. The third
// benchmark builds its network from an XML string and drives the nodes directly, block by block,
// with each side working on its own copy of the block. All three hold a registry reference for
// their whole run and leave timing and reporting to the shared timer.
constexpr int valuesPerRun = 512;

/** A target that adds up what it receives. */
struct Sink
{
    // The callback gets this object's address as a plain pointer and casts it back, so a Sink has
    // to stay where it was built: a copy's target would still add to the original's sum.
    Sink() : target (new parameter::dynamic_base (this, [] (void* o, double v) { static_cast<Sink*> (o)->sum += v; })) {}

    double sum = 0.0;
    parameter::dynamic_base::Ptr target;
};

// Stays within 0 to 1 for every input: 0.25 gives 1, 0.75 gives 0. It fills the node's data and
// JUCE's table alike, so both sides look up the same shape.
float curve (float x) { return 0.5f + 0.5f * std::sin (juce::MathConstants<float>::twoPi * x); }

// Works with any node that has getParameter(), setExternalData() and setValue(). The node is
// handed a pointer into values, so the caller keeps that vector alive and at its size during the
// run.
template <typename Node>
void runLookup (benchmark::State& state, Node& node, kobu::ComplexDataUIBase& object, std::vector<float>& values,
                brel::ExternalData::DataType type, int numPoints)
{
    brel::ExternalData d;
    d.dataType = type;
    d.numSamples = (int) values.size();
    d.numChannels = 1;
    d.data = values.data();
    d.obj = &object;

    Sink sink;
    node.getParameter().setParameter (sink.target.get());
    node.setExternalData (d, 0);

    // The points are spread evenly over 0 to 1 with both ends included, which matches how the
    // callers fill their values (i / 511 or i / 15).
    juce::dsp::LookupTableTransform<float> juceTable (curve, 0.0f, 1.0f, (size_t) numPoints);

    std::array<double, valuesPerRun> inputs {};

    // 37 and 512 share no factor, so every multiple of 1/512 comes up exactly once, in a scattered
    // order: 0, 37, 74 and so on, then 6 at i = 14 (518 % 512). The largest input is 511/512,
    // which keeps within the range that the unchecked JUCE lookup relies on.
    for (int i = 0; i < valuesPerRun; ++i)
        inputs[(size_t) i] = (double) ((i * 37) % valuesPerRun) / (double) valuesPerRun;

    kobu::bench::BesideTimer timer;
    float theirSum = 0.0f;

    for (auto _ : state)
    {
        timer.time ([&] { for (auto x : inputs) node.setValue (x); },
                    [&] { for (auto x : inputs) theirSum += juceTable.processSampleUnchecked ((float) x); });

        // Without a use of the sums the compiler could drop the JUCE loop, whose result is read
        // nowhere else.
        benchmark::DoNotOptimize (sink.sum);
        benchmark::DoNotOptimize (theirSum);
    }

    timer.report (state);
    // The rate derived from this covers an iteration with both sides in it; the time of one side
    // alone is in the counters.
    state.SetItemsProcessed (state.iterations() * valuesPerRun);
}

static void BM_CableTable_BesideLookupTableTransform (benchmark::State& state)
{
    // Declared first, so it is released last, after the node has been destroyed.
    NodePropertyRegistry::ScopedReference registry;
    juce::ReferenceCountedObjectPtr<kobu::SampleLookupTable> table (new kobu::SampleLookupTable());
    std::vector<float> values (512);

    for (size_t i = 0; i < values.size(); ++i)
        values[i] = curve ((float) i / 511.0f);

    control::cable_table<parameter::dynamic_base_holder> node;
    runLookup (state, node, *table, values, brel::ExternalData::DataType::Table, 512);
}
BENCHMARK (BM_CableTable_BesideLookupTableTransform)->Name ("ControlNode/cable_table 512 values vs juce::dsp::LookupTableTransform");

static void BM_CablePack_BesideLookupTableTransform (benchmark::State& state)
{
    NodePropertyRegistry::ScopedReference registry;
    juce::ReferenceCountedObjectPtr<kobu::SliderPackData> pack (new kobu::SliderPackData());
    std::vector<float> values (16);

    // Dividing by 15, one less than the size, puts the last slider at curve (1).
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = curve ((float) i / 15.0f);

    control::cable_pack<parameter::dynamic_base_holder> node;
    runLookup (state, node, *pack, values, brel::ExternalData::DataType::SliderPack, 16);
}
BENCHMARK (BM_CablePack_BesideLookupTableTransform)->Name ("ControlNode/cable_pack 512 values vs juce::dsp::LookupTableTransform");

//==============================================================================
constexpr int blockSize = 512;
constexpr double sampleRate = 48000.0;
constexpr int numGains = 8;

// The gains come before the bank because the benchmark takes the last node as the bank and the
// ones before it as the gains. Switch target i connects to gain i.
juce::String sliderbankNetworkXml()
{
    juce::String gains, targets;

    for (int i = 0; i < numGains; ++i)
    {
        gains << "<Node ID=\"g" << i << "\" FactoryPath=\"core.gain\"><Parameters>"
                 "<Parameter ID=\"Gain\" MinValue=\"-100.0\" MaxValue=\"0.0\" SkewFactor=\"5.42227\" Value=\"0.0\"/>"
                 "<Parameter ID=\"Smoothing\" MinValue=\"0.0\" MaxValue=\"1000.0\" Value=\"0.0\"/>"
                 "<Parameter ID=\"ResetValue\" MinValue=\"-100.0\" MaxValue=\"0.0\" Value=\"0.0\"/></Parameters></Node>";
        targets << "<SwitchTarget><Connections><Connection NodeId=\"g" << i << "\" ParameterId=\"Gain\"/></Connections></SwitchTarget>";
    }

    return "<Network ID=\"bench\"><Node ID=\"root\" FactoryPath=\"container.chain\"><Nodes>" + gains
           + "<Node ID=\"bank\" FactoryPath=\"control.sliderbank\"><SwitchTargets>" + targets + "</SwitchTargets></Node>"
             "</Nodes></Node></Network>";
}

/** One block of 0.5 and the slider bank's input for it. */
struct MonoBlock
{
    // Refilled for each block since the gains work in place and would otherwise scale their own
    // earlier output. The input climbs in steps of 0.005 and wraps after 100 blocks: block 0 gives
    // 0.5, block 50 gives 0.75, block 99 gives 0.995, block 100 gives 0.5 again.
    void fill (int blockIndex)
    {
        std::fill (left.begin(), left.end(), 0.5f);
        x = 0.5 + 0.5 * (double) (blockIndex % 100) * 0.01;
    }

    std::vector<float> left = std::vector<float> ((size_t) blockSize);
    double x = 0.0;
};

static void BM_Sliderbank8Gains_BesideJuceGain (benchmark::State& state)
{
    NodePropertyRegistry::ScopedReference registry;

    kobu::bench::MonoBenchNetwork bench (sliderbankNetworkXml(), sampleRate, blockSize);
    auto& nodes = bench.nodes;

    auto* bank = dynamic_cast<InterpretedCableNode*> (nodes.back());

    // The cast yields null if the last node is of another type. Leaving before the loop reports
    // the benchmark as failed instead of timing an incomplete network.
    if (bank == nullptr || nodes.size() != (size_t) numGains + 1)
    {
        state.SkipWithError ("the network was not built");
        return;
    }

    auto& bankNode = bank->getOpaqueNode();

    std::array<juce::dsp::Gain<float>, numGains> juceGains;

    for (auto& g : juceGains)
    {
        // A ramp of zero makes the gain jump to each block's value, like the network's gains with
        // their Smoothing of 0.
        g.setRampDurationSeconds (0.0);
        g.prepare ({ sampleRate, (juce::uint32) blockSize, 1 });
    }

    kobu::bench::runBlocksBeside<MonoBlock> (state,
        [&] (MonoBlock& b)
        {
            // Set before the gains run, so that they process this block with the new value.
            bankNode.setParameter (0, b.x);

            float* channels[] = { b.left.data() };
            ProcessData d;
            d.channels = channels;
            d.numChannels = 1;
            d.numSamples = blockSize;

            for (int i = 0; i < numGains; ++i)
                nodes[(size_t) i]->process (d);
        },
        [&] (MonoBlock& b)
        {
            float* channels[] = { b.left.data() };
            juce::dsp::AudioBlock<float> ab (channels, 1, (size_t) blockSize);

            for (auto& g : juceGains)
            {
                // Maps the input to decibels: 0.5 gives -50 dB and 0.995 gives -0.5 dB. As the
                // input never falls below 0.5, the -100 dB at which JUCE returns a gain of zero is
                // not reached.
                g.setGainDecibels ((float) (-100.0 * (1.0 - b.x)));
                g.process (juce::dsp::ProcessContextReplacing<float> (ab));
            }
        });
}
BENCHMARK (BM_Sliderbank8Gains_BesideJuceGain)->Name ("ControlNode/sliderbank into 8 core.gain vs juce::dsp::Gain");

} // namespace vantra::cableDataBench
