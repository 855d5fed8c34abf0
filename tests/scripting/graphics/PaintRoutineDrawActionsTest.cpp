// What a panel's paint routine draws, painted as the panel shows it: text shadows grown and
// shrunk by their spread (drop and inner), the repaint marker's translucent fill of another hue
// each paint, multi-line text wrapped at its width (and nothing from a start beyond the right
// edge), text in the "Default" font at the size the routine sets, and the frames of a filmstrip
// picked by the y offset.

#include "../components/ComponentTestHelpers.h"

#include "scripting/components/ScriptPanel.h"
#include "scripting/graphics/DrawActions.h"
#include "support/TemporaryFolder.h"

#include <map>
#include <set>

namespace kobu::test
{

class PaintRoutineDrawActions : public ContentTest
{
protected:
    static constexpr int width = 300, height = 100;

    /** A panel of 300 x 100 whose paint routine is the body, with the variable "arg". */
    void makePanel (const juce::String& body, const juce::String& extra = {})
    {
        runInit ("var arg = 0;\nconst var P = Content.addPanel(\"P\", 0, 0);\n"
                 "P.set(\"width\", " + juce::String (width) + "); P.set(\"height\", " + juce::String (height) + ");\n"
                 + extra + "P.setPaintRoutine(function(g) {\n" + body + "\n});\n");
    }

    /** The routine run with "arg" set to the value and its actions painted onto a clear image. */
    juce::Image paintWith (const juce::var& value)
    {
        auto* p = dynamic_cast<ScriptingApi::Content::ScriptPanel*> (component ("P"));
        EXPECT_NE (p, nullptr);
        juce::Image image (juce::Image::ARGB, width, height, true);

        if (p == nullptr)
            return image;

        EXPECT_TRUE (run ("arg = " + juce::JSON::toString (value, true) + ";").wasOk());
        EXPECT_TRUE (p->runPaintRoutine().wasOk());

        juce::Graphics g (image);
        DrawActions::Handler::Iterator it (&p->getDrawActionHandler());
        it.render (g, width, height, 1.0f);
        return image;
    }

    static int countCovered (const juce::Image& image)
    {
        int n = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                n += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;

        return n;
    }

    /** The rows with a pixel of ink, counted in runs: the number of lines of text. */
    static int countInkBands (const juce::Image& image)
    {
        int bands = 0;
        bool inBand = false;

        for (int y = 0; y < image.getHeight(); ++y)
        {
            bool ink = false;

            for (int x = 0; x < image.getWidth() && ! ink; ++x)
                ink = image.getPixelAt (x, y).getAlpha() > 64;

            bands += (ink && ! inBand) ? 1 : 0;
            inBand = ink;
        }

        return bands;
    }
};

// A spread grows a drop shadow and shrinks it when negative; an inner shadow's spread grows it
// inwards (the hole shrinks). Blur 3, no offset: the spread alone makes the difference.
TEST_F (PaintRoutineDrawActions, ATextShadowGrowsAndShrinksWithItsSpread)
{
    makePanel ("g.setFont(\"Lato\", 48);\n"
               "g.drawAlignedTextShadow(\"Shadow\", [0, 0, 300, 100], \"centred\",\n"
               "    { \"Colour\": 0xFF000000, \"Radius\": 3, \"Offset\": [0, 0], \"Spread\": arg[0], \"Inner\": arg[1] });");

    for (const bool inner : { false, true })
    {
        SCOPED_TRACE (inner ? "inner" : "drop");
        const auto covered = [&] (int spread) { return countCovered (paintWith (juce::Array<juce::var> { spread, inner })); };

        const auto shrunk = covered (-2), plain = covered (0), grown = covered (4);
        EXPECT_GT (plain, 200) << "the shadow of the text";

        if (inner)
        {
            // Inside the glyphs only: a wider spread darkens more of them, never outside.
            auto darkness = [&] (int spread)
            {
                const auto image = paintWith (juce::Array<juce::var> { spread, inner });
                int sum = 0;

                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width; ++x)
                        sum += image.getPixelAt (x, y).getAlpha();

                return sum;
            };

            EXPECT_LT (darkness (-2), darkness (0));
            EXPECT_LT (darkness (0), darkness (4));
            EXPECT_LE (grown, plain + plain / 10) << "an inner shadow stays inside the glyphs";
        }
        else
        {
            EXPECT_LT (shrunk, plain) << "a negative spread shrinks the shadow";
            EXPECT_GT (grown, plain) << "a positive spread grows it";
        }
    }
}

// The marker fills the whole panel with a translucent colour (alpha 0.3, saturation 0.33,
// lightness 0.5) whose hue changes from paint to paint; its label is not drawn.
TEST_F (PaintRoutineDrawActions, TheRepaintMarkerFillsWithAnotherHueEachPaint)
{
    makePanel ("g.drawRepaintMarker(\"label\");");

    std::set<juce::uint32> colours;

    for (int i = 0; i < 4; ++i)
    {
        const auto image = paintWith (i);
        const auto c = image.getPixelAt (0, 0);

        EXPECT_NEAR (c.getFloatAlpha(), 0.3f, 0.01f);
        EXPECT_NEAR (c.getSaturationHSL(), 0.33f, 0.03f);
        EXPECT_NEAR (c.getLightness(), 0.5f, 0.03f);

        for (auto [x, y] : { std::pair { width - 1, 0 }, std::pair { width / 2, height / 2 }, std::pair { 0, height - 1 } })
            EXPECT_EQ (image.getPixelAt (x, y).getARGB(), c.getARGB()) << "the whole panel, " << x << ", " << y;

        colours.insert (c.getARGB());
    }

    EXPECT_GT (colours.size(), 1u) << "four paints in one colour";
}

// Multi-line text wraps at its width from its start; a start at or beyond the right edge, or
// an empty text, draws nothing.
TEST_F (PaintRoutineDrawActions, MultiLineTextWrapsAtItsWidthAndAStartBeyondTheRightEdgeDrawsNothing)
{
    makePanel ("g.setColour(0xFFFFFFFF); g.setFont(\"Default\", 16);\n"
               "g.drawMultiLineText(arg[0], [arg[1], 20], arg[2], \"left\", 0);");

    struct Case { const char* name; juce::String text; int startX, maxWidth, lines; };

    const Case cases[] = {
        { "one line",           "Quiet",                              10, 280, 1 },
        { "wrapped",            "one two three four five six seven",  10, 70,  4 },
        { "an empty text",      "",                                   10, 280, 0 },
        { "start at the edge",  "Quiet",                              width, 280, 0 },
        { "start beyond it",    "Quiet",                              width + 40, 280, 0 },
    };

    for (const auto& c : cases)
    {
        const auto image = paintWith (juce::Array<juce::var> { c.text, c.startX, c.maxWidth });

        if (c.lines == 0)
        {
            EXPECT_EQ (countCovered (image), 0) << c.name;
        }
        else
        {
            EXPECT_EQ (countInkBands (image), c.lines) << c.name;
        }
    }
}

// "Default" is the global font at the size the routine asks for: the cap height of an "H"
// drawn in it grows with the size (about 0.7 of it), and the text is as wide as
// g.getStringWidth() measured it at that size.
TEST_F (PaintRoutineDrawActions, TheDefaultFontTakesTheSizeTheRoutineSets)
{
    makePanel ("g.setColour(0xFFFFFFFF); g.setFont(\"Default\", arg);\n"
               "g.drawAlignedText(\"HHH\", [10, 0, 280, 100], \"left\");\n"
               "measured = g.getStringWidth(\"HHH\");",
               "var measured = 0;\n");

    const auto inkBounds = [] (const juce::Image& image)
    {
        juce::Rectangle<int> ink;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 128)
                    ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });

        return ink;
    };

    std::map<int, juce::Rectangle<int>> inks;

    for (const int size : { 12, 24, 48 })
    {
        const auto image = paintWith (size);
        const auto ink = inkBounds (image);
        inks[size] = ink;

        EXPECT_NEAR ((float) ink.getHeight(), 0.7f * (float) size, 0.15f * (float) size) << size << " px: the cap height";
        EXPECT_NEAR ((float) ink.getRight() - 10.0f, (float) (double) eval ("measured"), 2.0f + 0.12f * (float) size)
            << size << " px: drawn as wide as measured";
    }

    EXPECT_NEAR ((float) inks[48].getHeight() / (float) inks[24].getHeight(), 2.0f, 0.2f);
    EXPECT_NEAR ((float) inks[24].getHeight() / (float) inks[12].getHeight(), 2.0f, 0.3f);
}

// drawImage maps the image's width onto the area, so the area's height in image pixels is the
// frame's: a filmstrip of three frames 200 x 100 into an area 100 x 50 shows the frame that
// starts at the y offset (rows 100 to 199 for the offset 100).
TEST_F (PaintRoutineDrawActions, TheYOffsetPicksTheFrameOfAFilmstrip)
{
    TemporaryFolder folder;
    const auto file = folder.getChildFile ("strip.png");
    const juce::Colour frames[] = { juce::Colours::red, juce::Colours::lime, juce::Colours::blue };

    {
        juce::Image strip (juce::Image::ARGB, 200, 300, true);

        for (int i = 0; i < 3; ++i)
            strip.clear ({ 0, i * 100, 200, 100 }, frames[i]);

        juce::FileOutputStream out (file);
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (strip, out));
    }

    makePanel ("g.drawImage(\"strip\", [0, 0, 100, 50], 0, arg);",
               "P.loadImage(\"" + file.getFullPathName() + "\", \"strip\");\n");

    for (int i = 0; i < 3; ++i)
    {
        const auto image = paintWith (i * 100);

        for (auto [x, y] : { std::pair { 1, 1 }, std::pair { 98, 1 }, std::pair { 50, 25 }, std::pair { 1, 48 }, std::pair { 98, 48 } })
            EXPECT_EQ (image.getPixelAt (x, y).getARGB(), frames[i].getARGB()) << "frame " << i << " at " << x << ", " << y;

        EXPECT_EQ (image.getPixelAt (150, 25).getAlpha(), 0) << "nothing beside the area";
        EXPECT_EQ (image.getPixelAt (50, 75).getAlpha(), 0) << "nothing below it";
    }
}

} // namespace kobu::test
