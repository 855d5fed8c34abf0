// Editing a prepared network while another thread processes it: children come and go in the
// root chain and in a nested chain, and the holder switches its active network, while the
// audio thread processes blocks. Processing must never meet a half-changed child list or an
// unprepared child (run under ThreadSanitizer in the stress leg; in the ordinary build a use
// after free shows as a crash or garbage samples).

#include "NetworkModelHelpers.h"

#include "support/MessageLoop.h"

#include <atomic>
#include <cmath>
#include <thread>

namespace vantra
{

using namespace modeltest;

TEST (NetworkEditStress, ChildrenChangeWhileAnotherThreadProcesses)
{
    NodePropertyRegistry::ScopedReference registry;
    TestHolder holder;

    auto* network = holder.addNetwork (parseNetwork (R"(
<Network ID="edit">
  <Node ID="edit" FactoryPath="container.chain">
    <Nodes>
      <Node ID="first" FactoryPath="math.mul"/>
      <Node ID="inner" FactoryPath="container.chain"/>
    </Nodes>
  </Node>
</Network>)"));

    ASSERT_NE (network, nullptr);
    network->setNumChannels (2);
    network->prepareToPlay (48000.0, 128);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::atomic<bool> badSample { false };

    std::thread audio ([&]
    {
        std::vector<float> left (128), right (128);
        float* channels[] = { left.data(), right.data() };

        while (! stop.load())
        {
            std::fill (left.begin(), left.end(), 0.5f);
            std::fill (right.begin(), right.end(), 0.5f);

            ProcessData d;
            d.channels = channels;
            d.numChannels = 2;
            d.numSamples = 128;

            if (network->process (d))
            {
                blocks.fetch_add (1);

                // Every node is a multiplication by 1 or an addition of 0.
                if (! std::isfinite (left[127]) || std::abs (left[127] - 0.5f) > 1.0e-6f)
                    badSample.store (true);
            }
        }
    });

    ASSERT_TRUE (kobu::test::waitUntil ("the first processed block", [&] { return blocks.load() > 0; }));

    auto rootNodes = network->getRootTree().getChildWithName ("Nodes");
    auto innerNodes = network->getNodeWithId ("inner")->getValueTree().getChildWithName ("Nodes");

    for (int i = 0; i < 200; ++i)
    {
        auto& list = (i % 2 == 0) ? rootNodes : innerNodes;
        list.addChild (treeOf ("n" + juce::String (i), i % 3 == 0 ? "math.add" : "math.mul"), i % 3, nullptr);

        if (list.getNumChildren() > 6)
            list.removeChild (list.getNumChildren() - 1, nullptr);

        if (i % 50 == 0)
        {
            holder.setActiveNetwork (nullptr);
            holder.setActiveNetwork (network);
        }
    }

    const int before = blocks.load();
    ASSERT_TRUE (kobu::test::waitUntil ("a block after the edits", [&] { return blocks.load() > before; }));

    stop.store (true);
    audio.join();

    EXPECT_FALSE (badSample.load());
    EXPECT_TRUE (network->getErrors (nullptr).isEmpty());
    EXPECT_EQ (network->getRootNode()->getChildNodes (false).size(), rootNodes.getNumChildren());
}

} // namespace vantra
