// Markdown text of scripts: the renderer object's methods, its shared draw action and its
// script image provider.

#include "scripting/graphics/GraphicsTestHelpers.h"

#include "scripting/graphics/MarkdownObject.h"
#include "scripting/graphics/PathObject.h"
#include "scripting/graphics/ui/ScriptGraphicsToolkit.h"

namespace kobu
{
using namespace kobu::test;
using ScriptingObjects::GraphicsObject;
using ScriptingObjects::MarkdownObject;

namespace
{
    /** The Base64 data of a path that fills its whole bounds. */
    juce::String squarePathData()
    {
        ScriptingObjects::PathObject p (nullptr);
        // A rectangle covers its own bounds completely, so at whatever size it is drawn it gives a
        // solid block of colour that can be counted.
        p.getPath().addRectangle (0.0f, 0.0f, 10.0f, 10.0f);
        return callMethod (p, "toBase64").toString();
    }

    // The URL must match the link in the Markdown text, since that is how a provider entry is
    // found for an image.
    juce::var markdownPathEntry (const juce::String& url, juce::uint32 colour)
    {
        auto* o = new juce::DynamicObject();
        o->setProperty ("Type", "Path");
        o->setProperty ("URL", url);
        o->setProperty ("Data", squarePathData());
        o->setProperty ("Colour", (juce::int64) colour);
        return juce::var (o);
    }

    int countPixelsNear (const juce::Image& image, juce::Colour c)
    {
        // Counts only opaque pixels with each channel less than 8 from the colour, so blended edge
        // pixels are left out.
        int n = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (const auto p = image.getPixelAt (x, y); p.getAlpha() == 255 && std::abs (p.getRed() - c.getRed()) < 8
                                                            && std::abs (p.getGreen() - c.getGreen()) < 8 && std::abs (p.getBlue() - c.getBlue()) < 8)
                    ++n;

        return n;
    }
} // namespace

struct MarkdownObjectTest : public ::testing::Test
{
    // Runs after the members below are constructed and before the test body, so the toolkit is in
    // place for every call a test makes.
    void SetUp() override                   { ScriptGraphicsToolkit::install(); }

    juce::var object { new MarkdownObject (nullptr) };
    // Points into the object held by the var above and must not be used once a test has cleared
    // that var.
    MarkdownObject& markdown = *dynamic_cast<MarkdownObject*> (object.getObject());

    GraphicsObject::Ptr graphics { new GraphicsObject (nullptr, nullptr) };
    GraphicsObject& g = *static_cast<GraphicsObject*> (graphics.get());

    juce::var call (const char* name, std::initializer_list<juce::var> args = {})  { return callMethod (markdown, name, args); }

    // Records the Markdown object, publishes the list and replays it, so the image also replaces
    // whatever was published before.
    juce::Image paint (int w, int h)
    {
        callMethod (g, "drawMarkdownText", { object });
        g.drawActionHandler.flush();
        return replay (g, w, h);
    }
};

TEST_F (MarkdownObjectTest, TextWithoutBoundsHasAnEmptyAreaAndDrawsNothing)
{
    call ("setText", { "# Headline\n\nSome text." });

    EXPECT_EQ (markdown.getAction()->getTextBounds(), juce::Rectangle<float>());

    const auto image = paint (200, 100);
    const auto actions = publishedActions (g);
    ASSERT_EQ (actions.size(), 1u);

    // The renderer's own action, shared with the list.
    EXPECT_EQ (actions[0].get(), markdown.getAction().get());
    EXPECT_EQ (actions[0]->getActionName().toString(), "renderMarkdown");
    EXPECT_EQ (actions[0]->getActionName(), dispatch::HashedId::fromLiteral ("renderMarkdown"));
    // Pins the number itself, so a change to the name or to the hash function is noticed even if
    // both sides of the comparison above change together.
    EXPECT_EQ ((juce::uint32) actions[0]->getActionName().hash, 0xa025aca5u);

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0);
}

TEST_F (MarkdownObjectTest, BoundsLayTheTextOutOncePerWidth)
{
    call ("setText", { "# Headline\n\nA paragraph of text that wraps onto more than one line when the area is narrow enough." });

    const auto wide = (double) call ("setTextBounds", { array ({ 0, 0, 600, 400 }) });
    EXPECT_GT (wide, 0.0);
    // Position and height differ but the width is still 600, so the layout is reused and the count
    // stays at 1, while the stored bounds do follow the new area.
    EXPECT_EQ ((double) call ("setTextBounds", { array ({ 10, 20, 600, 300 }) }), wide);
    EXPECT_EQ (markdown.getAction()->getNumLayouts(), 1);
    EXPECT_EQ (markdown.getAction()->getTextBounds(), juce::Rectangle<float> (10.0f, 20.0f, 600.0f, 300.0f));

    // A new width needs a second layout. The returned value grows because the text wraps onto more
    // lines at 150 than at 600.
    const auto narrow = (double) call ("setTextBounds", { array ({ 0, 0, 150, 400 }) });
    EXPECT_EQ (markdown.getAction()->getNumLayouts(), 2);
    EXPECT_GT (narrow, wide);

    // The text is drawn inside its area.
    const auto image = paint (300, 450);
    bool inked = false;

    for (int y = 0; y < image.getHeight() && ! inked; ++y)
        for (int x = 0; x < 150 && ! inked; ++x)
            inked = image.getPixelAt (x, y).getAlpha() > 0;

    EXPECT_TRUE (inked);

    // The text area ends at x 150; starting at 160 leaves a small margin for glyph edges.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 160; x < image.getWidth(); ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;
}

TEST_F (MarkdownObjectTest, StyleDataIsReadAndWritten)
{
    call ("setText", { "Some text" });
    const auto before = (double) call ("setTextBounds", { array ({ 0, 0, 400, 200 }) });

    auto* style = new juce::DynamicObject();
    style->setProperty ("FontSize", 36.0);
    style->setProperty ("textColour", (juce::int64) 0xff00ff00);
    // Set after the text was laid out. The call with the same 400 width below must still return
    // more, so a style change may not leave the old layout in use.
    call ("setStyleData", { juce::var (style) });

    const auto read = call ("getStyleData");
    EXPECT_EQ ((double) read["FontSize"], 36.0);
    EXPECT_GT ((double) call ("setTextBounds", { array ({ 0, 0, 400, 200 }) }), before);
}

TEST_F (MarkdownObjectTest, TheSecondImageProviderReplacesTheFirst)
{
    call ("setText", { "![](/red.png)\n\n![](/blue.png)" });
    call ("setImageProvider", { array ({ markdownPathEntry ("/red.png", 0xffff0000) }) });
    // Replaces the whole set of entries instead of adding to it, so the red link no longer finds
    // its image and only blue can appear.
    call ("setImageProvider", { array ({ markdownPathEntry ("/blue.png", 0xff0000ff) }) });
    call ("setTextBounds", { array ({ 0, 0, 100, 300 }) });

    const auto image = paint (100, 300);
    EXPECT_EQ (countPixelsNear (image, juce::Colours::red), 0);
    EXPECT_GT (countPixelsNear (image, juce::Colours::blue), 1000);
}

TEST_F (MarkdownObjectTest, ARecordedPaintKeepsTheActionAfterTheScriptLetGo)
{
    call ("setText", { "Some text" });
    call ("setTextBounds", { array ({ 0, 0, 200, 50 }) });
    callMethod (g, "drawMarkdownText", { object });
    g.drawActionHandler.flush();

    // A weak reference does not keep the action alive, so it shows whether the published list
    // does. It has to be taken before the var is cleared.
    juce::WeakReference<DrawActions::ActionBase> action (markdown.getAction().get());
    // Releases the script's hold on the renderer; from here on the test uses only the graphics
    // object and the weak reference.
    object = juce::var();

    ASSERT_NE (action.get(), nullptr);
    const auto image = replay (g, 200, 50);
    bool inked = false;

    for (int y = 0; y < image.getHeight() && ! inked; ++y)
        for (int x = 0; x < image.getWidth() && ! inked; ++x)
            inked = image.getPixelAt (x, y).getAlpha() > 0;

    EXPECT_TRUE (inked);

    // A new flush publishes the empty list: the last holder lets go.
    g.drawActionHandler.flush();
    EXPECT_EQ (action.get(), nullptr);
}

TEST_F (MarkdownObjectTest, DrawMarkdownTextWithoutARendererRecordsNothing)
{
    // A void value, a plain text and a script object of another class are all refused, so text has
    // to come through a Markdown object to be drawn.
    for (const auto& v : { juce::var(), juce::var ("# text"), juce::var (new ScriptingObjects::PathObject (nullptr)) })
        callMethod (g, "drawMarkdownText", { v });

    g.drawActionHandler.flush();
    EXPECT_TRUE (publishedActions (g).empty());
}

} // namespace kobu
