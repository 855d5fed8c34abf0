// The crossfader and the tempo-sync node per block of 512 samples at 48 kHz, with a value
// change in every block:
//   xfader, run-time    the interpreted crossfader of a network ("Linear", two outputs to two
//                       "math.mul" nodes), its value set and both multipliers processed
//   xfader, compiled    the compiled form (linear law, two fixed outputs to the same
//                       multipliers' objects), the same work
//   tempo_sync          the interpreted tempo-sync node: a new note value, the block, the
//                       duration sent through its output
// "ratio" on the run-time crossfader is its time over the compiled one's. The "allocations"
// counter must stay 0.

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/control/faders/FadeLaws.h"
#include "nodegraph/control/xfader.h"
#include "nodegraph/interpreted/InterpretedModNode.h"
#include "nodegraph/interpreted/InterpretedNode.h"
#include "nodegraph/math/OpNode.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/parameter/list.h"
#include "nodegraph/parameter/plain.h"
#include "support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace vantra::controlNodeBench
{

constexpr int blockSize = 512;
constexpr double sampleRate = 48000.0;

struct MonoBlock
{
    ProcessData data()
    {
        ProcessData d;
        d.channels = channels;
        d.numChannels = 1;
        d.numSamples = blockSize;
        return d;
    }

    std::vector<float> samples = std::vector<float> ((size_t) blockSize, 0.5f);
    float* channels[1] { samples.data() };
};

using Mul = math::OpNode<math::Operations::mul, 1>;
using CompiledXfader = control::xfader<parameter::list<parameter::plain<Mul, 0>, parameter::plain<Mul, 0>>, faders::linear>;

/** A network with a crossfader whose two outputs drive two multipliers. */
struct XfaderNetwork
{
    XfaderNetwork()
    {
        network.setNumChannels (1);
        dry = network.createFromValueTree (false, juce::ValueTree ("Node", { { "ID", "dry" }, { "FactoryPath", "math.mul" } }));
        wet = network.createFromValueTree (false, juce::ValueTree ("Node", { { "ID", "wet" }, { "FactoryPath", "math.mul" } }));

        juce::ValueTree targets ("SwitchTargets");

        for (auto* id : { "dry", "wet" })
        {
            juce::ValueTree connections ("Connections");
            connections.appendChild (juce::ValueTree ("Connection", { { "NodeId", id }, { "ParameterId", "Value" } }), nullptr);
            juce::ValueTree t ("SwitchTarget");
            t.appendChild (connections, nullptr);
            targets.appendChild (t, nullptr);
        }

        juce::ValueTree xfTree ("Node", { { "ID", "xf" }, { "FactoryPath", "control.xfader" } });
        xfTree.appendChild (targets, nullptr);
        xf = dynamic_cast<InterpretedNode*> (network.createFromValueTree (false, xfTree));
        network.prepareToPlay (sampleRate, blockSize);
    }

    NodePropertyRegistry::ScopedReference registry;
    DspNetwork network { juce::ValueTree ("Network"), nullptr };
    NodeBase* dry = nullptr;
    NodeBase* wet = nullptr;
    InterpretedNode* xf = nullptr;
};

/** Times the run-time crossfader against the compiled one over the same number of blocks. */
void Xfader (benchmark::State& state)
{
    XfaderNetwork n;
    Mul dryObject, wetObject;
    CompiledXfader compiled;
    compiled.getParameter().getParameter<0>().connect (dryObject);
    compiled.getParameter().getParameter<1>().connect (wetObject);

    MonoBlock a, b;
    double runTime = 0.0, compiledTime = 0.0;
    int block = 0, allocations = 0;

    for (auto _ : state)
    {
        const double x = (double) (block++ % 100) * 0.01;
        auto da = a.data(), db = b.data();

        kobu::test::ScopedAllocationCounter counter;
        const auto t0 = std::chrono::steady_clock::now();

        n.xf->getOpaqueNode().setParameter (0, x);
        n.dry->process (da);
        n.wet->process (db);

        const auto t1 = std::chrono::steady_clock::now();

        compiled.setValue (x);
        dryObject.process (da);
        wetObject.process (db);

        const auto t2 = std::chrono::steady_clock::now();
        allocations += counter.getCount();

        const auto runPart = std::chrono::duration<double> (t1 - t0).count();
        runTime += runPart;
        compiledTime += std::chrono::duration<double> (t2 - t1).count();
        state.SetIterationTime (runPart);
        benchmark::DoNotOptimize (a.samples.data());
        benchmark::DoNotOptimize (b.samples.data());
    }

    state.counters["ratio"] = compiledTime > 0.0 ? runTime / compiledTime : 0.0;
    state.counters["allocations"] = allocations;
}
BENCHMARK (Xfader)->Name ("ControlNode/xfader run-time vs compiled")->UseManualTime();

void TempoSync (benchmark::State& state)
{
    NodePropertyRegistry::ScopedReference registry;
    DspNetwork network (juce::ValueTree ("Network"), nullptr);
    network.setNumChannels (1);
    auto* node = dynamic_cast<InterpretedModNode*> (network.createFromValueTree (false,
        juce::ValueTree ("Node", { { "ID", "tempo" }, { "FactoryPath", "control.tempo_sync" } })));
    network.prepareToPlay (sampleRate, blockSize);
    node->getOpaqueNode().setParameter (2, 1.0);

    MonoBlock a;
    int block = 0, allocations = 0;

    for (auto _ : state)
    {
        auto d = a.data();
        kobu::test::ScopedAllocationCounter counter;

        node->getOpaqueNode().setParameter (0, (double) (block++ % 19));
        node->process (d);

        allocations += counter.getCount();
        benchmark::DoNotOptimize (node->getParameterHolder()->getDisplayValue());
    }

    state.counters["allocations"] = allocations;
}
BENCHMARK (TempoSync)->Name ("ControlNode/tempo_sync");

} // namespace vantra::controlNodeBench
