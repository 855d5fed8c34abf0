// The framework's displays drawn through script paint functions: the envelope graph, the
// flexible envelope graph, the analyser displays, the matrix peak meter and the rows, cells
// and header of script tables. Each part is decided on its own and falls back to the
// display's drawing; the property objects carry what the display passes.

#include "../../components/ui/WrapperTestHelpers.h"

#include "complexdata/SimpleRingBuffer.h"
#include "core/modulation/ui/WaveformComponent.h"
#include "modules/modulators/AhdsrEnvelope.h"
#include "modules/modulators/ui/AhdsrEnvelopePanel.h"
#include "complexdata/ui/simple_gon_display.h"
#include "complexdata/ui/simple_osc_display.h"
#include "nodegraph/data/AhdsrRingBufferProperties.h"
#include "nodegraph/data/FlexAhdsrBase.h"
#include "nodegraph/envelope/ui/AhdsrGraph.h"
#include "nodegraph/envelope/ui/flex_ahdsr_graph.h"
#include "scripting/components/ui/ScriptTableListBoxModel.h"
#include "scripting/components/ui/ViewportWrapper.h"
#include "scripting/engine/KobuJavascriptEngine.h"
#include "scripting/laf/ui/ScriptedLookAndFeelLocalLaf.h"
#include "support/ComponentImage.h"
#include "support/ReferenceImage.h"
#include "ui/laf/GlobalKobuLookAndFeel.h"
#include "ui/panels/MatrixPeakMeter.h"
#include "ui/tiles/PanelWithProcessorConnection.h"

namespace kobu::test
{

using ScriptedLookAndFeel = ScriptingObjects::ScriptedLookAndFeel;

// Every test here builds a script whose paint functions store what they are handed in a script
// variable called seen, paints a component once or more, and then reads seen back through these
// two helpers. The functions must have run by the time the paint call returns, because the
// expectations follow directly after it.
class ScriptedLookAndFeelDisplaysTest : public WrapperTest
{
protected:
    /** The JSON of what the script stored under "seen.<key>". */
    juce::String seenJson (const char* key)
    {
        // The key is pasted into a script expression, so "texts" becomes seen["texts"]; a key
        // containing a quote would break the expression. The second argument of toString puts the
        // JSON on one line, which lets the tests compare whole arrays with literals such as "[0.0,
        // 0.0, 160.0, 90.0]".
        return juce::JSON::toString (eval (juce::String ("seen[\"") + key + "\"]"), true);
    }

    // Callers often take getDynamicObject() from the returned temporary. That pointer owns
    // nothing: it stays usable only while something else, here the script's seen, still refers to
    // the object, so don't reset or overwrite the entry between reading the pointer and using it.
    juce::var seenVar (const char* key)
    {
        return eval (juce::String ("seen[\"") + key + "\"]");
    }
};

/** A ring that holds the nine display values of an envelope graph (no engine behind it). */
static SimpleRingBuffer::Ptr scriptedLafDisplaysAhdsrRing()
{
    using Properties = vantra::envelope::pimpl::ahdsr_base::AhdsrRingBufferProperties;
    SimpleRingBuffer::Ptr ring (new SimpleRingBuffer());
    // The null envelope is cast because a bare nullptr carries no type to tell the constructor
    // which kind of pointer is meant. The property object is told about the ring through a raw
    // pointer, while the ring itself is held by the counted pointer that is returned.
    ring->setPropertyObject (new Properties (ring.get(), static_cast<vantra::envelope::pimpl::ahdsr_base*> (nullptr)));
    ring->setRingBufferSize (1, 9);

    // Attack 200 ms to 0 dB, hold 100 ms, decay 300 ms to -6 dB, release 400 ms.
    const float values[9] = { 200.0f, 0.0f, 100.0f, 300.0f, -6.0f, 400.0f, 0.5f, 0.0f, 0.0f };
    const float* channels[1] = { values };
    // One channel of nine samples matches the size set above, so a single write fills the ring
    // completely and the graph sees these values in this order.
    ring->write (channels, 1, 9);
    return ring;
}

static juce::String scriptedLafDisplaysBoundsJson (juce::Rectangle<float> r)
{
    // The expected text goes through the same rectangle conversion as the script's value, so both
    // sides format their numbers alike and can be compared as exact strings.
    return juce::JSON::toString (ScriptedLookAndFeel::Laf::rectangleToScriptValue (r), true);
}

TEST_F (ScriptedLookAndFeelDisplaysTest, TheEnvelopeGraphHandsBackgroundPathsAndBallToPaintFunctions)
{
    // The path function runs more than once per paint, so it pushes a small object for each call;
    // background and ball simply keep the object of the last call. Path and ball draw nothing,
    // which leaves the blue fill visible for the pixel check.
    build ("var seen = { paths: [] };\n"
           "const var laf = Content.createLocalLookAndFeel();\n"
           "laf.registerFunction(\"drawAhdsrBackground\", function(g, obj) { seen.background = obj; g.fillAll(0xff0000ff); });\n"
           "laf.registerFunction(\"drawAhdsrPath\", function(g, obj) { seen.paths.push({ active: obj.isActive, area: obj.area, state: obj.currentState }); });\n"
           "laf.registerFunction(\"drawAhdsrBall\", function(g, obj) { seen.ball = obj; });\n");

    auto* o = lookAndFeelObject ("laf");
    ASSERT_NE (o, nullptr);
    // Declared before the graph, so it is destroyed after it, even when a failed ASSERT returns
    // early. JUCE components refer to their look-and-feel without owning it, so the other tests
    // keep this order too.
    ScriptedLookAndFeel::LocalLaf laf (o);

    auto ring = scriptedLafDisplaysAhdsrRing();
    juce::Component parent;
    parent.setSize (300, 200);
    AhdsrGraph graph;
    graph.setComponentID ("Env");
    parent.addAndMakeVisible (graph);
    // The offset of 50, 20 is there for the area check: an area taken in the parent's coordinates
    // would read [50, 20, 160, 90] instead of starting at zero.
    graph.setBounds (50, 20, 160, 90);
    graph.setComplexDataUIBase (ring.get());
    // Without a laid-out envelope the path areas compared below would be empty rectangles and
    // would prove nothing.
    ASSERT_FALSE (graph.getEnvelopePath().isEmpty());

    // In the attack (position 0.5): the whole envelope, then the attack, then the ball.
    graph.onComplexDataEvent (ComplexDataUIUpdaterBase::EventType::DisplayIndex, 0.5);
    graph.setLookAndFeel (&laf);
    const auto image = paintIntoImage (graph);

    EXPECT_EQ (image.getPixelAt (80, 5).getARGB(), 0xff0000ffu) << "the background function filled the graph";

    auto* bg = seenVar ("background").getDynamicObject();
    ASSERT_NE (bg, nullptr);
    EXPECT_EQ (bg->getProperty ("id").toString(), "Env");
    EXPECT_EQ (juce::JSON::toString (bg->getProperty ("area"), true), "[0.0, 0.0, 160.0, 90.0]") << "the graph's own bounds, not its place in the parent";
    EXPECT_EQ ((juce::int64) bg->getProperty ("bgColour"), 0) << "the graph sets no background colour of its own";
    EXPECT_EQ ((juce::int64) bg->getProperty ("itemColour3"), 0) << "nor a frame colour";
    EXPECT_EQ ((juce::int64) bg->getProperty ("itemColour"), 0) << "nor a fill colour (id 1)";
    EXPECT_EQ ((juce::int64) bg->getProperty ("itemColour2"), (juce::int64) 0x4cd3d3d3) << "the line colour it sets (id 2)";

    const auto paths = seenVar ("paths");
    // The order of the two entries matters, since a later call paints over an earlier one: the
    // running section has to come second to stay visible on top of the whole envelope.
    ASSERT_EQ (paths.size(), 2);
    EXPECT_FALSE ((bool) paths[0]["active"]);
    EXPECT_TRUE ((bool) paths[1]["active"]);
    // The position's whole part selects the section and its fraction the progress in it: 0.5 is
    // section 0, half done. This graph counts its sections from 0, so the same 0 goes to
    // getSectionPath below.
    EXPECT_EQ ((int) paths[1]["state"], 0);
    EXPECT_EQ (juce::JSON::toString (paths[0]["area"], true), scriptedLafDisplaysBoundsJson (graph.getEnvelopePath().getBounds()))
        << "a path's area is its bounding box";
    EXPECT_EQ (juce::JSON::toString (paths[1]["area"], true), scriptedLafDisplaysBoundsJson (graph.getSectionPath (0).getBounds()));

    auto* ball = seenVar ("ball").getDynamicObject();
    ASSERT_NE (ball, nullptr);
    EXPECT_EQ (ball->getProperty ("position").size(), 2);

    // Idle: one path call, no ball; the object holds no stale highlight.
    ASSERT_TRUE (run ("seen = { paths: [] };").wasOk());
    graph.onComplexDataEvent (ComplexDataUIUpdaterBase::EventType::DisplayIndex, -1.0);
    paintIntoImage (graph);
    EXPECT_EQ (seenVar ("paths").size(), 1);
    // A property the script never stored may come back as undefined or as void, so both count as
    // "no ball was drawn".
    EXPECT_TRUE (seenVar ("ball").isUndefined() || seenVar ("ball").isVoid());
    graph.setLookAndFeel (nullptr);
}

// No look-and-feel is set on the graph here. The script creates a global one, and the test checks
// that a graph made inside a panel finds it without help, and that the panel's colour settings
// arrive with it.
TEST_F (ScriptedLookAndFeelDisplaysTest, TheEnvelopePanelsGraphDrawsWithTheGlobalLookAndFeel)
{
    // The envelope has to be in the gain chain before the panel is configured, because the panel
    // is pointed at it by name: the ProcessorId below must equal the "Envelope" given here.
    sine->getGainChain()->getHandler()->add (new AhdsrEnvelope (&mc, "Envelope", 8, Modulation::Gain), nullptr);

    build ("var seen = {};\n"
           "const var laf = Engine.createGlobalScriptLookAndFeel();\n"
           "laf.registerFunction(\"drawAhdsrBackground\", function(g, obj) { seen.background = obj; g.fillAll(0xff0000ff); });\n"
           "laf.registerFunction(\"drawAhdsrPath\", function(g, obj) { });\n");

    // (The panel's flat design would otherwise fill the graph with the panel's background
    // when it draws the outline.)
    AhdsrEnvelope::Panel panel (&mc, nullptr);
    // Dynamic objects are reference counted and have no owner while they are raw pointers. Both
    // this one and the colours below get theirs when they are wrapped in a juce::var.
    auto* description = new juce::DynamicObject();
    description->setProperty ("ProcessorId", "Envelope");
    description->setProperty ("Index", -1);

    // The panel's colours reach the script under the graph's own order: background, fill,
    // outline, frame.
    auto* colours = new juce::DynamicObject();
    // Four different colours, so that a swapped mapping shows. The names shift on the way: the
    // panel's itemColour1 arrives as the script's itemColour, while itemColour2 and itemColour3
    // keep their names.
    colours->setProperty ("bgColour", "0xff202020");
    colours->setProperty ("itemColour1", "0xff112233");
    colours->setProperty ("itemColour2", "0xff445566");
    colours->setProperty ("itemColour3", "0xff778899");
    description->setProperty ("ColourData", juce::var (colours));
    panel.fromDynamicObject (juce::var (description));

    // Restoring the description has connected the panel and created its content by now. The cast
    // gives null if that content is missing or is some other component, and the test stops there.
    auto* graph = dynamic_cast<AhdsrGraph*> (panel.getContentComponent());
    ASSERT_NE (graph, nullptr);
    // The panel was never given a size, so the graph is sized directly before it is painted.
    graph->setSize (160, 90);

    // The cast goes from the JUCE interface to the script side and gives null for a look-and-feel
    // that is not script based. It is checked before painting, so a failure here points at the
    // lookup and not at the drawing.
    EXPECT_NE (dynamic_cast<ScriptedLookAndFeel::LafBase*> (&graph->getLookAndFeel()), nullptr);
    const auto image = paintIntoImage (*graph);
    keepScreenshotIfAsked (image, "ahdsr-panel-global-laf.png");
    EXPECT_EQ (image.getPixelAt (150, 5).getARGB(), 0xff0000ffu) << "the script's background, above the envelope";

    auto* bg = seenVar ("background").getDynamicObject();
    ASSERT_NE (bg, nullptr);
    // Colours are compared as 64-bit integers because an opaque one does not fit a signed 32-bit
    // int: 0xff202020 is 4280295456, which an int would turn negative.
    EXPECT_EQ ((juce::int64) bg->getProperty ("bgColour"), (juce::int64) 0xff202020);
    EXPECT_EQ ((juce::int64) bg->getProperty ("itemColour"), (juce::int64) 0xff112233) << "the fill, the panel's first item colour";
    EXPECT_EQ ((juce::int64) bg->getProperty ("itemColour2"), (juce::int64) 0xff445566) << "the outline, its second";
    EXPECT_EQ ((juce::int64) bg->getProperty ("itemColour3"), (juce::int64) 0xff778899);
}

// Only the ball has a paint function here, so background and paths must come out as in a graph
// with no script at all. The test paints one graph of each kind from the same ring and counts the
// pixels that differ.
TEST_F (ScriptedLookAndFeelDisplaysTest, AnEnvelopeGraphPartWithoutFunctionIsTheGraphsOwnDrawing)
{
    build ("const var laf = Content.createLocalLookAndFeel();\n"
           "laf.registerFunction(\"drawAhdsrBall\", function(g, obj) { g.setColour(0xffff0000); g.fillRect([0, 0, 4, 4]); });\n");

    auto* o = lookAndFeelObject ("laf");
    ASSERT_NE (o, nullptr);
    ScriptedLookAndFeel::LocalLaf laf (o);
    auto ring = scriptedLafDisplaysAhdsrRing();

    AhdsrGraph scripted, plain;

    for (auto* g : { &scripted, &plain })
    {
        g->setSize (160, 90);
        g->setComplexDataUIBase (ring.get());
        // Both graphs get the same size, data and position, so the look-and-feel is the only thing
        // left that can make the images differ.
        g->onComplexDataEvent (ComplexDataUIUpdaterBase::EventType::DisplayIndex, 2.5);
    }

    scripted.setLookAndFeel (&laf);
    const auto a = paintIntoImage (scripted);
    const auto b = paintIntoImage (plain);
    scripted.setLookAndFeel (nullptr);

    EXPECT_EQ (a.getPixelAt (1, 1).getARGB(), 0xffff0000u);

    // The count leaves out the 4 by 4 square that the script paints in the corner, since it
    // differs by design.
    int differing = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if ((x >= 4 || y >= 4) && a.getPixelAt (x, y) != b.getPixelAt (x, y))
                ++differing;

    // Only the framework's ball (6 pixels) is missing beside the script's square.
    EXPECT_LT (differing, 60);
    // A ball 6 pixels wide touches at most 7 by 7, or 49, pixels, which stays below the limit of
    // 60. Zero would mean that the framework's ball is still drawn although the script has taken
    // that part over.
    EXPECT_GT (differing, 0);
}

//==============================================================================
/** A flexible envelope graph showing ten display values from a ring of its own. */
struct ScriptedLafDisplaysFlexGraph
{
    /** The envelope behind the ring (the graph lays out only a flexible envelope's buffer). */
    struct Envelope : public kobu::flex_ahdsr_base
    {
        // Both overrides are empty because no envelope is running: the display values are written
        // straight into the ring, and nothing here needs a dragged parameter to arrive.
        void getDisplayState (float*) const override {}
        void setParameterFromDisplay (int, double) override {}
    };

    explicit ScriptedLafDisplaysFlexGraph (int width, int height)
    {
        // The writer must be known before the graph is given the ring at the end of this
        // constructor, because the graph looks at it to decide whether the buffer is one it can
        // lay out.
        ring->setCurrentWriter (&envelope);
        ring->setRingBufferSize (1, kobu::flex_ahdsr_base::numDisplayValues);

        // Attack 100 ms, hold 50, decay 200 to 0.5, release 300; attack level 1, curves 0.5.
        const float values[10] = { 100.0f, 50.0f, 200.0f, 0.5f, 300.0f, 0.0f, 1.0f, 0.5f, 0.5f, 0.5f };
        const float* channels[1] = { values };
        // The ring is sized from the envelope's constant, but this write counts ten values
        // literally. If the constant changes, the array and this count have to change with it.
        ring->write (channels, 1, 10);

        graph.setComponentID ("Flex");
        graph.setSize (width, height);
        graph.setComplexDataUIBase (ring.get());
    }

    // The member order is deliberate for destruction, which runs backwards: the graph goes first,
    // then this reference to the ring, and last the envelope that the ring points to.
    Envelope envelope;
    SimpleRingBuffer::Ptr ring { new SimpleRingBuffer() };
    vantra::envelope::ui::flex_ahdsr_graph graph;
};

TEST_F (ScriptedLookAndFeelDisplaysTest, TheFlexibleEnvelopeHandsEachPartToItsFunction)
{
    // Segments and positions store the bounds of their path and not the path itself, because plain
    // numbers are easy to compare. Index 2 of such bounds is the width and index 3 the height.
    build ("var seen = { segments: [], points: [] };\n"
           "const var laf = Content.createLocalLookAndFeel();\n"
           "laf.registerFunction(\"drawFlexAhdsrBackground\", function(g, obj) { seen.background = obj; });\n"
           "laf.registerFunction(\"drawFlexAhdsrSegment\", function(g, obj) { seen.segments.push([obj.state, obj.active, obj.path.getBounds(1.0)]); });\n"
           "laf.registerFunction(\"drawFlexAhdsrPosition\", function(g, obj) { seen.position = { state: obj.state, point: obj.pointOnPath, bounds: obj.path.getBounds(1.0) }; });\n"
           "laf.registerFunction(\"drawFlexAhdsrFullPath\", function(g, obj) { seen.full = obj; });\n"
           "laf.registerFunction(\"drawFlexAhdsrCurvePoint\", function(g, obj) { seen.points.push(obj.state); });\n");

    auto* o = lookAndFeelObject ("laf");
    ASSERT_NE (o, nullptr);
    ScriptedLookAndFeel::LocalLaf laf (o);

    ScriptedLafDisplaysFlexGraph f (200, 100);
    f.graph.setColour (vantra::envelope::ui::flex_ahdsr_graph::lineColourId, juce::Colour (0xff336699));

    // Running the decay (stage 3) halfway.
    f.graph.onComplexDataEvent (ComplexDataUIUpdaterBase::EventType::DisplayIndex, 3.5);
    f.graph.setLookAndFeel (&laf);
    paintIntoImage (f.graph);
    f.graph.setLookAndFeel (nullptr);

    auto* bg = seenVar ("background").getDynamicObject();
    ASSERT_NE (bg, nullptr);
    EXPECT_EQ (bg->getProperty ("id").toString(), "Flex");
    EXPECT_EQ ((juce::int64) bg->getProperty ("itemColour2"), (juce::int64) 0xff336699);
    EXPECT_EQ ((juce::int64) bg->getProperty ("bgColour"), (juce::int64) 0x99000000) << "the graph's own background";

    // Five segments of some width in index order, only the running one active.
    const auto segments = seenVar ("segments");
    ASSERT_EQ (segments.size(), 5);

    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ ((int) segments[i][0], i + 1);
        // The comparison is true for i = 2 alone, the third segment, which is the stage set by the
        // position 3.5.
        EXPECT_EQ ((bool) segments[i][1], i + 1 == 3) << i;
    }

    // Read from the left: the third segment, its stored bounds, their width. A full 200 would mean
    // that the segment had been handed a path across the whole graph.
    EXPECT_LT ((double) segments[2][2][2], 200.0) << "a segment's path is its own part";

    // The position gets the whole envelope, not the segment.
    const auto whole = f.graph.getEnvelopePath().getBounds();
    EXPECT_EQ ((int) seenVar ("position")["state"], 3);
    // The position function must be able to place its point anywhere on the curve, so the width
    // has to equal that of the graph's complete path. The small tolerance absorbs the rounding
    // between float and double.
    EXPECT_NEAR ((double) seenVar ("position")["bounds"][2], (double) whole.getWidth(), 0.01);

    auto* full = seenVar ("full").getDynamicObject();
    ASSERT_NE (full, nullptr);
    // The path area is the graph's bounds reduced by 10 pixels on each side: 200 - 20 = 180 wide
    // and 100 - 20 = 80 high.
    EXPECT_EQ (juce::JSON::toString (full->getProperty ("pathArea"), true), "[10.0, 10.0, 180.0, 80.0]");
    // Only stages 1, 3 and 5 have a bendable curve, which fits the three curve values in the ring.
    // Hold and sustain get no curve point and so no call.
    EXPECT_EQ (juce::JSON::toString (seenVar ("points"), true), "[1, 3, 5]");
}

// The text function runs on each paint, also with nothing hovered, so three paints give three
// entries. Simulated mouse moves change the hovered segment between them.
TEST_F (ScriptedLookAndFeelDisplaysTest, TheFlexibleEnvelopesTextIsTheHoveredSegmentsParameter)
{
    build ("var seen = { texts: [] };\n"
           "const var laf = Content.createLocalLookAndFeel();\n"
           "laf.registerFunction(\"drawFlexAhdsrText\", function(g, obj) { seen.texts.push(obj.text); seen.last = obj; });\n");

    auto* o = lookAndFeelObject ("laf");
    ASSERT_NE (o, nullptr);
    ScriptedLookAndFeel::LocalLaf laf (o);

    using Graph = vantra::envelope::ui::flex_ahdsr_graph;
    ScriptedLafDisplaysFlexGraph f (200, 100);
    f.graph.setLookAndFeel (&laf);

    // Nothing hovered, then the decay, then the sustain.
    paintIntoImage (f.graph);

    for (const auto segment : { Graph::Decay, Graph::Sustain })
    {
        // Right of the decay's curve handle (left of it is the hold's corner).
        const auto area = f.graph.getSegmentArea (segment);
        f.graph.mouseMove (mouseEventOn (f.graph, area.getCentre().translated (3.0f, 0.0f), {}));
        // Checked before painting, so that a move that hits a neighbouring handle or segment is
        // reported as a wrong hover and not as a puzzling text.
        ASSERT_EQ (f.graph.getHoverSegment(), segment);
        paintIntoImage (f.graph);
    }

    f.graph.setLookAndFeel (nullptr);
    // The texts come from the ring's values: the decay of 200 is shown as "200ms" and the sustain
    // of 0.5 as "50%". A time and a level are both tested because they are formatted differently.
    EXPECT_EQ (seenJson ("texts"), R"(["", "Decay Time: 200ms", "Sustain Level: 50%"])");

    auto* last = seenVar ("last").getDynamicObject();
    ASSERT_NE (last, nullptr);
    EXPECT_EQ (last->getProperty ("id").toString(), "Flex");
    EXPECT_EQ (juce::JSON::toString (last->getProperty ("area"), true), "[0.0, 0.0, 200.0, 100.0]");
    EXPECT_TRUE (last->hasProperty ("textColour"));
}

TEST_F (ScriptedLookAndFeelDisplaysTest, TheFlexibleEnvelopesPathAreaNeverGetsANegativeSize)
{
    build ("var seen = {};\n"
           "const var laf = Content.createLocalLookAndFeel();\n"
           "laf.registerFunction(\"drawFlexAhdsrFullPath\", function(g, obj) { seen.area = obj.pathArea; });\n");

    auto* o = lookAndFeelObject ("laf");
    ASSERT_NE (o, nullptr);
    ScriptedLookAndFeel::LocalLaf laf (o);

    struct Case { int width, height; const char* pathArea; };
    // Each side loses 20 pixels to the inset and stops at zero. For 15 x 15 both sides would be -5
    // and become 0; for 30 x 12 the width is 30 - 20 = 10 while the height, 12 - 20 = -8, becomes
    // 0. The last case shows that the two sides are limited separately.
    const Case cases[] = { { 200, 100, "[10.0, 10.0, 180.0, 80.0]" },
                           { 15, 15, "[10.0, 10.0, 0.0, 0.0]" },
                           { 30, 12, "[10.0, 10.0, 10.0, 0.0]" } };

    for (const auto& c : cases)
    {
        // A new graph for each size, so no layout or hover is carried over from the case before.
        // It ends with the loop pass, well before the look-and-feel.
        ScriptedLafDisplaysFlexGraph f (c.width, c.height);
        f.graph.setLookAndFeel (&laf);
        paintIntoImage (f.graph);
        f.graph.setLookAndFeel (nullptr);
        EXPECT_EQ (seenJson ("area"), c.pathArea) << c.width << " x " << c.height;
    }
}

TEST_F (ScriptedLookAndFeelDisplaysTest, TheFlexibleEnvelopesCurvePointsAndHandlesFallBackToTheFrameworksSizes)
{
    // Every part but the curve points is the script's (drawing nothing over black); the
    // handles have no paint function, whatever names a script registers for them.
    build ("var seen = { handles: 0 };\n"
           "const var laf = Content.createLocalLookAndFeel();\n"
           "laf.registerFunction(\"drawFlexAhdsrBackground\", function(g, obj) { g.fillAll(0xff000000); });\n"
           "laf.registerFunction(\"drawFlexAhdsrSegment\", function(g, obj) { });\n"
           "laf.registerFunction(\"drawFlexAhdsrPosition\", function(g, obj) { });\n"
           "laf.registerFunction(\"drawFlexAhdsrFullPath\", function(g, obj) { });\n"
           "laf.registerFunction(\"drawFlexAhdsrText\", function(g, obj) { });\n"
           "laf.registerFunction(\"drawFlexAhdsrDragPoint\", function(g, obj) { seen.handles++; g.fillAll(0xffff0000); });\n"
           "laf.registerFunction(\"drawFlexAhdsrCurveHandle\", function(g, obj) { seen.handles++; g.fillAll(0xffff0000); });\n");

    auto* o = lookAndFeelObject ("laf");
    ASSERT_NE (o, nullptr);
    ScriptedLookAndFeel::LocalLaf laf (o);

    using Graph = vantra::envelope::ui::flex_ahdsr_graph;
    ScriptedLafDisplaysFlexGraph f (300, 150);
    // White on the script's black background makes a pixel's brightness equal to its coverage, so
    // summing brightness measures a shape's area, including its smoothed edges.
    f.graph.setColour (Graph::lineColourId, juce::Colours::white);
    f.graph.setLookAndFeel (&laf);

    /** The white coverage within 7 pixels of a point: a filled circle of diameter d covers
        pi d^2 / 4, a square outline of side s 4 s - 4.
    */
    const auto paintedArea = [] (const juce::Image& image, juce::Point<float> centre)
    {
        double sum = 0.0;
        const auto c = centre.roundToInt();

        // The window is 15 by 15 pixels around the rounded centre. It has to hold the largest
        // shape, the 10 pixel circle, and still stay clear of neighbouring handles, whose white
        // would be added to the sum.
        for (int y = c.y - 7; y <= c.y + 7; ++y)
            for (int x = c.x - 7; x <= c.x + 7; ++x)
                if (image.getBounds().contains (x, y))
                    sum += image.getPixelAt (x, y).getBrightness();

        return sum;
    };

    const auto circle = [] (double d) { return juce::MathConstants<double>::pi * d * d / 4.0; };
    // Both positions are read once, before any mouse event. They stay valid because the cases
    // below only hover and press at the same spot and never drag.
    const auto point = f.graph.getCurvePoint (Graph::Decay);
    const auto corner = f.graph.getDragPoint (Graph::Decay);   // inside the graph: the peak lies on its top edge

    struct Case { const char* what; std::function<void()> act; double pointSide, cornerSide; };
    // The cases build on one another and must run in this order: the graph keeps its mouse state
    // between them, so the press happens on a handle that is already hovered. Only the curve point
    // is hovered; the corner handle shrinks on the press alone.
    const Case cases[] = {
        { "idle", [] {}, 7.0, 7.0 },
        { "hovered", [&] { f.graph.mouseMove (mouseEventOn (f.graph, point, {})); }, 10.0, 7.0 },
        { "pressed", [&] { f.graph.mouseDown (mouseEventOn (f.graph, point, juce::ModifierKeys::leftButtonModifier)); }, 9.0, 6.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.act();
        const auto image = paintIntoImage (f.graph);
        // The expected areas are about 38.5 for 7 pixels, 78.5 for 10 and 63.6 for 9, far enough
        // apart that a tolerance of 2 cannot confuse them.
        EXPECT_NEAR (paintedArea (image, point), circle (c.pointSide), 2.0);
        // An outline of side 7 covers 4 * 7 - 4 = 24 pixels, since each corner belongs to two
        // sides, and one of side 6 covers 20. The tolerance of 1.5 keeps the two apart.
        EXPECT_NEAR (paintedArea (image, corner), 4.0 * c.cornerSide - 4.0, 1.5);
        EXPECT_EQ (image.getPixelAt (150, 140).getARGB(), 0xff000000u) << "no script fills for a handle";
    }

    // Ends the press before the graph is taken down, so that no drag is left open.
    f.graph.mouseUp (mouseEventOn (f.graph, point, {}));
    f.graph.setLookAndFeel (nullptr);
    EXPECT_EQ ((int) seenVar ("handles"), 0);
}

TEST_F (ScriptedLookAndFeelDisplaysTest, WithoutFunctionsTheFlexibleEnvelopeLooksAsBefore)
{
    // The look-and-feel does have a function, but for a slider. This tells "has no function for
    // this part" apart from "has no functions at all".
    build ("const var laf = Content.createLocalLookAndFeel();\n"
           "laf.registerFunction(\"drawRotarySlider\", function(g, obj) { });\n");

    auto* o = lookAndFeelObject ("laf");
    ASSERT_NE (o, nullptr);
    ScriptedLookAndFeel::LocalLaf laf (o);

    ScriptedLafDisplaysFlexGraph scripted (200, 100), plain (200, 100);

    for (auto* f : { &scripted, &plain })
        f->graph.onComplexDataEvent (ComplexDataUIUpdaterBase::EventType::DisplayIndex, 1.5);

    scripted.graph.setLookAndFeel (&laf);
    const auto a = paintIntoImage (scripted.graph);
    const auto b = paintIntoImage (plain.graph);
    scripted.graph.setLookAndFeel (nullptr);

    // ASSERT and not EXPECT, because the first difference is enough: a general mismatch would
    // otherwise report up to 20000 pixels one by one.
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            ASSERT_EQ (a.getPixelAt (x, y).getARGB(), b.getPixelAt (x, y).getARGB()) << x << ", " << y;

    // The running attack's glow ends at its position (halfway): lighter than the background
    // further right.
    const auto position = scripted.graph.getCurvePoint (vantra::envelope::ui::flex_ahdsr_graph::Attack).x;
    // The position 1.5 lies at the middle of the attack, where its curve point also sits, so one
    // pixel to the left is still inside the glow. The plain image can be used because the loop
    // above has shown both to be equal.
    EXPECT_GT (b.getPixelAt (juce::roundToInt (position) - 1, 20).getBrightness(), b.getPixelAt (150, 20).getBrightness());
}

//==============================================================================
TEST_F (ScriptedLookAndFeelDisplaysTest, AnalyserDisplaysHandBackgroundPathAndGridToPaintFunctions)
{
    build ("var seen = {};\n"
           "const var laf = Content.createLocalLookAndFeel();\n"
           "laf.registerFunction(\"drawAnalyserBackground\", function(g, obj) { seen.background = obj; g.fillAll(0xff102030); });\n"
           "laf.registerFunction(\"drawAnalyserPath\", function(g, obj) { seen.path = obj; seen.pathBounds = obj.path.getBounds(1.0); });\n"
           "laf.registerFunction(\"drawAnalyserGrid\", function(g, obj) { seen.grid = obj; });\n");

    auto* o = lookAndFeelObject ("laf");
    ASSERT_NE (o, nullptr);
    ScriptedLookAndFeel::LocalLaf laf (o);

    // An oscilloscope on a ring of a sine, given the script's look-and-feel as a tile hands it
    // to its displays.
    SimpleRingBuffer::Ptr ring (new SimpleRingBuffer());
    ring->setRingBufferSize (1, 512);
    // The buffer takes the size the ring reports and not the 512 asked for, so the write below
    // fits even if the ring settles on another length.
    std::vector<float> values ((size_t) ring->getRingBufferSize());

    for (size_t i = 0; i < values.size(); ++i)
        values[i] = std::sin ((float) i * 0.2f) * 0.5f;

    const float* channels[] = { values.data() };
    ring->write (channels, 1, (int) values.size());

    vantra::analyse::ui::simple_osc_display display;
    display.setComponentID ("Scope");
    display.setSize (200, 100);
    display.setColour (RingBufferComponentBase::bgColour, juce::Colour (0xff333333));
    display.setColour (RingBufferComponentBase::itemColour1, juce::Colour (0xb2ffffff));
    display.setColour (RingBufferComponentBase::itemColour2, juce::Colours::white);
    display.setComplexDataUIBase (ring.get());
    // Displays take a script's look through this call and not through setLookAndFeel. It is
    // removed again right after the paint, since the look-and-feel is a local of this test.
    display.setSpecialLookAndFeel (&laf, false);

    const auto image = paintIntoImage (display);
    display.setSpecialLookAndFeel (nullptr, false);

    EXPECT_EQ (image.getPixelAt (10, 10).getARGB(), 0xff102030u);

    auto* bg = seenVar ("background").getDynamicObject();
    ASSERT_NE (bg, nullptr);
    EXPECT_EQ (bg->getProperty ("id").toString(), "Scope");
    EXPECT_EQ (juce::JSON::toString (bg->getProperty ("area"), true), "[0.0, 0.0, 200.0, 100.0]") << "the display's bounds";
    EXPECT_EQ ((juce::int64) bg->getProperty ("bgColour"), (juce::int64) 0xff333333);
    EXPECT_EQ ((juce::int64) bg->getProperty ("itemColour1"), (juce::int64) 0xb2ffffff);
    EXPECT_EQ ((juce::int64) bg->getProperty ("itemColour2"), (juce::int64) 0xffffffff);

    auto* path = seenVar ("path").getDynamicObject();
    auto* grid = seenVar ("grid").getDynamicObject();
    ASSERT_TRUE (path != nullptr && grid != nullptr);
    EXPECT_EQ (juce::JSON::toString (path->getProperty ("area"), true), "[0.0, 0.0, 200.0, 100.0]") << "the display's bounds";
    EXPECT_EQ (juce::JSON::toString (grid->getProperty ("area"), true), "[0.0, 0.0, 200.0, 100.0]");
    EXPECT_TRUE (grid->getProperty ("grid").isObject());
    EXPECT_EQ (path->getProperty ("pathArea").size(), 4);
    // The area passed to the script must be the real extent of the path it receives, so its width
    // is compared with the one the script measured itself.
    EXPECT_NEAR ((double) path->getProperty ("pathArea")[2], (double) seenVar ("pathBounds")[2], 0.01);
}

TEST_F (ScriptedLookAndFeelDisplaysTest, AnalyserFunctionsSeeOnlyTheColoursTheDisplayItselfCarries)
{
    // A colour that the display draws with but does not carry (its own default, or one of a
    // panel above it) reaches the script as 0; one set on the display reaches it as it is.
    build ("var seen = {};\n"
           "const var laf = Content.createLocalLookAndFeel();\n"
           "laf.registerFunction(\"drawAnalyserBackground\", function(g, obj) { seen.background = obj; });\n"
           "laf.registerFunction(\"drawAnalyserGrid\", function(g, obj) { seen.grid = obj; });\n");

    auto* o = lookAndFeelObject ("laf");
    ASSERT_NE (o, nullptr);
    ScriptedLookAndFeel::LocalLaf laf (o);

    juce::Component panel;
    panel.setSize (200, 100);
    // Set on the parent only. A lookup that searches the parents would find it, so this value
    // would turn up in the script's object if the colours were collected that way.
    panel.setColour (RingBufferComponentBase::itemColour1, juce::Colour (0xff445566));

    SimpleRingBuffer::Ptr ring (new SimpleRingBuffer());
    ring->setRingBufferSize (1, 512);

    vantra::analyse::ui::simple_osc_display display;
    display.setSize (200, 100);
    panel.addAndMakeVisible (display);
    display.setColour (RingBufferComponentBase::itemColour2, juce::Colour (0xff112233));
    // Nothing is written to the ring: only the colours of background and grid are examined, and
    // neither depends on a signal.
    display.setComplexDataUIBase (ring.get());
    display.setSpecialLookAndFeel (&laf, false);

    paintIntoImage (display);
    display.setSpecialLookAndFeel (nullptr, false);

    for (const auto* key : { "background", "grid" })
    {
        auto* obj = seenVar (key).getDynamicObject();
        ASSERT_NE (obj, nullptr) << key;
        EXPECT_EQ ((juce::int64) obj->getProperty ("bgColour"), 0) << key << ": the display's default background is not its own";
        EXPECT_EQ ((juce::int64) obj->getProperty ("itemColour1"), 0) << key << ": nor the panel's colour";
        EXPECT_EQ ((juce::int64) obj->getProperty ("itemColour2"), (juce::int64) 0xff112233) << key;
    }
}

TEST_F (ScriptedLookAndFeelDisplaysTest, AModulesWaveformIsDrawnByTheScriptsAnalyserFunctions)
{
    build ("var seen = {};\n"
           "const var laf = Content.createLocalLookAndFeel();\n"
           "laf.registerFunction(\"drawAnalyserBackground\", function(g, obj) { seen.background = obj; g.fillAll(0xff102030); });\n"
           "laf.registerFunction(\"drawAnalyserPath\", function(g, obj) { seen.path = obj; seen.pathBounds = obj.path.getBounds(1.0); });\n");

    auto* o = lookAndFeelObject ("laf");
    ASSERT_NE (o, nullptr);
    ScriptedLookAndFeel::LocalLaf laf (o);

    // The sine generator's wave, as the "Waveform" panel shows it.
    WaveformComponent wave (static_cast<Processor*> (sine), 0);
    wave.setSize (200, 100);
    ASSERT_FALSE (wave.getWaveformPath().isEmpty());

    wave.setSpecialLookAndFeel (&laf, false);
    const auto image = paintIntoImage (wave);
    wave.setSpecialLookAndFeel (nullptr, false);

    EXPECT_EQ (image.getPixelAt (100, 10).getARGB(), 0xff102030u) << "the script's background";
    EXPECT_TRUE (seenVar ("background").isObject());
    ASSERT_TRUE (seenVar ("path").isObject());
    EXPECT_EQ (seenVar ("pathBounds").size(), 4);
    EXPECT_GT ((double) seenVar ("pathBounds")[2], 190.0) << "the wave across the width";
}

TEST_F (ScriptedLookAndFeelDisplaysTest, AWaveformShownADisplayBufferDrawsItsFirstChannel)
{
    // A ring beside the module, its first half at +1, the second at -1: the path follows the
    // ring's values at gain 1.
    WaveformComponent wave (static_cast<Processor*> (sine), 0);
    // A height of 102 leaves 100 pixels between the one pixel margins. A sample of +1 therefore
    // lands on y = 1, a zero on 51 and a -1 on 101.
    wave.setSize (4, 102);

    SimpleRingBuffer::Ptr ring (new SimpleRingBuffer());
    ring->setRingBufferSize (1, 4);
    // The ring may be longer than the 4 samples asked for, so both halves are measured from its
    // actual size.
    const int n = ring->getRingBufferSize();
    ASSERT_GE (n, 4);
    std::vector<float> values ((size_t) n, 1.0f);
    std::fill (values.begin() + n / 2, values.end(), -1.0f);
    const float* channels[1] = { values.data() };
    ring->write (channels, 1, n);

    wave.setComplexDataUIBase (ring.get());
    const auto bounds = wave.getWaveformPath().getBounds();
    EXPECT_FLOAT_EQ (bounds.getY(), 1.0f) << "+1 one pixel below the top";
    EXPECT_FLOAT_EQ (bounds.getBottom(), 101.0f) << "-1 one pixel above the bottom";
}

TEST_F (ScriptedLookAndFeelDisplaysTest, WithoutFunctionsTheScriptLookAndFeelDrawsAnalysersInTheirThreeColours)
{
    // The background in the background colour, a filled path in the fill colour with no
    // outline, the grid in the line colour as it is, goniometer dots in the fill colour with
    // an alpha by their age.
    build ("const var laf = Content.createLocalLookAndFeel();\n"
           "laf.registerFunction(\"drawRotarySlider\", function(g, obj) { });\n");

    auto* o = lookAndFeelObject ("laf");
    ASSERT_NE (o, nullptr);
    ScriptedLookAndFeel::LocalLaf laf (o);

    // Fill and line are told apart by their channels, green being strong in one and red in the
    // other. The fill is also translucent, with an alpha of 0xb2, or 178, which matters for the
    // dots below.
    const juce::Colour background (0xff333333), fill (0xb220c040), line (0xffc02040);
    vantra::analyse::ui::simple_gon_display scripted, plain;

    for (auto* d : { &scripted, &plain })
    {
        d->setSize (40, 40);
        d->setColour (RingBufferComponentBase::bgColour, background);
        d->setColour (RingBufferComponentBase::itemColour1, fill);
        d->setColour (RingBufferComponentBase::itemColour2, line);
    }

    scripted.setSpecialLookAndFeel (&laf, false);
    auto& methods = scripted.getLookAndFeelMethods();
    // The display hands out an interface, which could belong to its own default look. The cast
    // makes sure that the calls below reach the script's look-and-feel.
    ASSERT_EQ (dynamic_cast<juce::LookAndFeel*> (&methods), &laf);

    juce::Path square;
    square.addRectangle (10.0f, 10.0f, 20.0f, 20.0f);
    juce::Path grid;
    // A line one pixel thick centred on 5.5 covers the row from 5 to 6 exactly. At 5.0 it would be
    // spread over two rows at half strength, and the exact colour check would fail.
    grid.startNewSubPath (0.0f, 5.5f);
    grid.lineTo (40.0f, 5.5f);

    juce::Image image (juce::Image::ARGB, 40, 40, true);
    {
        juce::Graphics g (image);
        // The background fills only the top 3 rows, so that grid and path lie on transparent
        // pixels and their own alpha can be read back.
        methods.drawAnalyserBackground (g, scripted, { 0.0f, 0.0f, 40.0f, 3.0f });
        methods.drawAnalyserGrid (g, scripted, grid);
        methods.drawAnalyserPath (g, scripted, square);
    }

    // The translucent fill is rounded when it is stored and read back, so the expected colour
    // comes from an image painted the same way and not from the constant.
    juce::Image filled (juce::Image::ARGB, 40, 40, true);
    {
        juce::Graphics g (filled);
        g.setColour (fill);
        g.fillPath (square);
    }

    EXPECT_EQ (image.getPixelAt (20, 1).getARGB(), 0xff333333u) << "the background";
    EXPECT_EQ (image.getPixelAt (20, 5).getARGB(), 0xffc02040u) << "the grid in the line colour, opaque";
    EXPECT_EQ (image.getPixelAt (20, 20).getARGB(), filled.getPixelAt (20, 20).getARGB()) << "the path filled";
    // Column 10 is the left edge of the square. An outline would add paint there and change the
    // colour, while the centre checked above would stay the same.
    EXPECT_EQ (image.getPixelAt (10, 20).getARGB(), filled.getPixelAt (10, 20).getARGB()) << "no outline on its edge";

    // Dots: the fill colour, opaque for the newest generation, fading for older ones.
    struct Case { int historyIndex; juce::uint8 alpha; };
    // The newest dots are fully opaque at 255 although the fill colour has an alpha of 178, so the
    // age sets the alpha outright and is not multiplied with that of the colour.
    const Case cases[] = { { 0, 255 }, { 1, 128 }, { 3, 51 }, { 5, 13 } };

    for (const auto& c : cases)
    {
        juce::Image dotImage (juce::Image::ARGB, 4, 4, true);
        juce::Graphics g (dotImage);
        juce::RectangleList<float> dots;
        // The dot covers exactly one pixel, so no edge smoothing changes the alpha that is read
        // back.
        dots.add ({ 1.0f, 1.0f, 1.0f, 1.0f });
        methods.drawGonioMeterDots (g, scripted, dots, c.historyIndex);

        const auto dot = dotImage.getPixelAt (1, 1);
        EXPECT_EQ (dot.getAlpha(), c.alpha) << c.historyIndex;
        // The fill has green 0xc0 over red 0x20 and the line has the reverse, so this comparison
        // identifies the colour even at the faintest alpha, where exact values are lost to
        // rounding.
        EXPECT_GT (dot.getGreen(), dot.getRed()) << "the fill colour, not the line colour: " << c.historyIndex;

        // A display without the script's look-and-feel keeps its own fading dots.
        juce::Image plainImage (juce::Image::ARGB, 4, 4, true);
        juce::Graphics pg (plainImage);
        plain.getLookAndFeelMethods().drawGonioMeterDots (pg, plain, dots, c.historyIndex);
        EXPECT_EQ (plainImage.getPixelAt (1, 1).getAlpha(), c.alpha) << c.historyIndex;
    }

    scripted.setSpecialLookAndFeel (nullptr, false);
}

//==============================================================================
TEST_F (ScriptedLookAndFeelDisplaysTest, ThePeakMeterPassesItsPeaksInChannelOrder)
{
    build ("var seen = {};\n"
           "const var laf = Content.createLocalLookAndFeel();\n"
           "laf.registerFunction(\"drawMatrixPeakMeter\", function(g, obj) { seen.meter = obj; g.fillAll(0xff00ff00); });\n");

    auto* o = lookAndFeelObject ("laf");
    ASSERT_NE (o, nullptr);
    ScriptedLookAndFeel::LocalLaf laf (o);

    juce::Component panel, meter;
    panel.addAndMakeVisible (meter);
    meter.setBounds (5, 5, 20, 100);
    // The four colours differ only in their last digit, which equals the colour id plus one, so a
    // failing comparison shows at once which id was read instead.
    meter.setColour (0, juce::Colour (0xff000001));
    meter.setColour (1, juce::Colour (0xff000002));
    meter.setColour (2, juce::Colour (0xff000003));
    meter.setColour (3, juce::Colour (0xff000004));

    // Such fractions are exact in binary, so they print as "0.25" or "0.75" and the arrays can be
    // compared as text.
    const float peaks[3] = { 0.25f, 0.5f, 1.0f };
    const float maxPeaks[3] = { 0.5f, 0.75f, 1.0f };

    struct Case { const float* maxPeaks; const char* expectedMax; };
    // A meter without peak hold passes null for the maxima. The script then still gets an array,
    // an empty one, and can loop over it without testing for a missing value.
    const Case cases[] = { { nullptr, "[]" }, { maxPeaks, "[0.5, 0.75, 1.0]" } };

    for (const auto& c : cases)
    {
        juce::Image image (juce::Image::ARGB, 20, 100, true);
        juce::Graphics g (image);
        laf.drawMatrixPeakMeter (g, peaks, c.maxPeaks, 3, true, 2.0f, 1.0f, meter);

        EXPECT_EQ (image.getPixelAt (10, 50).getARGB(), 0xff00ff00u);
        auto* m = seenVar ("meter").getDynamicObject();
        ASSERT_NE (m, nullptr);
        EXPECT_EQ ((int) m->getProperty ("numChannels"), 3);
        EXPECT_EQ (juce::JSON::toString (m->getProperty ("peaks"), true), "[0.25, 0.5, 1.0]");
        EXPECT_EQ (juce::JSON::toString (m->getProperty ("maxPeaks"), true), c.expectedMax);
        EXPECT_TRUE ((bool) m->getProperty ("isVertical"));
        EXPECT_EQ (juce::JSON::toString (m->getProperty ("area"), true), "[0.0, 0.0, 20.0, 100.0]");
        EXPECT_FALSE (m->hasProperty ("processorId")) << "no processor panel above the meter";

        // Background 0, bar 2, unlit lane 1, maximum 3.
        EXPECT_EQ ((juce::int64) m->getProperty ("bgColour"), (juce::int64) 0xff000001);
        EXPECT_EQ ((juce::int64) m->getProperty ("itemColour"), (juce::int64) 0xff000003);
        EXPECT_EQ ((juce::int64) m->getProperty ("itemColour2"), (juce::int64) 0xff000002);
        EXPECT_EQ ((juce::int64) m->getProperty ("textColour"), (juce::int64) 0xff000004);
    }
}

/** A processor panel that takes any module and shows a plain component. */
struct ScriptedLafDisplaysModulePanel : public PanelWithProcessorConnection
{
    explicit ScriptedLafDisplaysModulePanel (MainController* mc) : PanelWithProcessorConnection (mc, nullptr) {}

    juce::Identifier getTypeId() const override                 { return "TestModulePanel"; }
    juce::Identifier getProcessorTypeId() const override        { return "any"; }
    // A plain component is enough, because the module is found through the panel above the meter
    // and not through the type of the component being drawn.
    juce::Component* createContentComponent (int) override       { return new juce::Component(); }
    void fillModuleList (juce::StringArray&) override            {}
};

TEST_F (ScriptedLookAndFeelDisplaysTest, APeakMeterInsideAConnectedPanelNamesItsModule)
{
    build ("var seen = {};\n"
           "const var laf = Content.createLocalLookAndFeel();\n"
           "laf.registerFunction(\"drawMatrixPeakMeter\", function(g, obj) { seen.meter = obj; });\n");

    auto* o = lookAndFeelObject ("laf");
    ASSERT_NE (o, nullptr);
    ScriptedLookAndFeel::LocalLaf laf (o);

    ScriptedLafDisplaysModulePanel panel (&mc);
    panel.setSize (100, 60);
    const float peaks[2] = { 0.5f, 0.25f };

    // Without a module no key; connected, the module's ID.
    for (auto* module : { static_cast<Processor*> (nullptr), static_cast<Processor*> (script) })
    {
        if (module != nullptr)
            panel.setContentWithUndo (module, 0);

        auto* meter = panel.getContentComponent();
        // Stands in as the meter while the panel has no content. It is added to the panel as well,
        // so that the first pass tests a panel without a module and not merely a meter without a
        // panel.
        juce::Component loose;
        auto& c = meter != nullptr ? *meter : loose;
        panel.addAndMakeVisible (c);

        juce::Image image (juce::Image::ARGB, 10, 10, true);
        juce::Graphics g (image);
        laf.drawMatrixPeakMeter (g, peaks, nullptr, 2, false, 0.0f, 1.0f, c);

        auto* m = seenVar ("meter").getDynamicObject();
        ASSERT_NE (m, nullptr);

        if (module == nullptr)
            EXPECT_FALSE (m->hasProperty ("processorId"));
        else
            EXPECT_EQ (m->getProperty ("processorId").toString(), module->getId());

        if (meter == nullptr)
            panel.removeChildComponent (&c);
    }
}

//==============================================================================
namespace
{
    // The sizes decide which pixels the tests read. The header covers y 0 to 24 and the first row
    // 24 to 46, and the columns end at x = 150 + 100 = 250, so x = 300 shows the background of
    // header or row without any cell on it.
    const char* const scriptedLafDisplaysTableScript =
        "var seen = { rows: [], cells: [], columns: [] };\n"
        "const var laf = Content.createLocalLookAndFeel();\n"
        "laf.registerFunction(\"drawTableRowBackground\", function(g, obj) { seen.rows.push(obj); g.fillAll(0xff112233); });\n"
        "laf.registerFunction(\"drawTableCell\", function(g, obj) { seen.cells.push(obj); });\n"
        "laf.registerFunction(\"drawTableHeaderColumn\", function(g, obj) { seen.columns.push(obj); });\n"
        "const var V = Content.addViewport(\"V\", 0, 0);\nV.set(\"width\", 320);\nV.set(\"height\", 120);\n"
        "V.set(\"textColour\", 0xFFEEEEEE);\nV.set(\"itemColour\", 0xFF335577);\nV.set(\"itemColour2\", 0xFF202020);\n"
        "V.set(\"bgColour\", 0xFFFFFFFF);\n"
        "V.setTableMode({\"Sortable\": true, \"HeaderHeight\": 24, \"RowHeight\": 22});\n"
        "V.setTableColumns([{\"ID\": \"Name\", \"Label\": \"Sample map\", \"Width\": 150}, {\"ID\": \"Size\", \"Width\": 100}]);\n"
        "V.setTableRowData([{\"Name\": \"Grand\", \"Size\": 12}, {\"Name\": \"Upright\", \"Size\": 7}]);\n"
        "V.setLocalLookAndFeel(laf);\n";
} // namespace

TEST_F (ScriptedLookAndFeelDisplaysTest, AScriptTablesRowsCellsAndHeaderAreDrawnByScriptWithoutComponentKeys)
{
    build (scriptedLafDisplaysTableScript);

    auto* w = wrapperOf<ScriptCreatedComponentWrappers::ViewportWrapper> ("V");
    ASSERT_NE (w, nullptr);
    auto* table = w->getTable();
    ASSERT_NE (table, nullptr);
    // A custom property on the table component, like the ones a script's own component keys would
    // use. The loop below checks that it does not leak into the objects for rows and cells.
    table->getProperties().set ("customKey", 5);
    table->setSize (320, 120);

    const auto image = paintIntoImage (*table);

    // The rows' function filled them; the header kept its own background (the second item colour).
    EXPECT_EQ (image.getPixelAt (300, 30).getARGB(), 0xff112233u);
    EXPECT_EQ (image.getPixelAt (300, 5).getARGB(), 0xff202020u);

    const auto rows = seenVar ("rows");
    ASSERT_GE (rows.size(), 2);
    EXPECT_EQ ((int) rows[0]["rowIndex"], 0);
    // Treated as a signed 32-bit number, opaque white would arrive as -1.
    EXPECT_EQ ((juce::int64) rows[0]["bgColour"], (juce::int64) 4294967295) << "opaque white is its 32-bit value";
    EXPECT_EQ ((juce::int64) rows[0]["itemColour2"], (juce::int64) 0xff202020);
    EXPECT_EQ ((double) rows[0]["area"][3], 22.0) << "the row's own size";

    const auto cells = seenVar ("cells");
    ASSERT_GE (cells.size(), 2);
    EXPECT_EQ (cells[0]["text"].toString(), "Grand");
    EXPECT_EQ ((int) cells[0]["columnIndex"], 0) << "the first column (id 1) counts from 0";

    for (const auto* list : { &rows, &cells })
        for (const auto& o : *list->getArray())
        {
            EXPECT_FALSE (o.hasProperty ("id"));
            EXPECT_FALSE (o.hasProperty ("parentName"));
            EXPECT_FALSE (o.hasProperty ("customKey"));
        }

    const auto columns = seenVar ("columns");
    ASSERT_EQ (columns.size(), 2);
    EXPECT_EQ (columns[0]["text"].toString(), "Sample map");
    // Header columns are numbered by their id, which starts at 1, while the cells above count from
    // 0. The first column is therefore 1 here and 0 in drawTableCell.
    EXPECT_EQ ((int) columns[0]["columnIndex"], 1);
    // Column ids start at 1, so 0 means that the table is not sorted by any column yet.
    EXPECT_EQ ((int) columns[0]["sortColumnId"], 0);
    EXPECT_TRUE ((bool) columns[0]["sortForwards"]);
    EXPECT_EQ (juce::JSON::toString (columns[0]["area"], true), "[0.0, 0.0, 150.0, 24.0]");
}

TEST_F (ScriptedLookAndFeelDisplaysTest, TableRowsAndCellsWithoutFunctionsAreTheTablesOwnDrawing)
{
    build ("const var laf = Content.createLocalLookAndFeel();\n"
           "laf.registerFunction(\"drawRotarySlider\", function(g, obj) { });\n");

    auto* o = lookAndFeelObject ("laf");
    ASSERT_NE (o, nullptr);
    ScriptedLookAndFeel::LocalLaf laf (o);

    // The model's drawing takes its colours from this plain struct, so the row functions can be
    // called directly without building a table.
    ScriptTableListBoxModel::LookAndFeelData d;
    d.bgColour = juce::Colour (0xff000000);
    d.textColour = juce::Colours::white;

    // Even rows striped, selected rows a stronger grey, hover not drawn.
    struct Case { int row; bool selected, hovered; };
    const Case cases[] = { { 0, false, false }, { 1, false, false }, { 1, true, false }, { 2, false, true } };

    for (const auto& c : cases)
    {
        juce::Image a (juce::Image::ARGB, 40, 10, true), b (juce::Image::ARGB, 40, 10, true);
        juce::Graphics ga (a), gb (b);
        laf.drawTableRowBackground (ga, d, c.row, 40, 10, c.selected, c.hovered);
        // The expected image comes from the model's default look, called with the same arguments.
        // A change to the default drawing then has to show up in both.
        ScriptTableListBoxModel::DefaultLookAndFeel().drawTableRowBackground (gb, d, c.row, 40, 10, c.selected, c.hovered);
        EXPECT_EQ (a.getPixelAt (5, 5).getARGB(), b.getPixelAt (5, 5).getARGB()) << c.row;
    }

    juce::Image even (juce::Image::ARGB, 4, 4, true), odd (juce::Image::ARGB, 4, 4, true);
    {
        juce::Graphics ge (even), go (odd);
        laf.drawTableRowBackground (ge, d, 2, 4, 4, false, false);
        laf.drawTableRowBackground (go, d, 1, 4, 4, false, false);
    }
    // Comparing the two looks alone would also pass if neither drew stripes, so this checks that
    // an even row really is lighter than an odd one.
    EXPECT_GT (even.getPixelAt (1, 1).getBrightness(), odd.getPixelAt (1, 1).getBrightness());
}

TEST_F (ScriptedLookAndFeelDisplaysTest, AHeaderBackgroundFunctionFillsTheHeaderAndOtherTablesHaveTheDefaultLook)
{
    // The header function is registered after the shared script has already assigned the
    // look-and-feel to the viewport, so a function added later must still take effect. The two
    // further look-and-feels are for the tables below that belong to no script component.
    build (juce::String (scriptedLafDisplaysTableScript)
           + "laf.registerFunction(\"drawTableHeaderBackground\", function(g, obj) { seen.header = obj; g.fillAll(0xff445566); });\n"
           + "const var plainLaf = Content.createLocalLookAndFeel();\n"
           + "plainLaf.registerFunction(\"drawRotarySlider\", function(g, obj) { });\n"
           + "seen.plainColumns = [];\n"
           + "const var columnLaf = Content.createLocalLookAndFeel();\n"
           + "columnLaf.registerFunction(\"drawTableHeaderColumn\", function(g, obj) { seen.plainColumns.push(obj); });\n");

    auto* w = wrapperOf<ScriptCreatedComponentWrappers::ViewportWrapper> ("V");
    ASSERT_NE (w, nullptr);
    auto* table = w->getTable();
    ASSERT_NE (table, nullptr);

    const auto image = paintIntoImage (*table);
    EXPECT_EQ (image.getPixelAt (300, 5).getARGB(), 0xff445566u);

    auto* header = seenVar ("header").getDynamicObject();
    ASSERT_NE (header, nullptr);
    EXPECT_EQ (juce::JSON::toString (header->getProperty ("area"), true), "[0.0, 0.0, 320.0, 24.0]");
    EXPECT_EQ ((juce::int64) header->getProperty ("itemColour2"), (juce::int64) 0xff202020);
    EXPECT_FALSE (header->hasProperty ("id"));

    // A table that shows no script table has the default look: without functions its header is
    // filled and drawn in transparent colours, so nothing of it shows (the framework would
    // paint a header there).
    auto* plainObject = lookAndFeelObject ("plainLaf");
    auto* columnObject = lookAndFeelObject ("columnLaf");
    ASSERT_NE (plainObject, nullptr);
    ASSERT_NE (columnObject, nullptr);
    ScriptedLookAndFeel::LocalLaf plain (plainObject), columns (columnObject);
    GlobalKobuLookAndFeel framework;

    // The table lives only inside this function, so its look-and-feel is removed before it goes.
    // No model is needed, because only the header is painted.
    const auto paintPlainHeader = [] (juce::LookAndFeel& lookAndFeel)
    {
        juce::TableListBox other;
        other.getHeader().addColumn ("Name", 1, 100);
        other.getHeader().addColumn ("Size", 2, 60);
        other.setSize (200, 100);
        other.setLookAndFeel (&lookAndFeel);
        auto drawn = paintIntoImage (other.getHeader());
        other.setLookAndFeel (nullptr);
        return drawn;
    };

    const auto countVisible = [] (const juce::Image& drawn)
    {
        int n = 0;

        for (int y = 0; y < drawn.getHeight(); ++y)
            for (int x = 0; x < drawn.getWidth(); ++x)
                n += drawn.getPixelAt (x, y).getAlpha() != 0 ? 1 : 0;

        return n;
    };

    const auto plainHeader = paintPlainHeader (plain);
    // An invalid image has no pixels and would also give a count of zero, so it has to be ruled
    // out first.
    ASSERT_TRUE (plainHeader.isValid());
    EXPECT_EQ (countVisible (plainHeader), 0);
    // The counterpart to the zero above: the same header drawn by the framework does leave visible
    // pixels, so the count is able to detect one.
    EXPECT_GT (countVisible (paintPlainHeader (framework)), 0);

    // Its columns go to a column function with the default sort state.
    paintPlainHeader (columns);
    const auto seenColumns = seenVar ("plainColumns");
    ASSERT_EQ (seenColumns.size(), 2);
    EXPECT_EQ (seenColumns[1]["text"].toString(), "Size");
    EXPECT_EQ ((int) seenColumns[1]["columnIndex"], 2);
    EXPECT_EQ ((int) seenColumns[1]["sortColumnId"], 0);
    EXPECT_TRUE ((bool) seenColumns[1]["sortForwards"]);
    // Without a script table behind the header there are no colours to pass, so the function gets
    // the transparent default.
    EXPECT_EQ ((juce::int64) seenColumns[1]["itemColour"], (juce::int64) 0);
}

//==============================================================================
TEST_F (ScriptedLookAndFeelDisplaysTest, EnvelopeGraphsDrawnByScriptMatchTheirReference)
{
    // The segment function draws flat segments as a line, because a path without height cannot be
    // fitted into an area. With bounds of [20, 10, 30, 0], drawLine gets x from 20 to 50 and y =
    // 10 twice.
    build ("const var laf = Content.createLocalLookAndFeel();\n"
           "laf.registerFunction(\"drawAhdsrBackground\", function(g, obj) { g.fillAll(0xff182028); });\n"
           "laf.registerFunction(\"drawAhdsrPath\", function(g, obj) { g.setColour(obj.isActive ? 0xffe0a040 : 0xff50c8f0); g.drawPath(obj.path, obj.area, obj.isActive ? 3 : 1); });\n"
           "laf.registerFunction(\"drawAhdsrBall\", function(g, obj) { g.setColour(0xffffffff); g.fillEllipse([obj.position[0] - 5, obj.position[1] - 5, 10, 10]); });\n"
           "laf.registerFunction(\"drawFlexAhdsrBackground\", function(g, obj) { g.fillAll(0xff202818); });\n"
           "laf.registerFunction(\"drawFlexAhdsrSegment\", function(g, obj) { \n"
           "    g.setColour(obj.active ? 0xffe0a040 : 0xff60e070); var b = obj.path.getBounds(1.0);\n"
           "    if (b[3] > 0) g.drawPath(obj.path, b, 2); else g.drawLine(b[0], b[0] + b[2], b[1], b[1], 2); });\n"
           "laf.registerFunction(\"drawFlexAhdsrFullPath\", function(g, obj) { });\n"
           "laf.registerFunction(\"drawFlexAhdsrCurvePoint\", function(g, obj) { g.setColour(0xffffffff); g.drawEllipse([obj.curvePoint[0] - 4, obj.curvePoint[1] - 4, 8, 8], 1.5); });\n");

    auto* o = lookAndFeelObject ("laf");
    ASSERT_NE (o, nullptr);
    ScriptedLookAndFeel::LocalLaf laf (o);

    juce::Component frame;
    // Two graphs of 80 pixels with a gap of 10 between them make up the height of 170. The frame
    // is declared before both, so its children are gone when it is destroyed.
    frame.setSize (200, 170);

    auto ring = scriptedLafDisplaysAhdsrRing();
    AhdsrGraph graph;
    frame.addAndMakeVisible (graph);
    graph.setBounds (0, 0, 200, 80);
    graph.setComplexDataUIBase (ring.get());
    graph.onComplexDataEvent (ComplexDataUIUpdaterBase::EventType::DisplayIndex, 2.5);

    ScriptedLafDisplaysFlexGraph flex (200, 80);
    frame.addAndMakeVisible (flex.graph);
    flex.graph.setTopLeftPosition (0, 90);
    // Both graphs are halfway through their third part: 2.5 for the one that counts from 0, 3.5
    // for the one that counts from 1.
    flex.graph.onComplexDataEvent (ComplexDataUIUpdaterBase::EventType::DisplayIndex, 3.5);

    // The look-and-feel is set on each graph and not on the frame, so the frame itself is painted
    // without the script.
    graph.setLookAndFeel (&laf);
    flex.graph.setLookAndFeel (&laf);
    const auto image = paintIntoImage (frame);
    graph.setLookAndFeel (nullptr);
    flex.graph.setLookAndFeel (nullptr);

    // The painted image is handed over before the comparison, so it does not depend on whether the
    // comparison succeeds.
    writeActualImage (image, "scripted-envelopes");
    EXPECT_TRUE (matchesReferenceImage (image, "scripted-envelopes.png", { 8, 0.002 }));
}

} // namespace kobu::test
