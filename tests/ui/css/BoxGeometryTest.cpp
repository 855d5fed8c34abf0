// The geometry of a CSS box: margins and padding, element and pseudo-element bounds, the
// outline with its radii, per-side borders, transforms and the preferred size of a text.

#include "CssTestHelpers.h"
#include "ui/css/TransformParser.h"

namespace kobu::simple_css::test
{

namespace boxTests
{
    // Parses short CSS texts into style sheets, asks a sheet for one piece of geometry and
    // compares it with numbers worked out by hand. Rectangles are compared as text with one
    // decimal, which hides float noise and reads well in a failure. A single rule goes through
    // buildFirstSheet(); rules for several pseudo-elements or states are merged into one sheet
    // first, and raw values that should not pass the parser are put into a sheet directly. Most
    // tests walk a table of cases and print the CSS text of the one that fails.
    juce::String rectText (juce::Rectangle<float> r)
    {
        return juce::String (r.getX(), 1) + " " + juce::String (r.getY(), 1) + " " + juce::String (r.getWidth(), 1)
             + " " + juce::String (r.getHeight(), 1);
    }

    /** A sheet holding one plain value as it stands, past the builder. */
    StyleSheet::Ptr sheetWithValue (const juce::String& name, const juce::String& value)
    {
        // The value is stored under index 0 and state 0, where a query with PseudoState (0) finds
        // it. Path data and damaged texts thus reach getBorderPath() unchanged.
        StyleSheet::Ptr sheet (new StyleSheet ({}));
        Property p;
        p.name = name;
        PropertyValue v;
        v.valueAsString = value;
        p.values.push_back ({ 0, v });
        sheet->properties[0].push_back (p);
        return sheet;
    }

    /** Every sheet of a CSS text merged into one (the pseudo-elements of one selector come as
        sheets of their own).
    */
    StyleSheet::Ptr mergedSheet (const juce::String& css)
    {
        // The collection owns the sheets that the loop reads, so it has to stay alive until the
        // copying is done. The merged sheet is an object of its own and outlives it.
        auto collection = buildCollection (css);
        StyleSheet::Ptr merged (new StyleSheet ({}));

        for (auto* s : collection.list)
            merged->copyPropertiesFrom (s, true, {});

        return merged;
    }

    // Takes x and y by value because transformPoint() changes its arguments in place.
    juce::Point<float> apply (const juce::AffineTransform& t, float x, float y)
    {
        t.transformPoint (x, y);
        return { x, y };
    }
} // namespace boxTests

TEST (CssBoxGeometry, GetAreaShrinksBySidesThatNeverTakeMoreThanIsLeft)
{
    struct Case { const char* css; juce::Rectangle<float> area; const char* name; const char* expected; };

    // Sides are taken one after another from what is left. In the third case the left margin of 30
    // uses up all 20 pixels of width, so nothing remains for the right one; the top takes 5 of 6
    // and the bottom the last 1, leaving an empty area at (20, 5). Percentages follow their own
    // axis: 10% of 200 x 100 is 20 at the left and right, 10 at the top and bottom.
    const Case cases[] = {
        { "p { margin: 2px 4px; }", { 0, 0, 100, 50 }, "margin", "4.0 2.0 92.0 46.0" },
        // Top, bottom, left, right.
        { "p { padding: 1px 2px 3px 4px; }", { 10, 10, 100, 50 }, "padding", "13.0 11.0 93.0 47.0" },
        { "p { margin-left: 30px; margin-right: 10px; margin-top: 5px; margin-bottom: 5px; }", { 0, 0, 20, 6 },
          "margin", "20.0 5.0 0.0 0.0" },
        { "p { margin: 10%; }", { 0, 0, 200, 100 }, "margin", "20.0 10.0 160.0 80.0" },
        { "p { color: red; }", { 1, 2, 3, 4 }, "margin", "1.0 2.0 3.0 4.0" },
    };

    for (const auto& c : cases)
    {
        const auto sheet = buildFirstSheet (c.css);
        // Stops the test here, since the next line uses the sheet.
        ASSERT_NE (sheet, nullptr);
        EXPECT_EQ (boxTests::rectText (sheet->getArea (c.area, { c.name, PseudoState (0) })), c.expected) << c.css;
    }
}

TEST (CssBoxGeometry, ExpandAreaGrowsByItsSidesAndShrinksByNegativeOnes)
{
    struct Case { const char* css; const char* name; const char* expected; };

    // Growing moves the origin back by the left and top sides: a padding of 5 turns x 10 into 5
    // and the width 100 into 110. With -60 at both sides the origin moves on to 70 and the width
    // would be -20, which is held at 0. In the last case x becomes 10 - 4 = 6 and the width 104;
    // the 6 pixels of the right side do not count.
    const Case cases[] = {
        { "p { padding: 5px; }", "padding", "5.0 5.0 110.0 30.0" },
        // Top and bottom -3 pixels, left and right 2.
        { "p { margin: -3px 2px; }", "margin", "8.0 13.0 104.0 14.0" },
        // Shrunk past nothing: the size stays 0.
        { "p { margin: -30px -60px; }", "margin", "70.0 40.0 0.0 0.0" },
        // A name that ends with a side is that side's own property, the others are not set.
        { "p { padding-left: 4px; padding-right: 6px; }", "padding-left", "6.0 10.0 104.0 20.0" },
    };

    for (const auto& c : cases)
    {
        const auto sheet = buildFirstSheet (c.css);
        ASSERT_NE (sheet, nullptr);
        EXPECT_EQ (boxTests::rectText (sheet->expandArea ({ 10, 10, 100, 20 }, { c.name, PseudoState (0) })), c.expected) << c.css;
    }
}

TEST (CssBoxGeometry, BoundsFromSizesLimitsAndOffsets)
{
    struct Case { const char* css; PseudoElementType element; juce::Rectangle<float> area; const char* expected; };

    // An ::after box keeps to the right edge, so a width of 30 in 100 starts at 70. Sizes above
    // the area are cut to it. When limits clash the minimum wins: 50% is 50, the maximum makes it
    // 40, the minimum lifts it to 45. With a height, a top and a bottom the bottom decides: 100 -
    // 5 - 20 = 75. The calc() offset is half of 200 less 10, which is 90.
    const Case cases[] = {
        { "p { width: 30px; }", PseudoElementType::None, { 0, 0, 100, 40 }, "0.0 0.0 30.0 40.0" },
        { "p::after { width: 30px; content: ''; }", PseudoElementType::After, { 0, 0, 100, 40 }, "70.0 0.0 30.0 40.0" },
        { "p { width: 200px; height: 200px; }", PseudoElementType::None, { 0, 0, 100, 50 }, "0.0 0.0 100.0 50.0" },
        { "p { width: 50%; max-width: 40px; min-width: 45px; }", PseudoElementType::None, { 0, 0, 100, 40 },
          "0.0 0.0 45.0 40.0" },
        { "p { max-height: 50%; }", PseudoElementType::None, { 0, 0, 100, 40 }, "0.0 0.0 100.0 20.0" },
        { "p { height: 20px; top: 10px; bottom: 5px; }", PseudoElementType::None, { 0, 0, 100, 100 },
          "0.0 75.0 100.0 20.0" },
        { "p::before { left: calc(50% - 10px); width: 20px; content: ''; }", PseudoElementType::Before,
          { 0, 0, 200, 40 }, "90.0 0.0 20.0 40.0" },
    };

    for (const auto& c : cases)
    {
        const auto sheet = buildFirstSheet (c.css);
        ASSERT_NE (sheet, nullptr);
        EXPECT_EQ (boxTests::rectText (sheet->getBounds (c.area, PseudoState (0, c.element))), c.expected) << c.css;
    }
}

TEST (CssBoxGeometry, PseudoElementsExistOnlyWithContentAndCutTheTextArea)
{
    const juce::Rectangle<float> area (0, 0, 100, 40);

    {
        // Without a content property there is no pseudo-element, whatever its width, and the text
        // keeps the full area.
        const auto sheet = buildFirstSheet ("p::before { width: 20px; }");
        EXPECT_TRUE (sheet->getPseudoArea (area, 0, PseudoElementType::Before).isEmpty());
        EXPECT_EQ (boxTests::rectText (sheet->truncateBeforeAndAfter (area, 0)), "0.0 0.0 100.0 40.0");
    }

    {
        // An empty content text is enough to make the element exist.
        const auto sheet = buildFirstSheet ("p::before { width: 20px; content: ''; }");
        EXPECT_EQ (boxTests::rectText (sheet->getPseudoArea (area, 0, PseudoElementType::Before)), "0.0 0.0 20.0 40.0");
    }

    {
        // The hover rule asks for a block, yet the display: none of the default state still hides
        // the element when hover is queried.
        const auto sheet = boxTests::mergedSheet ("p::before { width: 20px; content: ''; display: none; }"
                                                  "p::before:hover { display: block; }");
        EXPECT_TRUE (sheet->getPseudoArea (area, (int) PseudoClassType::Hover, PseudoElementType::Before).isEmpty());
    }

    {
        // Both elements take 20 pixels: the text starts at 20 and keeps 100 - 20 - 20 = 60.
        const auto sheet = boxTests::mergedSheet ("p::before { width: 20px; content: ''; } p::after { width: 20px; content: 'x'; }");
        EXPECT_EQ (boxTests::rectText (sheet->truncateBeforeAndAfter (area, 0)), "20.0 0.0 60.0 40.0");
    }

    {
        // An absolute element lies over the text instead of beside it, so only ::before cuts the
        // area and 80 pixels remain.
        const auto sheet = boxTests::mergedSheet ("p::before { width: 20px; content: ''; }"
                                                  "p::after { width: 20px; content: ''; position: absolute; }");
        EXPECT_EQ (boxTests::rectText (sheet->truncateBeforeAndAfter (area, 0)), "20.0 0.0 80.0 40.0");
        EXPECT_EQ (sheet->getPositionType (PseudoState (0, PseudoElementType::After)), 2);
    }

    // A position the sheet does not know is reported as 0 instead of failing.
    EXPECT_EQ (buildFirstSheet ("p { position: sticky; }")->getPositionType (PseudoState (0)), 0);
}

TEST (CssBoxGeometry, PreferredTextBoundsCountPaddingAndPseudoElementsThatAreNotAbsolute)
{
    const auto plain = buildFirstSheet ("p { font-size: 16px; }");
    // An empty text has no width but still the height of one line, so an empty label does not
    // collapse.
    const auto [w0, h0] = plain->getPreferredTextBounds ("", PseudoState (0));
    EXPECT_EQ (w0, 0.0f);
    EXPECT_NEAR (h0, plain->getFont (PseudoState (0), {}).getHeight(), 0.01f);

    // The measured size is the base for the checks below. They compare only what is added to it,
    // so they do not depend on the font of the machine; the font size must stay at 16px in each
    // case for that.
    const auto [w1, h1] = plain->getPreferredTextBounds ("Hello", PseudoState (0));

    const auto padded = buildFirstSheet ("p { font-size: 16px; padding: 4px; }");
    const auto [w2, h2] = padded->getPreferredTextBounds ("Hello", PseudoState (0));
    // Padding counts on both sides: 4 + 4 = 8 in each direction.
    EXPECT_NEAR (w2, w1 + 8.0f, 0.01f);
    EXPECT_NEAR (h2, h1 + 8.0f, 0.01f);

    // The expected additional width. A relative element takes part in the layout and adds its 10
    // pixels, an absolute one adds none, and neither does the unknown name "before2".
    struct Case { const char* css; float extra; };

    for (const auto& c : { Case { "p { font-size: 16px; } p::before { content: ''; width: 10px; position: absolute; }", 0.0f },
                           Case { "p { font-size: 16px; } p::before { content: ''; width: 10px; position: relative; }", 10.0f },
                           Case { "p { font-size: 16px; } p::after { content: ''; width: 10px; }", 10.0f },
                           Case { "p { font-size: 16px; } p::before2 { content: ''; width: 10px; }", 0.0f } })
    {
        const auto merged = boxTests::mergedSheet (c.css);
        EXPECT_NEAR (merged->getPreferredTextBounds ("Hello", PseudoState (0)).first, w1 + c.extra, 0.01f) << c.css;
    }
}

TEST (CssBoxGeometry, BorderPathFromRadiiAndPathData)
{
    const juce::Rectangle<float> area (0, 0, 100, 50);

    // A point exactly on the outline may count as inside or outside, so a second point 0.1 further
    // in is tried as well.
    auto cornerIsSquare = [] (const juce::Path& p, float x, float y) { return p.contains (x, y) || p.contains (x + 0.1f, y + 0.1f); };

    {
        const auto p = buildFirstSheet ("p { color: red; }")->getBorderPath (area, PseudoState (0));
        EXPECT_EQ (p.getBounds(), area);
        EXPECT_TRUE (cornerIsSquare (p, 0.0f, 0.0f));
    }

    {
        // The bounds still fill the area, so only points near the corners reveal the rounding. At
        // (0.5, 0.5) the distance to the arc's centre (6, 6) is about 7.8, more than the radius of
        // 6.
        const auto p = buildFirstSheet ("p { border-radius: 6px; }")->getBorderPath (area, PseudoState (0));
        EXPECT_EQ (p.getBounds(), area);
        for (auto corner : { juce::Point<float> (0.5f, 0.5f), { 99.5f, 0.5f }, { 0.5f, 49.5f }, { 99.5f, 49.5f } })
            EXPECT_FALSE (p.contains (corner)) << corner.toString();
    }

    {
        // top-left, top-right, bottom-left, bottom-right: 4, 0, 8, 0 round the two left corners by 8.
        const auto p = buildFirstSheet ("p { border-top-left-radius: 4px; border-bottom-left-radius: 8px; "
                                        "border-top-right-radius: 0px; border-bottom-right-radius: -2px; }")
                           ->getBorderPath (area, PseudoState (0));
        // The point is chosen to tell the two radii apart: it lies about 3.5 from the centre of a
        // 4-pixel corner, which is inside, but about 9.2 from the centre of an 8-pixel one, which
        // is outside.
        EXPECT_FALSE (p.contains (1.5f, 1.5f));   // inside a 4-pixel corner, but cut by the common 8
        EXPECT_FALSE (p.contains (1.5f, 48.5f));
        EXPECT_TRUE (p.contains (99.7f, 0.3f));
        // The negative radius of this corner acts like 0 and leaves it square.
        EXPECT_TRUE (p.contains (99.7f, 49.7f));
    }

    {
        // A 10 x 10 triangle, stored as JUCE path data in Base64, serves as an outline given by
        // the sheet.
        juce::Path triangle;
        triangle.addTriangle (0, 0, 10, 0, 5, 10);
        juce::MemoryOutputStream out;
        triangle.writePathToStream (out);
        const auto data = out.getMemoryBlock().toBase64Encoding();

        const auto sheet = boxTests::sheetWithValue ("background-image", data);
        const auto p = sheet->getBorderPath ({ 0, 0, 100, 50 }, PseudoState (0));
        EXPECT_FALSE (p.isEmpty());
        // The path is scaled to the area, so its height grows from 10 to 50. Half a pixel is
        // allowed for rounding here and in the next check.
        EXPECT_NEAR (p.getBounds().getHeight(), 50.0f, 0.5f);
        EXPECT_TRUE (area.contains (p.getBounds().reduced (0.5f)));
    }

    // Ordinary CSS images share the property with path data. They must not be taken for a path, so
    // the outline stays the rounded box with the bounds of the area.
    for (const auto* value : { "url(a.png)", "linear-gradient(red, blue)" })
    {
        const auto p = buildFirstSheet (juce::String ("p { border-radius: 6px; background-image: ") + value + "; }")
                           ->getBorderPath (area, PseudoState (0));
        EXPECT_EQ (p.getBounds(), area) << value;
    }

    // In JUCE's Base64 form the number before the dot is the size of the decoded block. A negative
    // size, one beyond the 32-bit signed range and a text without any size must each give an empty
    // path.
    for (const auto* bad : { "nonsense", "-1.abc", "3000000000.abc" })
    {
        const auto sheet = boxTests::sheetWithValue ("background-image", bad);
        EXPECT_TRUE (sheet->getBorderPath (area, PseudoState (0)).isEmpty()) << bad;
    }
}

TEST (CssBoxGeometry, NonUniformBorderIsActiveOnlyWhenASideDiffers)
{
    const juce::Rectangle<float> area (0, 0, 200, 100);

    struct Case { const char* css; bool active; };

    // Widths are compared with a tolerance: 2.0005 against 2 still counts as equal, 3 does not. A
    // radius does not matter, while a single different colour is enough.
    for (const auto& c : { Case { "p { border-width: 2px; border-color: red; }", false },
                           Case { "p { border-width: 2px; border-radius: 4px; }", false },
                           Case { "p { border-width: 2px; border-top-width: 2.0005px; }", false },
                           Case { "p { border-width: 2px; border-top-width: 3px; }", true },
                           Case { "p { border-width: 2px; border-color: red; border-left-color: blue; }", true } })
    {
        EXPECT_EQ (buildFirstSheet (c.css)->getNonUniformBorder (area, PseudoState (0)).active, c.active) << c.css;
    }

    // In a box of 50 x 100 the left width of 200 is held at 50. The top takes 10% of the height,
    // which is 10, and the right 10% of the width, which is 5, so it starts at 45. Sides are
    // limited by the box and not by each other, so left and right may overlap.
    const auto wide = buildFirstSheet ("p { border-left-width: 200px; border-top-width: 10%; border-right-width: 10%; }")
                          ->getNonUniformBorder ({ 0, 0, 50, 100 }, PseudoState (0));
    EXPECT_EQ (wide.sides[NonUniformBorderData::left].area.getWidth(), 50.0f);
    EXPECT_EQ (wide.sides[NonUniformBorderData::top].area.getHeight(), 10.0f);
    EXPECT_EQ (wide.sides[NonUniformBorderData::right].area.getWidth(), 5.0f);
    EXPECT_EQ (wide.sides[NonUniformBorderData::right].area.getX(), 45.0f);
}

TEST (CssBoxGeometry, NonUniformBorderPaintsOnlyVisibleSides)
{
    // The bottom side has a width but no colour of its own, which makes it a side that takes part
    // in the border and yet leaves no pixels.
    const auto border = buildFirstSheet ("p { border-width: 0px; border-top-width: 4px; border-top-color: red;"
                                         "  border-bottom-width: 4px; }")
                            ->getNonUniformBorder ({ 0, 0, 40, 20 }, PseudoState (0));
    ASSERT_TRUE (border.active);

    // The last argument clears the image, so an alpha of 0 below means that nothing was painted
    // there.
    juce::Image image (juce::Image::ARGB, 40, 20, true);
    {
        // The graphics context ends with this scope, before the pixels are read.
        juce::Graphics g (image);
        border.draw (g);
    }

    // Row 1 lies in the top side (rows 0 to 3), row 18 in the bottom side (rows 16 to 19) and row
    // 10 between them.
    EXPECT_EQ (image.getPixelAt (20, 1).getARGB(), 0xffff0000);
    EXPECT_EQ (image.getPixelAt (20, 18).getAlpha(), 0);   // transparent side colour
    EXPECT_EQ (image.getPixelAt (20, 10).getAlpha(), 0);
}

TEST (CssBoxGeometry, TransformsAboutTheCentre)
{
    auto transformOf = [] (const char* css, juce::Rectangle<float> area)
    {
        return buildFirstSheet (css)->getTransform (area, PseudoState (0));
    };

    EXPECT_TRUE (transformOf ("p { color: red; }", { 0, 0, 100, 50 }).isIdentity());
    EXPECT_TRUE (transformOf ("p { transform: none; }", { 0, 0, 100, 50 }).isIdentity());

    // Each percentage refers to its own axis of the box: half of 200 is 100, half of 100 is 50.
    const auto moved = boxTests::apply (transformOf ("p { transform: translate(50%, 50%); }", { 0, 0, 200, 100 }), 0, 0);
    EXPECT_NEAR (moved.x, 100.0f, 1e-3f);
    EXPECT_NEAR (moved.y, 50.0f, 1e-3f);

    for (const auto* css : { "p { transform: translate(10px); }", "p { transform: translateX(10px); }" })
    {
        const auto m = boxTests::apply (transformOf (css, { 0, 0, 100, 50 }), 0, 0);
        EXPECT_NEAR (m.x, 10.0f, 1e-3f) << css;
        EXPECT_NEAR (m.y, 10.0f, 1e-3f) << css;
    }

    // rotate(90deg) turns the box about (50, 25): the top-left corner goes to (75, -25).
    const auto turned = boxTests::apply (transformOf ("p { transform: rotate(90deg); }", { 0, 0, 100, 50 }), 0, 0);
    // Seen from the centre the corner is at (-50, -25). A clockwise quarter turn, with y pointing
    // down, makes that (25, -50), and adding the centre back gives (75, -25).
    EXPECT_NEAR (turned.x, 75.0f, 1e-3f);
    EXPECT_NEAR (turned.y, -25.0f, 1e-3f);

    // A percentage is a plain factor here, so 50% becomes 0.5, and one argument scales both axes.
    const auto half = transformOf ("p { transform: scale(50%); }", { 0, 0, 100, 100 });
    EXPECT_NEAR (half.mat00, 0.5f, 1e-6f);
    EXPECT_NEAR (half.mat11, 0.5f, 1e-6f);
}

TEST (CssBoxGeometry, TransformListsInterpolateAndSurviveTheirTextForm)
{
    using TP = TransformParser;
    const juce::Rectangle<float> area (0, 0, 100, 100);

    // Each argument is blended on its own: halfway from 10 to 30 is 20, from 20 to 40 is 30.
    const auto mid = TP::interpolate (TP::parse ("translate(10px, 20px)", area), TP::parse ("translate(30px, 40px)", area), 0.5f);
    ASSERT_EQ (mid.size(), 1u);
    EXPECT_NEAR (mid[0].values[0], 20.0f, 1e-4f);
    EXPECT_NEAR (mid[0].values[1], 30.0f, 1e-4f);

    // An empty list stands for "no change", so the scale starts from 1 and not from 0: halfway to
    // 2 is 1.5.
    const auto fromNothing = TP::interpolate ({}, TP::parse ("scale(2)", area), 0.5f);
    ASSERT_EQ (fromNothing.size(), 1u);
    EXPECT_NEAR (fromNothing[0].values[0], 1.5f, 1e-4f);

    // An interrupted transition stores its list as text: every function must come back.
    const auto list = TP::parse ("rotate(45deg)scale(2)", area);
    const auto again = TP::parse (TP::TransformData::toString (list), area);
    // Must hold before both entries are read by index.
    ASSERT_EQ (again.size(), 2u);
    EXPECT_EQ (again[1].type, TP::TransformType::scale);
    // Angles are held in radians after parsing, so 45 degrees is compared as pi / 4; the text form
    // must not lose or convert them twice.
    EXPECT_NEAR (again[0].values[0], juce::MathConstants<float>::pi / 4.0f, 1e-4f);
    EXPECT_NEAR (again[1].values[0], 2.0f, 1e-4f);
}

} // namespace kobu::simple_css::test
