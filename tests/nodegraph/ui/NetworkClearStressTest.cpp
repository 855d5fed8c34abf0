// A network cleared on another thread while its graph is shown: the graph lays out and paints
// its boxes on the message thread (reading the node list, the nodes and their helps) while
// a script-like thread adds nodes, takes them out of the tree and clears the unused ones. A
// node must leave the list and go only while the message thread cannot read it (run under
// ThreadSanitizer in the stress leg; in the ordinary build a use after free shows as a crash).

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/ui/DspNetworkGraph.h"
#include "support/ComponentImage.h"
#include "support/MessageLoop.h"
#include "update/PooledUIUpdater.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace vantra
{

TEST (NetworkClearStress, NodesClearedOnAnotherThreadGoWhileTheGraphCannotReadThem)
{
    NodePropertyRegistry::ScopedReference registry;
    DspNetwork network (juce::ValueTree ("Network", { { "ID", "n" } },
                                         { juce::ValueTree ("Node", { { "ID", "n" }, { "FactoryPath", "container.chain" } }) }),
                        nullptr);

    kobu::PooledUIUpdater updater;
    DspNetworkGraph graph (network, &updater);

    // The message thread lays the graph out and paints it again and again.
    struct Painter : public juce::Timer
    {
        explicit Painter (DspNetworkGraph& g) : graph (g)       { startTimer (1); }
        ~Painter() override                                     { stopTimer(); }

        void timerCallback() override
        {
            graph.rebuildNodes();
            kobu::test::paintIntoImage (graph);
            ++numPaints;
        }

        DspNetworkGraph& graph;
        int numPaints = 0;
    };

    Painter painter (graph);
    std::atomic<bool> done { false };

    // The other thread edits the tree as a script does, under the message manager's lock,
    // and leaves the deletion of the nodes it took out to the network.
    std::thread editor ([&]
    {
        for (int i = 0; i < 100; ++i)
        {
            const auto id = "m" + juce::String (i);

            {
                const juce::MessageManagerLock lock;
                auto nodes = network.getRootTree().getOrCreateChildWithName ("Nodes", nullptr);
                nodes.appendChild (juce::ValueTree ("Node", { { "ID", id }, { "FactoryPath", "math.mul" },
                                                               { "Comment", "A node that goes soon" } }), nullptr);
            }

            std::this_thread::yield();

            {
                const juce::MessageManagerLock lock;
                auto nodes = network.getRootTree().getChildWithName ("Nodes");
                nodes.removeChild (nodes.getChildWithProperty ("ID", id), nullptr);
            }

            network.clear (false, true);
        }

        done = true;
    });

    const auto finished = kobu::test::runMessageLoopUntil ("the edits to end", [&] { return done.load(); });
    editor.join();
    ASSERT_TRUE (finished);

    painter.stopTimer();
    graph.rebuildNodes();
    network.clear (false, true);

    EXPECT_GT (painter.numPaints, 0);
    EXPECT_EQ (network.getNumNodes(), 1) << "only the root is left";
}

} // namespace vantra
