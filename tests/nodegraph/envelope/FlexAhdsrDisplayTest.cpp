// The flexible AHDSR display, headless: its layout at 200 x 180 and narrower, the handles'
// labels, the graph drawn from the node's display values and the stage marker, drags on the
// graph that set the node's parameters undoably, and the slot number of an external buffer.

#include "EnvelopeTestHelpers.h"

#include "nodegraph/NodeBase.h"
#include "nodegraph/Parameter.h"
#include "nodegraph/control/dynamic_list.h"
#include "nodegraph/envelope/flex_ahdsr.h"
#include "nodegraph/envelope/ui/flex_ahdsr_display.h"
#include "nodegraph/interpreted/WrapperNode.h"
#include "support/ComponentImage.h"
#include "update/PooledUIUpdater.h"

#include <memory>

namespace vantra::envelope_tests
{

using envelope::dynamic::flex_ahdsr_display;

struct FlexAhdsrDisplay : public ::testing::Test
{
    void SetUp() override
    {
        // The editor map is read when a node is made: the editors first, then the network.
        envelope::Factory::installEditors();
        network = std::make_unique<EnvelopeTestNetwork> ("envelope.flex_ahdsr", true);
        network->network->setUndoEnabled (true);
        display.reset (dynamic_cast<flex_ahdsr_display*> (dynamic_cast<WrapperNode&> (*network->node).createExtraComponent (&updater)));
        ASSERT_NE (display, nullptr);
    }

    envelope::ui::flex_ahdsr_graph& graph()
    {
        auto* g = display->getInternalDisplay().getDataEditor();
        EXPECT_NE (g, nullptr);
        return *g;
    }

    void setParameter (const char* name, double value)
    {
        for (int i = 0; i < node().getNumParameters(); ++i)
            if (node().getParameter (i)->getId() == juce::String (name))
                node().getParameter (i)->setValueSync (value);

        graph().onComplexDataEvent (kobu::ComplexDataUIUpdaterBase::EventType::ContentChange, 0);
    }

    juce::MouseEvent moveTo (juce::Point<float> p)
    {
        auto& g = graph();
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &g, &g, now, p, now, 0, false);
    }

    double parameterValue (const char* name) const
    {
        for (int i = 0; i < node().getNumParameters(); ++i)
            if (node().getParameter (i)->getId() == juce::String (name))
                return node().getParameter (i)->getValue();

        return -1.0;
    }

    /** A drag on the graph from one point to another (the mouse moved there, press, one
        move, release).
    */
    void drag (juce::Point<float> from, juce::Point<float> to)
    {
        auto& g = graph();
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime();
        const auto event = [&] (juce::Point<float> p, bool dragged)
        {
            return juce::MouseEvent (source, p, juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                     &g, &g, now, from, now, 1, dragged);
        };

        g.mouseMove (event (from, false));
        g.mouseDown (event (from, false));
        g.mouseDrag (event (to, true));
        g.mouseUp (event (to, true));
    }

    NodeBase& node() const                  { return *network->node; }

    kobu::PooledUIUpdater updater;
    std::unique_ptr<EnvelopeTestNetwork> network;
    std::unique_ptr<flex_ahdsr_display> display;
};

TEST_F (FlexAhdsrDisplay, LaysOutGraphAndHandles)
{
    EXPECT_EQ (display->getWidth(), 200);
    EXPECT_EQ (display->getHeight(), 180);
    display->resized();

    EXPECT_EQ (display->getInternalDisplay().getBounds(), juce::Rectangle<int> (0, 0, 90, 170));
    EXPECT_EQ (display->getInternalDisplay().getDisplayBounds(), juce::Rectangle<int> (0, 0, 62, 170));
    EXPECT_EQ (display->getInternalDisplay().getSlotButton().getBounds(), juce::Rectangle<int> (65, 145, 22, 22));
    EXPECT_EQ (display->getCvHandle().getBounds(), juce::Rectangle<int> (100, 0, 100, 32));
    EXPECT_EQ (display->getGateHandle().getBounds(), juce::Rectangle<int> (100, 138, 100, 32));

    EXPECT_EQ (display->getOutputName (0), juce::String ("CV"));
    EXPECT_EQ (display->getOutputName (1), juce::String ("Gate"));
    EXPECT_EQ (display->getOutputName (2), juce::String());

    display->setSize (80, 8);
    EXPECT_EQ (display->getInternalDisplay().getWidth(), 0) << "the handles take the whole width";
    EXPECT_EQ (display->getCvHandle().getBounds(), juce::Rectangle<int> (0, 0, 80, 0));
    kobu::test::paintIntoImage (*display);
}

TEST_F (FlexAhdsrDisplay, DrawsTheNodesValuesAndItsStage)
{
    display->setSize (600, 180);
    auto& g = graph();
    g.onComplexDataEvent (kobu::ComplexDataUIUpdaterBase::EventType::ContentChange, 0);

    const auto& v = g.getValues();
    EXPECT_FLOAT_EQ (v[0], 5.0f);
    EXPECT_FLOAT_EQ (v[2], 100.0f);
    EXPECT_FLOAT_EQ (v[3], 0.5f);
    EXPECT_FLOAT_EQ (v[4], 300.0f);
    EXPECT_FLOAT_EQ (v[6], 1.0f);
    EXPECT_FLOAT_EQ (v[7], 0.5f);
    EXPECT_FALSE (g.getEnvelopePath().isEmpty());

    // The attack's width grows with the fifth root of its time, in the graph 10 pixels
    // inside the component.
    using Graph = envelope::ui::flex_ahdsr_graph;
    const float W = (float) g.getWidth() - 20.0f;
    const auto attack = g.getSegmentArea (Graph::Attack);
    EXPECT_FLOAT_EQ (attack.getX(), 10.0f);
    EXPECT_NEAR (attack.getWidth(), 0.25f * W * std::pow (5.0f / 30000.0f, 0.2f), 1.0e-3f);
    EXPECT_FLOAT_EQ (g.getSegmentArea (Graph::Decay).getX(), attack.getRight()) << "no hold time";
    EXPECT_NEAR (g.getSegmentArea (Graph::Release).getWidth(), 0.25f * W * std::pow (300.0f / 30000.0f, 0.2f), 1.0e-3f);

    g.onComplexDataEvent (kobu::ComplexDataUIUpdaterBase::EventType::DisplayIndex, 3.25);
    EXPECT_EQ (g.getStage(), 3);
    EXPECT_FLOAT_EQ (g.getStageFraction(), 0.25f);
    EXPECT_TRUE (kobu::test::isPaintedIn (kobu::test::paintIntoImage (g)));
}

TEST_F (FlexAhdsrDisplay, DragsSetTheNodesParametersUndoably)
{
    display->setSize (600, 180);
    auto& g = graph();
    g.onComplexDataEvent (kobu::ComplexDataUIUpdaterBase::EventType::ContentChange, 0);
    auto* undo = node().getUndoManager();
    ASSERT_NE (undo, nullptr);
    undo->beginNewTransaction();

    // Right along the release segment, away from its curve point: a longer release.
    const float releaseStart = g.getSegmentArea (envelope::ui::flex_ahdsr_graph::Release).getX();
    drag ({ releaseStart + 2.0f, 150.0f }, { releaseStart + 32.0f, 150.0f });
    EXPECT_GT (parameterValue ("Release"), 300.0);

    // Up from the release's curve point: a different release curve.
    undo->beginNewTransaction();
    const auto point = g.getCurvePoint (envelope::ui::flex_ahdsr_graph::Release);
    drag (point, point.translated (0.0f, -0.2f * (float) g.getHeight()));
    EXPECT_NEAR (parameterValue ("ReleaseCurve"), 0.7, 1e-6);

    ASSERT_TRUE (undo->undo());
    EXPECT_NEAR (parameterValue ("ReleaseCurve"), 0.5, 1e-6);
    ASSERT_TRUE (undo->undo());
    EXPECT_NEAR (parameterValue ("Release"), 300.0, 1e-6);
}

TEST_F (FlexAhdsrDisplay, TheGraphsSegmentsHandlesAndValueTextFollowTheNodesTimes)
{
    using Graph = envelope::ui::flex_ahdsr_graph;
    display->setSize (600, 180);
    auto& g = graph();
    EXPECT_EQ (g.findColour (Graph::backgroundColourId), juce::Colour (0x99000000u));
    EXPECT_EQ (g.findColour (Graph::fillColourId), juce::Colour (0x33ffffffu));

    const float W = (float) g.getWidth() - 20.0f;

    // All times 0: no time area, so no curve handle and no segment path there; the sustain
    // spans 0.66 of the graph's width.
    for (auto* name : { "Attack", "Hold", "Decay", "Release" })
        setParameter (name, 0.0);

    for (auto s : { Graph::Attack, Graph::Hold, Graph::Decay, Graph::Release })
    {
        EXPECT_EQ (g.getSegmentArea (s).getWidth(), 0.0f) << s;
        EXPECT_EQ (g.getCurvePoint (s), juce::Point<float>()) << s;
        EXPECT_TRUE (g.getSegmentPath (s).isEmpty()) << s;
    }

    EXPECT_NEAR (g.getSegmentArea (Graph::Sustain).getWidth(), 0.66f * W, 1.0e-3f);
    EXPECT_FALSE (g.getSegmentPath (Graph::Sustain).isEmpty());

    // Attack, hold and decay at 30 s: a quarter each, no sustain plateau, and the release
    // gets at most the quarter that is left.
    for (auto* name : { "Attack", "Hold", "Decay" })
        setParameter (name, 30000.0);

    setParameter ("Release", 30000.0);
    EXPECT_TRUE (g.getSegmentArea (Graph::Sustain).isEmpty());
    EXPECT_TRUE (g.getSegmentPath (Graph::Sustain).isEmpty());
    EXPECT_NEAR (g.getSegmentArea (Graph::Release).getWidth(), 0.25f * W, 1.0e-3f);
    EXPECT_EQ (g.getCurvePoint (Graph::Hold), juce::Point<float>()) << "the hold has no curve";

    // One dimension: the lower part of the attack drags its time, its top fifth the level;
    // the value text names the parameter.
    g.setUseOneDimensionDrag (true);
    const auto attack = g.getHitArea (Graph::Attack);
    g.mouseMove (moveTo ({ attack.getX() + 12.0f, attack.getBottom() - 3.0f }));
    EXPECT_EQ (g.getHoverIndex(), (int) Graph::Attack);
    EXPECT_EQ (g.getDragMode(), Graph::TimeDrag);
    EXPECT_EQ (g.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::LeftRightResizeCursor));
    EXPECT_TRUE (g.getHoverText().startsWith ("Attack Time: ")) << g.getHoverText();

    g.mouseMove (moveTo ({ attack.getX() + 12.0f, attack.getY() + 2.0f }));
    EXPECT_EQ (g.getDragMode(), Graph::LevelDrag);
    EXPECT_EQ (g.getHoverText(), "Attack Level: 100%");

    ASSERT_NE (g.getCurvePoint (Graph::Release), juce::Point<float>());
    g.mouseMove (moveTo (g.getCurvePoint (Graph::Release).translated (2.0f, 2.0f)));
    EXPECT_EQ (g.getDragMode(), Graph::CurveDrag) << "on the release's curve handle";
    EXPECT_TRUE (g.getHoverText().startsWith ("Release Curve: ")) << g.getHoverText();

    g.mouseExit (moveTo ({ -5.0f, -5.0f }));
    EXPECT_EQ (g.getHoverIndex(), 0);
    EXPECT_EQ (g.getHoverText(), juce::String());
}

TEST_F (FlexAhdsrDisplay, ShowsTheSlotNumberOfAnExternalBuffer)
{
    display->resized();
    auto& editor = display->getInternalDisplay();
    EXPECT_EQ (editor.getLabelText(), juce::String());

    network->holder().getDataTree().setProperty ("Index", 0, nullptr);
    EXPECT_EQ (editor.getLabelText(), juce::String ("#1"));
    EXPECT_FALSE (editor.getSlotOutline().isEmpty());

    network->holder().getDataTree().setProperty ("Index", -1, nullptr);
    EXPECT_EQ (editor.getLabelText(), juce::String());
}

} // namespace vantra::envelope_tests
