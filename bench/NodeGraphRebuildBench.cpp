// The graph editor's rebuild beside plain JUCE components, in one run:
//
// - BM_GraphRebuild_BesidePlainComponents: the graph view of a network of 300 nodes in 10
//   levels (nine chains nested in each other below the root chain, each level holding 29
//   gains and the next level's chain) rebuilds its boxes (DspNetworkGraph::rebuildNodes())
//   and is painted into an image, beside 300 plain juce::Component children made at the
//   bounds of the graph's node boxes and painted into an image of the same size.
//
// Counters: "oursNs", "besideNs", "ratio" (ours over JUCE's time), "oursAllocations" (the
// heap calls of one rebuild and paint), "boxes" (the node boxes the rebuild made; the
// containers' children are boxes of their own once the container components show them) and
// "pixels" (the size of the painted graph).
//
//   build/bench/kobu_benchmarks --benchmark_filter=GraphRebuild

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/ui/DspNetworkGraph.h"
#include "support/AllocationCounter.h"
#include "update/PooledUIUpdater.h"

#include "BesideCounters.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace kobu::bench
{

namespace
{
    constexpr int numLevels = 10, nodesPerLevel = 30, numNodes = numLevels * nodesPerLevel;

    /** Level 0 is the root; each level is a chain of 29 gains and (but the last) the next
        level's chain: 10 chains and 290 gains.
    */
    juce::ValueTree rebuildNetworkTree()
    {
        juce::ValueTree network ("Network", { { "ID", "n" } });
        juce::ValueTree level ("Node", { { "ID", "n" }, { "FactoryPath", "container.chain" } });
        network.appendChild (level, nullptr);

        for (int l = 0; l < numLevels; ++l)
        {
            auto nodes = level.getOrCreateChildWithName ("Nodes", nullptr);

            for (int i = 0; i < nodesPerLevel - 1; ++i)
                nodes.appendChild (juce::ValueTree ("Node", { { "ID", "g" + juce::String (l) + "_" + juce::String (i) },
                                                              { "FactoryPath", "core.gain" } }), nullptr);

            if (l + 1 == numLevels)
                break;

            juce::ValueTree next ("Node", { { "ID", "c" + juce::String (l + 1) }, { "FactoryPath", "container.chain" } });
            nodes.appendChild (next, nullptr);
            level = next;
        }

        return network;
    }
} // namespace

static void BM_GraphRebuild_BesidePlainComponents (benchmark::State& state)
{
    vantra::NodePropertyRegistry::ScopedReference registry;
    vantra::DspNetwork network (rebuildNetworkTree(), nullptr);
    PooledUIUpdater updater;

    if (network.getNumNodes() != numNodes)
    {
        state.SkipWithError ("the network was not built");
        return;
    }

    vantra::DspNetworkGraph graph (network, &updater);
    graph.rebuildNodes();

    // The plain side: one component per node, at the bounds of the graph's boxes (all at
    // the root's bounds where a container shows no boxes of its children).
    juce::Array<juce::Rectangle<int>> bounds;

    vantra::DspNetworkGraph::forEachNodeComponent (&graph, [&] (vantra::NodeComponent& c)
    {
        bounds.add (graph.getLocalArea (&c, c.getLocalBounds()));
        return false;
    });

    const auto numBoxes = bounds.size();

    while (bounds.size() < numNodes)
        bounds.add (bounds.isEmpty() ? graph.getLocalBounds() : bounds.getFirst());

    const auto w = juce::jmax (1, graph.getWidth()), h = juce::jmax (1, graph.getHeight());
    juce::Image ours (juce::Image::ARGB, w, h, true), theirs (juce::Image::ARGB, w, h, true);
    std::chrono::steady_clock::duration ourTime {}, theirTime {};
    int64_t ourAllocations = 0;

    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        {
            test::ScopedAllocationCounter counter;
            graph.rebuildNodes();
            juce::Graphics g (ours);
            graph.paintEntireComponent (g, false);
            ourAllocations += counter.getCount();
        }
        const auto middle = std::chrono::steady_clock::now();
        {
            juce::Component parent;
            parent.setSize (w, h);
            juce::OwnedArray<juce::Component> plain;

            for (const auto& b : bounds)
            {
                auto* c = plain.add (new juce::Component());
                parent.addAndMakeVisible (c);
                c->setBounds (b);
            }

            juce::Graphics g (theirs);
            parent.paintEntireComponent (g, false);
        }
        const auto end = std::chrono::steady_clock::now();

        ourTime += middle - start;
        theirTime += end - middle;
        benchmark::ClobberMemory();
    }

    reportBeside (state, ourTime, theirTime, 0);
    state.counters.erase ("allocations");
    state.counters["oursAllocations"] = state.iterations() > 0 ? (double) ourAllocations / (double) state.iterations() : 0.0;
    state.counters["boxes"] = (double) numBoxes;
    state.counters["pixels"] = (double) w * (double) h;
}

BENCHMARK (BM_GraphRebuild_BesidePlainComponents)->Unit (benchmark::kMillisecond);

} // namespace kobu::bench
