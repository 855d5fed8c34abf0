// A modulation source of the network that drives a container setting which prepares the
// children again (the dynamic block size, the oversampling factor and design, the number of
// active clones and the way they share the audio) does so on the thread that processes the
// network: that thread neither waits for the write side of the holder's lock (it holds the
// read side itself) nor touches the heap; the change reaches the container on the message
// thread, which prepares the children for it.

#include "ContainerNetwork.h"

#include "update/RealtimeContext.h"
#include "nodegraph/container/CloneNode.h"
#include "nodegraph/container/DynamicBlockSizeNode.h"
#include "nodegraph/container/OversampleNode.h"
#include "support/AllocationCounter.h"
#include "support/MessageLoop.h"

#include <functional>

namespace vantra::containertest
{

namespace
{
    /** A peak node at the front of the root that drives the parameter of the node "c" (a full
        scale block sends the top of the parameter's range), and "c" with its inside.
    */
    juce::String drivenNetwork (const juce::String& parameterId, const juce::String& container)
    {
        return "<Network ID=\"n\"><Node ID=\"n\" FactoryPath=\"container.chain\"><Nodes>"
               "<Node ID=\"pk\" FactoryPath=\"core.peak\"><ModulationTargets>"
               "<Connection NodeId=\"c\" ParameterId=\"" + parameterId + "\"/></ModulationTargets></Node>"
             + container + "</Nodes></Node></Network>";
    }

    /** A child that keeps no record of its blocks (a record would use the heap). */
    const juce::String plainChild = "<Nodes><Node ID=\"p\" FactoryPath=\"math.mul\"/></Nodes>";

    int preparedBlockSize (ContainerNetwork& n)      { return n.node ("p")->getCurrentSpecs().blockSize; }

    struct Case
    {
        const char* name;
        juce::String xml;
        std::function<bool (ContainerNetwork&)> isApplied;
        std::function<bool (ContainerNetwork&)> isPending;
    };
} // namespace

TEST (SetupChangeRealtime, ASettingDrivenWhileTheNetworkIsProcessedReachesTheContainerOnTheMessageThread)
{
    const Case cases[] = {
        { "dynamic block size",
          drivenNetwork ("BlockSize", "<Node ID=\"c\" FactoryPath=\"container.dynamic_blocksize\">" + plainChild + "</Node>"),
          [] (ContainerNetwork& n) { return n.as<DynamicBlockSizeNode> ("c").getBlockSize() == 512 && preparedBlockSize (n) == 512; },
          [] (ContainerNetwork& n) { return n.as<DynamicBlockSizeNode> ("c").isBlockSizeChangePending(); } },

        { "oversampling factor",
          drivenNetwork ("Oversampling", "<Node ID=\"c\" FactoryPath=\"container.oversample\">" + plainChild + "</Node>"),
          [] (ContainerNetwork& n) { return n.as<OversampleNode<-1>> ("c").getWrapper().getFactor() == 16 && preparedBlockSize (n) == 16 * 64; },
          [] (ContainerNetwork& n) { return n.as<OversampleNode<-1>> ("c").isWrapperChangePending(); } },

        { "oversampling design",
          drivenNetwork ("FilterType", "<Node ID=\"c\" FactoryPath=\"container.oversample4x\">" + plainChild + "</Node>"),
          [] (ContainerNetwork& n) { return n.as<OversampleNode<4>> ("c").getWrapper().getFilterType() == (int) OversampleNode<4>::Wrapper::equirippleFIR; },
          [] (ContainerNetwork& n) { return n.as<OversampleNode<4>> ("c").isWrapperChangePending(); } },

        // Clones that prepare their children again when they are bypassed or not.
        { "number of clones",
          drivenNetwork ("NumClones", "<Node ID=\"c\" FactoryPath=\"container.clone\"><Parameters>"
                                      "<Parameter ID=\"NumClones\" MinValue=\"1.0\" MaxValue=\"2.0\" StepSize=\"1.0\" Value=\"1.0\"/>"
                                      "</Parameters><Nodes>"
                                      "<Node ID=\"f0\" FactoryPath=\"container.frame2_block\"/>"
                                      "<Node ID=\"f1\" FactoryPath=\"container.frame2_block\"/></Nodes></Node>"),
          [] (ContainerNetwork& n) { return n.as<CloneNode> ("c").getCloneManager().getNumClones() == 2 && ! n.node ("f1")->isBypassed(); },
          [] (ContainerNetwork& n) { return n.as<CloneNode> ("c").isSettingsChangePending(); } },

        // The source inside the first clone: the thread is inside the clones when it sets it.
        { "sharing of the audio",
          "<Network ID=\"n\"><Node ID=\"n\" FactoryPath=\"container.chain\"><Nodes>"
          "<Node ID=\"c\" FactoryPath=\"container.clone\"><Parameters>"
          "<Parameter ID=\"SplitSignal\" MinValue=\"0.0\" MaxValue=\"2.0\" StepSize=\"1.0\" Value=\"0.0\"/>"
          "</Parameters><Nodes><Node ID=\"c0\" FactoryPath=\"container.chain\"><Nodes>"
          "<Node ID=\"pk\" FactoryPath=\"core.peak\"><ModulationTargets><Connection NodeId=\"c\" ParameterId=\"SplitSignal\"/></ModulationTargets></Node>"
          "</Nodes></Node></Nodes></Node></Nodes></Node></Network>",
          [] (ContainerNetwork& n) { return n.as<CloneNode> ("c").getCloneBase().getProcessType() == CloneProcessType::Copy; },
          [] (ContainerNetwork& n) { return n.as<CloneNode> ("c").isSettingsChangePending(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        ContainerNetwork n (c.xml.toRawUTF8());
        n.prepare (44100.0, 64, 2);
        ASSERT_TRUE (n.network->getErrors (nullptr).isEmpty()) << n.errorText ("c");
        ASSERT_FALSE (c.isApplied (n)) << "the test's starting point";

        Block full (2, 64, 1.0f);
        kobu::test::ScopedAllocationCounter allocations;

        {
            kobu::ScopedRealtimeContext realtime;

            for (int i = 0; i < 2; ++i)
            {
                auto d = full.data();
                EXPECT_TRUE (n.network->process (d));
            }
        }

        if (kobu::test::ScopedAllocationCounter::canCount())
        {
            EXPECT_EQ (allocations.getCount(), 0) << "the processing thread hands the change over";
        }

        EXPECT_TRUE (c.isPending (n)) << "the change waits for the message thread";
        EXPECT_FALSE (c.isApplied (n)) << "the children keep the set-up they were prepared for";

        ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the change to be applied", [&] { return c.isApplied (n); }));
        EXPECT_FALSE (c.isPending (n));
        EXPECT_TRUE (n.network->getErrors (nullptr).isEmpty()) << n.errorText ("c");

        auto d = full.data();
        EXPECT_TRUE (n.network->process (d)) << "the network processes with the new set-up";
    }
}

} // namespace vantra::containertest
