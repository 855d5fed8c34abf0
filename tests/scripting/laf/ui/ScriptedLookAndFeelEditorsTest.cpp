// The framework's editors drawn through script paint functions: the table editor's five
// parts and the slider pack's four, each decided on its own and falling back to the editor's
// drawing; the modulation state that slider functions receive; and a table editor with a
// slider pack drawn by script against a reference image.

#include "../../components/ui/WrapperTestHelpers.h"

#include "complexdata/SliderPackData.h"
#include "complexdata/Table.h"
#include "ui/widgets/FilterGraph.h"
#include "ui/midi/MidiFileDragAndDropper.h"
#include "core/midi/MidiPlayer.h"
#include "complexdata/ui/KobuAudioThumbnail.h"
#include "complexdata/ui/MultiChannelAudioBufferDisplay.h"
#include "core/effects/EffectProcessorChain.h"
#include "modules/effects/CurveEq.h"
#include "ui/panels/FilterDragOverlay.h"
#include "ui/widgets/SliderPack.h"
#include "complexdata/ui/TableEditor.h"
#include "scripting/engine/KobuJavascriptEngine.h"
#include "scripting/graphics/PathObject.h"
#include "scripting/laf/ui/ScriptedLookAndFeelLocalLaf.h"
#include "ui/widgets/KoSlider.h"
#include "ui/widgets/MessageBoxWindow.h"
#include "ui/widgets/MessageWithIcon.h"
#include "ui/widgets/ModalBaseWindow.h"
#include "ui/widgets/QuasiModalDialogHandler.h"
#include "support/Display.h"
#include "support/MessageLoop.h"
#include "support/RepaintRecorder.h"
#include "frontend/controller/JavascriptThreadPool.h"
#include "update/ReadWriteSpinLock.h"

#include <atomic>
#include <thread>

namespace kobu::test
{

using ScriptedLookAndFeel = ScriptingObjects::ScriptedLookAndFeel;

// Shared steps of these tests: a script registers paint functions that store the object they were
// handed, a framework component is painted with a LocalLaf around the script's look-and-feel
// object, and the stored object is read back and checked key by key. Image pixels show whether the
// script or the framework drew a part. The script variable keeps only the last call, so a value
// must be read before another paint of the same part replaces it. Components are detached from the
// LocalLaf after painting, since they must not keep pointing at one that has gone.
class ScriptedLookAndFeelEditorsTest : public WrapperTest
{
protected:
    /** What the named function saw last ("seen.<key>"), or null. */
    juce::DynamicObject* seen (const char* key)
    {
        // Evaluates for example seen["path"] in the compiled script. A key that was never written
        // gives no object, so the caller gets null and can tell that the function did not run.
        seenValue = eval (juce::String ("seen[\"") + key + "\"]");
        return seenValue.getDynamicObject();
    }

    // Owns a reference to the object behind the raw pointer that seen() returns. The next call
    // replaces it; an earlier pointer then stays valid only as long as the script's own variable
    // still holds that object.
    juce::var seenValue;
};

/** A three-point table in an editor of 200 x 100. */
static void scriptedLafEditorsFillTable (TableEditor& editor)
{
    // The size is fixed here because tests address pixels by position: a display position of 0.3,
    // for instance, is column 60 of 200.
    editor.setSize (200, 100);
    juce::Array<Table::GraphPoint> p;
    // The first values run from 0.0 to 1.0, so the first and last points are the table's ends and
    // the one at 0.4 is its single inner point. Tests that tell edge from inner points rely on
    // there being both kinds.
    p.add ({ 0.0f, 0.1f, 0.5f });
    p.add ({ 0.4f, 0.8f, 0.5f });
    p.add ({ 1.0f, 0.3f, 0.5f });
    // The change is announced within this call, but the editor only posts its rebuild, so messages
    // have to be dispatched before a paint can show these three points.
    editor.getEditedTable()->setGraphPoints (p, juce::sendNotificationSync);
    test::dispatchPendingMessages();    // the editor's rebuild is posted
}

// The value has the form 0xAARRGGBB, the same as the colour literals in the scripts, so an opaque
// fill can be compared directly with the number the script used.
static juce::uint32 scriptedLafEditorsPixel (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getARGB();
}

/** The pixels of the image that are not of the colour. */
static int countPixelsNotOf (const juce::Image& image, juce::uint32 argb)
{
    // Compares exactly, without a tolerance, so a result of 0 proves that the whole image was
    // filled with one colour. That suits opaque fills; a single blended edge pixel would already
    // count.
    int n = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            n += image.getPixelAt (x, y).getARGB() != argb ? 1 : 0;

    return n;
}

// Registers the path, point and ruler functions and leaves out the background, so one paint shows
// scripted and framework parts side by side.
TEST_F (ScriptedLookAndFeelEditorsTest, TheTableEditorsPartsAreDrawnByScriptOneByOne)
{
    // The path function clears the path it is given and draws a square instead: the first shows
    // whether the table itself can be harmed, the second marks the image at a known place.
    build ("var seen = {};\n"
           "const var laf = Content.createLocalLookAndFeel();\n"
           "laf.registerFunction(\"drawTablePath\", function(g, obj) { seen.path = obj; obj.path.clear(); g.setColour(0xff00ff00); g.fillRect([0, 0, 20, 20]); });\n"
           "laf.registerFunction(\"drawTablePoint\", function(g, obj) { if (obj.isEdge) seen.edge = obj; else seen.inner = obj; });\n"
           "laf.registerFunction(\"drawTableRuler\", function(g, obj) { seen.ruler = obj; });\n");

    auto* o = lookAndFeelObject ("laf");
    ASSERT_NE (o, nullptr);
    ScriptedLookAndFeel::LocalLaf laf (o);

    TableEditor editor (nullptr);
    // Name and component ID differ on purpose: the path function's "id" must be the component ID,
    // while the background function is given the name.
    editor.setName ("Curve");
    editor.setComponentID ("CurveId");
    // The line colour reaches the script as itemColour2. No background colour is set, which the
    // script must see as 0 and not as some default.
    editor.setColour (TableEditor::lineColourId, juce::Colour (0xffe0a040));
    scriptedLafEditorsFillTable (editor);

    // A twin with the same size and points but no script look-and-feel. It supplies the pixels
    // that the framework draws, so the fallback is compared with real output and not with a fixed
    // colour.
    TableEditor plainEditor (nullptr);
    scriptedLafEditorsFillTable (plainEditor);

    editor.setLookAndFeel (&laf);
    const auto scripted = paintIntoImage (editor);
    const auto plain = paintIntoImage (plainEditor);
    editor.setLookAndFeel (nullptr);

    // The path function drew its square; the background (no function) is the editor's own.
    EXPECT_EQ (scriptedLafEditorsPixel (scripted, 5, 5), 0xff00ff00u);
    // The script's square ends at x = 20, so column 190 shows what lies beneath: equal pixels mean
    // that the missing background function led to the editor's drawing.
    EXPECT_EQ (scriptedLafEditorsPixel (scripted, 190, 5), scriptedLafEditorsPixel (plain, 190, 5));

    auto* path = seen ("path");
    ASSERT_NE (path, nullptr);
    EXPECT_EQ (path->getProperty ("id").toString(), "CurveId");
    // Colours are compared as 64-bit numbers because an opaque one does not fit a signed 32-bit
    // int: 0xffe0a040 is 4292911168, above the limit of 2147483647.
    EXPECT_EQ ((juce::int64) path->getProperty ("itemColour2"), (juce::int64) 0xffe0a040);
    EXPECT_EQ ((juce::int64) path->getProperty ("bgColour"), 0);
    EXPECT_TRUE ((bool) path->getProperty ("enabled"));
    EXPECT_TRUE (path->hasProperty ("lineThickness"));

    // The path handed to the script is a copy: clearing it left the table's curve.
    EXPECT_FALSE (editor.getEditedTable()->getGraphPoints().isEmpty());

    // "isEdge" marks the two end points only; the inner point was drawn too.
    ASSERT_NE (seen ("edge"), nullptr);
    // Three points mean three calls. The two ends both write seen.edge, where the later one stays,
    // and the middle point alone writes seen.inner.
    auto* inner = seen ("inner");
    ASSERT_NE (inner, nullptr);
    EXPECT_FALSE ((bool) inner->getProperty ("isEdge"));
    // The four numbers are a rectangle, x, y, width and height, which a script can hand straight
    // to g.fillEllipse.
    EXPECT_EQ (inner->getProperty ("tablePoint").size(), 4);
}

TEST_F (ScriptedLookAndFeelEditorsTest, AScriptThatDrawsTheRulerOrTheBackgroundHasTheWholeEditorRepaintedWhenTheRulerMoves)
{
    // Such a script may draw anywhere by the position; one that draws neither leaves the
    // editor to repaint the ruler's columns alone.
    build ("const var ruler = Content.createLocalLookAndFeel();\n"
           "ruler.registerFunction(\"drawTableRuler\", function(g, obj) { });\n"
           "const var background = Content.createLocalLookAndFeel();\n"
           "background.registerFunction(\"drawTableBackground\", function(g, obj) { });\n"
           "const var points = Content.createLocalLookAndFeel();\n"
           "points.registerFunction(\"drawTablePoint\", function(g, obj) { });\n");

    // One look-and-feel object per case, each with a single function, so the repaint area can be
    // traced to that function alone.
    struct Case { const char* object; bool wholeEditor; };
    const Case cases[] = { { "ruler", true }, { "background", true }, { "points", false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.object);
        auto* o = lookAndFeelObject (c.object);
        ASSERT_NE (o, nullptr);
        ScriptedLookAndFeel::LocalLaf laf (o);

        // Declared after the LocalLaf and built anew for each case, so no repaint or ruler
        // position carries over from the case before.
        TableEditor editor (nullptr);
        scriptedLafEditorsFillTable (editor);
        // JUCE drops repaint requests of a component that is not visible, so without this line the
        // recorder would stay empty.
        editor.setVisible (true);
        editor.setLookAndFeel (&laf);

        // Attached only after the look-and-feel is set, because changing that asks for a repaint
        // of the whole editor, which would make the "points" case look like a full one.
        auto& recorder = RepaintRecorder::attachTo (editor);
        // Sent synchronously, so the ruler has moved and its repaints are recorded when the call
        // returns. The ruler goes to 0.3 of 200 pixels, that is x = 60, and a narrow repaint is a
        // strip around its columns.
        editor.getEditedTable()->sendEvent (ComplexDataUIUpdaterBase::EventType::DisplayIndex, 0.3, juce::sendNotificationSync);
        ASSERT_FLOAT_EQ (editor.getRulerPosition(), 0.3f);
        EXPECT_FALSE (recorder.areas.isEmpty());
        // True only when the recorded areas together cover all 200 x 100 pixels. The check before
        // it matters for the "points" case, as an empty list would also not contain the bounds.
        EXPECT_EQ (recorder.areas.containsRectangle (editor.getLocalBounds()), c.wholeEditor);

        // The recorder sits in the editor as its cached image, which the editor owns. This call
        // deletes it, so the reference above must not be used any more.
        editor.setCachedComponentImage (nullptr);
        editor.setLookAndFeel (nullptr);
    }
}

// Uses two look-and-feel objects on one editor: the first draws the background, the second has
// only a ruler function and so must leave the background to the editor.
TEST_F (ScriptedLookAndFeelEditorsTest, TheTableBackgroundGetsTheEditorsNameAndFallsBackLikeTheOtherParts)
{
    build ("var seen = {};\n"
           "const var laf = Content.createLocalLookAndFeel();\n"
           "laf.registerFunction(\"drawTableBackground\", function(g, obj) { seen.background = obj; g.fillAll(0xff0000ff); });\n"
           "const var other = Content.createLocalLookAndFeel();\n"
           "other.registerFunction(\"drawTableRuler\", function(g, obj) { });\n");

    auto* o = lookAndFeelObject ("laf");
    auto* other = lookAndFeelObject ("other");
    ASSERT_TRUE (o != nullptr && other != nullptr);

    TableEditor editor (nullptr);
    editor.setName ("Curve");
    editor.setComponentID ("CurveId");
    scriptedLafEditorsFillTable (editor);
    // Gives the table a position before painting, as the background function is told one along
    // with its area.
    editor.getEditedTable()->setDisplayedPosition (0.5f);

    // The flat style: the editor's own background fills it with its background colour.
    TableEditor plainEditor (nullptr);
    scriptedLafEditorsFillTable (plainEditor);

    for (auto* e : { &editor, &plainEditor })
    {
        // Set on both editors alike, since the fallback is judged by comparing their pixels; a
        // difference in colour setup would look like a failed fallback.
        e->customColours = true;
        e->setColour (TableEditor::backgroundColourId, juce::Colour (0xff202020));
    }

    // Painted without any script look-and-feel and kept for the second block, where it is the
    // expected result.
    const auto plain = paintIntoImage (plainEditor);

    {
        // This LocalLaf lives only in the inner block while the editor lives on, so the editor has
        // to be detached before the closing brace.
        ScriptedLookAndFeel::LocalLaf laf (o);
        editor.setLookAndFeel (&laf);
        const auto scripted = paintIntoImage (editor);
        editor.setLookAndFeel (nullptr);

        EXPECT_EQ (scriptedLafEditorsPixel (scripted, 190, 5), 0xff0000ffu);
        auto* background = seen ("background");
        ASSERT_NE (background, nullptr);
        // The background function is told the component's name here. The path function, by
        // contrast, reports the component ID.
        EXPECT_EQ (background->getProperty ("id").toString(), "Curve");
        EXPECT_EQ (background->getProperty ("area").size(), 4);
        EXPECT_TRUE (background->hasProperty ("position"));
    }

    // An object without a background function: the editor's own background, not nothing.
    {
        ScriptedLookAndFeel::LocalLaf laf (other);
        editor.setLookAndFeel (&laf);
        const auto fallback = paintIntoImage (editor);
        editor.setLookAndFeel (nullptr);

        // Fixes the baseline first: without it two images that were both blank would be equal and
        // the comparison that follows would pass for nothing.
        ASSERT_EQ (scriptedLafEditorsPixel (plain, 190, 5), 0xff202020u);
        EXPECT_EQ (scriptedLafEditorsPixel (fallback, 190, 5), scriptedLafEditorsPixel (plain, 190, 5));
    }
}

// Only two functions are registered. The pack's other parts have none, so the paint must get
// through them with the pack's own drawing.
TEST_F (ScriptedLookAndFeelEditorsTest, TheSliderPacksPartsGetTheirStateAndFallBack)
{
    build ("var seen = {};\n"
           "const var laf = Content.createLocalLookAndFeel();\n"
           "laf.registerFunction(\"drawSliderPackBackground\", function(g, obj) { seen.background = obj; g.fillAll(0xff0000ff); });\n"
           "laf.registerFunction(\"drawSliderPackRightClickLine\", function(g, obj) { seen.line = obj; });\n");

    auto* o = lookAndFeelObject ("laf");
    ASSERT_NE (o, nullptr);
    ScriptedLookAndFeel::LocalLaf laf (o);

    SliderPackData::Ptr data (new SliderPackData());
    data->setNumSliders (4);
    // An index other than 0, so that a displayIndex which was never filled in cannot pass by
    // chance.
    data->setDisplayedIndex (2);

    SliderPack pack;
    pack.setName ("Steps");
    // The thumb colour is what scripts read as itemColour. The text colour is left unset, and the
    // script must then see 0.
    pack.setColour (juce::Slider::thumbColourId, juce::Colour (0xff112233));
    pack.setComplexDataUIBase (data.get());
    pack.setSize (80, 40);

    pack.setLookAndFeel (&laf);
    // Runs the background function only. No mouse drag is under way, so the line's function is
    // called by hand in the block below.
    paintIntoImage (pack);
    {
        // The line of a right-button drag, as the pack draws it over its sliders.
        juce::Image scratch (juce::Image::ARGB, 80, 40, true);
        juce::Graphics sg (scratch);
        // The four numbers are two end points, not a rectangle: from (1, 2) to (30, 40). All
        // differ, so any swap of x1, y1, x2 and y2 would show.
        laf.drawSliderPackRightClickLine (sg, pack, { 1.0f, 2.0f, 30.0f, 40.0f });
    }
    pack.setLookAndFeel (nullptr);

    auto* background = seen ("background");
    ASSERT_NE (background, nullptr);
    EXPECT_EQ (background->getProperty ("id").toString(), "Steps");
    EXPECT_EQ ((int) background->getProperty ("numSliders"), 4);
    EXPECT_EQ ((int) background->getProperty ("displayIndex"), 2);
    EXPECT_EQ ((juce::int64) background->getProperty ("itemColour"), (juce::int64) 0xff112233);
    EXPECT_EQ ((juce::int64) background->getProperty ("textColour"), 0);

    auto* line = seen ("line");
    ASSERT_NE (line, nullptr);

    struct Key { const char* name; double value; };

    for (const auto& k : { Key { "x1", 1.0 }, Key { "y1", 2.0 }, Key { "x2", 30.0 }, Key { "y2", 40.0 } })
        EXPECT_DOUBLE_EQ ((double) line->getProperty (k.name), k.value) << k.name;

    // The line is described by its end points alone; a script cannot count on an area here as it
    // can in the background function.
    EXPECT_FALSE (line->hasProperty ("area"));
    pack.setComplexDataUIBase (nullptr);
}

// The band is stored as raw properties of a plain juce::Slider and may hold any number. The test
// checks what the script receives after the values have been put in order.
TEST_F (ScriptedLookAndFeelEditorsTest, SliderFunctionsGetTheModulationBandAsReadBack)
{
    build ("var seen;\n"
           "const var laf = Content.createLocalLookAndFeel();\n"
           "laf.registerFunction(\"drawRotarySlider\", function(g, obj) { seen = obj; });\n");

    auto* o = lookAndFeelObject ("laf");
    ASSERT_NE (o, nullptr);
    ScriptedLookAndFeel::LocalLaf laf (o);

    // Expected results follow from two rules: both ends are limited to 0 ... 1 and the maximum is
    // never below the minimum. So -0.5 and 3.0 become 0.0 and 1.0, and 0.8 with 0.2 becomes 0.8
    // twice. A maximum that is not a number also ends up at the minimum, which gives a band of no
    // width.
    struct Case { double min, max, expectedMin, expectedMax; };

    const Case cases[] = {
        { 0.8, 0.2, 0.8, 0.8 },     // a maximum below the minimum is raised to it
        { -0.5, 3.0, 0.0, 1.0 },    // limited to 0 ... 1
        { 0.3, std::numeric_limits<double>::quiet_NaN(), 0.3, 0.3 },
    };

    for (const auto& c : cases)
    {
        // A new slider for every case, so that no property of the case before remains.
        juce::Slider s (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        s.setSize (40, 40);
        s.getProperties().set ("modulationActive", true);
        s.getProperties().set ("modMinValue", c.min);
        s.getProperties().set ("modMaxValue", c.max);
        s.setLookAndFeel (&laf);
        paintIntoImage (s);
        s.setLookAndFeel (nullptr);

        // In this script "seen" is the object itself, not a table of objects by name, so it is
        // evaluated directly and not through seen().
        auto v = eval ("seen");
        ASSERT_TRUE (v.isObject());
        // The default of -1 lies outside the allowed range, so a missing key fails the check and
        // cannot be taken for a limited value.
        EXPECT_NEAR ((double) v.getProperty ("modMinValue", -1), c.expectedMin, 1.0e-6) << c.min << " " << c.max;
        EXPECT_NEAR ((double) v.getProperty ("modMaxValue", -1), c.expectedMax, 1.0e-6) << c.min << " " << c.max;
    }
}

TEST_F (ScriptedLookAndFeelEditorsTest, TheFilterGraphsGridAndPathReachTheScriptAsPaths)
{
    build ("var seen = {};\n"
           "const var laf = Content.createLocalLookAndFeel();\n"
           "laf.registerFunction(\"drawFilterBackground\", function(g, obj) { seen.background = obj; g.fillAll(0xff0000ff); });\n"
           "laf.registerFunction(\"drawFilterGridLines\", function(g, obj) { seen.grid = obj; });\n");

    auto* o = lookAndFeelObject ("laf");
    ASSERT_NE (o, nullptr);
    ScriptedLookAndFeel::LocalLaf laf (o);

    // Given as the graph's drawing look-and-feel, as a script's tile gives it.
    FilterGraph graph;
    graph.setSize (120, 60);
    graph.setColour (FilterGraph::itemColour3, juce::Colour (0xff445566));
    // The graph draws through this special look-and-feel, so setting the ordinary one is not what
    // this test exercises. It is reset right after the paint because the graph holds the address
    // of a local object.
    graph.setSpecialLookAndFeel (&laf, false);
    paintIntoImage (graph);
    graph.setSpecialLookAndFeel (nullptr, false);

    auto* background = seen ("background");
    ASSERT_NE (background, nullptr);
    EXPECT_EQ ((juce::int64) background->getProperty ("itemColour3"), (juce::int64) 0xff445566);
    // Nobody set this colour, yet the script gets opaque white: the graph brings its own default,
    // unlike the table editor, whose unset background colour reads as 0.
    EXPECT_EQ ((juce::int64) background->getProperty ("itemColour1"), (juce::int64) 0xffffffff) << "the graph's own default";
    // An area is the array x, y, width, height, so index 2 is the width of the graph, 120.
    EXPECT_EQ (background->getProperty ("area")[2], juce::var (120.0));

    // The graph draws its lines by default: the grid arrives as a path object.
    auto* grid = seen ("grid");
    ASSERT_NE (grid, nullptr);
    // The class of the object is checked, not just its presence, because g.drawPath and g.fillPath
    // in a script need a path object.
    EXPECT_NE (dynamic_cast<ScriptingObjects::PathObject*> (grid->getProperty ("grid").getObject()), nullptr);
}

// Covers two components that hand out different keys: the handle function is told about its band,
// the text function about the text.
TEST_F (ScriptedLookAndFeelEditorsTest, FilterHandlesAndWaveformTextsAreDrawnByTheirPaintFunctions)
{
    build ("var seen = {};\n"
           "const var laf = Content.createLocalLookAndFeel();\n"
           "laf.registerFunction(\"drawFilterDragHandle\", function(g, obj) { seen.handle = obj; g.setColour(0xff00ff00); g.fillRect(obj.handle); });\n"
           "laf.registerFunction(\"drawThumbnailText\", function(g, obj) { seen.text = obj; g.fillAll(0xffff0000); });\n");

    auto* o = lookAndFeelObject ("laf");
    ASSERT_NE (o, nullptr);
    ScriptedLookAndFeel::LocalLaf laf (o);

    auto* eq = new CurveEq (&mc, "EQ");
    // From here on the effect belongs to the chain, which gets the raw pointer; the test takes it
    // out again through the handler and never deletes it itself.
    root->getEffectChain()->getHandler()->add (eq, nullptr);
    // The band takes its gain as a factor, about 1.995 for 6 dB, while the script is told
    // decibels. Reading back 6.0 below therefore checks the conversion as well.
    eq->addBand (0, 1000.0, juce::Decibels::decibelsToGain (6.0));

    {
        // The overlay holds a reference to the effect, so it lives in a block of its own and is
        // gone before the effect is removed from the chain.
        FilterDragOverlay overlay (*eq, eq->getFilterStatistics());
        overlay.setBounds (0, 0, 300, 200);
        overlay.setLookAndFeel (&laf);
        const auto image = paintIntoImage (overlay);
        overlay.setLookAndFeel (nullptr);

        auto* handle = seen ("handle");
        ASSERT_NE (handle, nullptr) << "the overlay's handle is drawn by the script";
        EXPECT_EQ ((int) handle->getProperty ("index"), 0);
        EXPECT_NEAR ((double) handle->getProperty ("frequency"), 1000.0, 1.0);
        EXPECT_NEAR ((double) handle->getProperty ("gain"), 6.0, 0.01);
        EXPECT_TRUE ((bool) handle->getProperty ("enabled"));
        EXPECT_EQ (handle->getProperty ("area")[2], juce::var (300.0)) << "the whole overlay";

        const auto* bounds = handle->getProperty ("handle").getArray();
        ASSERT_TRUE (bounds != nullptr && bounds->size() == 4);
        // The middle of the handle from its x, y, width and height: a handle at x = 100 and 20
        // wide has its centre at 110. Rounding down to whole pixels stays well inside it.
        const juce::Point<int> centre ((int) ((double) (*bounds)[0] + (double) (*bounds)[2] * 0.5),
                                       (int) ((double) (*bounds)[1] + (double) (*bounds)[3] * 0.5));
        // The script fills exactly the rectangle it was told, so green at its centre shows that
        // the handle key is in the same coordinates as the drawing.
        EXPECT_EQ (image.getPixelAt (centre.x, centre.y).getARGB(), 0xff00ff00u);
    }

    root->getEffectChain()->getHandler()->remove (eq);

    // An empty waveform shows its hint through the text function.
    MultiChannelAudioBufferDisplay display;
    display.setSize (500, 80);
    display.setSpecialLookAndFeel (&laf, false);
    const auto waveform = paintIntoImage (display);
    display.setSpecialLookAndFeel (nullptr, false);

    auto* text = seen ("text");
    ASSERT_NE (text, nullptr) << "the hint text is drawn by the script";
    // Only the presence of a text is required, so the wording of the hint can change without
    // touching this test.
    EXPECT_TRUE (text->getProperty ("text").toString().isNotEmpty());
    EXPECT_FALSE (text->hasProperty ("textColour")) << "the text function gets no colour keys";
    EXPECT_EQ (waveform.getPixelAt (250, 40).getARGB(), 0xffff0000u);
}

// The script's answer can be of any type or shape. Each case gives one odd answer and lists what
// must come out of it.
TEST_F (ScriptedLookAndFeelEditorsTest, TheModulatorDragDataIsReadSafely)
{
    build ("const var laf = Content.createLocalLookAndFeel();\n"
           "var answer;\n"
           "var asked;\n"
           "laf.registerFunction(\"getModulatorDragData\", function(obj) { asked = obj; return answer; });\n");

    auto* o = lookAndFeelObject ("laf");
    ASSERT_NE (o, nullptr);
    ScriptedLookAndFeel::LocalLaf laf (o);

    // The function is told the slider's bounds within its parent, so the slider needs a real
    // parent of known size.
    juce::Component parent;
    parent.setSize (300, 200);
    KoSlider slider ("Knob");
    slider.setBounds (20, 30, 50, 50);
    parent.addAndMakeVisible (slider);

    // The expected values show the rules. The sensitivity is limited to 0.01 ... 100 and is 1 when
    // missing. The direction must match in upper and lower case: "Horizontal" gives 2 and
    // "Vertical" 3, while "horizontal" keeps the default 7. Areas that are empty or no rectangle
    // are dropped, so the list of four entries leaves one. An answer that is no object gives all
    // defaults.
    struct Case
    {
        const char* answer;
        float sensitivity;
        int dragStyle, numAreas;
    };

    const Case cases[] = {
        { "{ mouseSensitivity: 0, dragAreas: [[10, 10, 30, 30]] }",     0.01f, 7, 1 },
        { "{ mouseSensitivity: 1000, dragAreas: [[10, 10, 30, 30]] }",  100.0f, 7, 1 },
        { "{ dragDirection: \"horizontal\", dragAreas: [] }",            1.0f, 7, 0 },
        { "{ dragDirection: \"Horizontal\" }",                           1.0f, 2, 0 },
        { "{ dragDirection: \"Vertical\" }",                             1.0f, 3, 0 },
        { "{ dragAreas: [[10, 10, 0, 30], [10, 10, 30, 30], 5, Content.createPath()] }", 1.0f, 7, 1 },
        { "{ dragAreas: [Rectangle(1, 2, 3, 4)] }",                     1.0f, 7, 1 },
        { "5",                                                          1.0f, 7, 0 },
    };

    for (const auto& c : cases)
    {
        // The registered function returns this variable when it is called, so a new answer needs
        // no new compile.
        eval (juce::String ("answer = ") + c.answer);
        // Calls the script function right away with the connection names and turns its answer into
        // native values.
        const auto d = laf.getPositionData (slider, { "LFO1", "LFO2" });
        EXPECT_FLOAT_EQ (d.dragSensitivity, c.sensitivity) << c.answer;
        EXPECT_EQ (d.dragStyle, c.dragStyle) << c.answer;
        EXPECT_EQ (d.rowBounds.size(), c.numAreas) << c.answer;
    }

    // What the function was asked: defaults, the slider in its parent and the connections.
    auto asked = eval ("asked");
    ASSERT_TRUE (asked.isObject());
    EXPECT_EQ ((int) asked["margin"], 10);
    EXPECT_EQ (asked["dragDirection"].toString(), "Diagonal");
    EXPECT_EQ (asked["sliderBounds"][0], juce::var (20.0));
    EXPECT_EQ (asked["parentBounds"][2], juce::var (300.0));
    EXPECT_EQ (asked["connections"][1].toString(), "LFO2");
    EXPECT_TRUE (asked["labelArea"].isObject());
}

TEST_F (ScriptedLookAndFeelEditorsTest, TheDragBackgroundNamesTheHoveredValueAsScriptsReadIt)
{
    build ("var seen = {};\n"
           "const var laf = Content.createLocalLookAndFeel();\n"
           "laf.registerFunction(\"drawModulationDragBackground\", function(g, obj) { seen.background = obj; });\n"
           "laf.registerFunction(\"drawModulationDragger\", function(g, obj) { seen.dragger = obj; });\n");

    auto* o = lookAndFeelObject ("laf");
    ASSERT_NE (o, nullptr);
    ScriptedLookAndFeel::LocalLaf laf (o);
    KoSlider slider ("Knob");
    slider.setSize (50, 50);

    // Both drag drawings name the slider's colours bgColour, itemColour, itemColour2 and
    // textColour: a script that reads obj.itemColour must get the first item colour.
    slider.setColour ((int) 0xff123535, juce::Colour (0xff010101));
    // The ids do not run in the order of the keys: 0xff123533 is itemColour, 0xff123534
    // itemColour2, 0xff123535 bgColour and 0xff123536 textColour. Four different colours make any
    // mix-up visible.
    slider.setColour ((int) 0xff123533, juce::Colour (0xff020202));
    slider.setColour ((int) 0xff123534, juce::Colour (0xff030303));
    slider.setColour ((int) 0xff123536, juce::Colour (0xff040404));

    juce::Image scratch (juce::Image::ARGB, 100, 60, true);
    juce::Graphics g (scratch);

    KoSlider::HoverPopupLookandFeel::ItemData item;
    item.area = { 0.0f, 0.0f, 100.0f, 60.0f };
    item.sourceName = "LFO1";
    item.sourceIndex = 0;
    item.value = 0.25f;
    item.valueText = "25%";

    // Hovered comes first, so the second pass also shows that the hover keys of the first do not
    // linger in a newly made object.
    for (const bool hovered : { true, false })
    {
        item.selected = hovered;
        laf.drawHoverPopupBackground (g, slider, item, { 0, 30, 100, 30 });

        auto* obj = seen ("background");
        ASSERT_NE (obj, nullptr);
        EXPECT_EQ ((bool) obj->getProperty ("hover"), hovered);
        // Without a hovered item the key is missing altogether, not present with an empty value,
        // so a script can test for its existence.
        EXPECT_EQ (obj->hasProperty ("hoverValugetIntere"), hovered);
        EXPECT_EQ (obj->hasProperty ("hoverSourceName"), hovered);

        if (hovered)
        {
            EXPECT_DOUBLE_EQ ((double) obj->getProperty ("hoverValugetIntere"), 0.25);
            EXPECT_EQ (obj->getProperty ("hoverText").toString(), "25%");
        }
    }

    // The item is still unselected from the last pass; the dragger's colour keys do not depend on
    // that.
    laf.drawHoverPopupItem (g, slider, item);

    struct ColourCase { const char* key; juce::int64 expected; };
    const ColourCase colours[] = {
        { "bgColour", 0xff010101 }, { "itemColour", 0xff020202 }, { "itemColour2", 0xff030303 }, { "textColour", 0xff040404 },
    };

    for (const auto* drawing : { "background", "dragger" })
    {
        auto* obj = seen (drawing);
        ASSERT_NE (obj, nullptr) << drawing;

        for (const auto& c : colours)
            EXPECT_EQ ((juce::int64) obj->getProperty (c.key), c.expected) << drawing << " " << c.key;

        // The first item colour has no number in its key. A script that asks for itemColour1 gets
        // nothing from these two functions.
        EXPECT_FALSE (obj->hasProperty ("itemColour1")) << drawing;
    }
}

TEST_F (ScriptedLookAndFeelEditorsTest, MessageBoxesTakeTheirTextStyleFromScript)
{
    build ("const var laf = Content.createLocalLookAndFeel();\n"
           "var answer;\n"
           "var asked;\n"
           "laf.registerFunction(\"getAlertWindowMarkdownStyleData\", function(obj) { asked = obj; return answer; });\n");

    auto* o = lookAndFeelObject ("laf");
    ASSERT_NE (o, nullptr);
    ScriptedLookAndFeel::LocalLaf laf (o);

    // An answer that is an object replaces the style key by key, but missing keys are not treated
    // alike: the size falls back to 14, the colour to 0, which is fully transparent. Only an
    // answer that is no object leaves the complete default style, colour 0xccffffff included.
    struct Case
    {
        const char* answer;
        float fontSize;
        juce::uint32 textColour;
    };

    const Case cases[] = {
        { "{ fontSize: 16 }",                   16.0f, 0x00000000 },   // a missing colour is 0
        { "{ textColour: \"0xff112233\" }",      14.0f, 0xff112233 },   // a missing size keeps 14
        { "{ textColour: \"4278190335\" }",      14.0f, 0xff0000ff },   // decimal text
        { "{ textColour: 0.5, fontSize: 12 }",  12.0f, 0x00000000 },   // a double is no colour
        { "5",                                  14.0f, 0xccffffff },   // not an object: the default style
    };

    for (const auto& c : cases)
    {
        eval (juce::String ("answer = ") + c.answer);
        // Asks the script anew, so each case sees the answer that was just assigned. The decimal
        // text 4278190335 equals 0xff0000ff, opaque blue.
        const auto style = laf.getMessageStyle();
        EXPECT_FLOAT_EQ (style.fontSize, c.fontSize) << c.answer;
        EXPECT_EQ (style.textColour.getARGB(), c.textColour) << c.answer;
    }

    auto asked = eval ("asked");
    // The function receives the defaults as its argument, so a script can change one key and
    // return the same object.
    EXPECT_EQ ((int) asked["fontSize"], 14);
    EXPECT_EQ ((juce::int64) asked["textColour"], (juce::int64) 0xccffffff);
}

TEST_F (ScriptedLookAndFeelEditorsTest, AMessageBoxsMarkdownTakesTheScriptsLinkCodeAndHeadlineColours)
{
    build ("const var laf = Content.createLocalLookAndFeel();\n"
           "var asked;\n"
           "laf.registerFunction(\"getAlertWindowMarkdownStyleData\", function(obj)\n"
           "{\n"
           "    asked = obj;\n"
           "    return { textColour: 0xff111111, linkColour: 0xff222222, codeColour: \"0xff333333\", headlineColour: 0xff444444, fontSize: 15 };\n"
           "});\n");

    auto* o = lookAndFeelObject ("laf");
    ASSERT_NE (o, nullptr);
    ScriptedLookAndFeel::LocalLaf laf (o);

    // The text contains a headline, a link and a code span, one for every colour under test. The
    // message gets the look-and-feel in its constructor.
    MessageWithIcon message (0, &laf, "# Samples missing\nSee [the manual](https://example.org) and `Sampler`.");
    // A reference into the message's renderer, valid only while the message exists.
    const auto& style = message.getRenderer().getStyleData();

    // The code colour is returned as text and the others as numbers; both forms must end as the
    // same kind of colour.
    struct Case { const char* what; juce::Colour drawn; juce::uint32 expected; };
    const Case cases[] = {
        { "text", style.textColour, 0xff111111 },
        { "link", style.linkColour, 0xff222222 },
        { "code", style.codeColour, 0xff333333 },
        { "headline", style.headlineColour, 0xff444444 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.drawn.getARGB(), c.expected) << c.what;

    EXPECT_FLOAT_EQ (style.fontSize, 15.0f);

    // The function is told the colours the message would have: each of its own.
    const MarkdownLayout::StyleData plain;
    // The text colour offered to the script is the message's own, 0xccffffff, and not that of a
    // plain markdown style. The other three are compared with that plain style.
    EXPECT_EQ ((juce::int64) eval ("asked.textColour"), (juce::int64) 0xccffffff);
    EXPECT_EQ ((juce::int64) eval ("asked.linkColour"), (juce::int64) plain.linkColour.getARGB());
    EXPECT_EQ ((juce::int64) eval ("asked.codeColour"), (juce::int64) plain.codeColour.getARGB());
    EXPECT_EQ ((juce::int64) eval ("asked.headlineColour"), (juce::int64) plain.headlineColour.getARGB());
}

TEST_F (ScriptedLookAndFeelEditorsTest, MessageBoxIconsArePaintedByScriptAtTheFrameworksSize)
{
    // Every call is stored under its type, with "none" for an empty one. For "Error" the function
    // sets the type to -1 and still fills the picture, so the test can see which of the two
    // decides.
    build ("var seen = {};\n"
           "const var laf = Content.createLocalLookAndFeel();\n"
           "laf.registerFunction(\"drawAlertWindowIcon\", function(g, obj)\n"
           "{\n"
           "    seen[obj.type == \"\" ? \"none\" : obj.type] = obj;\n"
           "    if (obj.type == \"Error\") obj.type = -1;\n"
           "    g.fillAll(0xff00ff00);\n"
           "});\n"
           "const var plain = Content.createLocalLookAndFeel();\n");

    auto* o = lookAndFeelObject ("laf");
    auto* p = lookAndFeelObject ("plain");
    ASSERT_TRUE (o != nullptr && p != nullptr);
    ScriptedLookAndFeel::LocalLaf laf (o), plainLaf (p);

    // The framework's own icon gives both the expected size and the expected pixels for the object
    // without a function.
    MessageWithIcon::LookAndFeelMethods framework;
    const auto frameworkWarning = framework.createIcon (1);
    ASSERT_TRUE (frameworkWarning.isValid());

    // Painted by the function, at the framework icon's size.
    const auto warning = laf.createIcon (1);
    // The sizes have to agree before single pixels mean anything, hence the stop on failure.
    ASSERT_EQ (warning.getBounds(), frameworkWarning.getBounds());
    EXPECT_EQ (warning.getPixelAt (10, 10).getARGB(), 0xff00ff00u);
    EXPECT_EQ (seen ("Warning")->getProperty ("area")[2], juce::var ((double) frameworkWarning.getWidth()));

    // "type" set to -1: no icon; an unknown type: the function sees no type and no area.
    EXPECT_FALSE (laf.createIcon (3).isValid());
    // The script did fill green, but an unknown type has an area of width 0, so there is no
    // picture to return.
    EXPECT_FALSE (laf.createIcon (7).isValid());
    auto* unknown = seen ("none");
    ASSERT_NE (unknown, nullptr);
    EXPECT_EQ (unknown->getProperty ("area")[2], juce::var (0.0));

    // Without the function the framework's icon, unchanged.
    const auto unchanged = plainLaf.createIcon (1);
    ASSERT_EQ (unchanged.getBounds(), frameworkWarning.getBounds());
    // One pixel inside the icon stands for the whole: the object has no function, so it must be
    // the framework's.
    EXPECT_EQ (unchanged.getPixelAt (37, 41), frameworkWarning.getPixelAt (37, 41));
}

TEST_F (ScriptedLookAndFeelEditorsTest, AMessageBoxOfTheEngineUsesTheMessageDrawingOfTheGlobalLookAndFeel)
{
    KOBU_SKIP_WITHOUT_DISPLAY();
    // The window of this instance: its boxes take this instance's look.
    struct BoxWindow : public juce::Component,
                       public ModalBaseWindow
    {
        // The window is its own modal parent and names the controller, which is how a box opened
        // in it finds the look-and-feel of this instance.
        explicit BoxWindow (MainController& m) : controller (m)  { setSize (900, 600); }
        ~BoxWindow() override                              { closeModalComponent(); }
        juce::Component* getModalParent() override         { return this; }
        MainController* getWindowMainController() const override { return &controller; }

        // Only a reference: the controller has to outlive the window.
        MainController& controller;
    };

    struct Case
    {
        const char* onInit;
        bool scriptDraws;
    };

    // Both scripts register the same icon function. They differ in how the look-and-feel was made,
    // and only the global one may reach a box opened by the engine.
    const Case cases[] = {
        // A local look-and-feel is no global one: the framework draws the box.
        { "const var l = Content.createLocalLookAndFeel();\n"
          "l.registerFunction(\"drawAlertWindowIcon\", function(g, obj) { g.fillAll(0xff00ff00); });\n",
          false },
        { "const var globalLaf = Engine.createGlobalScriptLookAndFeel();\n"
          "globalLaf.registerFunction(\"drawAlertWindowIcon\", function(g, obj) { g.fillAll(0xff00ff00); });\n"
          "globalLaf.registerFunction(\"getAlertWindowMarkdownStyleData\", function(obj) { obj.fontSize = 19; obj.textColour = 0xff112233; return obj; });\n",
          true },
    };

    for (const auto& c : cases)
    {
        build (c.onInit);

        BoxWindow window (mc);
        QuasiModalDialogHandler handler (window);
        // The handler is registered by address and is a local of this pass, so it has to be
        // removed again before the pass ends.
        PresetHandler::addDialogHandler (&handler);

        ASSERT_TRUE (run ("Engine.showMessageBox('Saved', 'The preset was saved.', 1);").wasOk());
        // The box does not appear within the script call. Messages are dispatched on each try
        // until the handler has a current box.
        ASSERT_TRUE (waitUntil ("the box to be shown", [&]
        {
            dispatchPendingMessages();
            return handler.getCurrentBox() != nullptr;
        }));

        auto* box = dynamic_cast<MessageBoxWindow*> (handler.getCurrentBox());
        ASSERT_NE (box, nullptr);
        const auto& message = box->getMessageComponent();
        ASSERT_TRUE (message.getIcon().isValid()) << c.onInit;

        const auto iconPixel = message.getIcon().getPixelAt (37, 41).getARGB();
        // The same pixel of the framework's icon, as the expected value for the case in which the
        // script must not draw.
        const auto frameworkPixel = MessageWithIcon::getDefaultIcon (1).getPixelAt (37, 41).getARGB();

        if (c.scriptDraws)
        {
            EXPECT_EQ (iconPixel, 0xff00ff00u);
            EXPECT_FLOAT_EQ (message.getStyle().fontSize, 19.0f);
            EXPECT_EQ (message.getStyle().textColour.getARGB(), 0xff112233u);
        }
        else
        {
            EXPECT_EQ (iconPixel, frameworkPixel);
            EXPECT_FLOAT_EQ (message.getStyle().fontSize, 14.0f);
        }

        // Answering ends the box before its handler is removed, so the next case starts without an
        // open one.
        box->answer (true);
        PresetHandler::removeDialogHandler (&handler);
        dispatchPendingMessages();
        shown.reset();
    }
}

// Two ways of drawing meet in one image: the thumbnail paints background and path itself, while
// range and ruler are drawn over it by direct calls.
TEST_F (ScriptedLookAndFeelEditorsTest, AWaveformWithItsRangeAndRulerDrawnByScriptMatchesItsReference)
{
    build ("var seen = {};\n"
           "const var laf = Content.createLocalLookAndFeel();\n"
           "laf.registerFunction(\"drawThumbnailBackground\", function(g, obj) { seen.background = obj; g.setColour(0xff182028); g.fillRect(obj.area); });\n"
           "laf.registerFunction(\"drawThumbnailPath\", function(g, obj) { seen.path = obj; g.setColour(0xff50c8f0); g.fillPath(obj.path, obj.area); });\n"
           "laf.registerFunction(\"drawThumbnailRange\", function(g, obj) { seen.range = obj; g.setColour(0x40e0a040); g.fillRect(obj.area); });\n"
           "laf.registerFunction(\"drawThumbnailRuler\", function(g, obj) { seen.ruler = obj; g.setColour(0xffffffff); g.fillRect([obj.xPosition, 0, 2, obj.area[3]]); });\n");

    auto* o = lookAndFeelObject ("laf");
    ASSERT_NE (o, nullptr);
    ScriptedLookAndFeel::LocalLaf laf (o);

    // A fading sine computed from the sample index alone, so every run gives the same waveform for
    // the reference: 0.02 radians per sample makes a cycle of about 314 samples, a little over six
    // in the buffer.
    juce::AudioSampleBuffer buffer (1, 2000);

    for (int i = 0; i < buffer.getNumSamples(); ++i)
        buffer.setSample (0, i, 0.8f * std::sin ((float) i * 0.02f) * (1.0f - (float) i / 2000.0f));

    KobuAudioThumbnail th;
    th.setComponentID ("Wave");
    th.setSize (200, 80);
    th.setLookAndFeel (&laf);
    th.setBuffer (buffer);
    // The waveform is built outside setBuffer(), so painting without this wait could miss the path
    // and its function.
    ASSERT_TRUE (runMessageLoopUntil ("the waveform to be built", [&th] { return th.isUpToDate(); }));

    // Not const, as the range and the ruler are painted on top of it. That order matters because
    // the range colour is translucent and must blend with the waveform.
    auto image = paintIntoImage (th);

    {
        // The ranges and the ruler come from the displays that show a thumbnail.
        juce::Graphics g (image);
        // Covers x = 40 to 100. Black is only passed on to the script as rangeColour; the script
        // fills with a colour of its own.
        laf.drawThumbnailRange (g, th, { 40.0f, 0.0f, 60.0f, 80.0f }, 1, juce::Colours::black, true);
        laf.drawThumbnailRuler (g, th, 150);
    }

    th.setLookAndFeel (nullptr);

    auto* range = seen ("range");
    ASSERT_NE (range, nullptr);
    // The number 4278190080 is 0xff000000, the opaque black given above.
    EXPECT_EQ ((juce::int64) range->getProperty ("rangeColour"), (juce::int64) 4278190080);
    EXPECT_EQ ((int) range->getProperty ("rangeIndex"), 1);
    EXPECT_EQ (range->getProperty ("id").toString(), "Wave");
    EXPECT_EQ ((int) seen ("ruler")->getProperty ("xPosition"), 150);
    ASSERT_NE (seen ("path"), nullptr);
    EXPECT_NE (dynamic_cast<ScriptingObjects::PathObject*> (seen ("path")->getProperty ("path").getObject()), nullptr);
    EXPECT_TRUE ((bool) seen ("background")->getProperty ("enabled"));

    // Written before the comparison, so the picture is there to look at when the comparison fails.
    writeActualImage (image, "scripted-thumbnail");
    EXPECT_TRUE (matchesReferenceImage (image, "scripted-thumbnail.png", { 8, 0.002 }));
}

TEST_F (ScriptedLookAndFeelEditorsTest, TheMidiDropAreaIsDrawnByScriptWithItsStateAndHint)
{
    build ("var seen = {};\n"
           "const var laf = Content.createLocalLookAndFeel();\n"
           "laf.registerFunction(\"drawMidiDropper\", function(g, obj) { seen.dropper = obj; g.fillAll(0xff00ff00); });\n");

    auto* o = lookAndFeelObject ("laf");
    ASSERT_NE (o, nullptr);
    ScriptedLookAndFeel::LocalLaf laf (o);

    MidiFileDragAndDropper dropper (nullptr);
    dropper.setSize (160, 40);
    dropper.setLookAndFeel (&laf);
    const auto image = paintIntoImage (dropper);
    dropper.setLookAndFeel (nullptr);

    // The middle of the 160 x 40 area, where the framework's hint text would otherwise be.
    EXPECT_EQ (scriptedLafEditorsPixel (image, 80, 20), 0xff00ff00u);

    auto* obj = seen ("dropper");
    ASSERT_NE (obj, nullptr);
    EXPECT_EQ (obj->getProperty ("text").toString(), "Drop MIDI file here");
    EXPECT_FALSE ((bool) obj->getProperty ("active"));
    EXPECT_FALSE ((bool) obj->getProperty ("hover"));
    EXPECT_FALSE ((bool) obj->getProperty ("externalDrag"));
    EXPECT_EQ (obj->getProperty ("area")[2], juce::var (160.0));
    EXPECT_FALSE (obj->hasProperty ("parentType"));

    // The drop area's own colours, by the ids of its kind.
    EXPECT_EQ ((juce::int64) obj->getProperty ("bgColour"), (juce::int64) 0x11000000);
    // These colours come from the drop area itself, as the test sets none: a nearly transparent
    // black behind and opaque white for icon and text.
    EXPECT_EQ ((juce::int64) obj->getProperty ("itemColour"), (juce::int64) 0xffffffff);
    EXPECT_EQ ((juce::int64) obj->getProperty ("textColour"), (juce::int64) 0xffffffff);
}

// One drop area is kept through six compiles, to show that it takes up a new global look-and-feel
// and also lets go of an old one.
TEST_F (ScriptedLookAndFeelEditorsTest, TheMidiDropAreaOfAPlayerFollowsTheGlobalScriptLookAndFeelOfEachCompile)
{
    auto* player = new MidiPlayer (&mc, "Player");
    player->setOwnerSynth (sine);
    sine->getMidiProcessorChain()->getHandler()->add (player, nullptr);

    // The framework's drawing: a drop area without a player has no script to follow.
    MidiFileDragAndDropper plain (nullptr);
    plain.setSize (160, 40);
    // The expected image for every case with scriptColour 0.
    const auto framework = paintIntoImage (plain);

    const juce::String green = "const var globalLaf = Engine.createGlobalScriptLookAndFeel();\n"
                               "globalLaf.registerFunction(\"drawMidiDropper\", function(g, obj) { g.fillAll(0xff00ff00); });\n";

    // Zero can serve as the mark for "the framework draws" because it is a fully transparent
    // colour that none of the scripts uses.
    struct Case
    {
        juce::String onInit;
        juce::uint32 scriptColour;     // 0: the framework draws
    };

    // One drop area, in no scripted interface (it has no look-and-feel of its own), through a
    // row of compiles: each one draws it with what that compile made, whatever came before.
    const Case cases[] = {
        { "const var l = Content.createLocalLookAndFeel();\n"
          "l.registerFunction(\"drawMidiDropper\", function(g, obj) { g.fillAll(0xff00ff00); });\n", 0 },
        { green, 0xff00ff00u },
        { "const var nothing = 0;\n", 0 },
        { green, 0xff00ff00u },
        { "const var globalLaf = Engine.createGlobalScriptLookAndFeel();\n", 0 },
        { "const var globalLaf = Engine.createGlobalScriptLookAndFeel();\n"
          "globalLaf.registerFunction(\"drawMidiDropper\", function(g, obj) { g.fillAll(0xffff0000); });\n", 0xffff0000u },
    };

    MidiFileDragAndDropper dropper (player);
    dropper.setSize (160, 40);
    dropper.setVisible (true);
    // Painted once before the first compile, so that the loop starts with an area that has already
    // drawn itself.
    paintIntoImage (dropper);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.onInit.toStdString());
        // Attached before the compile, since the repaint under test is the one that the compile
        // asks for.
        auto& repaints = RepaintRecorder::attachTo (dropper);
        build (c.onInit);
        // Either one repaint of the whole component or several areas that together cover all 6400
        // pixels will do.
        EXPECT_TRUE (repaints.wholeComponent || repaints.coveredPixels (dropper.getLocalBounds()) == 160 * 40)
            << "a compile repaints the area";
        dropper.setCachedComponentImage (nullptr);

        const auto image = paintIntoImage (dropper);

        // A scripted drawing must fill every pixel with its colour; a framework drawing must not
        // differ in any pixel from the area without a player.
        if (c.scriptColour != 0)
            EXPECT_EQ (countPixelsNotOf (image, c.scriptColour), 0);
        else
            EXPECT_TRUE (changedPixels (framework, image).empty()) << "the framework's drawing, pixel for pixel";
    }
}

TEST_F (ScriptedLookAndFeelEditorsTest, WhileAScriptCompilesTheMidiDropAreaShowsWhatTheScriptDrewLast)
{
    auto* player = new MidiPlayer (&mc, "Player");
    player->setOwnerSynth (sine);
    sine->getMidiProcessorChain()->getHandler()->add (player, nullptr);

    build ("const var globalLaf = Engine.createGlobalScriptLookAndFeel();\n"
           "globalLaf.registerFunction(\"drawMidiDropper\", function(g, obj) { g.fillAll(0xff00ff00); });\n");

    MidiFileDragAndDropper dropper (player);
    dropper.setSize (160, 40);
    // This paint is also needed for what follows: it leaves the drawing that is replayed while the
    // lock is held.
    EXPECT_EQ (countPixelsNotOf (paintIntoImage (dropper), 0xff00ff00u), 0);

    // A compilation holds the write side of the drawing lock on the script thread: the paint
    // function may not run, and the area replays its last drawing, which its look-and-feel
    // kept from the paint before.
    std::atomic<bool> locked { false }, released { false };
    // The thread uses locals of this test by reference, so it has to be joined before they go out
    // of scope.
    std::thread compiler ([&]
    {
        const ReadWriteSpinLock::ScopedWriteLock sl (mc.getJavascriptThreadPool().getDrawingLock());
        locked = true;

        // Keeps the write lock until the paint below is over, so the result does not depend on
        // timing.
        while (! released.load())
            juce::Thread::sleep (1);
    });

    ASSERT_TRUE (waitUntil ("the compiler to hold the drawing lock", [&] { return locked.load(); }));
    // The paint must not wait for the lock. It would never return, since the flag that frees the
    // lock is set only afterwards.
    const auto busy = paintIntoImage (dropper);
    // Set before the join; the other way round the join would wait for a thread that is itself
    // waiting for this flag.
    released = true;
    compiler.join();

    EXPECT_EQ (countPixelsNotOf (busy, 0xff00ff00u), 0) << "not blank while the lock is busy";
}

// Leaves out the ruler function and the pack's slider function, so the reference image also holds
// the framework's drawing of those parts between the scripted ones.
TEST_F (ScriptedLookAndFeelEditorsTest, ATableEditorAndASliderPackDrawnByScriptMatchTheirReference)
{
    build ("const var laf = Content.createLocalLookAndFeel();\n"
           "laf.registerFunction(\"drawTableBackground\", function(g, obj) { g.fillAll(0xff182028); g.setColour(0x30ffffff); g.fillRect([0, obj.area[3] / 2, obj.area[2], 1]); });\n"
           "laf.registerFunction(\"drawTablePath\", function(g, obj) { g.setColour(0x8050c8f0); g.fillPath(obj.path, obj.area); });\n"
           "laf.registerFunction(\"drawTablePoint\", function(g, obj) { g.setColour(obj.isEdge ? 0xffe0a040 : 0xffffffff); g.fillEllipse(obj.tablePoint); });\n"
           "laf.registerFunction(\"drawSliderPackBackground\", function(g, obj) { g.fillAll(0xff283038); g.setColour(0xff60e070); g.fillRect([obj.area[2] * obj.displayIndex / obj.numSliders, 0, obj.area[2] / obj.numSliders, 4]); });\n");

    auto* o = lookAndFeelObject ("laf");
    ASSERT_NE (o, nullptr);
    ScriptedLookAndFeel::LocalLaf laf (o);

    // The frame is 160 high: the table editor takes the upper 100 rows and the slider pack the
    // lower 60, so one image covers both.
    juce::Component frame;
    frame.setSize (200, 160);

    TableEditor editor (nullptr);
    scriptedLafEditorsFillTable (editor);
    editor.setTopLeftPosition (0, 0);

    SliderPackData::Ptr data (new SliderPackData());
    data->setNumSliders (8);

    // Steps through the eight heights out of order, 0, 3, 6, 1, 4, 7, 2, 5 sevenths. All differ,
    // so a slider in the wrong place changes the picture.
    for (int i = 0; i < 8; ++i)
        data->setValue (i, (float) ((i * 3) % 8) / 7.0f, juce::dontSendNotification);

    // The script marks this slider with a bar at 200 * 5 / 8 = 125, which is 200 / 8 = 25 pixels
    // wide.
    data->setDisplayedIndex (5);

    SliderPack pack;
    pack.setComplexDataUIBase (data.get());
    pack.setBounds (0, 100, 200, 60);
    // The pack makes its child sliders later, through the message loop. Painted too early, it
    // would have fewer than eight.
    ASSERT_TRUE (runMessageLoopUntil ("the pack's sliders", [&] { return pack.getNumSliderChildren() == 8; }));

    frame.addAndMakeVisible (editor);
    frame.addAndMakeVisible (pack);
    editor.setLookAndFeel (&laf);
    pack.setLookAndFeel (&laf);

    const auto image = paintIntoImage (frame);
    // Both components are detached as soon as the image exists, before any check can end the test.
    editor.setLookAndFeel (nullptr);
    pack.setLookAndFeel (nullptr);
    pack.setComplexDataUIBase (nullptr);

    writeActualImage (image, "scripted-editors");
    EXPECT_TRUE (matchesReferenceImage (image, "scripted-editors.png", { 8, 0.002 }));
}

} // namespace kobu::test

