// The moving markers on the cables of container boxes while the network's signal display is
// on: the signal arrows on a container's cables, which level sizes each cable's markers, the
// levels that chains and splits measure while the display is on, and how a chain looks.

#include "../network/NetworkModelHelpers.h"

#include "nodegraph/container/ChainNode.h"
#include "nodegraph/ui/DspNetworkGraph.h"
#include "nodegraph/ui/ParallelNodeComponent.h"
#include "nodegraph/ui/SerialNodeComponent.h"
#include "nodegraph/ui/SignalArrows.h"
#include "support/MessageLoop.h"
#include "support/ReferenceImage.h"
#include "update/PooledUIUpdater.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vantra
{

using namespace modeltest;

namespace
{
    // A chain of two nodes beside a split of two (the split's children halve and add).
    const char* flowNetwork = R"(
<Network ID="flow">
  <Node ID="flow" FactoryPath="container.chain">
    <Nodes>
      <Node ID="half" FactoryPath="math.mul"><Parameters><Parameter ID="Value" MinValue="0.0" MaxValue="1.0" Value="0.5"/></Parameters></Node>
      <Node ID="split" FactoryPath="container.split">
        <Nodes>
          <Node ID="left" FactoryPath="math.mul"><Parameters><Parameter ID="Value" MinValue="0.0" MaxValue="1.0" Value="0.5"/></Parameters></Node>
          <Node ID="right" FactoryPath="math.mul"><Parameters><Parameter ID="Value" MinValue="0.0" MaxValue="1.0" Value="0.0"/></Parameters></Node>
        </Nodes>
      </Node>
    </Nodes>
  </Node>
</Network>)";

    // A horizontal chain of a branch (its second child selected) and a node.
    const char* rowNetwork = R"(
<Network ID="row">
  <Node ID="row" FactoryPath="container.chain">
    <Properties><Property ID="IsVertical" Value="0"/></Properties>
    <Nodes>
      <Node ID="pick" FactoryPath="container.branch">
        <Parameters><Parameter ID="Index" MinValue="0.0" MaxValue="10.0" StepSize="1.0" Value="1.0"/></Parameters>
        <Nodes>
          <Node ID="a" FactoryPath="math.mul"/>
          <Node ID="b" FactoryPath="math.mul"/>
        </Nodes>
      </Node>
      <Node ID="tail" FactoryPath="math.mul"/>
    </Nodes>
  </Node>
</Network>)";

    /** The arrows of a marker path: for each, the two corners of its base and its tip. */
    struct Chevron
    {
        juce::Point<float> a, b, tip;
    };

    std::vector<Chevron> chevronsOf (const juce::Path& p)
    {
        std::vector<Chevron> list;
        std::vector<juce::Point<float>> points;

        for (juce::Path::Iterator it (p); it.next();)
        {
            if (it.elementType == juce::Path::Iterator::startNewSubPath)
                points.clear();

            if (it.elementType == juce::Path::Iterator::closePath)
                continue;

            points.push_back ({ it.x1, it.y1 });

            if (points.size() == 3)
                list.push_back ({ points[0], points[1], points[2] });
        }

        return list;
    }

    /** A graph of the network with fixed flow time, closed before the network goes. */
    struct FlowFixture
    {
        explicit FlowFixture (const char* xml = flowNetwork)
            : network (parseNetwork (xml), nullptr)
        {
            SerialNodeComponent::setFixedFlowTime (0.25f);
            network.setNumChannels (1);
            network.prepareToPlay (44100.0, 8);
            graph = std::make_unique<DspNetworkGraph> (network, &updater);
            graph->resizeNodes();
            kobu::test::dispatchPendingMessages();
        }

        ~FlowFixture()
        {
            graph = nullptr;
            SerialNodeComponent::setFixedFlowTime (-1.0f);
        }

        template <typename T>
        T* boxOf (const juce::String& id)
        {
            return dynamic_cast<T*> (find (graph.get(), id));
        }

        static juce::Component* find (juce::Component* c, const juce::String& id)
        {
            if (auto* nc = dynamic_cast<NodeComponent*> (c); nc != nullptr && nc->getNode() != nullptr && nc->getNode()->getId() == id)
                return c;

            for (auto* child : c->getChildren())
                if (auto* found = find (child, id))
                    return found;

            return nullptr;
        }

        NodeBase& node (const char* id)            { return *network.getNodeWithId (id); }

        NodePropertyRegistry::ScopedReference registry;
        kobu::PooledUIUpdater updater;
        DspNetwork network;
        std::unique_ptr<DspNetworkGraph> graph;
    };
} // namespace

//==============================================================================
TEST (FlowMarkers, TheCablesCarryClosedArrowsWhoseTipsEndAtTheCable)
{
    FlowFixture f;
    f.network.setSignalDisplayEnabled (true);
    f.node ("flow").setSignalLevel (false, 0, 1.0f);

    auto* chain = f.boxOf<SerialNodeComponent> ("flow");
    ASSERT_NE (chain, nullptr);
    const auto points = chain->getCablePoints (0);
    ASSERT_FALSE (points.flows.isEmpty());
    const auto cable = points.flows.getFirst();
    const auto length = cable.getLength();
    ASSERT_GT (length, 12.0f);

    // The flow time puts the first arrow of the input cable half a pixel before its end; the
    // markers follow the time of the last paint.
    SerialNodeComponent::setFixedFlowTime ((length - 0.5f) / 20.0f);
    juce::Image image (juce::Image::ARGB, chain->getWidth(), chain->getHeight(), true);
    juce::Graphics g (image);
    chain->paintEntireComponent (g, false);

    struct Arrow
    {
        std::vector<juce::Point<float>> corners;
        bool closed = false;
    };

    std::vector<Arrow> arrows;

    const auto markers = chain->createFlowMarkers (0);

    for (juce::Path::Iterator it (markers); it.next();)
    {
        if (it.elementType == juce::Path::Iterator::startNewSubPath)
            arrows.push_back ({});

        if (it.elementType == juce::Path::Iterator::closePath)
            arrows.back().closed = true;
        else
            arrows.back().corners.push_back ({ it.x1, it.y1 });
    }

    ASSERT_GE (arrows.size(), (size_t) SignalArrows::getNumArrows (length));

    for (const auto& a : arrows)
    {
        EXPECT_TRUE (a.closed) << "an arrow is a closed triangle";
        EXPECT_EQ (a.corners.size(), 3u);
    }

    // The tip of that arrow is the cable's end, not past it; its base lies on both sides of
    // the cable, 0.75 * the thickness before the arrow's place.
    const auto& first = arrows.front();
    ASSERT_EQ (first.corners.size(), 3u);
    EXPECT_NEAR (first.corners[2].x, cable.getEndX(), 1.0e-3f);
    EXPECT_NEAR (first.corners[2].y, cable.getEndY(), 1.0e-3f);

    const auto d = 0.75f * SerialNodeComponent::getFlowMarkerSize (chain->getFlowDotSize(), 1.0f);
    const auto baseCentre = (first.corners[0] + first.corners[1]) / 2.0f;
    EXPECT_NEAR (baseCentre.getDistanceFrom (cable.getStart()), length - 0.5f - d, 1.0e-3f);
    EXPECT_NEAR (first.corners[0].getDistanceFrom (first.corners[1]), 2.0f * d, 1.0e-3f);
}

TEST (FlowMarkers, TheMarkerSizeFollowsTheLevel)
{
    struct Case { float level, expected; };

    const Case cases[] = {
        { 0.0f,     0.0f },
        { 0.0005f,  0.002f },               // below 0.001 the size tends to 0
        { 0.5f,     4.0f * 0.625f },
        { 1.0f,     4.0f },
        { 3.0f,     4.0f },                 // clamped to full scale
        { -1.0f,    0.0f },
        { std::numeric_limits<float>::quiet_NaN(), 0.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (SerialNodeComponent::getFlowMarkerSize (4.0f, c.level), c.expected, 1.0e-6f) << c.level;
}

TEST (FlowMarkers, EachCableTakesTheLevelOfTheSignalOnIt)
{
    FlowFixture f;
    auto* chain = f.boxOf<SerialNodeComponent> ("flow");
    auto* split = f.boxOf<ParallelNodeComponent> ("split");
    ASSERT_NE (chain, nullptr);
    ASSERT_NE (split, nullptr);

    f.node ("flow").setSignalLevel (false, 0, 0.9f);
    f.node ("half").setSignalLevel (true, 0, 0.45f);
    f.node ("split").setSignalLevel (false, 0, 0.45f);
    f.node ("split").setSignalLevel (true, 0, 0.3f);
    f.node ("left").setSignalLevel (true, 0, 0.2f);
    f.node ("right").setSignalLevel (true, 0, 0.0f);

    // The chain: input, output (from the last child), then between the children; every cable
    // runs down the signal.
    const auto points = chain->getCablePoints (0);
    EXPECT_EQ (points.flowLevels, (juce::Array<float> { 0.9f, 0.3f, 0.45f }));

    for (const auto& line : points.flows)
        EXPECT_LT (line.getStartY(), line.getEndY());

    // The split: into each child at the split's input level, out of it at the child's.
    juce::Array<float> levels;
    split->getCableSegments (0, &levels);
    EXPECT_EQ (levels, (juce::Array<float> { 0.45f, 0.2f, 0.45f, 0.0f }));

    // Off, nothing moves; on, every cable with signal has markers, the silent one none.
    EXPECT_TRUE (chain->createFlowMarkers (0).isEmpty());
    EXPECT_TRUE (split->createFlowMarkers (0).isEmpty());

    f.network.setSignalDisplayEnabled (true);
    EXPECT_FALSE (chain->createFlowMarkers (0).isEmpty());

    const auto splitMarkers = chevronsOf (split->createFlowMarkers (0));
    auto* right = f.boxOf<NodeComponent> ("right");
    ASSERT_NE (right, nullptr);
    const auto rightBox = right->getBounds();

    ASSERT_FALSE (splitMarkers.empty());

    for (const auto& ch : splitMarkers)
        EXPECT_FALSE (ch.tip.y > (float) rightBox.getBottom() && std::abs (ch.tip.x - (float) rightBox.getCentreX()) < 2.0f)
            << "a marker below the silent child";
}

TEST (FlowMarkers, ChainsAndSplitsMeasureTheSignalOnlyWhileTheDisplayIsOn)
{
    NodePropertyRegistry::ScopedReference registry;
    DspNetwork network (parseNetwork (flowNetwork), nullptr);
    network.setNumChannels (1);
    network.prepareToPlay (44100.0, 8);

    float samples[8] = { 0.2f, -0.8f, 0.4f, 0.0f, 0.1f, 0.3f, -0.5f, 0.6f };
    float* channels[] = { samples };

    const auto processOnce = [&]
    {
        const float input[8] = { 0.2f, -0.8f, 0.4f, 0.0f, 0.1f, 0.3f, -0.5f, 0.6f };
        std::copy (std::begin (input), std::end (input), samples);

        ProcessData d;
        d.channels = channels;
        d.numChannels = 1;
        d.numSamples = 8;
        network.getRootNode()->process (d);
    };

    processOnce();
    EXPECT_EQ (network.getRootNode()->getSignalLevel (false, 0), 0.0f) << "the display is off";

    network.setSignalDisplayEnabled (true);
    processOnce();

    struct Case { const char* id; bool output; float expected; };

    // The peak is 0.8; "half" halves it; the split adds its children's 0.4 * 0.5 and 0.
    const Case cases[] = {
        { "flow",  false, 0.8f },
        { "half",  true,  0.4f },
        { "split", false, 0.4f },
        { "left",  true,  0.2f },
        { "right", true,  0.0f },
        { "split", true,  0.2f },
        { "flow",  true,  0.2f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (network.getNodeWithId (c.id)->getSignalLevel (c.output, 0), c.expected, 1.0e-6f)
            << c.id << (c.output ? " out" : " in");

    // The measured processing is the same processing.
    const float expected[8] = { 0.05f, -0.2f, 0.1f, 0.0f, 0.025f, 0.075f, -0.125f, 0.15f };

    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ (samples[i], expected[i]) << i;
}

TEST (FlowMarkers, AChainWithTheSignalDisplayOn)
{
    FlowFixture f;
    f.network.setSignalDisplayEnabled (true);

    f.node ("flow").setSignalLevel (false, 0, 1.0f);
    f.node ("half").setSignalLevel (true, 0, 0.5f);
    f.node ("split").setSignalLevel (false, 0, 0.5f);
    f.node ("left").setSignalLevel (true, 0, 0.25f);
    f.node ("right").setSignalLevel (true, 0, 0.0f);
    f.node ("split").setSignalLevel (true, 0, 0.25f);
    f.node ("flow").setSignalLevel (true, 0, 0.25f);

    struct Backdrop : public juce::Component
    {
        void paint (juce::Graphics& g) override    { g.fillAll (juce::Colour (0xff1d1d1d)); }
    };

    Backdrop view;
    view.addAndMakeVisible (*f.graph);
    f.graph->setTopLeftPosition (0, 0);
    view.setSize (f.graph->getWidth(), f.graph->getHeight());

    EXPECT_MATCHES_REFERENCE_IMAGES (view, "chain-with-signal-display");
}

TEST (FlowMarkers, BranchesAndHorizontalChainsDrawNoMarkers)
{
    FlowFixture f (rowNetwork);
    auto* row = f.boxOf<ParallelNodeComponent> ("row");
    auto* pick = f.boxOf<ParallelNodeComponent> ("pick");
    ASSERT_NE (row, nullptr);
    ASSERT_NE (pick, nullptr);

    f.node ("row").setSignalLevel (false, 0, 0.9f);
    f.node ("pick").setSignalLevel (false, 0, 0.9f);
    f.node ("a").setSignalLevel (true, 0, 0.7f);
    f.node ("b").setSignalLevel (true, 0, 0.4f);
    f.node ("pick").setSignalLevel (true, 0, 0.4f);
    f.node ("tail").setSignalLevel (true, 0, 0.9f);

    // The row: into its first child, out of its last, then between them; no cable carries a
    // level.
    juce::Array<float> levels;
    EXPECT_EQ (row->getCableSegments (0, &levels).size(), 3);
    EXPECT_EQ (levels, (juce::Array<float> { -1.0f, -1.0f, -1.0f }));

    // The branch: into the selected child and out of it, without levels either.
    levels.clear();
    EXPECT_EQ (pick->getCableSegments (0, &levels).size(), 2);
    EXPECT_EQ (levels, (juce::Array<float> { -1.0f, -1.0f }));

    // With signal on every cable and the display on, neither moves anything, and both paint
    // the same as with the display off.
    auto paintOf = [] (juce::Component& c)
    {
        juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
        juce::Graphics g (image);
        c.paint (g);
        return image;
    };

    const auto rowBefore = paintOf (*row), pickBefore = paintOf (*pick);
    f.network.setSignalDisplayEnabled (true);
    EXPECT_TRUE (pick->createFlowMarkers (0).isEmpty());
    EXPECT_TRUE (row->createFlowMarkers (0).isEmpty());

    const auto samePixels = [] (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;

        return true;
    };

    EXPECT_TRUE (samePixels (rowBefore, paintOf (*row)));
    EXPECT_TRUE (samePixels (pickBefore, paintOf (*pick)));

    // A split beside them still moves its markers.
    FlowFixture split;
    split.network.setSignalDisplayEnabled (true);
    split.node ("split").setSignalLevel (false, 0, 0.5f);
    split.node ("left").setSignalLevel (true, 0, 0.5f);
    auto* splitBox = split.boxOf<ParallelNodeComponent> ("split");
    ASSERT_NE (splitBox, nullptr);
    EXPECT_FALSE (splitBox->createFlowMarkers (0).isEmpty());
}

} // namespace vantra
