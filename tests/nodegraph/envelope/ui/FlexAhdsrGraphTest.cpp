// The flexible envelope graph's curve points and corner handles, headless: which of them is
// hovered and pressed as the mouse moves and presses, the sizes the framework draws them at,
// and a picture of the graph idle, hovered and pressed.

#include "complexdata/SimpleRingBuffer.h"
#include "nodegraph/data/FlexAhdsrBase.h"
#include "nodegraph/envelope/ui/flex_ahdsr_graph.h"
#include "support/ComponentImage.h"
#include "support/ReferenceImage.h"

#include <gtest/gtest.h>

#include <array>

#include <cmath>

namespace vantra::envelope_tests
{

namespace flexGraphTests
{
    using Graph = envelope::ui::flex_ahdsr_graph;

    /** The envelope behind the ring: it takes the dragged values. */
    struct Envelope : public kobu::flex_ahdsr_base
    {
        void getDisplayState (float*) const override {}
        void setParameterFromDisplay (int index, double value) override { sent.add ({ index, value }); }

        juce::Array<std::pair<int, double>> sent;
    };

    /** A graph of 300 x 150 showing ten display values from a ring of its own: attack 1000 ms
        to 0.8, hold 50, decay 200 to 0.5, release 300, straight curves unless the attack's is
        given. White on black.
    */
    struct Fixture
    {
        explicit Fixture (float attackCurve = 0.5f)
            : Fixture ({ 1000.0f, 50.0f, 200.0f, 0.5f, 300.0f, 0.0f, 0.8f, attackCurve, 0.5f, 0.5f }, { 300, 150 })
        {
        }

        /** A graph of the given size showing the given ten display values. */
        Fixture (const std::array<float, 10>& values, juce::Point<int> size)
        {
            ring->setCurrentWriter (&envelope);
            ring->setRingBufferSize (1, kobu::flex_ahdsr_base::numDisplayValues);
            const float* channels[1] = { values.data() };
            ring->write (channels, 1, 10);

            graph.setSize (size.x, size.y);
            graph.setColour (Graph::backgroundColourId, juce::Colours::black);
            graph.setColour (Graph::lineColourId, juce::Colours::white);
            graph.setComplexDataUIBase (ring.get());
        }

        juce::MouseEvent event (juce::Point<float> p, bool buttonDown)
        {
            const auto now = juce::Time::getCurrentTime();
            return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p,
                                     buttonDown ? juce::ModifierKeys::leftButtonModifier : juce::ModifierKeys(),
                                     0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &graph, &graph, now, p, now, 1, false);
        }

        Envelope envelope;
        kobu::SimpleRingBuffer::Ptr ring { new kobu::SimpleRingBuffer() };
        Graph graph;
    };

    /** The framework's curve points and handles alone (no path, segment, position or text), with the
        arguments of each call noted as "state hover down".
    */
    struct HandlesOnly : public juce::LookAndFeel_V3,
                         public Graph::LookAndFeelMethods
    {
        void drawFlexAhdsrFullPath (juce::Graphics&, Graph&, const juce::Path&) override {}
        void drawFlexAhdsrSegment (juce::Graphics&, Graph&, int, const juce::Path&, bool, bool) override {}
        void drawFlexAhdsrPosition (juce::Graphics&, Graph&, int, juce::Point<float>) override {}
        void drawFlexAhdsrText (juce::Graphics&, Graph&, const juce::String&) override {}

        void drawFlexAhdsrCurvePoint (juce::Graphics& g, Graph& graph, int state, juce::Point<float> point, bool isHover, bool isDown) override
        {
            curvePoints.add (describe (state, isHover, isDown));
            Graph::LookAndFeelMethods::drawFlexAhdsrCurvePoint (g, graph, state, point, isHover, isDown);
        }

        void drawFlexAhdsrDragPoint (juce::Graphics& g, Graph& graph, int state, juce::Point<float> point, bool isHover, bool isDown) override
        {
            dragPoints.add (describe (state, isHover, isDown));
            Graph::LookAndFeelMethods::drawFlexAhdsrDragPoint (g, graph, state, point, isHover, isDown);
        }

        static juce::String describe (int state, bool isHover, bool isDown)
        {
            return juce::String (state) + (isHover ? " hover" : "") + (isDown ? " down" : "");
        }

        juce::StringArray curvePoints, dragPoints;
    };

    /** The painted area (white coverage summed) within 7 pixels of a point. */
    double paintedArea (const juce::Image& image, juce::Point<float> centre)
    {
        const auto c = centre.roundToInt();
        double sum = 0.0;

        for (int y = c.y - 7; y <= c.y + 7; ++y)
            for (int x = c.x - 7; x <= c.x + 7; ++x)
                if (image.getBounds().contains (x, y))
                    sum += image.getPixelAt (x, y).getBrightness();

        return sum;
    }

    /** A filled circle and a square outline of one pixel, by their side. */
    double circleArea (double d)    { return juce::MathConstants<double>::pi * d * d / 4.0; }
    double outlineArea (double s)   { return 4.0 * s - 4.0; }
} // namespace flexGraphTests

TEST (FlexAhdsrGraph, CurvePointsAndCornerHandlesFollowTheMouse)
{
    using namespace flexGraphTests;
    Fixture f;
    HandlesOnly laf;
    f.graph.setLookAndFeel (&laf);

    const auto attackPoint = f.graph.getCurvePoint (Graph::Attack);
    const auto decayPoint = f.graph.getCurvePoint (Graph::Decay);
    const auto attackCorner = f.graph.getDragPoint (Graph::Attack);
    const auto holdCorner = f.graph.getDragPoint (Graph::Hold);
    const auto decayCorner = f.graph.getDragPoint (Graph::Decay);
    ASSERT_EQ (f.graph.getDragPoint (Graph::Sustain), juce::Point<float>()) << "the sustain has no corner of its own";
    EXPECT_EQ (decayCorner.y, f.graph.getLevelY (0.5f));
    EXPECT_EQ (holdCorner.y, f.graph.getLevelY (0.8f));

    // Away from the attack's curve point but over the attack: its corner is the hovered one.
    const auto overAttackBody = juce::Point<float> (attackPoint.x, 10.0f);
    ASSERT_GT (overAttackBody.getDistanceFrom (attackPoint), f.graph.getCurvePointTolerance());

    struct Case
    {
        const char* what;
        std::function<void()> act;
        const char* curvePoints;
        const char* dragPoints;
        double attackPointSide, decayPointSide, attackCornerSide, holdCornerSide;
    };

    const Case cases[] = {
        { "idle", [] {}, "1, 3, 5", "1, 2, 3, 5", 7, 7, 7, 7 },
        { "over the attack's curve point", [&] { f.graph.mouseMove (f.event (attackPoint.translated (3.0f, 2.0f), false)); },
          "1 hover, 3, 5", "1, 2, 3, 5", 10, 7, 7, 7 },
        { "pressed on it", [&] { f.graph.mouseDown (f.event (attackPoint.translated (3.0f, 2.0f), true)); },
          "1 hover down, 3 down, 5 down", "1 down, 2 down, 3 down, 5 down", 9, 6, 6, 6 },
        { "released", [&] { f.graph.mouseUp (f.event (attackPoint.translated (3.0f, 2.0f), false)); },
          "1 hover, 3, 5", "1, 2, 3, 5", 10, 7, 7, 7 },
        { "over the attack away from its curve point", [&] { f.graph.mouseMove (f.event (overAttackBody, false)); },
          "1, 3, 5", "1 hover, 2, 3, 5", 7, 7, 10, 7 },
        { "pressed there", [&] { f.graph.mouseDown (f.event (overAttackBody, true)); },
          "1 down, 3 down, 5 down", "1 hover down, 2 down, 3 down, 5 down", 6, 6, 9, 6 },
        { "gone", [&] { f.graph.mouseUp (f.event (overAttackBody, false)); f.graph.mouseExit (f.event ({ -5.0f, -5.0f }, false)); },
          "1, 3, 5", "1, 2, 3, 5", 7, 7, 7, 7 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.act();
        laf.curvePoints.clear();
        laf.dragPoints.clear();
        const auto image = kobu::test::paintIntoImage (f.graph);

        EXPECT_EQ (laf.curvePoints.joinIntoString (", "), juce::String (c.curvePoints));
        EXPECT_EQ (laf.dragPoints.joinIntoString (", "), juce::String (c.dragPoints));

        // A filled circle for the curve point, square outlines for the corners.
        EXPECT_NEAR (paintedArea (image, attackPoint), circleArea (c.attackPointSide), 2.0);
        EXPECT_NEAR (paintedArea (image, attackCorner), outlineArea (c.attackCornerSide), 1.5);
        EXPECT_NEAR (paintedArea (image, holdCorner), outlineArea (c.holdCornerSide), 1.5);
        EXPECT_NEAR (paintedArea (image, decayPoint), circleArea (c.decayPointSide), 2.0);
    }

    // Dragging one dimension at a time, there are no corners to drag: no handles.
    f.graph.setUseOneDimensionDrag (true);
    laf.dragPoints.clear();
    kobu::test::paintIntoImage (f.graph);
    EXPECT_TRUE (laf.dragPoints.isEmpty());

    f.graph.setLookAndFeel (nullptr);
}

TEST (FlexAhdsrGraph, ThePositionDotSitsOnTheCurveWhereItRisesSteeply)
{
    // With the attack curve at 0 the attack runs from the bottom left of its area to the top
    // right, bent around the top left: x = left + width * t^2, y = bottom - height * (1 - (1 - t)^2).
    // Near its start the curve is almost vertical, so a coarse reading of the path puts the
    // dot well off the line that is drawn.
    using namespace flexGraphTests;
    Fixture f (0.0f);

    struct PositionOnly : public juce::LookAndFeel_V3,
                          public Graph::LookAndFeelMethods
    {
        void drawFlexAhdsrPosition (juce::Graphics&, Graph&, int state, juce::Point<float> p) override
        {
            drawnState = state;
            drawnAt = p;
        }

        int drawnState = -1;
        juce::Point<float> drawnAt;
    } laf;

    f.graph.setLookAndFeel (&laf);
    const auto attack = f.graph.getSegmentArea (Graph::Attack);

    for (const double fraction : { 0.003, 0.009, 0.024 })
    {
        SCOPED_TRACE (fraction);
        f.ring->sendEvent (kobu::ComplexDataUIUpdaterBase::EventType::DisplayIndex, 1.0 + fraction, juce::sendNotificationSync);
        laf.drawnState = -1;
        kobu::test::paintIntoImage (f.graph);
        ASSERT_EQ (laf.drawnState, (int) Graph::Attack);

        const double x = attack.getX() + attack.getWidth() * fraction;
        EXPECT_NEAR (laf.drawnAt.x, x, 1.0e-4);

        const double t = std::sqrt ((x - attack.getX()) / attack.getWidth());
        const double y = attack.getBottom() - attack.getHeight() * (1.0 - (1.0 - t) * (1.0 - t));
        EXPECT_NEAR (laf.drawnAt.y, y, 0.5);
    }

    f.graph.setLookAndFeel (nullptr);
}

TEST (FlexAhdsrGraph, TheValueTextIsSetInTheEmbeddedBoldFace)
{
    // Over the lower part of the attack the time is dragged: its name and value at the top
    // right, in the same pixels whatever fonts the system has.
    using namespace flexGraphTests;
    Fixture f;
    const auto attack = f.graph.getSegmentArea (Graph::Attack);
    f.graph.mouseMove (f.event ({ attack.getX() + 2.0f, attack.getBottom() - 2.0f }, false));
    ASSERT_EQ (f.graph.getHoverText(), "Attack Time: 1000ms");

    EXPECT_TRUE (kobu::test::drawsTextOnlyInEmbeddedFaces (f.graph));
}

TEST (FlexAhdsrGraph, LooksAsBeforeIdleHoveredAndPressed)
{
    using namespace flexGraphTests;
    Fixture f;
    f.graph.onComplexDataEvent (kobu::ComplexDataUIUpdaterBase::EventType::DisplayIndex, 3.5);

    // The three states side by side: idle, the decay's curve point hovered, then pressed.
    const auto decayPoint = f.graph.getCurvePoint (Graph::Decay);
    juce::Image strip (juce::Image::ARGB, 900, 150, true);
    juce::Graphics g (strip);

    const std::function<void()> steps[] = {
        [] {},
        [&] { f.graph.mouseMove (f.event (decayPoint, false)); },
        [&] { f.graph.mouseDown (f.event (decayPoint, true)); },
    };

    for (int i = 0; i < 3; ++i)
    {
        steps[i]();
        g.drawImageAt (kobu::test::paintIntoImage (f.graph), 300 * i, 0);
    }

    f.graph.mouseUp (f.event (decayPoint, false));
    EXPECT_TRUE (kobu::test::matchesReferenceImage (strip, "flex-graph-idle-hovered-pressed.png", { 12, 0.004 }));
}

TEST (FlexAhdsrGraph, DragsSendTheValuesOfTheSegmentUnderTheMouse)
{
    // Each case hovers a point, presses there and drags by (dx, dy); the envelope hears the
    // parameters in the order the graph sends them. Times travel as (ms / 30000)^0.2, moved by
    // 0.8 of the width per full width (five times that while time and level move together).
    using namespace flexGraphTests;

    const auto norm = [] (double ms) { return std::pow (ms / 30000.0, 0.2); };
    const auto ms = [] (double n) { return 30000.0 * std::pow (juce::jlimit (0.0, 1.0, n), 5.0); };

    enum Where { AttackLow, AttackCurve, DecayCurve, SustainMiddle, DecayLeftOfCurve };

    struct Case
    {
        const char* what;
        bool oneDimension;
        Where where;
        float dx, dy;
        Graph::DragMode mode;
        std::vector<std::pair<int, double>> expected;
    };

    const Case cases[] = {
        { "attack time, one dimension", true, AttackLow, 30.0f, 0.0f, Graph::TimeDrag, { { 0, ms (norm (1000.0) + 0.08) } } },
        { "attack time never passes 30 s", true, AttackLow, 300.0f, 0.0f, Graph::TimeDrag, { { 0, 30000.0 } } },
        { "attack time never below 0", true, AttackLow, -300.0f, 0.0f, Graph::TimeDrag, { { 0, 0.0 } } },
        { "attack time and level", false, AttackLow, 30.0f, 13.0f, Graph::TimeAndLevelDrag,
          { { 0, ms (norm (1000.0) + 0.4) }, { 6, 0.8 - 13.0 / 150.0 } } },
        { "attack curve: down raises it", true, AttackCurve, 0.0f, 15.0f, Graph::CurveDrag, { { 7, 0.6 } } },
        { "decay curve: up raises it", true, DecayCurve, 0.0f, -15.0f, Graph::CurveDrag, { { 8, 0.6 } } },
        { "sustain level, one dimension", true, SustainMiddle, 40.0f, 26.0f, Graph::LevelDrag, { { 3, 0.5 - 26.0 / 150.0 } } },
        { "sustain in two dimensions: decay time and sustain level", false, SustainMiddle, 30.0f, 26.0f, Graph::TimeAndLevelDrag,
          { { 2, ms (norm (200.0) + 0.4) }, { 3, 0.5 - 26.0 / 150.0 } } },
        { "left of the decay's curve handle: the hold's corner", false, DecayLeftOfCurve, 30.0f, 13.0f, Graph::TimeAndLevelDrag,
          { { 1, ms (norm (50.0) + 0.4) }, { 6, 0.8 - 13.0 / 150.0 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Fixture f;
        f.graph.setUseOneDimensionDrag (c.oneDimension);

        const auto attack = f.graph.getSegmentArea (Graph::Attack);
        const auto sustain = f.graph.getSegmentArea (Graph::Sustain);
        const auto decayCurve = f.graph.getCurvePoint (Graph::Decay);
        const juce::Point<float> points[] = {
            { attack.getX() + 5.0f, attack.getBottom() - 10.0f },
            f.graph.getCurvePoint (Graph::Attack),
            decayCurve,
            sustain.getCentre(),
            { f.graph.getSegmentArea (Graph::Decay).getX() + 2.0f, attack.getBottom() - 10.0f },
        };

        const auto start = points[c.where];
        ASSERT_FALSE (start.isOrigin());
        f.graph.mouseMove (f.event (start, false));
        ASSERT_EQ (f.graph.getDragMode(), c.mode);

        f.graph.mouseDown (f.event (start, true));
        const auto now = juce::Time::getCurrentTime();
        const juce::MouseEvent drag (juce::Desktop::getInstance().getMainMouseSource(), start.translated (c.dx, c.dy),
                                     juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                     &f.graph, &f.graph, now, start, now, 1, false);
        f.graph.mouseDrag (drag);

        ASSERT_EQ ((size_t) f.envelope.sent.size(), c.expected.size());

        for (size_t i = 0; i < c.expected.size(); ++i)
        {
            EXPECT_EQ (f.envelope.sent[(int) i].first, c.expected[i].first) << i;
            EXPECT_NEAR (f.envelope.sent[(int) i].second, c.expected[i].second, 1.0e-3 * juce::jmax (1.0, c.expected[i].second)) << i;
        }
    }
}

TEST (FlexAhdsrGraph, TheLayoutNeedsMoreThanTheMarginsAndDropsTheSustainWhenTheTimesFillTheGraph)
{
    using namespace flexGraphTests;

    // 20 pixels are the margins alone: nothing is laid out; one more pixel each way is enough.
    for (const auto size : { 20, 21 })
    {
        SCOPED_TRACE (size);
        Fixture f ({ 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.5f, 0.5f, 0.5f }, { size, size });
        EXPECT_EQ (f.graph.getSegmentArea (Graph::Sustain).isEmpty(), size == 20);

        if (size == 21)
        {
            EXPECT_FLOAT_EQ (f.graph.getSegmentArea (Graph::Sustain).getWidth(), 0.66f) << "all times 0: the sustain spans 0.66 of W = 1";
            EXPECT_TRUE (f.graph.getSegmentPath (Graph::Attack).isEmpty());
            EXPECT_TRUE (f.graph.getCurvePoint (Graph::Attack).isOrigin());
        }
    }

    // Attack, hold and decay of 30 s take 0.75 of the width: no sustain, and the release gets
    // at most the quarter that is left.
    Fixture f ({ 30000.0f, 30000.0f, 30000.0f, 0.5f, 30000.0f, 0.0f, 1.0f, 0.5f, 0.5f, 0.5f }, { 420, 120 });
    auto& graph = f.graph;
    EXPECT_TRUE (graph.getSegmentArea (Graph::Sustain).isEmpty());
    EXPECT_TRUE (graph.getSegmentPath (Graph::Sustain).isEmpty());
    EXPECT_NEAR (graph.getSegmentArea (Graph::Release).getX(), 10.0f + 0.75f * 400.0f, 1.0e-3f);
    EXPECT_NEAR (graph.getSegmentArea (Graph::Release).getWidth(), 100.0f, 1.0e-3f);
}

} // namespace vantra::envelope_tests
