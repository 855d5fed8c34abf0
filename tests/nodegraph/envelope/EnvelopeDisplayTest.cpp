// The envelope displays: the attack/release and AHDSR displays that the family's editors
// make for the nodes (layouts, the output handles' labels, which go empty once the node is
// gone), the attack/release curve with its marker, the AHDSR graph's shape, sections and
// rebuilds, the slot number of an external buffer, and painting, all headless into images.

#include "EnvelopeTestHelpers.h"

#include "nodegraph/data/AhdsrRingBufferProperties.h"
#include "nodegraph/envelope/ahdsr.h"
#include "nodegraph/envelope/simple_ar.h"
#include "nodegraph/envelope/ui/AhdsrGraph.h"
#include "nodegraph/envelope/ui/ahdsr_display.h"
#include "nodegraph/envelope/ui/env_display.h"
#include "nodegraph/interpreted/WrapperNode.h"
#include "support/ComponentImage.h"
#include "support/MessageLoop.h"
#include "support/RecordingGraphics.h"
#include "update/PooledUIUpdater.h"

#include <memory>
#include <utility>
#include <vector>

namespace vantra::envelope_tests
{

using envelope::dynamic::ahdsr_display;
using envelope::dynamic::env_display;

struct EnvelopeDisplay : public ::testing::Test
{
    void SetUp() override
    {
        envelope::Factory::installEditors();
    }

    template <class DisplayType>
    std::unique_ptr<DisplayType> createFor (EnvelopeTestNetwork& n)
    {
        auto* c = dynamic_cast<WrapperNode&> (*n.node).createExtraComponent (&updater);
        auto* typed = dynamic_cast<DisplayType*> (c);

        if (typed == nullptr)
            delete c;

        return std::unique_ptr<DisplayType> (typed);
    }

    juce::ScopedJuceInitialiser_GUI gui;
    kobu::PooledUIUpdater updater;
};

TEST_F (EnvelopeDisplay, AttackReleaseLayout)
{
    EnvelopeTestNetwork n ("envelope.simple_ar", true);
    auto d = createFor<env_display> (n);
    ASSERT_NE (d, nullptr);

    struct Case { int w, h; juce::Rectangle<int> visualiser, cv, gate; };
    const Case cases[] = {
        { 300, 84, { 0, 0, 200, 74 }, { 210, 0, 90, 32 }, { 210, 42, 90, 32 } },
        { 80, 84, { 0, 0, 0, 74 }, { 10, 0, 70, 32 }, { 10, 42, 70, 32 } },
        { 300, 30, { 0, 0, 200, 20 }, { 210, 0, 90, 20 }, { 210, 20, 90, 0 } },
    };

    EXPECT_EQ (d->getBounds(), juce::Rectangle<int> (0, 0, 300, 84));

    for (const auto& c : cases)
    {
        d->setSize (c.w, c.h);
        EXPECT_EQ (d->getVisualiser().getBounds(), c.visualiser) << c.w << " x " << c.h;
        EXPECT_EQ (d->getCvHandle().getBounds(), c.cv) << c.w << " x " << c.h;
        EXPECT_EQ (d->getGateHandle().getBounds(), c.gate) << c.w << " x " << c.h;
    }
}

TEST_F (EnvelopeDisplay, AhdsrLayout)
{
    EnvelopeTestNetwork n ("envelope.ahdsr");
    auto d = createFor<ahdsr_display> (n);
    ASSERT_NE (d, nullptr);

    EXPECT_EQ (d->getBounds(), juce::Rectangle<int> (0, 0, 200, 100));
    EXPECT_EQ (d->getGraphEditor().getBounds(), juce::Rectangle<int> (0, 0, 90, 90));
    EXPECT_EQ (d->getCvHandle().getBounds(), juce::Rectangle<int> (100, 0, 100, 32));
    EXPECT_EQ (d->getGateHandle().getBounds(), juce::Rectangle<int> (100, 58, 100, 32));

    // Inside the editor: the graph the full height, the slot button bottom right.
    auto& editor = d->getGraphEditor();
    EXPECT_NE (dynamic_cast<kobu::AhdsrGraph*> (editor.getDisplay()), nullptr);
    EXPECT_EQ (editor.getGraphBounds(), juce::Rectangle<int> (0, 0, 62, 90));
    EXPECT_EQ (editor.getSlotButton().getBounds(), juce::Rectangle<int> (65, 65, 22, 22));
    EXPECT_EQ (editor.getDragHandle(), nullptr);

    d->setSize (105, 100);
    EXPECT_EQ (d->getGraphEditor().getWidth(), 0);
    EXPECT_EQ (d->getCvHandle().getBounds(), juce::Rectangle<int> (5, 0, 100, 32));
    d->setSize (90, 100);
    EXPECT_EQ (d->getCvHandle().getBounds(), juce::Rectangle<int> (0, 0, 90, 32));
}

TEST_F (EnvelopeDisplay, HandlesAreLabelledByTheNodeTypeUntilTheNodeIsGone)
{
    for (const auto* path : { "envelope.simple_ar", "envelope.ahdsr" })
    {
        SCOPED_TRACE (path);
        EnvelopeTestNetwork n (path);
        std::unique_ptr<envelope::dynamic::envelope_display_base> d (
            dynamic_cast<envelope::dynamic::envelope_display_base*> (dynamic_cast<WrapperNode&> (*n.node).createExtraComponent (&updater)));
        ASSERT_NE (d, nullptr);

        EXPECT_EQ (d->getCvHandle().getText(), "CV");
        EXPECT_EQ (d->getGateHandle().getText(), "Gate");
        EXPECT_EQ (d->getOutputName (2), "");

        // A second display of the same type shows the same names.
        std::unique_ptr<juce::Component> other (dynamic_cast<WrapperNode&> (*n.node).createExtraComponent (&updater));
        EXPECT_EQ (dynamic_cast<envelope::dynamic::envelope_display_base&> (*other).getOutputName (1), "Gate");

        n.network = nullptr;
        EXPECT_EQ (d->getCvHandle().getText(), "");
        EXPECT_EQ (d->getGateHandle().getText(), "");
        kobu::test::paintIntoImage (*d);
    }

    // Without an envelope at all.
    env_display orphan (nullptr, &updater);
    EXPECT_EQ (orphan.getOutputName (0), "");
}

TEST_F (EnvelopeDisplay, AttackReleaseMarkerFollowsCvAndGate)
{
    // A rise over 100 samples, a hold at the top, a fall over 100.
    std::vector<float> curve;

    for (int i = 0; i <= 100; ++i)
        curve.push_back ((float) i / 100.0f);

    curve.push_back (1.0f);

    for (int i = 100; i >= 0; --i)
        curve.push_back ((float) i / 100.0f);

    const int n = (int) curve.size();

    const auto markerX = [&] (double cv, double gate) -> float
    {
        juce::Path p;
        env_display::buildCurvePath (p, curve.data(), n, cv, gate);
        juce::Path::Iterator it (p);
        float x = -1.0f;
        int subPaths = 0;

        while (it.next())
            if (it.elementType == juce::Path::Iterator::startNewSubPath && ++subPaths == 2)
                x = it.x1;

        return x;
    };

    EXPECT_NEAR (markerX (0.5, 1.0), 50.0f, 1.0f);          // the attack side
    EXPECT_NEAR (markerX (0.5, 0.0), 152.0f, 1.0f);         // the release side
    EXPECT_NEAR (markerX (1.0, 1.0), 100.0f, 1.0f);         // held: the top of the attack
    EXPECT_EQ (markerX (0.0, 1.0), -1.0f);                  // inactive: no marker

    juce::Path empty;
    env_display::buildCurvePath (empty, nullptr, 0, 0.5, 1.0);
    EXPECT_TRUE (empty.getBounds().isEmpty());
}

TEST_F (EnvelopeDisplay, AttackReleaseDisplayDrawsTheNodesCurve)
{
    EnvelopeTestNetwork n ("envelope.simple_ar");
    n.network->prepareToPlay (48000.0, 512);
    auto d = createFor<env_display> (n);
    ASSERT_NE (d, nullptr);

    d->getVisualiser().timerCallback();
    EXPECT_GT (d->getVisualiser().valuePath.getLength(), 10.0f);

    const auto image = kobu::test::paintIntoImage (*d);
    EXPECT_GT (kobu::test::maxBrightness (image, d->getVisualiser().getBounds()), 0.5f);
}

TEST_F (EnvelopeDisplay, AhdsrShapeSectionsAndRebuilds)
{
    // All times 0, attack level 0 dB, sustain -100 dB, in 206 x 106.
    const float values[9] = { 0.0f, 0.0f, 0.0f, 0.0f, -100.0f, 0.0f, 0.5f, 0.0f, 0.0f };
    juce::Path sections[4];
    const auto p = envelope::pimpl::ahdsr_base::AhdsrRingBufferProperties::buildPath (values, 9, { 0.0f, 0.0f, 206.0f, 106.0f }, sections);

    std::vector<juce::Point<float>> points;
    juce::Path::Iterator it (p);

    while (it.next())
        points.push_back (it.elementType == juce::Path::Iterator::quadraticTo ? juce::Point<float> (it.x2, it.y2) : juce::Point<float> (it.x1, it.y1));

    const std::vector<juce::Point<float>> expected = { { 3, 3 }, { 3, 103 }, { 3, 3 }, { 3, 3 }, { 3, 103 }, { 160, 103 }, { 160, 103 } };
    EXPECT_EQ (points, expected);
    EXPECT_TRUE (envelope::pimpl::ahdsr_base::AhdsrRingBufferProperties::buildPath (values, 8, { 0, 0, 206, 106 }).isEmpty());

    // The graph over a node's ring: rebuilt when a shape value changes, not for the gate.
    using Node = envelope::ahdsr<1, RecordingOutputs>;
    Node node;
    kobu::SimpleRingBuffer::Ptr ring (new kobu::SimpleRingBuffer());
    brel::ExternalData block (ring.get());
    node.setExternalData (block, 0);

    kobu::AhdsrGraph graph;
    graph.setSize (120, 80);
    graph.setComplexDataUIBase (ring.get());
    const int before = graph.getNumRebuilds();
    EXPECT_FALSE (graph.getEnvelopePath().isEmpty());

    node.setParameter<Node::Gate> (1.0);
    graph.onComplexDataEvent (kobu::ComplexDataUIUpdaterBase::EventType::ContentChange, 8);
    EXPECT_EQ (graph.getNumRebuilds(), before);

    node.setParameter<Node::Decay> (1000.0);
    graph.onComplexDataEvent (kobu::ComplexDataUIUpdaterBase::EventType::ContentChange, 3);
    EXPECT_EQ (graph.getNumRebuilds(), before + 1);

    struct Case { float position; int section; };
    for (const auto& c : { Case { 0.5f, 0 }, Case { 1.2f, 1 }, Case { 2.9f, 2 }, Case { 3.0f, 3 }, Case { 5.5f, 3 }, Case { 4.5f, -1 }, Case { -1.0f, -1 } })
    {
        graph.onComplexDataEvent (kobu::ComplexDataUIUpdaterBase::EventType::DisplayIndex, (double) c.position);
        EXPECT_EQ (graph.getHighlightedSection(), c.section) << c.position;
        kobu::test::paintIntoImage (graph);
    }
}

TEST_F (EnvelopeDisplay, AhdsrGraphRepaintsOnlyForARingOfItsNineValues)
{
    // The graph's repaints reach its parent, whose cache counts them.
    struct CountingCache : public juce::CachedComponentImage
    {
        explicit CountingCache (int& c) : count (c) {}
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override                         { ++count; return true; }
        bool invalidate (const juce::Rectangle<int>&) override { ++count; return true; }
        void releaseResources() override {}
        int& count;
    };

    int numRepaints = 0;
    juce::Component parent;
    parent.setCachedComponentImage (new CountingCache (numRepaints));
    parent.setSize (200, 100);
    parent.setVisible (true);

    kobu::AhdsrGraph graph;
    graph.setSize (120, 80);
    parent.addAndMakeVisible (graph);

    kobu::SimpleRingBuffer::Ptr plain (new kobu::SimpleRingBuffer());
    ASSERT_NE (plain->getInternalBuffer().getNumSamples(), 9);
    numRepaints = 0;
    graph.setComplexDataUIBase (plain.get());
    graph.refresh();
    EXPECT_EQ (numRepaints, 0) << "a ring without the nine values leaves the graph untouched";
    EXPECT_TRUE (graph.getEnvelopePath().isEmpty());

    using Node = envelope::ahdsr<1, RecordingOutputs>;
    Node node;
    kobu::SimpleRingBuffer::Ptr ring (new kobu::SimpleRingBuffer());
    brel::ExternalData block (ring.get());
    node.setExternalData (block, 0);

    graph.setComplexDataUIBase (ring.get());
    EXPECT_GT (numRepaints, 0);
    EXPECT_FALSE (graph.getEnvelopePath().isEmpty());

    numRepaints = 0;
    graph.refresh();
    EXPECT_GT (numRepaints, 0) << "the same values repaint without a rebuild";
    parent.removeChildComponent (&graph);
}

TEST_F (EnvelopeDisplay, AhdsrGraphPutsTheBallAcrossTheAreaWhereItMeetsTheOutline)
{
    using Node = envelope::ahdsr<1, RecordingOutputs>;
    Node node;
    kobu::SimpleRingBuffer::Ptr ring (new kobu::SimpleRingBuffer());
    brel::ExternalData block (ring.get());
    node.setExternalData (block, 0);

    // 206 x 106: W = 200, H = 100, u = 40. A 20 s attack ends at x 43, no hold or decay, the
    // sustain plateau ends at 0.8 W = 160 and a 20 s release at 200.
    node.setParameter<Node::Attack> (20000.0);
    node.setParameter<Node::AttackLevel> (1.0);
    node.setParameter<Node::Hold> (0.0);
    node.setParameter<Node::Decay> (0.0);
    node.setParameter<Node::Sustain> (0.5);
    node.setParameter<Node::Release> (20000.0);

    kobu::AhdsrGraph graph;
    graph.setSize (206, 106);
    graph.setComplexDataUIBase (ring.get());
    ASSERT_FALSE (graph.getEnvelopePath().isEmpty());

    EXPECT_NE (graph.getCachedComponentImage(), nullptr) << "buffered to an image";
    EXPECT_EQ (graph.findColour (kobu::AhdsrGraph::lineColourId), juce::Colour (0x4cd3d3d3u));

    const auto at = [&graph] (double position)
    {
        graph.onComplexDataEvent (kobu::ComplexDataUIUpdaterBase::EventType::DisplayIndex, position);
        return graph.getBallPosition();
    };

    // Halfway through the release: x 180, on the release curve from (160, yS) over (160, 103)
    // to (200, 103), at t = sqrt (0.5).
    const float yS = 100.0f * std::pow (-juce::Decibels::gainToDecibels (0.5f) / 100.0f, 0.4f) + 3.0f;
    const float t = std::sqrt (0.5f);
    const float expectedY = (1.0f - t) * (1.0f - t) * yS + (2.0f * t * (1.0f - t) + t * t) * 103.0f;
    auto ball = at (3.5);
    ASSERT_TRUE (ball.has_value());
    EXPECT_NEAR (ball->x, 180.0f, 0.01f);
    EXPECT_NEAR (ball->y, expectedY, 0.6f);

    // A quarter into the attack area (3 ... 43): x 13.
    ball = at (0.25);
    ASSERT_TRUE (ball.has_value());
    EXPECT_NEAR (ball->x, 13.0f, 0.01f);

    // Neither highlight nor ball outside the stages; the idle -1 and retrigger 4 included.
    for (double p : { 4.2, -1.0, 6.0 })
        EXPECT_FALSE (at (p).has_value()) << p;

    // The active area is filled in faint white, nothing is stroked green.
    graph.onComplexDataEvent (kobu::ComplexDataUIUpdaterBase::EventType::DisplayIndex, 3.5);
    kobu::test::RecordingGraphics g (206, 106);
    graph.paint (g.get());
    bool filledRelease = false;

    for (const auto& f : g.getFills())
        if (f.getFirstColour() == juce::Colour (0x1affffffu))
            filledRelease = filledRelease || f.bounds.getX() >= 159.0f;

    EXPECT_TRUE (filledRelease);
    EXPECT_FALSE (g.usedColour (juce::Colour (0xff90ffb1u)));
    EXPECT_TRUE (g.usedColour (juce::Colour (0xffd3d3d3u))) << "the ball in the opaque line colour";

    // Sustain at -100 dB: the plateau and the release lie on the bottom line, below h - 4,
    // so no ball is drawn there.
    node.setParameter<Node::Sustain> (0.0);
    graph.onComplexDataEvent (kobu::ComplexDataUIUpdaterBase::EventType::ContentChange, 4);
    EXPECT_FALSE (at (3.0).has_value());
    EXPECT_FALSE (at (3.5).has_value());
    EXPECT_TRUE (at (0.5).has_value());
}

TEST_F (EnvelopeDisplay, AhdsrDisplayShowsTheSlotNumberOfAnExternalBuffer)
{
    EnvelopeTestNetwork n ("envelope.ahdsr");
    auto d = createFor<ahdsr_display> (n);
    ASSERT_NE (d, nullptr);

    auto& editor = d->getGraphEditor();
    const auto label = editor.getGraphBounds().reduced (5).removeFromTop (16).removeFromRight (20);

    const auto embedded = kobu::test::paintIntoImage (editor);
    EXPECT_EQ (editor.getSlotIndex(), -1);

    n.holder().getDataTree().setProperty ("Index", 0, nullptr);
    EXPECT_EQ (editor.getSlotIndex(), 0);
    EXPECT_FALSE (editor.getDashedOutline().isEmpty());

    const auto external = kobu::test::paintIntoImage (editor);
    EXPECT_GT (kobu::test::maxBrightness (external, label), kobu::test::maxBrightness (embedded, label) + 0.3f);
}


namespace
{
    /** A look-and-feel that restyles the envelope graph and notes what it was asked to draw. */
    struct AhdsrRecordingLookAndFeel : public juce::LookAndFeel_V4,
                                       public kobu::AhdsrGraph::LookAndFeelMethods
    {
        void drawAhdsrPath (juce::Graphics&, kobu::AhdsrGraph&, const juce::Path& p, bool isActive) override
        {
            paths.push_back ({ isActive, p.getBounds() });
        }

        void drawAhdsrBall (juce::Graphics&, kobu::AhdsrGraph&, juce::Point<float> p) override
        {
            balls.push_back (p);
        }

        std::vector<std::pair<bool, juce::Rectangle<float>>> paths;
        std::vector<juce::Point<float>> balls;
    };

    /** An AHDSR node with a 20 s attack and release, no hold or decay, feeding a graph of
        206 x 106 (W = 200, H = 100, u = 40) drawn through a recording look-and-feel.
    */
    struct RecordedAhdsrGraph
    {
        using Node = envelope::ahdsr<1, RecordingOutputs>;

        RecordedAhdsrGraph (double attackLevel, double sustain)
        {
            node.setExternalData (block, 0);
            node.setParameter<Node::Attack> (20000.0);
            node.setParameter<Node::AttackLevel> (attackLevel);
            node.setParameter<Node::Hold> (0.0);
            node.setParameter<Node::Decay> (0.0);
            node.setParameter<Node::Sustain> (sustain);
            node.setParameter<Node::Release> (20000.0);

            graph.setSize (206, 106);
            graph.setComplexDataUIBase (ring.get());
            graph.setEditorLookAndFeel (laf, true);
        }

        void paint()
        {
            laf->paths.clear();
            juce::Image image (juce::Image::ARGB, 206, 106, true);
            juce::Graphics g (image);
            graph.paint (g);
        }

        Node node;
        kobu::SimpleRingBuffer::Ptr ring { new kobu::SimpleRingBuffer() };
        brel::ExternalData block { ring.get() };
        kobu::AhdsrGraph graph;
        AhdsrRecordingLookAndFeel* laf = new AhdsrRecordingLookAndFeel();
    };
} // namespace

TEST_F (EnvelopeDisplay, AhdsrGraphDrawsItsOutlineSectionAndBallThroughALookAndFeel)
{
    RecordedAhdsrGraph r (1.0, 0.5);
    auto& laf = *r.laf;

    // Idle: only the whole outline, not active.
    r.paint();
    ASSERT_EQ (laf.paths.size(), 1u);
    EXPECT_FALSE (laf.paths[0].first);
    EXPECT_EQ (laf.paths[0].second, r.graph.getEnvelopePath().getBounds());
    EXPECT_TRUE (laf.balls.empty());

    // Halfway through the release: the outline, the release area (active) and the ball there.
    r.graph.onComplexDataEvent (kobu::ComplexDataUIUpdaterBase::EventType::DisplayIndex, 3.5);
    r.paint();
    ASSERT_EQ (laf.paths.size(), 2u);
    EXPECT_FALSE (laf.paths[0].first);
    EXPECT_TRUE (laf.paths[1].first);
    EXPECT_GE (laf.paths[1].second.getX(), 159.0f) << "the release area";
    ASSERT_EQ (laf.balls.size(), 1u);
    EXPECT_NEAR (laf.balls[0].x, 180.0f, 0.01f);
}

TEST_F (EnvelopeDisplay, AhdsrGraphOutlineSpansOnlyTheCurve)
{
    // Both levels at -6 dB: the outline runs from the bottom left (3, 103) up to the peak line
    // and ends with the release at (200, 103); nothing of it lies above the peak, so its
    // bounds (where the default drawing puts its frame and gradient) start there, not at the
    // top of the margin.
    RecordedAhdsrGraph r (0.5, 0.5);
    r.paint();

    const float yP = 100.0f * std::pow (-juce::Decibels::gainToDecibels (0.5f) / 100.0f, 0.4f) + 3.0f;
    ASSERT_EQ (r.laf->paths.size(), 1u);
    const auto outline = r.laf->paths[0].second;
    EXPECT_NEAR (outline.getY(), yP, 0.01f);
    EXPECT_NEAR (outline.getX(), 3.0f, 0.01f);
    EXPECT_NEAR (outline.getBottom(), 103.0f, 0.01f);
    EXPECT_NEAR (outline.getRight(), 200.0f, 0.01f);

    // The node's own drawing of the same shape keeps its corner point.
    const auto shape = envelope::pimpl::ahdsr_base::AhdsrRingBufferProperties::buildPath (r.ring->getInternalBuffer(), { 0.0f, 0.0f, 206.0f, 106.0f });
    EXPECT_NEAR (shape.getBounds().getY(), 3.0f, 0.01f);
}

} // namespace vantra::envelope_tests
