// Editing the containers of a prepared network while another thread processes it: children
// are added to and removed from every kind of container, clones leave and come back, the
// containers and their children are bypassed and switched back, and the settings that
// prepare the children again (ratio, oversampling design, block sizes, branch index, number
// of clones) change, those that the processing keeps from the write side applied on the
// message thread. Processing must never meet a half-changed child list or a child
// prepared for other specs (run under ThreadSanitizer in the stress leg; in the ordinary
// build a use after free shows as a crash or garbage samples).

#include "ContainerNetwork.h"

#include "../network/ProcessingThread.h"

#include "nodegraph/container/CloneNode.h"
#include "nodegraph/container/DynamicBlockSizeNode.h"
#include "nodegraph/container/OversampleNode.h"

namespace vantra::containertest
{

using modeltest::ProcessingThread;

namespace
{
    const char* paths[] = { "split", "multi", "branch", "sidechain", "modchain", "midichain", "soft_bypass",
                            "framex_block", "frame2_block", "oversample4x", "oversample", "repitch", "fix8_block",
                            "fix_blockx", "dynamic_blocksize", "no_midi" };

    juce::String editedNetwork()
    {
        juce::String containers;

        for (const auto* path : paths)
            containers << "<Node ID=\"" << path << "\" FactoryPath=\"container." << path << "\"><Nodes>"
                       << "<Node ID=\"" << path << "_first\" FactoryPath=\"math.mul\"/></Nodes></Node>";

        juce::String clones;

        for (int i = 0; i < 3; ++i)
            clones << "<Node ID=\"c" << i << "\" FactoryPath=\"container.chain\"><Nodes>"
                   << "<Node ID=\"m" << i << "\" FactoryPath=\"math.mul\"/></Nodes></Node>";

        return "<Network ID=\"edit\"><Node ID=\"edit\" FactoryPath=\"container.chain\"><Nodes>" + containers
             + "<Node ID=\"clone\" FactoryPath=\"container.clone\"><Parameters>"
               "<Parameter ID=\"NumClones\" MinValue=\"1.0\" MaxValue=\"3.0\" StepSize=\"1.0\" Value=\"3.0\"/>"
               "<Parameter ID=\"SplitSignal\" MinValue=\"0.0\" MaxValue=\"2.0\" StepSize=\"1.0\" Value=\"1.0\"/>"
               "</Parameters><Nodes>" + clones + "</Nodes></Node>"
               "</Nodes></Node></Network>";
    }
} // namespace

TEST (ContainerEditStress, ChildrenComeAndGoAndBypassesSwitchWhileAnotherThreadProcesses)
{
    ContainerNetwork n (editedNetwork().toRawUTF8());
    n.prepare (48000.0, 128, 2);
    ASSERT_TRUE (n.network->getErrors (nullptr).isEmpty()) << n.errorText ("clone");

    ProcessingThread audio (*n.network, 128, {}, { 0, 64 });
    ASSERT_TRUE (audio.waitForABlock());

    auto cloneRow = n.node ("clone")->getValueTree().getChildWithName ("Nodes");
    auto lastClone = cloneRow.getChild (2);

    for (int round = 0; round < 24; ++round)
    {
        for (const auto* path : paths)
        {
            auto list = n.node (path)->getValueTree().getChildWithName ("Nodes");
            const auto id = juce::String (path) + "_" + juce::String (round);

            // One added child at most in the multichannel container (two channels).
            list.addChild (treeOf (id, round % 2 == 0 ? "math.add" : "math.mul"), 0, nullptr);

            if (round % 3 == 0)
                n.setBypassed (path, true);

            list.getChild (1).setProperty ("Bypassed", round % 2 == 0, nullptr);
            list.removeChild (0, nullptr);
            n.setBypassed (path, false);
        }

        n.setParameter ("repitch", "RepitchFactor", round % 2 == 0 ? 0.5 : 1.5);
        n.setParameter ("oversample", "Oversampling", (double) (round % 5));
        n.setParameter ("oversample4x", "FilterType", (double) (round % 2));
        n.setParameter ("dynamic_blocksize", "BlockSize", (double) (round % 8));
        n.setParameter ("branch", "Index", (double) (round % 2));
        n.node ("fix_blockx")->setNodeProperty ("BlockSize", round % 2 == 0 ? "16" : "256");

        // A clone leaves and comes back; the active number follows.
        if (round % 2 == 0)
            cloneRow.removeChild (lastClone, nullptr);
        else
            cloneRow.appendChild (lastClone, nullptr);

        n.setParameter ("clone", "NumClones", (double) (1 + round % 3));
        n.setBypassed ("clone", round % 4 == 1);

        // A setting that could not take the write side at once (the other thread was inside
        // the network) is applied on this, the message, thread.
        ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the settings to be applied", [&n]
        {
            return ! n.as<OversampleNode<-1>> ("oversample").isWrapperChangePending()
                && ! n.as<OversampleNode<4>> ("oversample4x").isWrapperChangePending()
                && ! n.as<DynamicBlockSizeNode> ("dynamic_blocksize").isBlockSizeChangePending()
                && ! n.as<CloneNode> ("clone").isSettingsChangePending();
        })) << "round " << round;

        EXPECT_EQ (n.as<DynamicBlockSizeNode> ("dynamic_blocksize").getBlockSize(),
                   DynamicBlockSizeNode::getBlockSizeForValue ((double) (round % 8))) << "round " << round;
        EXPECT_EQ (n.as<OversampleNode<-1>> ("oversample").getWrapper().getFactor(), 1 << (round % 5)) << "round " << round;

        ASSERT_TRUE (audio.waitForABlock()) << "round " << round;
    }

    n.setBypassed ("clone", false);
    ASSERT_TRUE (audio.waitForABlock());

    audio.stopProcessing();

    EXPECT_FALSE (audio.sawABadBlock());
    EXPECT_TRUE (n.network->getErrors (nullptr).isEmpty()) << n.errorText ("clone");

    for (const auto* path : paths)
        EXPECT_EQ (dynamic_cast<NodeContainer*> (n.node (path))->getNodeList().size(), 1) << path;
}

} // namespace vantra::containertest
