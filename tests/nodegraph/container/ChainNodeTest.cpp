// The interpreted serial container: its child list follows its "Nodes" (order, parents, a child
// added to a prepared chain prepared at once, errors of children kept per child), container
// parameters, the container walk, and the chain's processing (in order, bypassed, frames).

#include "../network/NetworkModelHelpers.h"

#include "update/events/KobuEvent.h"
#include "nodegraph/container/ChainNode.h"

namespace vantra
{

using namespace modeltest;

namespace
{
    /** A node that counts what reaches it; an id that starts with "throw" fails to prepare. */
    struct ProbeNode : public NodeBase
    {
        using NodeBase::NodeBase;

        // The base class stores the specs and the call is counted before the throw, so a failing
        // probe still shows that it was reached.
        void prepare (PrepareSpecs specs) override
        {
            NodeBase::prepare (specs);
            ++numPrepares;

            // The error carries 2 as the expected channel count beside the real one; the throw
            // depends on the id alone.
            if (getId().startsWith ("throw"))
                Error::throwError (Error::ChannelCountDiffers, 2, specs.numChannels);
        }

        // Adds 1 to each sample, so the result depends on the probe's place among scaling nodes.
        void process (ProcessData& d) override
        {
            ++numBlocks;

            for (int c = 0; c < d.numChannels; ++c)
                for (int i = 0; i < d.numSamples; ++i)
                    d.channels[c][i] += 1.0f;
        }

        void processFrame (float*, int) override    { ++numFrames; }
        void reset() override                       { ++numResets; }
        void handleKobuEvent (kobu::KobuEvent&) override { ++numEvents; }

        int numPrepares = 0, numBlocks = 0, numFrames = 0, numResets = 0, numEvents = 0;
    };

    // The family id and the registered name combine to "test.probe", the FactoryPath used in the
    // trees below.
    struct ProbeFamily : public NodeFactory
    {
        explicit ProbeFamily (DspNetwork* n) : NodeFactory (n)
        {
            registerNode ("probe", [] (DspNetwork* network, juce::ValueTree t) -> NodeBase* { return new ProbeNode (network, t); });
        }

        juce::Identifier getId() const override     { return "test"; }
    };

    // A monophonic one-channel network with an empty root chain, to which tests add probes through
    // the tree.
    struct ChainFixture
    {
        ChainFixture()
            : network (new DspNetwork (juce::ValueTree ("Network", { { "ID", "root" } }), &holder))
        {
            // The family has to be known before a "test.probe" enters the tree, since the network
            // creates the node as soon as the tree changes.
            network->addFactory (new ProbeFamily (network.get()));
            network->setNumChannels (1);
        }

        // Edits nothing but the tree and then looks the node up by its id, so each call also tests
        // that the chain follows its "Nodes". An index of -1 appends.
        ProbeNode& add (const juce::String& id, int index = -1, const juce::String& parent = "root")
        {
            auto nodes = network->getNodeWithId (parent)->getValueTree().getOrCreateChildWithName ("Nodes", nullptr);
            nodes.addChild (treeOf (id, "test.probe"), index, nullptr);
            return nodeAs<ProbeNode> (network->getNodeWithId (id));
        }

        ChainNode& chain (const juce::String& id = "root")
        {
            return nodeAs<ChainNode> (network->getNodeWithId (id));
        }

        // Reads the order from the chain's node list and not from the tree, so a comparison shows
        // whether the two agree.
        juce::StringArray childIds (const juce::String& id = "root")
        {
            juce::StringArray ids;

            for (auto& n : chain (id).getNodeList())
                ids.add (n->getId());

            return ids;
        }

        // The order of these members matters: the network is built with the address of holder, and
        // being last it is destroyed before the holder and the registry.
        NodePropertyRegistry::ScopedReference registry;
        TestHolder holder;
        DspNetwork::Ptr network;
    };
} // namespace

// Covers the child list before any prepare: the order, the parents and the chain's own default
// properties.
TEST (ChainNodeList, ChildrenFollowTheTreeAndAreParented)
{
    ChainFixture f;
    f.add ("a");
    f.add ("b");
    f.add ("c");

    EXPECT_EQ (f.childIds(), juce::StringArray ({ "a", "b", "c" }));

    for (auto& n : f.chain().getNodeList())
        EXPECT_EQ (n->getParentNode(), &f.chain());

    // Adding to a network that was not prepared must not prepare the child with empty specs.
    EXPECT_EQ (f.add ("d").numPrepares, 0) << "nothing is prepared before the network is";

    EXPECT_EQ (f.chain().getNodeDescription(), "A container for serial processing of nodes");
    EXPECT_TRUE (f.chain().getIsVerticalProperty().getValue());
    // The property is also written to the tree, where a saved network would keep it.
    EXPECT_TRUE (f.chain().getValueTree().getChildWithName ("Properties").getChildWithProperty ("ID", "IsVertical").isValid());
}

TEST (ChainNodeList, AChildAddedToAPreparedChainIsPreparedWithItsSpecsAndTheOthersAgain)
{
    ChainFixture f;
    auto& a = f.add ("a");
    auto& b = f.add ("b");
    f.network->prepareToPlay (44100.0, 256);
    // Fixes the starting count, since the later check for 2 means one further prepare.
    ASSERT_EQ (a.numPrepares, 1);

    const int resetsBefore = b.numResets;
    // Position 1 lies between "a" and "b", so the list must take the child in the middle and not
    // at its end.
    auto& x = f.add ("x", 1);
    EXPECT_EQ (f.childIds(), juce::StringArray ({ "a", "x", "b" }));
    // At least one prepare is asked for, not exactly one: the new child may be prepared on its own
    // and again with the chain.
    EXPECT_GE (x.numPrepares, 1);
    EXPECT_EQ (x.getCurrentSpecs().blockSize, 256);
    EXPECT_DOUBLE_EQ (x.getCurrentSpecs().sampleRate, 44100.0);
    EXPECT_EQ (a.numPrepares, 2) << "the chain prepares itself as a whole";
    EXPECT_EQ (b.numResets, resetsBefore + 1);
}

// The failing probe comes first on purpose; an exception that left the chain's loop would keep
// "next" from being prepared.
TEST (ChainNodeList, AChildThatFailsToPrepareKeepsItsErrorAndTheNextIsPrepared)
{
    ChainFixture f;
    auto& bad = f.add ("throwing");
    auto& next = f.add ("next");
    f.network->prepareToPlay (44100.0, 64);

    // The error is filed under the child that threw, with the code it threw, and the network can
    // be asked for it per node.
    ASSERT_EQ (f.network->getErrors (&bad).size(), 1);
    EXPECT_EQ (f.network->getErrors (&bad)[0].code, (int) Error::ChannelCountDiffers);
    EXPECT_EQ (next.numPrepares, 1);
    EXPECT_GE (next.numResets, 1);

    // Taking the child out clears its errors and its parent.
    auto tree = bad.getValueTree();
    // The probe is still used after its tree has been taken out, so the lines below rely on the
    // node object outliving its place in the chain.
    tree.getParent().removeChild (tree, nullptr);
    EXPECT_TRUE (f.network->getErrors (&bad).isEmpty());
    EXPECT_EQ (bad.getParentNode(), nullptr);
    EXPECT_EQ (f.childIds(), juce::StringArray ({ "next" }));
}

// Builds root { level1 { level2, deep { level3 } }, after }, a tree in which depth-first and
// breadth-first order differ.
TEST (ChainNodeList, TheContainerWalkGoesDepthFirstAndStopsAtTrue)
{
    ChainFixture f;
    f.network->getRootTree().getChildWithName ("Nodes").appendChild (treeOf ("level1", "container.chain"), nullptr);
    f.add ("level2", -1, "level1");
    f.network->getNodeWithId ("level1")->getValueTree().getChildWithName ("Nodes").appendChild (treeOf ("deep", "container.chain"), nullptr);
    f.add ("level3", -1, "deep");
    f.add ("after");

    juce::StringArray visited;
    // The visitor never returns true, so the walk covers the tree, a container before its
    // children, and gives false itself.
    EXPECT_FALSE (f.chain().forEach ([&] (juce::WeakReference<NodeBase> n) { visited.add (n->getId()); return false; }));
    EXPECT_EQ (visited, juce::StringArray ({ "root", "level1", "level2", "deep", "level3", "after" }));

    visited.clear();
    // Returning true at "level3" has to end the walk through three nested containers, so "after"
    // is not visited.
    EXPECT_TRUE (f.chain().forEach ([&] (juce::WeakReference<NodeBase> n) { visited.add (n->getId()); return n->getId() == "level3"; }));
    EXPECT_EQ (visited.joinIntoString (" "), "root level1 level2 deep level3");
}

// Adds a parameter to the root chain through the tree, connects it to a multiplier and then
// changes its range.
TEST (ChainParameters, ContainerParametersFollowTheTreeAndKeepTheirHolder)
{
    ChainFixture f;
    f.network->getRootTree().getChildWithName ("Nodes").appendChild (treeOf ("m", "math.mul"), nullptr);
    auto parameters = f.network->getRootTree().getChildWithName ("Parameters");
    parameters.appendChild (juce::ValueTree ("Parameter", { { "ID", "Macro" }, { "MinValue", 0.0 }, { "MaxValue", 1.0 }, { "Value", 0.5 } }), nullptr);

    auto* macro = dynamic_cast<NodeContainer::MacroParameter*> (f.chain().getParameter ("Macro"));
    ASSERT_NE (macro, nullptr);
    // The address is kept for comparison: connections may change what the holder calls, but the
    // parameter has to keep the same holder.
    auto* holder = macro->getCallbackHolder();
    EXPECT_EQ (macro->getDynamicParameter(), holder);

    auto* m = f.network->getNodeWithId ("m")->getParameter ("Value");
    // An unknown parameter name gives a void result and makes no connection.
    EXPECT_TRUE (f.chain().addModulationConnection ("Nothing", m).isVoid());
    EXPECT_TRUE (f.chain().addModulationConnection ("Macro", m).isObject());
    // Connecting sends the current value on at once: 0.5 of 0 ... 1 arrives as 0.5.
    EXPECT_DOUBLE_EQ (f.network->getNodeWithId ("m")->getParameterValue (0), 0.5);

    // A range change rebuilds the target; the holder stays.
    parameters.getChild (0).setProperty ("MaxValue", 2.0, nullptr);
    EXPECT_EQ (macro->getDynamicParameter(), holder);
    // The value is normalised by the new range, 1 / 2 = 0.5, and then scaled to the target's 0 ...
    // 1, which gives 0.5. With the old range it would arrive as 1.
    macro->setValueSync (1.0);
    EXPECT_DOUBLE_EQ (f.network->getNodeWithId ("m")->getParameterValue (0), 0.5) << "1 of 0 ... 2 scaled into 0 ... 1";

    parameters.removeChild (0, nullptr);
    EXPECT_EQ (f.chain().getNumParameters(), 0);
}

// Sends the same signal through an active, a bypassed and an empty chain, with the probe last in
// the row.
TEST (ChainProcessing, ChildrenProcessInOrderAndABypassedChainPassesTheSignal)
{
    NodePropertyRegistry::ScopedReference registry;
    DspNetwork network (parseNetwork (R"(
<Network ID="n">
  <Node ID="n" FactoryPath="container.chain">
    <Nodes>
      <Node ID="half" FactoryPath="math.mul"><Parameters><Parameter ID="Value" MinValue="0.0" MaxValue="1.0" Value="0.5"/></Parameters></Node>
      <Node ID="plus" FactoryPath="math.add"><Parameters><Parameter ID="Value" MinValue="0.0" MaxValue="1.0" Value="0.25"/></Parameters></Node>
    </Nodes>
  </Node>
</Network>)"), nullptr);
    network.addFactory (new ProbeFamily (&network));
    // The probe is appended after the parse because its family is registered only once the network
    // exists.
    network.getRootTree().getChildWithName ("Nodes").appendChild (treeOf ("probe", "test.probe"), nullptr);
    auto& probe = nodeAs<ProbeNode> (network.getNodeWithId ("probe"));

    network.setNumChannels (1);
    network.prepareToPlay (44100.0, 8);
    auto& chain = nodeAs<ChainNode> (network.getRootNode());

    float samples[8] = { 1, 1, 1, 1, 1, 1, 1, 1 };
    float* channels[] = { samples };
    ProcessData d;
    d.channels = channels;
    d.numChannels = 1;
    d.numSamples = 8;

    chain.process (d);
    EXPECT_FLOAT_EQ (samples[0], 1.75f) << "(1 * 0.5 + 0.25) + 1: each child sees the one before";

    auto event = kobu::KobuEvent (kobu::KobuEvent::Type::NoteOn, 1, 60, 100);
    chain.handleKobuEvent (event);
    EXPECT_EQ (probe.numEvents, 1);

    float frame3[3] = { 1.0f, 1.0f, 1.0f };
    // The frame sizes 1 and 2 are not tied to the prepared channel count: a frame of 2 reaches the
    // child of a chain prepared for one channel, while 3 does not.
    chain.processFrame (frame3, 3);
    EXPECT_EQ (probe.numFrames, 0) << "a frame of 3 reaches no child";
    chain.processFrame (frame3, 2);
    EXPECT_EQ (probe.numFrames, 1);

    chain.getValueTree().setProperty ("Bypassed", true, nullptr);
    // Refilled because the first pass left 1.75 in the samples; d still points at them.
    std::fill (std::begin (samples), std::end (samples), 1.0f);
    chain.process (d);
    chain.handleKobuEvent (event);
    chain.processFrame (frame3, 2);
    EXPECT_FLOAT_EQ (samples[7], 1.0f);
    // The counts are still those from before the bypass, so neither the event nor the frame went
    // through.
    EXPECT_EQ (probe.numEvents, 1);
    EXPECT_EQ (probe.numFrames, 1);

    const int resets = probe.numResets;
    chain.reset();
    EXPECT_EQ (probe.numResets, resets + 1) << "reset reaches the children of a bypassed chain";

    // An empty chain leaves the block as it is.
    DspNetwork empty (juce::ValueTree ("Network", { { "ID", "e" } }), nullptr);
    empty.setNumChannels (1);
    empty.prepareToPlay (44100.0, 8);
    // Uses the block that the bypassed chain left at ones, so an unchanged 1 is expected.
    empty.getRootNode()->process (d);
    EXPECT_FLOAT_EQ (samples[3], 1.0f);
}

} // namespace vantra
