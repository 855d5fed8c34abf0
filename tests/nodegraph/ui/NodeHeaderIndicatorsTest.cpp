// What a node header shows beside its name: the MIDI icon of a node that handles events
// (bright where events reach it), the CPU share while the network shows it, and the
// parameter button that the graph's root container offers even when it is locked.

#include "NodeBoxTestNodes.h"

#include "nodegraph/container/MidiChainNode.h"
#include "nodegraph/container/NoMidiChainNode.h"
#include "nodegraph/ui/DefaultParameterNodeComponent.h"
#include "nodegraph/ui/DspNetworkGraph.h"

#include <gtest/gtest.h>

namespace vantra
{

using namespace boxtest;

namespace
{
    /** A test node that says it handles events. */
    struct EventNode : public TestWrapperNode
    {
        using TestWrapperNode::TestWrapperNode;
        bool isProcessingKobuEvent() const override { return true; }
    };

    /** The brightest pixel of the header square left of the delete button's. */
    float brightestInIconSquare (NodeComponent& box)
    {
        auto& header = box.getHeader();
        juce::Image image (juce::Image::ARGB, header.getWidth(), header.getHeight(), true);
        {
            juce::Graphics g (image);
            header.paint (g);
        }

        const auto h = header.getHeight();
        float brightest = 0.0f;

        for (int y = 4; y < h - 4; ++y)
            for (int x = header.getWidth() - 2 * h + 4; x < header.getWidth() - h - 4; ++x)
                brightest = juce::jmax (brightest, image.getPixelAt (x, y).getBrightness());

        return brightest;
    }
} // namespace

TEST (NodeHeaderIndicators, TheMidiIconIsBrightInsideAMidiChainAndDimElsewhere)
{
    ChainNetwork net;
    kobu::PooledUIUpdater updater;

    NodeBase::Ptr midiChain (new MidiChainNode (&net.network, juce::ValueTree ("Node", { { "ID", "mc" }, { "FactoryPath", "container.midichain" } })));
    NodeBase::Ptr noMidiChain (new NoMidiChainNode (&net.network, juce::ValueTree ("Node", { { "ID", "nm" }, { "FactoryPath", "container.no_midi" } })));
    midiChain->setParentNode (net.network.getRootNode());
    noMidiChain->setParentNode (midiChain.get());

    const auto make = [&] (const char* id, bool events, NodeBase* parent)
    {
        const juce::ValueTree tree ("Node", { { "ID", id }, { "FactoryPath", "test.wrapper" } });
        NodeBase::Ptr n (events ? new EventNode (&net.network, tree, 0) : new TestWrapperNode (&net.network, tree, 0));
        n->setParentNode (parent);
        return n;
    };

    const auto brightness = [&] (NodeBase* n)
    {
        DefaultParameterNodeComponent box (n, &updater);
        box.setBounds (0, 0, 300, 100);
        return brightestInIconSquare (box);
    };

    const auto plain = brightness (make ("plain", false, midiChain.get()).get());
    const auto inMidi = brightness (make ("inMidi", true, midiChain.get()).get());
    const auto inRoot = brightness (make ("inRoot", true, net.network.getRootNode()).get());
    const auto shielded = brightness (make ("shielded", true, noMidiChain.get()).get());

    EXPECT_GT (inMidi, plain + 0.2f) << "the icon at half opacity";
    EXPECT_GT (inRoot, plain + 0.02f) << "a dim icon where no events arrive";
    EXPECT_GT (inMidi, inRoot + 0.2f);
    EXPECT_NEAR (shielded, inRoot, 0.02f) << "a chain that keeps events out dims it";
}

TEST (NodeHeaderIndicators, TheTitleShowsTheCpuShareWhileTheNetworkShowsIt)
{
    ChainNetwork net;
    auto node = net.makeNode ("osc", 0);
    node->getValueTree().setProperty ("Name", "osc", nullptr);

    PrepareSpecs specs;
    specs.sampleRate = 44100.0;
    specs.blockSize = 441;          // 10 ms
    specs.numChannels = 2;
    node->prepare (specs);
    node->setLastProcessingTime (2.5);

    DefaultParameterNodeComponent box (node.get(), nullptr);
    EXPECT_EQ (box.getHeader().getTitle(), "osc");

    net.network.setCpuDisplayEnabled (true);
    EXPECT_EQ (box.getHeader().getTitle(), "osc - 25.0%");

    node->prepare (specs);
    EXPECT_EQ (box.getHeader().getTitle(), "osc - 0.0%") << "prepare clears the time";

    auto unprepared = net.makeNode ("idle", 0);
    unprepared->getValueTree().setProperty ("Name", "idle", nullptr);
    DefaultParameterNodeComponent idle (unprepared.get(), nullptr);
    EXPECT_EQ (idle.getHeader().getTitle(), "idle") << "no share without a sample rate and block size";
}

TEST (NodeHeaderIndicators, TheGraphsLockedRootContainerOffersTheParameterButton)
{
    ChainNetwork net;
    kobu::PooledUIUpdater updater;
    auto* root = net.network.getRootNode();
    root->getValueTree().setProperty ("Locked", true, nullptr);

    DspNetworkGraph graph (net.network, &updater);
    graph.rebuildNodes();
    auto* rootBox = graph.getRootComponent();
    ASSERT_NE (rootBox, nullptr);
    EXPECT_TRUE (rootBox->getHeader().getParameterButton().isVisible());
    EXPECT_FALSE (dynamic_cast<NodeContainer*> (root)->isLayoutFlagRaised()) << "restored after the build";

    // Outside the graph's build a locked container's header has none.
    DefaultParameterNodeComponent plain (root, &updater);
    EXPECT_FALSE (plain.getHeader().getParameterButton().isVisible());
}

} // namespace vantra
