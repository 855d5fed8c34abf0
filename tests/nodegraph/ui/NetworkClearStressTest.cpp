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

    // The message thread lays the graph out and paints it again and again. When the other
    // thread asks for it, it goes on laying the graph out for up to 50 ms in one go (reading
    // the help of every node it has shown, those taken out of the tree among them), the time
    // in which that thread clears the network.
    struct Painter : public juce::Timer
    {
        explicit Painter (DspNetworkGraph& g) : graph (g)       { startTimer (1); }
        ~Painter() override                                     { stopTimer(); }

        void timerCallback() override
        {
            graph.rebuildNodes();
            kobu::test::paintIntoImage (graph);
            ++numPaints;

            if (layoutAsked.exchange (false))
            {
                const auto end = juce::Time::getMillisecondCounter() + 50;
                layingOut = true;

                while (! cleared.load() && juce::Time::getMillisecondCounter() < end)
                    graph.resizeNodes();

                layingOut = false;
            }
        }

        DspNetworkGraph& graph;
        std::atomic<int> numPaints { 0 };
        std::atomic<bool> layoutAsked { false }, layingOut { false }, cleared { false };
    };

    Painter painter (graph);
    std::atomic<bool> done { false };

    // The other thread edits the tree as a script does, under the message manager's lock,
    // and leaves the deletion of the nodes it took out to the network: once the graph shows
    // them no more (a rebuild let go of their boxes), only the node list holds them.
    std::thread editor ([&]
    {
        const auto waitFor = [] (auto&& condition)
        {
            const auto end = juce::Time::getMillisecondCounter() + 30000;

            while (! condition() && juce::Time::getMillisecondCounter() < end)
                std::this_thread::yield();
        };

        for (int i = 0; i < 50; ++i)
        {
            const auto id = "m" + juce::String (i);

            {
                const juce::MessageManagerLock lock;
                auto nodes = network.getRootTree().getOrCreateChildWithName ("Nodes", nullptr);
                nodes.appendChild (juce::ValueTree ("Node", { { "ID", id }, { "FactoryPath", "math.mul" },
                                                               { "Comment", "A node that goes soon" } }), nullptr);
            }

            auto paints = painter.numPaints.load();
            waitFor ([&] { return painter.numPaints.load() > paints + 1; });

            {
                const juce::MessageManagerLock lock;
                auto nodes = network.getRootTree().getChildWithName ("Nodes");
                nodes.removeChild (nodes.getChildWithProperty ("ID", id), nullptr);
            }

            paints = painter.numPaints.load();
            waitFor ([&] { return painter.numPaints.load() > paints + 1; });

            painter.cleared = false;
            painter.layoutAsked = true;
            waitFor ([&] { return painter.layingOut.load(); });

            network.clear (false, true);
            painter.cleared = true;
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
