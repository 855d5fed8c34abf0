// The knobs of the graph editor beside JUCE's rotary slider, in one run:
//
// - BM_DrivenKnobTick_BesideJuceRotarySliders: one 30 ms tick of 100 knobs whose parameters
//   are driven by a container parameter (each knob's timer reads the running value, starts or
//   fades its change ring, and the knob with its value label and ring is painted into an
//   image) beside 100 rotary juce::Slider painted into the same image.
//
// Counters: "oursNs", "besideNs", "ratio" (ours over JUCE's time) and "oursAllocations", the
// heap calls of our side per tick (the value labels' text updates allocate their strings).
//
//   build/bench/kobu_benchmarks --benchmark_filter=DrivenKnobTick

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/ui/ParameterSlider.h"
#include "support/AllocationCounter.h"
#include "update/PooledUIUpdater.h"

#include "BesideCounters.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace kobu::bench
{

namespace
{
    constexpr int numKnobs = 100;

    juce::String drivenNetworkXml()
    {
        juce::String connections, nodes;

        for (int i = 0; i < numKnobs; ++i)
        {
            connections << "<Connection NodeId=\"g" << i << "\" ParameterId=\"Value\"/>";
            nodes << "<Node ID=\"g" << i << "\" FactoryPath=\"math.mul\"/>";
        }

        return "<Network ID=\"n\"><Node ID=\"n\" FactoryPath=\"container.chain\"><Nodes>"
               "<Node ID=\"c\" FactoryPath=\"container.chain\"><Parameters>"
               "<Parameter ID=\"Mix\" MinValue=\"0.0\" MaxValue=\"1.0\" Value=\"0.5\"><Connections>"
               + connections + "</Connections></Parameter></Parameters><Nodes>" + nodes
               + "</Nodes></Node></Nodes></Node></Network>";
    }
} // namespace

static void BM_DrivenKnobTick_BesideJuceRotarySliders (benchmark::State& state)
{
    vantra::NodePropertyRegistry::ScopedReference registry;
    const auto xml = juce::parseXML (drivenNetworkXml());
    vantra::DspNetwork network (juce::ValueTree::fromXml (*xml), nullptr);
    PooledUIUpdater updater;

    juce::Component ourParent, theirParent;
    juce::OwnedArray<vantra::ParameterSlider> knobs;
    juce::OwnedArray<juce::Slider> sliders;

    for (int i = 0; i < numKnobs; ++i)
    {
        auto* node = network.getNodeWithId ("g" + juce::String (i));

        if (node == nullptr)
        {
            state.SkipWithError ("the network was not built");
            return;
        }

        auto* k = knobs.add (new vantra::ParameterSlider (node, 0, &updater));
        ourParent.addAndMakeVisible (k);
        k->setBounds ((i % 10) * 100, (i / 10) * 76, 100, 66);

        auto* s = sliders.add (new juce::Slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow));
        theirParent.addAndMakeVisible (s);
        s->setBounds (k->getBounds());
    }

    ourParent.setSize (1000, 760);
    theirParent.setSize (1000, 760);

    juce::Image ours (juce::Image::ARGB, 1000, 760, true), theirs (juce::Image::ARGB, 1000, 760, true);
    std::chrono::steady_clock::duration ourTime {}, theirTime {};
    int64_t ourAllocations = 0;
    int tick = 0;

    for (auto _ : state)
    {
        // The driven value moves every tenth tick, so that rings start and fade.
        if (tick++ % 10 == 0)
            for (auto* k : knobs)
                k->getParameter()->setValueAsync ((tick / 10) % 2 == 0 ? 0.25 : 0.75);

        const auto start = std::chrono::steady_clock::now();
        {
            test::ScopedAllocationCounter counter;
            juce::Graphics g (ours);

            for (auto* k : knobs)
                k->timerCallback();

            ourParent.paintEntireComponent (g, false);
            ourAllocations += counter.getCount();
        }
        const auto middle = std::chrono::steady_clock::now();
        {
            juce::Graphics g (theirs);

            for (auto* s : sliders)
                s->setValue (s->getValue() == 0.25 ? 0.75 : 0.25, juce::dontSendNotification);

            theirParent.paintEntireComponent (g, false);
        }
        const auto end = std::chrono::steady_clock::now();

        ourTime += middle - start;
        theirTime += end - middle;
        benchmark::ClobberMemory();
    }

    reportBeside (state, ourTime, theirTime, 0);
    state.counters.erase ("allocations");
    state.counters["oursAllocations"] = state.iterations() > 0 ? (double) ourAllocations / (double) state.iterations() : 0.0;
}

BENCHMARK (BM_DrivenKnobTick_BesideJuceRotarySliders)->Unit (benchmark::kMillisecond);

} // namespace kobu::bench
