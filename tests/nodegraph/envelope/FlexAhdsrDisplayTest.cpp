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

    double parameterValue (const char* name) const
    {
        for (int i = 0; i < node().getNumParameters(); ++i)
            if (node().getParameter (i)->getId() == juce::String (name))
                return node().getParameter (i)->getValue();

        return -1.0;
    }

    /** A drag on the graph from one point to another (press, one move, release). */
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
    EXPECT_EQ (display->getInternalDisplay().getMenuButton().getBounds(), juce::Rectangle<int> (65, 145, 22, 22));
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

    // The attack's width grows with the fifth root of its time.
    const float attackEnd = 0.25f * (float) g.getWidth() * std::pow (5.0f / 30000.0f, 0.2f);
    EXPECT_EQ (g.getSegmentAt (attackEnd - 1.0f), envelope::ui::flex_ahdsr_graph::Attack);
    EXPECT_EQ (g.getSegmentAt (attackEnd + 1.0f), envelope::ui::flex_ahdsr_graph::Decay);
    EXPECT_EQ (g.getSegmentAt ((float) g.getWidth() - 1.0f), envelope::ui::flex_ahdsr_graph::Release);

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
    const float releaseStart = (float) g.getWidth() - 0.25f * (float) g.getWidth() * std::pow (300.0f / 30000.0f, 0.2f);
    drag ({ releaseStart + 5.0f, 170.0f }, { releaseStart + 35.0f, 170.0f });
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

TEST_F (FlexAhdsrDisplay, ShowsTheSlotNumberOfAnExternalBuffer)
{
    display->resized();
    auto& editor = display->getInternalDisplay();
    EXPECT_EQ (editor.getLabelText(), juce::String());

    network->holder().getDataTree().setProperty ("Index", 0, nullptr);
    EXPECT_EQ (editor.getLabelText(), juce::String ("#1"));
    EXPECT_FALSE (editor.getOutline().isEmpty());

    network->holder().getDataTree().setProperty ("Index", -1, nullptr);
    EXPECT_EQ (editor.getLabelText(), juce::String());
}

} // namespace vantra::envelope_tests
