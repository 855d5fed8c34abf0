// Colour texts of style sheets: hexadecimal forms, rgb(), hsl() and the colour keywords.

#include "ui/css/Parser.h"

#include <gtest/gtest.h>

namespace kobu::simple_css::test
{

// Checks colour parsing with a table of texts and the ARGB value each must give, then the
// hue-based forms and the keyword lookup. A text that is no colour gives transparent black, the
// same value as "transparent", so only the flag in the pair from getNamedColour tells the two
// apart. Names are case sensitive: "red" is found, "Red" and "RGB(0,0,0)" are not.
TEST (CssColourValue, ParsesEveryForm)
{
    struct Case { const char* text; juce::uint32 argb; };

    // Missing rgb parts count as 0 and a missing alpha as opaque. Parts are limited to 0..255 (300
    // becomes 255, -5 becomes 0), fractions are cut (12.7 gives 0x0c) and a percent sign changes
    // nothing, so 50% gives 50, or 0x32. An alpha of 0.5 is 127.5 of 255 and ends as 0x80.
    const Case cases[] = {
        { "#fff", 0xffffffff },
        { "#f80", 0xffff8800 },
        { "#FF0000", 0xffff0000 },
        { "#80FF0000", 0x80ff0000 },        // alpha first
        { "0xff336699", 0xff336699 },
        { "0x336699", 0x00336699 },         // six digits after 0x: transparent
        { "0xFF11223344", 0x11223344 },     // the last eight digits count
        { "rgb(255, 128, 0)", 0xffff8000 },
        { "rgba(255, 0, 0, 0.5)", 0x80ff0000 },
        { "rgb(300, -5, 0)", 0xffff0000 },
        { "rgb(10)", 0xff0a0000 },
        { "rgb()", 0xff000000 },
        { "rgb(50%, 12.7, 0)", 0xff320c00 },
        { "transparent", 0x00000000 },
        { "rebeccapurple", 0xff663399 },
        { "grey", 0xff808080 },
        { "gray", 0xff808080 },
        { "red", 0xffff0000 },
        { "Red", 0x00000000 },
        { "RGB(0,0,0)", 0x00000000 },
        { "", 0x00000000 },
        { "nonsense", 0x00000000 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Parser::parseColour (c.text).getARGB(), c.argb) << c.text;
}

TEST (CssColourValue, HslReadsItsPartsLikeRgbBytes)
{
    // Saturation and lightness are fractions of 255, not percentages: 255 is full saturation and
    // 128 is 128/255, about half lightness.
    EXPECT_EQ (Parser::parseColour ("hsl(0, 255, 128)"), juce::Colour::fromHSL (0.0f, 1.0f, 128.0f / 255.0f, 1.0f));
    EXPECT_EQ (Parser::parseColour ("hsl(0, 255, 128)").getRed(), 255);
    EXPECT_EQ (Parser::parseColour ("hsla(85, 255, 128, 0.5)").getAlpha(), 128);
}

TEST (CssColourValue, NamedColours)
{
    EXPECT_EQ (Parser::getNamedColour ("transparent"), std::make_pair (true, juce::Colour (0x00000000)));
    EXPECT_EQ (Parser::getNamedColour ("none"), std::make_pair (false, juce::Colour (0x00000000)));
    EXPECT_EQ (Parser::getNamedColour ("lightgoldenrodyellow"), std::make_pair (true, juce::Colour (0xfffafad2)));
    EXPECT_EQ (Parser::getNamedColour ("darkslategrey"), Parser::getNamedColour ("darkslategray"));

    int found = 0;

    for (const auto* name : { "aliceblue", "aqua", "crimson", "fuchsia", "indigo", "lime", "olive", "silver", "teal",
                              "yellowgreen", "whitesmoke", "papayawhip" })
        found += Parser::getNamedColour (name).first ? 1 : 0;

    EXPECT_EQ (found, 12);
}

} // namespace kobu::simple_css::test
