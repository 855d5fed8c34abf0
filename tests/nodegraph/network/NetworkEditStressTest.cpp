// Editing a prepared network while another thread processes it: children come and go in the
// root chain and in a nested chain, and the holder switches its active network, while the
// audio thread processes blocks. Processing must never meet a half-changed child list or an
// unprepared child (run under ThreadSanitizer in the stress leg; in the ordinary build a use
// after free shows as a crash or garbage samples).

#include "NetworkModelHelpers.h"
#include "ProcessingThread.h"

#include <cmath>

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

    // Every node is a multiplication by 1 or an addition of 0.
    ProcessingThread audio (*network, 128, [] (const std::vector<float>& left)
    {
        return std::abs (left.back() - 0.5f) <= 1.0e-6f;
    });

    ASSERT_TRUE (audio.waitForABlock());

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

    ASSERT_TRUE (audio.waitForABlock()) << "a block after the edits";
    audio.stopProcessing();

    EXPECT_FALSE (audio.sawABadBlock());
    EXPECT_TRUE (network->getErrors (nullptr).isEmpty());
    EXPECT_EQ (network->getRootNode()->getChildNodes (false).size(), rootNodes.getNumChildren());
}

} // namespace vantra
