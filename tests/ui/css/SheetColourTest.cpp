// Colours, gradients and opacity of a sheet, and a gradient painted into an image.

#include "CssTestHelpers.h"
#include "support/ComponentImage.h"
#include "support/ReferenceImage.h"
#include "ui/css/TransitionEvaluator.h"

namespace kobu::simple_css::test
{

namespace colourTests
{
    // Turns colour declarations into a ColourInfo, which holds either a flat colour or a gradient
    // laid out for a given area. Gradients are compared as text: this helper lists the stops as
    // position and alpha-first colour, and points gives the two ends of the line. The tests go
    // through parsing, lookup in a sheet, interpolation and writing back, and the last one paints
    // components through a root and reads the pixels.
    juce::String stops (const ColourInfo& c)
    {
        juce::StringArray s;

        for (int i = 0; i < c.gradient.getNumColours(); ++i)
            s.add (juce::String (c.gradient.getColourPosition (i), 2) + ":"
                   + c.gradient.getColour (i).toDisplayString (true));

        return s.joinIntoString (" ");
    }

    // Rounding to whole pixels keeps small float errors out of the comparison, but it also hides a
    // shift of less than about half a pixel.
    juce::String points (const ColourInfo& c)
    {
        auto p = [] (juce::Point<float> x) { return juce::String (juce::roundToInt (x.x)) + "," + juce::String (juce::roundToInt (x.y)); };
        return p (c.gradient.point1) + "-" + p (c.gradient.point2);
    }
} // namespace colourTests

TEST (CssSheetColour, FlatColoursAndDefaults)
{
    const auto sheet = buildFirstSheet ("p { background: red; color: #80FF0000; caret-color: blue; border-color: rgb(1, 2, 3);"
                                        "  outline-color: default; --c: green; fill-color: var(--c); }");
    const juce::Rectangle<float> area (0.0f, 0.0f, 100.0f, 50.0f);
    // This colour occurs nowhere in the sheet, so getting it back proves that the lookup fell
    // through to the caller's default.
    const auto fallback = juce::Colour (0xff123456);

    struct Case { const char* property; juce::uint32 argb; };

    // "background" and "background-color" answer from the same stored value. Both the keyword
    // "default" and a property that was never declared give the fallback, and var(--c) is resolved
    // during the lookup.
    for (const auto& c : { Case { "background", 0xffff0000 }, Case { "background-color", 0xffff0000 },
                           Case { "color", 0x80ff0000 }, Case { "caret-color", 0xff0000ff },
                           Case { "border-color", 0xff010203 }, Case { "outline-color", 0xff123456 },
                           Case { "fill-color", 0xff008000 }, Case { "missing", 0xff123456 } })
    {
        const auto info = sheet->getColourOrGradient (area, { c.property, {} }, fallback);
        EXPECT_FALSE (info.isGradient()) << c.property;
        EXPECT_EQ (info.colour.getARGB(), c.argb) << c.property;
    }

    // The sheet's own default colour of a property stands in for a transparent default.
    sheet->defaultColours["text-color"] = juce::Colours::orange;
    EXPECT_EQ (sheet->getColourOrGradient (area, { "text-color", {} }, {}).colour, juce::Colours::orange);
    // A fallback that is not transparent wins over the default colour of the sheet.
    EXPECT_EQ (sheet->getColourOrGradient (area, { "text-color", {} }, fallback).colour, fallback);
}

TEST (CssSheetColour, Gradients)
{
    using namespace colourTests;

    struct Case { const char* value; juce::Rectangle<float> area; const char* points; const char* stops; };

    // Keyword directions start at a corner of the area and include its position: "to right" on
    // (10, 20, 100, 50) runs from 10,20 to 110,20. Angles run through the centre and reach half
    // the width either way, so 0deg on 100 by 50 goes from y = 25 + 50 = 75 to 25 - 50 = -25.
    // Opposing words such as "to left right" collapse the line to 0,0.
    const Case cases[] = {
        { "linear-gradient(to right, red, blue)", { 10, 20, 100, 50 }, "10,20-110,20", "0.00:FFFF0000 1.00:FF0000FF" },
        { "linear-gradient(red, green, blue)", { 0, 0, 100, 50 }, "0,0-0,50", "0.00:FFFF0000 0.50:FF008000 1.00:FF0000FF" },
        { "linear-gradient(90deg, red, blue)", { 0, 0, 100, 50 }, "0,25-100,25", "0.00:FFFF0000 1.00:FF0000FF" },
        { "linear-gradient(0deg, red, blue)", { 0, 0, 100, 50 }, "50,75-50,-25", "0.00:FFFF0000 1.00:FF0000FF" },
        { "linear-gradient(to right, red 20%, blue)", { 0, 0, 100, 50 }, "0,0-100,0", "0.00:FFFF0000 0.20:FFFF0000 1.00:FF0000FF" },
        { "linear-gradient(to left top, red, blue)", { 0, 0, 100, 50 }, "100,50-0,0", "0.00:FFFF0000 1.00:FF0000FF" },
        { "linear-gradient(to left right, red, blue)", { 5, 5, 100, 50 }, "0,0-0,0", "0.00:FFFF0000 1.00:FF0000FF" },
        { "linear-gradient(to bottom, rgba(255, 0, 0, 0.5), #00ff00)", { 0, 0, 10, 10 }, "0,0-0,10", "0.00:80FF0000 1.00:FF00FF00" },
        { "linear-gradient()", { 0, 0, 10, 10 }, "0,0-0,10", "1.00:00000000 1.00:00000000" },
    };

    // A first stop at 20% gets a copy of its colour at 0, since a JUCE gradient needs a stop at
    // position 0. Stops without positions spread evenly, which puts the middle one of three at
    // 0.50. With no stops at all the result is still a gradient, made of two transparent ones.
    for (const auto& c : cases)
    {
        const auto sheet = buildFirstSheet (juce::String ("p { background-image: ") + c.value + "; }");
        // The value was declared as background-image but is asked for as "background"; both names
        // lead to one stored property.
        const auto info = sheet->getColourOrGradient (c.area, { "background", {} }, juce::Colours::white);
        EXPECT_TRUE (info.isGradient()) << c.value;
        EXPECT_EQ (points (info), c.points) << c.value;
        EXPECT_EQ (stops (info), c.stops) << c.value;
    }
}

TEST (CssSheetColour, ColourMixSizeAndPosition)
{
    using namespace colourTests;

    const juce::Rectangle<float> area (0.0f, 0.0f, 200.0f, 100.0f);

    const auto mixed = buildFirstSheet ("p { background-color: color-mix(in srgb, red 40%, blue); }")
                           ->getColourOrGradient (area, { "background-color", {} }, {});
    // The percentage is the share of the first colour: 40% red leaves 60% blue, hence 0.6 of the
    // way from red to blue.
    EXPECT_EQ (mixed.colour, juce::Colours::red.interpolatedWith (juce::Colours::blue, 0.6f));

    const auto blue = buildFirstSheet ("p { background-color: color-mix(in srgb, red, blue); }")
                          ->getColourOrGradient (area, { "background-color", {} }, {});
    // Without a percentage the first colour gets no share, so the mix is plain blue.
    EXPECT_EQ (blue.colour, juce::Colours::blue);

    const auto sized = buildFirstSheet ("p { background: linear-gradient(to right bottom, red, blue); background-size: 50%; }")
                           ->getColourOrGradient (area, { "background", {} }, {});
    // A single size counts for both axes: 50% of 200 by 100 ends the diagonal at 100,50.
    EXPECT_EQ (points (sized), "0,0-100,50");

    const auto moved = buildFirstSheet ("p { background: linear-gradient(to right, red, blue); background-position: 10%; }")
                           ->getColourOrGradient (area, { "background", {} }, {});
    // A single position also counts for both axes, 10% of 200 and of 100, giving 20,10. It moves
    // the line without shortening it, so the end goes from 200 to 220.
    EXPECT_EQ (points (moved), "20,10-220,10");

    // The same text on two areas: each its own geometry.
    const auto sheet = buildFirstSheet ("p { background: linear-gradient(to right, red, blue); }");
    EXPECT_EQ (points (sheet->getColourOrGradient (area, { "background", {} }, {})), "0,0-200,0");
    // A result kept from the larger area would end at 200 here instead of 50.
    EXPECT_EQ (points (sheet->getColourOrGradient ({ 0, 0, 50, 50 }, { "background", {} }, {})), "0,0-50,0");
}

TEST (CssSheetColour, InterpolatesAndWritesColoursBack)
{
    using namespace colourTests;

    const juce::Rectangle<float> area (0.0f, 0.0f, 100.0f, 50.0f);
    const auto sheet = buildFirstSheet ("p { color: red; }");

    const auto red = ColourInfo (juce::Colours::red);
    const auto gradient = ColourInfo::parse (*sheet, area, {}, "linear-gradient(to right, blue, #00ff00)");
    // The flat colour acts as a gradient with red at each stop. The line comes from the real
    // gradient, and the stops are mixed one by one.
    const auto halfway = ColourInfo::interpolate (red, gradient, 0.5f);
    EXPECT_EQ (points (halfway), "0,0-100,0");
    EXPECT_EQ (halfway.gradient.getColour (0), juce::Colours::red.interpolatedWith (juce::Colours::blue, 0.5f));
    EXPECT_EQ (halfway.gradient.getColour (1), juce::Colours::red.interpolatedWith (juce::Colour (0xff00ff00), 0.5f));

    EXPECT_EQ (ColourInfo::interpolate (red, ColourInfo (juce::Colours::blue), 1.0f).colour, juce::Colours::blue);
    // A flat colour is written as eight bare hexadecimal digits in lower case, alpha first.
    EXPECT_EQ (ColourInfo::toText (area, red), "ffff0000");

    // Every direction written back reads back as itself, nearly transparent stops included.
    for (const auto* direction : { "to top", "to bottom", "to left", "to right", "to left top", "to right top",
                                   "to left bottom", "to right bottom", "45deg" })
    {
        // The alpha of 05 begins with a zero, which has to be written out: seven digits would no
        // longer read as the same colour.
        const auto text = juce::String ("linear-gradient(") + direction + ", #05ff0000, #ff0000ff)";
        const auto parsed = ColourInfo::parse (*sheet, area, {}, text);
        const auto written = ColourInfo::toText (area, parsed);
        const auto again = ColourInfo::parse (*sheet, area, {}, written);
        // Two parsed results are compared, not the two texts, so the written form may differ from
        // the original as long as it means the same line and stops.
        EXPECT_EQ (points (again), points (parsed)) << direction << " -> " << written;
        EXPECT_EQ (stops (again), stops (parsed)) << direction << " -> " << written;
    }
}

TEST (CssSheetColour, TextsWithTheSameHashCodeKeepTheirOwnColours)
{
    // "Aa" and "BB" have the same hash code, and so have the two colour texts.
    const auto sheet = buildFirstSheet ("p { color: red; }");
    // The hash multiplies by 31 at each character: 65 * 31 + 97 and 66 * 31 + 66 are both 2112. If
    // the hashes ever differed, the checks below would prove nothing, so the test stops here.
    ASSERT_EQ (juce::String ("0x000000Aa").hashCode(), juce::String ("0x000000BB").hashCode());

    const juce::Rectangle<float> area (0.0f, 0.0f, 10.0f, 10.0f);
    EXPECT_EQ (ColourInfo::parse (*sheet, area, {}, "0x000000Aa").colour.getARGB(), 0x000000aau);
    // This text is parsed second, so a result looked up by hash code alone would come back as the
    // first colour, ending in aa.
    EXPECT_EQ (ColourInfo::parse (*sheet, area, {}, "0x000000BB").colour.getARGB(), 0x000000bbu);
}

TEST (CssSheetColour, Opacity)
{
    struct Case { const char* css; int state; float opacity; };

    // State 8 is the mask under which a :hover value is stored. With nothing declared the opacity
    // is 1, and 50% and 0.5 mean the same.
    for (const auto& c : { Case { "p { }", 0, 1.0f }, Case { "p { opacity: 50%; }", 0, 0.5f },
                           Case { "p { opacity: 0.25; }", 0, 0.25f }, Case { "p { opacity: 0; }", 0, 0.0f },
                           Case { "p { opacity: 0.25; } p:hover { opacity: 0.75; }", 8, 0.75f } })
    {
        // The rules for p and p:hover share one sheet, so the first sheet also holds the hover
        // value.
        const auto sheet = buildCollection (c.css).list.getFirst();
        EXPECT_FLOAT_EQ (sheet->getOpacity (c.state), c.opacity) << c.css;
    }
}

TEST (CssSheetColour, ACachedGradientPaintsItsArea)
{
    // A component that fills itself with the gradient of its sheet.
    struct Box : public juce::Component
    {
        // Nothing is painted when the box has no CSS root above it or no sheet applies, so a
        // failed lookup shows up as transparent pixels.
        void paint (juce::Graphics& g) override
        {
            if (auto* root = CSSRootComponent::find (this))
            {
                if (auto sheet = root->css.getForComponent (this))
                {
                    const auto area = getLocalBounds().toFloat();
                    const auto fill = sheet->getColourOrGradient (area, { "background", {} }, {});

                    if (fill.isGradient())
                        g.setGradientFill (fill.gradient);
                    else
                        g.setColour (fill.colour);

                    // The opacity has to come after the fill: setting a gradient or a colour
                    // replaces the whole fill, its opacity included.
                    g.setOpacity (sheet->getOpacity (0));
                    g.fillRect (area);
                }
            }
        }
    };

    RootComponent root;
    root.setSize (200, 100);
    root.setCSS (".box { background: linear-gradient(to right, #ff0000, #0000ff); }"
                 ".flat { background: #00ff00; opacity: 50%; }");

    // The boxes are declared after the root because addAndMakeVisible takes no ownership. They are
    // destroyed first and leave the root while it still exists.
    Box gradient, flat;
    // The "class" property is what ties a box to its rule, "box" to .box and "flat" to .flat.
    gradient.getProperties().set ("class", "box");
    flat.getProperties().set ("class", "flat");
    gradient.setBounds (0, 0, 200, 50);
    flat.setBounds (0, 50, 200, 50);
    root.addAndMakeVisible (gradient);
    root.addAndMakeVisible (flat);

    const auto image = kobu::test::paintIntoImage (root);
    // Row 25 is the middle of the upper box. The probes sit a pixel or so in from the ends, where
    // the colours are nearly pure but no longer exact, hence the margin of 15.
    const auto left = image.getPixelAt (1, 25), right = image.getPixelAt (198, 25), middle = image.getPixelAt (100, 25);
    EXPECT_GT (left.getRed(), 240);
    EXPECT_LT (left.getBlue(), 15);
    EXPECT_GT (right.getBlue(), 240);
    EXPECT_LT (right.getRed(), 15);
    EXPECT_NEAR (middle.getRed(), 128, 8);
    EXPECT_NEAR (middle.getBlue(), 128, 8);

    const auto green = image.getPixelAt (100, 75);
    // Reading a pixel undoes the premultiplied alpha, so green stays near 255 while half opacity
    // shows in the alpha, 0.5 * 255 = 127.5. That also needs the root to leave its own background
    // transparent.
    EXPECT_NEAR (green.getGreen(), 255, 2);
    EXPECT_NEAR (green.getAlpha(), 128, 1);

    EXPECT_MATCHES_REFERENCE_IMAGES (root, "gradient-and-half-opacity");
}

} // namespace kobu::simple_css::test
