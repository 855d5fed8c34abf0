// The smoothed parameter node per block of 512 samples at 48 kHz with a new value every block
// (one smoothing step per block, at the control rate of 93.75 Hz, 100 ms), each beside the
// JUCE class that does the same job at the same rate, timed in the same loop: "ratio" is the
// node's time over JUCE's.
//   smoothed_parameter, "Linear Ramp"     juce::SmoothedValue (linear), one value per block
//   smoothed_parameter, "Low Pass"        juce::dsp::FirstOrderTPTFilter, low-pass, one sample
// The node's time includes its parameter call and the collection of its output value. The
// "allocations" counter must stay 0.

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/control/smoothed_parameter.h"
#include "BesideCounters.h"
#include "support/AllocationCounter.h"

#include <juce_dsp/juce_dsp.h>

#include <benchmark/benchmark.h>


namespace vantra::smootherNodeBench
{

constexpr int blockSize = 512;
constexpr double sampleRate = 48000.0;
constexpr double controlRate = sampleRate / blockSize;
constexpr double smoothingMs = 100.0;

struct ModeOwner : public ObjectWithValueTree
{
    explicit ModeOwner (const juce::String& mode)
    {
        juce::ValueTree properties ("Properties");
        properties.appendChild (juce::ValueTree ("Property", { { "ID", "Mode" }, { "Value", mode } }), nullptr);
        tree.appendChild (properties, nullptr);
    }

    juce::ValueTree getValueTree() const override       { return tree; }
    juce::UndoManager* getUndoManager() const override  { return nullptr; }

    juce::ValueTree tree { "Node" };
};

/** Times ours and theirs, one after the other in each iteration, block by block. */
template <typename Ours, typename Theirs>
void runBeside (benchmark::State& state, Ours&& ours, Theirs&& theirs)
{
    kobu::bench::BesideTimer timer;
    int block = 0;
    double oursSum = 0.0, theirsSum = 0.0;

    for (auto _ : state)
    {
        // A new value every block, so that both smoothers keep moving.
        const auto target = (block++ % 7) / 6.0;

        timer.time ([&] { oursSum += ours (target); }, [&] { theirsSum += theirs (target); });

        benchmark::DoNotOptimize (oursSum);
        benchmark::DoNotOptimize (theirsSum);
    }

    timer.report (state);
}

using Node = control::smoothed_parameter_pimpl<1, smoothers::dynamic<1>, true>;

/** One block of the node: the new value, one step, the output collected. */
double nodeBlock (Node& node, double target)
{
    node.setParameter<0> (target);
    ProcessData d;
    node.process (d);

    double v = 0.0;
    node.handleModulation (v);
    return v;
}

static void BM_SmoothedParameterLinearRamp_BesideJuceSmoothedValue (benchmark::State& state)
{
    NodePropertyRegistry::ScopedReference registry;
    ModeOwner owner ("Linear Ramp");
    Node node;
    node.initialise (static_cast<ObjectWithValueTree*> (&owner));
    node.setParameter<1> (smoothingMs);
    node.prepare ({ sampleRate, blockSize, 2, nullptr });

    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> smoothed;
    smoothed.reset (controlRate, smoothingMs * 0.001);

    runBeside (state,
               [&] (double target) { return nodeBlock (node, target); },
               [&] (double target) { smoothed.setTargetValue ((float) target); return (double) smoothed.getNextValue(); });
}

static void BM_SmoothedParameterLowPass_BesideJuceFirstOrderTPTFilter (benchmark::State& state)
{
    NodePropertyRegistry::ScopedReference registry;
    ModeOwner owner ("Low Pass");
    Node node;
    node.initialise (static_cast<ObjectWithValueTree*> (&owner));
    node.setParameter<1> (smoothingMs);
    node.prepare ({ sampleRate, blockSize, 2, nullptr });

    juce::dsp::FirstOrderTPTFilter<float> filter;
    filter.setType (juce::dsp::FirstOrderTPTFilterType::lowpass);
    filter.setCutoffFrequency ((float) (1000.0 / smoothingMs));
    filter.prepare ({ controlRate, 1, 1 });

    runBeside (state,
               [&] (double target) { return nodeBlock (node, target); },
               [&] (double target) { return (double) filter.processSample (0, (float) target); });
}

BENCHMARK (BM_SmoothedParameterLinearRamp_BesideJuceSmoothedValue);
BENCHMARK (BM_SmoothedParameterLowPass_BesideJuceFirstOrderTPTFilter);

} // namespace vantra::smootherNodeBench
