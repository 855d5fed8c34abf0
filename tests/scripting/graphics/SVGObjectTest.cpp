// SVG drawings of scripts: decoding the stored text, the parse on the message thread and the
// fitted drawing of drawSVG().

#include "scripting/graphics/GraphicsTestHelpers.h"

#include "scripting/graphics/PathObject.h"
#include "scripting/graphics/SVGObject.h"
#include "scripting/graphics/ui/ScriptGraphicsToolkit.h"

#include "support/MessageLoop.h"

#include "complexdata/ComplexDataBase64.h"

namespace kobu
{
using namespace kobu::test;
using ScriptingObjects::GraphicsObject;
using ScriptingObjects::SVGObject;

namespace
{
    const char* redSquareSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\" viewBox=\"0 0 10 10\">"
                               "<rect x=\"0\" y=\"0\" width=\"10\" height=\"10\" fill=\"#ff0000\"/></svg>";

    /** A new SVG object as a script value, with its pointer. */
    struct TestSvg
    {
        // The value holds the reference that keeps the object alive, so the raw pointer is good
        // for as long as the value is. The pointer must stay declared first: members are
        // initialised in declaration order and the value is built from it.
        explicit TestSvg (const juce::String& encoded) : object (new SVGObject (nullptr, encoded)), value (object) {}

        SVGObject* object;
        juce::var value;
    };
} // namespace

struct SVGObjectTest : public ::testing::Test
{
    // Runs before every test of this fixture, so that none depends on the backend that an earlier
    // one left installed.
    void SetUp() override                   { ScriptGraphicsToolkit::install(); }

    GraphicsObject::Ptr object { new GraphicsObject (nullptr, nullptr) };
    GraphicsObject& g = *static_cast<GraphicsObject*> (object.get());

    // drawSVG() only records an action, the flush publishes what was recorded and replay() paints
    // it into an 80 x 60 image, so the order is fixed. Pixel positions in the tests refer to that
    // image.
    juce::Image drawOnce (const juce::var& svg, juce::var area)
    {
        callMethod (g, "drawSVG", { svg, area, 1.0 });
        g.drawActionHandler.flush();
        return replay (g, 80, 60);
    }
};

TEST_F (SVGObjectTest, TheDrawingArrivesWithTheMessageThreadAndIsFittedCentred)
{
    TestSvg svg (SVGObject::encodeSVGText (redSquareSvg));
    // The message loop has not run yet, so the text is still unparsed.
    EXPECT_FALSE (svg.object->hasDrawing());

    ASSERT_TRUE (runMessageLoopUntil ("the SVG to be parsed", [&] { return svg.object->hasDrawing(); }));

    // A 10 x 10 square in 40 x 20 at (20, 20): scaled by 2, centred horizontally.
    const auto image = drawOnce (svg.value, array ({ 20, 20, 40, 20 }));
    // The scale is the smaller of 40 / 10 and 20 / 10, so the drawing covers x from 30 to 50 and y
    // from 20 to 40. The pixels at x 28 and 52 are inside the area but beside the drawing.
    EXPECT_EQ (image.getPixelAt (40, 30), juce::Colours::red);
    EXPECT_EQ (image.getPixelAt (31, 21), juce::Colours::red);
    EXPECT_EQ (image.getPixelAt (28, 30).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (52, 30).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (40, 45).getAlpha(), 0);
}

TEST_F (SVGObjectTest, TextThatIsNoStoredSvgGivesAnObjectThatDrawsNothing)
{
    juce::MemoryBlock notZstd ("plain bytes", 11);
    juce::MemoryBlock hugeClaim;
    {
        // A zstd frame header that claims 1 GB of content.
        const unsigned char header[] = { 0x28, 0xb5, 0x2f, 0xfd, 0xa4, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00 };
        hugeClaim.append (header, sizeof (header));
    }

    // The last two texts are encoded properly and so get as far as the SVG parse: one has another
    // root element, the other is XML that is not closed.
    const juce::String cases[] = {
        "",
        "not Base64 at all",
        "999999999.abcd",
        ComplexDataBase64::encode (notZstd),
        ComplexDataBase64::encode (hugeClaim),
        SVGObject::encodeSVGText ("<html><body/></html>"),
        SVGObject::encodeSVGText ("<svg unclosed"),
    };

    for (const auto& text : cases)
    {
        TestSvg svg (text);
        // Gives a parse the time to happen; without it the check below could pass just because it
        // came too early.
        runMessageLoopFor (20);

        EXPECT_FALSE (svg.object->hasDrawing()) << text;

        const auto image = drawOnce (svg.value, array ({ 0, 0, 80, 60 }));
        EXPECT_EQ (image.getPixelAt (40, 30).getAlpha(), 0) << text;
    }
}

TEST_F (SVGObjectTest, TheFitIsMadeOncePerArea)
{
    TestSvg svg (SVGObject::encodeSVGText (redSquareSvg));
    ASSERT_TRUE (runMessageLoopUntil ("the SVG to be parsed", [&] { return svg.object->hasDrawing(); }));

    drawOnce (svg.value, array ({ 0, 0, 40, 40 }));
    drawOnce (svg.value, array ({ 0, 0, 40, 40 }));
    EXPECT_EQ (svg.object->getNumFits(), 1);

    const auto image = drawOnce (svg.value, array ({ 0, 0, 20, 20 }));
    EXPECT_EQ (svg.object->getNumFits(), 2);
    // The drawing now ends at 20, so pixel (30, 30) would be red if the fit for 40 x 40 were used
    // again.
    EXPECT_EQ (image.getPixelAt (10, 10), juce::Colours::red);
    EXPECT_EQ (image.getPixelAt (30, 30).getAlpha(), 0);

    // An empty area stores itself and draws nothing.
    const auto empty = drawOnce (svg.value, array ({ 0, 0, 0, 20 }));
    EXPECT_EQ (empty.getPixelAt (0, 10).getAlpha(), 0);
}

TEST_F (SVGObjectTest, DrawSvgWithoutAnSvgObjectRecordsNothing)
{
    for (const auto& v : { juce::var(), juce::var ("text"), juce::var (new ScriptingObjects::PathObject (nullptr)) })
        callMethod (g, "drawSVG", { v, array ({ 0, 0, 10, 10 }), 1.0 });

    // Flushed first, so that an action recorded by mistake would show among the published ones.
    g.drawActionHandler.flush();
    EXPECT_TRUE (publishedActions (g).empty());
}

TEST_F (SVGObjectTest, AnObjectMadeBeforeTheToolkitParsesAtItsFirstDraw)
{
    ScriptGraphicsBackend::install (nullptr);
    TestSvg svg (SVGObject::encodeSVGText (redSquareSvg));
    dispatchPendingMessages();
    EXPECT_FALSE (svg.object->hasDrawing());

    ScriptGraphicsToolkit::install();
    // The test runs no message loop after installing the toolkit, so the parse has to happen
    // inside this draw.
    const auto image = drawOnce (svg.value, array ({ 0, 0, 20, 20 }));
    EXPECT_TRUE (svg.object->hasDrawing());
    EXPECT_EQ (image.getPixelAt (10, 10), juce::Colours::red);
}

} // namespace kobu
