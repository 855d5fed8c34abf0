// What a node header shows beside its name: the MIDI icon of a node that handles events
// (bright where events reach it), the CPU share while the network shows it (timed by every
// kind of container, switched from the network toolbar), and the parameter button that the
// graph's root container offers even when it is locked.

#include "NodeBoxTestNodes.h"

#include "nodegraph/container/MidiChainNode.h"
#include "nodegraph/container/NoMidiChainNode.h"
#include "nodegraph/ui/DefaultParameterNodeComponent.h"
#include "nodegraph/ui/DspNetworkGraph.h"
#include "nodegraph/ui/DspNetworkToolbar.h"
#include "nodegraph/NodeFactory.h"
#include "support/MessageLoop.h"
#include "ui/widgets/ZoomableViewport.h"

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
        // This answer is all that sets the node apart from a TestWrapperNode, so a brighter header
        // under the same parent must come from the icon.
        bool isProcessingKobuEvent() const override { return true; }
    };

    /** The brightest pixel of the header square left of the delete button's. */
    float brightestInIconSquare (NodeComponent& box)
    {
        // The header is painted directly into an image of its own size, so the caller has to give
        // the box its bounds first.
        auto& header = box.getHeader();
        juce::Image image (juce::Image::ARGB, header.getWidth(), header.getHeight(), true);
        {
            // The graphics context ends with this scope, so the drawing is complete before the
            // pixels are read.
            juce::Graphics g (image);
            header.paint (g);
        }

        const auto h = header.getHeight();
        float brightest = 0.0f;

        // The scan stays 4 pixels inside the square, so its edges and the neighbouring button do
        // not count. For a header 300 wide and 24 high it reads x from 256 to 271 and y from 4 to
        // 19. A header of 8 pixels or less leaves nothing to scan and gives 0.
        for (int y = 4; y < h - 4; ++y)
            for (int x = header.getWidth() - 2 * h + 4; x < header.getWidth() - h - 4; ++x)
                brightest = juce::jmax (brightest, image.getPixelAt (x, y).getBrightness());

        return brightest;
    }

    /** A node that spends at least busyMilliseconds in every block and busyFrameMilliseconds
        in every frame it processes.
    */
    struct BusyNode : public TestWrapperNode
    {
        // In a block of 441 samples at 44100 Hz, which lasts 10 ms, this is a share of at least
        // 20%.
        static constexpr double busyMilliseconds = 2.0;
        // Over 441 frames this adds up to 4.41 ms, a share of 44.1%. The share is the same for
        // other block sizes, since time and block length grow together.
        static constexpr double busyFrameMilliseconds = 0.01;

        BusyNode (DspNetwork* n, juce::ValueTree tree) : TestWrapperNode (n, std::move (tree), 0) {}

        // Block containers reach the node here and frame containers reach it through processFrame,
        // so both have to spend time or one kind of container would show no load.
        void process (ProcessData&) override                { spinFor (busyMilliseconds); }
        void processFrame (float*, int) override            { spinFor (busyFrameMilliseconds); }

        // Spins on the clock instead of sleeping, so the call lasts at least the given time. A
        // busy machine can only make it longer, which is why the tests check lower bounds.
        void spinFor (double milliseconds)
        {
            const auto start = juce::Time::getMillisecondCounterHiRes();

            while (juce::Time::getMillisecondCounterHiRes() - start < milliseconds)
                ++spins;
        }

        // Besides keeping the loop busy, the count proves that a container really ran the node,
        // whether or not it was timed.
        std::atomic<int> spins { 0 };
    };

    /** The family "timing" with the node "busy". */
    struct BusyFactory : public NodeFactory
    {
        explicit BusyFactory (DspNetwork* n) : NodeFactory (n)
        {
            // The name joins the factory's id to form the path "timing.busy", under which the test
            // below adds the node to a container.
            registerNode ("busy", [] (DspNetwork* network, juce::ValueTree tree) -> NodeBase* { return new BusyNode (network, tree); });
        }

        juce::Identifier getId() const override { static const juce::Identifier id ("timing"); return id; }
    };

    /** The number in a title that ends in " - x.y%", or -1. */
    double shareIn (const juce::String& title)
    {
        // A title without a share, such as "osc", gives -1, which fails a comparison with a
        // positive minimum instead of passing as 0%.
        if (! title.endsWith ("%") || ! title.contains (" - "))
            return -1.0;

        // Reading from the last " - " keeps a node name that contains the same separator out of
        // the number: "a - b - 25.0%" gives 25.0.
        return title.fromLastOccurrenceOf (" - ", false, false).upToLastOccurrenceOf ("%", false, false).getDoubleValue();
    }

    /** Set on a component without a window, it collects the areas that repaints reach. */
    struct RepaintRecorder : public juce::CachedComponentImage
    {
        void paint (juce::Graphics&) override {}
        // Returning true lets JUCE pass the repaint on as usual; false would end it here. A full
        // repaint comes without an area, hence the separate flag.
        bool invalidateAll() override                       { all = true; return true; }
        bool invalidate (const juce::Rectangle<int>& area) override { areas.add (area); return true; }
        void releaseResources() override {}

        // The collected areas count together, so several partial repaints that jointly cover the
        // area are enough.
        bool covers (juce::Rectangle<int> area) const       { return all || areas.containsRectangle (area); }
        void clear()                                        { all = false; areas.clear(); }

        bool all = false;
        juce::RectangleList<int> areas;
    };
} // namespace

// Four nodes are compared: one without events and three that handle them, inside a MIDI chain,
// directly under the root and behind a chain that blocks events.
TEST (NodeHeaderIndicators, TheMidiIconIsBrightInsideAMidiChainAndDimElsewhere)
{
    ChainNetwork net;
    kobu::PooledUIUpdater updater;

    NodeBase::Ptr midiChain (new MidiChainNode (&net.network, juce::ValueTree ("Node", { { "ID", "mc" }, { "FactoryPath", "container.midichain" } })));
    NodeBase::Ptr noMidiChain (new NoMidiChainNode (&net.network, juce::ValueTree ("Node", { { "ID", "nm" }, { "FactoryPath", "container.no_midi" } })));
    // The chains are nested root, MIDI chain, no-MIDI chain. A node in the innermost one therefore
    // still has a MIDI chain further up, and its icon is dim only if the blocking chain in between
    // is respected.
    midiChain->setParentNode (net.network.getRootNode());
    noMidiChain->setParentNode (midiChain.get());

    const auto make = [&] (const char* id, bool events, NodeBase* parent)
    {
        const juce::ValueTree tree ("Node", { { "ID", id }, { "FactoryPath", "test.wrapper" } });
        // An EventNode pointer converts to a TestWrapperNode pointer, which gives the conditional
        // a single type. The Ptr then holds the new node by reference count.
        NodeBase::Ptr n (events ? new EventNode (&net.network, tree, 0) : new TestWrapperNode (&net.network, tree, 0));
        n->setParentNode (parent);
        return n;
    };

    const auto brightness = [&] (NodeBase* n)
    {
        DefaultParameterNodeComponent box (n, &updater);
        // The header gets its size from the box, and the icon square is measured from the header's
        // right edge, so the bounds come before the painting.
        box.setBounds (0, 0, 300, 100);
        return brightestInIconSquare (box);
    };

    // The Ptr returned by make lives until the end of the whole statement, so the node outlasts
    // the box that brightness builds for it. This first value is the baseline: the same square
    // without an icon.
    const auto plain = brightness (make ("plain", false, midiChain.get()).get());
    const auto inMidi = brightness (make ("inMidi", true, midiChain.get()).get());
    const auto inRoot = brightness (make ("inRoot", true, net.network.getRootNode()).get());
    const auto shielded = brightness (make ("shielded", true, noMidiChain.get()).get());

    // Brightness runs from 0 to 1, so 0.2 is about 51 steps of an 8-bit channel, while the 0.02
    // used for the dim icon is about 5.
    EXPECT_GT (inMidi, plain + 0.2f) << "the icon at half opacity";
    EXPECT_GT (inRoot, plain + 0.02f) << "a dim icon where no events arrive";
    EXPECT_GT (inMidi, inRoot + 0.2f);
    // The tolerance works in both directions: the shielded icon may not be bright, and because
    // inRoot lies more than 0.02 above the baseline, it may not be missing either.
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
    // The order matters: prepare resets the measured time, so the time is set after it.
    node->prepare (specs);
    // 2.5 ms out of a block of 10 ms gives the 25.0% expected below.
    node->setLastProcessingTime (2.5);

    // No updater is passed, so no timer tick refreshes this box. The titles below change because
    // getTitle works out its text when asked.
    DefaultParameterNodeComponent box (node.get(), nullptr);
    EXPECT_EQ (box.getHeader().getTitle(), "osc");

    net.network.setCpuDisplayEnabled (true);
    EXPECT_EQ (box.getHeader().getTitle(), "osc - 25.0%");

    node->prepare (specs);
    EXPECT_EQ (box.getHeader().getTitle(), "osc - 0.0%") << "prepare clears the time";

    // The CPU display is still on at this point, so the missing share comes from the missing specs
    // alone: without a sample rate and block size there is no block length to divide by.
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
    // The container is locked before the graph builds its boxes, so the button has to appear in
    // spite of the lock.
    root->getValueTree().setProperty ("Locked", true, nullptr);

    DspNetworkGraph graph (net.network, &updater);
    graph.rebuildNodes();
    auto* rootBox = graph.getRootComponent();
    ASSERT_NE (rootBox, nullptr);
    EXPECT_TRUE (rootBox->getHeader().getParameterButton().isVisible());
    // The flag belongs to the container node and not to its box, so it would outlive the build if
    // it were not lowered again. It has to be down here for the next check to show a header made
    // outside a build.
    EXPECT_FALSE (dynamic_cast<NodeContainer*> (root)->isLayoutFlagRaised()) << "restored after the build";

    // Outside the graph's build a locked container's header has none.
    DefaultParameterNodeComponent plain (root, &updater);
    // This box shows the same locked node as the graph's root box, so the difference lies in where
    // it was built.
    EXPECT_FALSE (plain.getHeader().getParameterButton().isVisible());
}


TEST (NodeHeaderIndicators, TheMidiIconIsBrightEverywhereInAPolyphonicNetworkButBehindANoMidiChain)
{
    // Declared before the network, the registry reference is released after the network is
    // destroyed.
    NodePropertyRegistry::ScopedReference registry;
    DspNetwork network (juce::ValueTree ("Network", { { "ID", "poly" } },
                                         { juce::ValueTree ("Node", { { "ID", "poly" }, { "FactoryPath", "container.chain" } }) }),
                        nullptr, true);
    // The last constructor argument makes the network polyphonic. The rest of the test depends on
    // it, so a network with a single voice stops here.
    ASSERT_TRUE (network.isPolyphonic());
    kobu::PooledUIUpdater updater;

    NodeBase::Ptr noMidiChain (new NoMidiChainNode (&network, juce::ValueTree ("Node", { { "ID", "nm" }, { "FactoryPath", "container.no_midi" } })));
    noMidiChain->setParentNode (network.getRootNode());

    const auto brightness = [&] (const char* id, bool events, NodeBase* parent)
    {
        const juce::ValueTree tree ("Node", { { "ID", id }, { "FactoryPath", "test.wrapper" } });
        NodeBase::Ptr n (events ? new EventNode (&network, tree, 0) : new TestWrapperNode (&network, tree, 0));
        // The parent is set before the box is made and painted, because the icon's brightness
        // depends on the containers above the node.
        n->setParentNode (parent);

        DefaultParameterNodeComponent box (n.get(), &updater);
        box.setBounds (0, 0, 300, 100);
        return brightestInIconSquare (box);
    };

    const auto plain = brightness ("plain", false, network.getRootNode());
    const auto inRoot = brightness ("inRoot", true, network.getRootNode());
    const auto shielded = brightness ("shielded", true, noMidiChain.get());

    // In the monophonic network above, a node under the root only had to exceed the baseline by
    // 0.02. Here the same position needs the full 0.2.
    EXPECT_GT (inRoot, plain + 0.2f) << "half opacity without a MIDI chain: the voices bring the events";
    EXPECT_GT (shielded, plain + 0.02f) << "still drawn behind the chain that keeps events out";
    EXPECT_GT (inRoot, shielded + 0.2f) << "but dim there";
}

TEST (NodeHeaderIndicators, EveryContainerKindTimesItsChildForTheTitle)
{
    // Frame containers run their children frame by frame: the time of all frames, against
    // the block size the child was prepared for.
    struct Case { const char* path; const char* parameters; bool frames; };

    // The parameters are XML pasted into the container's element; only branch and clone bring
    // some. Index 0 is the position of the busy node, the only child, and NumClones is held at 1
    // by its range.
    const Case cases[] = {
        { "container.chain", "", false },
        { "container.split", "", false },
        { "container.multi", "", false },
        { "container.branch", "<Parameter ID=\"Index\" MinValue=\"0.0\" MaxValue=\"10.0\" StepSize=\"1.0\" Value=\"0.0\"/>", false },
        { "container.clone", "<Parameter ID=\"NumClones\" MinValue=\"1.0\" MaxValue=\"1.0\" StepSize=\"1.0\" Value=\"1.0\"/>"
                             "<Parameter ID=\"SplitSignal\" MinValue=\"0.0\" MaxValue=\"2.0\" StepSize=\"1.0\" Value=\"0.0\"/>", false },
        { "container.midichain", "", false },
        { "container.no_midi", "", false },
        { "container.soft_bypass", "", false },
        { "container.modchain", "", false },
        { "container.frame2_block", "", true },
        { "container.framex_block", "", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        NodePropertyRegistry::ScopedReference registry;

        // The container starts out empty: the network builds its nodes in its constructor, when
        // the factory for "timing.busy" is not registered yet.
        const auto xml = juce::String ("<Network ID=\"cpu\"><Node ID=\"cpu\" FactoryPath=\"container.chain\"><Nodes>"
                                       "<Node ID=\"box\" FactoryPath=\"") + c.path + "\"><Parameters>" + c.parameters
                         + "</Parameters><Nodes/></Node></Nodes></Node></Network>";

        DspNetwork network (juce::ValueTree::fromXml (xml), nullptr);
        // The factory has to be added before the child's tree, or the network could not make a
        // node for that path.
        network.addFactory (new BusyFactory (&network));

        auto* box = network.getNodeWithId ("box");
        ASSERT_NE (dynamic_cast<NodeContainer*> (box), nullptr);
        // Appending the tree is enough: the network responds by creating the node, which the next
        // lookup finds.
        box->getValueTree().getChildWithName ("Nodes").appendChild (juce::ValueTree ("Node", { { "ID", "busy" }, { "FactoryPath", "timing.busy" } }), nullptr);

        auto* busy = dynamic_cast<BusyNode*> (network.getNodeWithId ("busy"));
        ASSERT_NE (busy, nullptr);
        ASSERT_EQ (busy->getParentNode(), box);

        network.setNumChannels (2);
        // Preparing comes after the child was added, so that the child receives a sample rate and
        // block size too.
        network.prepareToPlay (44100.0, 441);

        float left[441] = {}, right[441] = {};
        float* channels[] = { left, right };
        // Runs one block through the root, with as many samples and channels as the network was
        // prepared for. The containers process the two arrays in place.
        const auto processOnce = [&]
        {
            ProcessData d;
            d.channels = channels;
            d.numChannels = 2;
            d.numSamples = 441;
            network.getRootNode()->process (d);
        };

        DefaultParameterNodeComponent header (busy, nullptr);
        // The first block runs with the display off. The spin count shows that the child ran, so a
        // time of 0 means it was not timed, not that it was skipped.
        processOnce();
        ASSERT_GT (busy->spins.load(), 0) << "the child runs";
        EXPECT_EQ (busy->getLastProcessingTime(), 0.0) << "no timing while the display is off";

        network.setCpuDisplayEnabled (true);
        processOnce();

        // At least the time the child spent, against the block it was prepared for.
        const auto specs = busy->getCurrentSpecs();
        // Both values are divisors in the share below, so the test stops if the child was never
        // prepared.
        ASSERT_GT (specs.sampleRate, 0.0);
        ASSERT_GT (specs.blockSize, 0);
        const auto leastTime = c.frames ? BusyNode::busyFrameMilliseconds * specs.blockSize : BusyNode::busyMilliseconds;
        // A child prepared for 441 samples in a block container gives 2 ms / 10 ms = 20%. In a
        // frame container the block size cancels out: 0.01 ms for each sample at 44100 Hz gives
        // 44.1%.
        const auto least = leastTime * 0.001 / ((double) specs.blockSize / specs.sampleRate) * 100.0;

        EXPECT_GE (busy->getLastProcessingTime(), leastTime);
        // The title shows one decimal, so rounding may take up to 0.05 off the share: 20.04 reads
        // as 20.0.
        EXPECT_GE (shareIn (header.getHeader().getTitle()), least - 0.05) << header.getHeader().getTitle();
        EXPECT_TRUE (header.getHeader().getTitle().startsWith ("busy - "));
    }
}

TEST (NodeHeaderIndicators, TheHeadersRepaintAtEachTickOfThePooledTimer)
{
    NodePropertyRegistry::ScopedReference registry;
    DspNetwork network (juce::ValueTree::fromXml ("<Network ID=\"cpu\"><Node ID=\"cpu\" FactoryPath=\"container.chain\"><Nodes>"
                                                  "<Node ID=\"gain\" FactoryPath=\"math.mul\"/></Nodes></Node></Network>"),
                        nullptr);
    ASSERT_NE (network.getNodeWithId ("gain"), nullptr);
    network.setNumChannels (2);
    network.prepareToPlay (44100.0, 441);
    network.setCpuDisplayEnabled (true);

    kobu::PooledUIUpdater updater;
    DspNetworkGraph graph (network, &updater);
    // A JUCE component starts invisible and ignores repaints until it is shown, so without this
    // the recorder would collect nothing.
    graph.setVisible (true);
    graph.rebuildNodes();
    // Runs what building the boxes has posted, so that it does not arrive in the middle of the
    // measurement.
    kobu::test::dispatchPendingMessages();

    NodeComponent* gainBox = nullptr;
    DspNetworkGraph::forEachNodeComponent (&graph, [&] (NodeComponent& c)
    {
        if (c.getNode() != nullptr && c.getNode()->getId() == "gain")
            gainBox = &c;

        return gainBox != nullptr;
    });

    ASSERT_NE (gainBox, nullptr);
    auto& header = gainBox->getHeader();
    // The graph has no window, so its children do not count as showing; being visible is enough
    // here.
    ASSERT_TRUE (header.isShowing() || header.isVisible());
    // The recorder sits on the graph and receives areas in the graph's coordinates, so the
    // header's area is converted to them.
    const auto headerArea = graph.getLocalArea (&header, header.getLocalBounds());
    ASSERT_FALSE (headerArea.isEmpty());

    auto* recorder = new RepaintRecorder();
    // The graph takes ownership of the recorder, so the raw pointer is good only until another
    // image is set.
    graph.setCachedComponentImage (recorder);
    // Setting the image repaints the whole graph by itself. Clearing drops that repaint, so that
    // what is recorded next comes from the tick.
    recorder->clear();

    network.getNodeWithId ("gain")->setLastProcessingTime (1.0);
    // The tick is called by hand, so the test does not wait for the timer. The time set just
    // before, 1 ms of a 10 ms block, gives the 10.0%.
    updater.timerCallback();
    EXPECT_TRUE (recorder->covers (headerArea)) << "the share is drawn again at the tick";
    EXPECT_TRUE (header.getTitle().endsWith (" - 10.0%")) << header.getTitle();

    // Deletes the recorder while the graph is still intact.
    graph.setCachedComponentImage (nullptr);
}

TEST (NodeHeaderIndicators, TheToolbarsProfileButtonSwitchesTheCpuDisplay)
{
    ChainNetwork net;
    kobu::PooledUIUpdater updater;
    kobu::ZoomableViewport viewport;
    viewport.setSize (900, 700);
    auto ownedGraph = std::make_unique<DspNetworkGraph> (net.network, &updater);
    // The reference is taken before the pointer moves into the viewport. The graph object itself
    // stays where it is, so the reference remains good while the viewport holds it.
    auto& graph = *ownedGraph;
    viewport.setContent (std::move (ownedGraph));
    graph.resizeNodes();

    // One toolbar is made from the network and one from its graph. Both switch the same flag on
    // the same network, so they are expected to behave alike.
    DspNetworkToolbar plainBar (net.network), graphBar (graph);

    for (auto* bar : { &plainBar, &graphBar })
    {
        auto& button = bar->getProfileButton();
        EXPECT_EQ (button.getComponentID(), "profile");
        EXPECT_EQ (bar->getButton ("profile"), &button);

        // Right of the signal switch.
        const auto children = bar->getChildren();
        // The order of the children stands for the order on the bar. A button that is not a child
        // has index -1 and cannot pass, as the right side is at least 0.
        EXPECT_EQ (children.indexOf (&button), children.indexOf (&bar->getSignalButton()) + 1);

        // The previous round leaves the display on, so each toolbar starts from a known state.
        net.network.setCpuDisplayEnabled (false);
        bar->updateButtons();
        EXPECT_FALSE (button.getToggleState());

        button.triggerClick();
        // A triggered click is delivered as a message, so nothing has changed until the queue has
        // run.
        kobu::test::dispatchPendingMessages();
        EXPECT_TRUE (net.network.isCpuDisplayEnabled());
        EXPECT_TRUE (button.getToggleState());

        button.triggerClick();
        kobu::test::dispatchPendingMessages();
        EXPECT_FALSE (net.network.isCpuDisplayEnabled());

        // Switched elsewhere, the bar shows the flag once it looks again.
        net.network.setCpuDisplayEnabled (true);
        bar->updateButtons();
        EXPECT_TRUE (button.getToggleState());
    }
}

} // namespace vantra
