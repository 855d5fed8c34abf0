/*
 * Turns colour texts into flat colours or linear gradients, blends two such values and writes them
 * back as text. parse() chooses a reader by the start of the text and keeps the result in the
 * sheet's gradientCache, since a gradient's end points depend on the area as well as on the text.
 * interpolate() and toText() work on the finished values: a value counts as a gradient as soon as
 * it has one stop, and toText() has to recover the direction from the end points, because the
 * direction words are not stored.
 */
#include "ui/css/ColourInfo.h"

#include "ui/css/ExpressionParser.h"
#include "ui/css/Parser.h"
#include "ui/css/StyleSheet.h"

#include <cmath>

namespace kobu::simple_css
{

namespace colourInfoHelpers
{
    /** The text split at a separator, parentheses protecting what they hold; pieces trimmed. */
    juce::StringArray split (const juce::String& text, juce::juce_wchar separator)
    {
        juce::StringArray pieces;
        int depth = 0;
        auto start = text.getCharPointer();

        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const auto here = p;
            const auto c = p.getAndAdvance();

            // Only a separator at depth 0 splits, so "rgb(1, 2, 3), red" gives two pieces. A stray
            // closing parenthesis leaves the depth at 0 instead of making it negative, which would
            // stop all later splitting.
            if (c == '(')
                ++depth;
            else if (c == ')')
                depth = juce::jmax (0, depth - 1);
            else if (c == separator && depth == 0)
            {
                pieces.add (juce::String (start, here).trim());
                start = p;
            }
        }

        // The rest after the last separator is added even when empty, so the result has at least
        // one piece and parseGradient() may read pieces[0] unchecked.
        pieces.add (juce::String (start, text.getCharPointer().findTerminatingNull()).trim());
        return pieces;
    }

    // The text after the first opening parenthesis, up to the last or the first closing one. The
    // last one is needed when the arguments hold calls of their own, such as "rgb(...)" within a
    // gradient.
    juce::String between (const juce::String& text, bool lastClosing)
    {
        const auto rest = text.fromFirstOccurrenceOf ("(", false, false);
        return lastClosing ? rest.upToLastOccurrenceOf (")", false, false)
                           : rest.upToFirstOccurrenceOf (")", false, false);
    }

    juce::String toHex (juce::Colour c, bool padded)
    {
        // toHexString() writes no leading zeros: the ARGB value 0x00336699 gives "336699", or
        // "00336699" when padded.
        const auto text = juce::String::toHexString ((juce::int64) c.getARGB());
        return padded ? text.paddedLeft ('0', 8) : text;
    }

    ColourInfo parseColourMix (const juce::String& text)
    {
        const auto pieces = split (between (text, true), ',');
        // A missing argument reads as an empty text, so a mix with too few pieces is still
        // evaluated without an index check at each use.
        auto piece = [&pieces] (int i) { return i < pieces.size() ? pieces[i] : juce::String(); };

        // Piece 0, the part before the first comma, is skipped; the colours are pieces 1 and 2,
        // and only the first one's share is read.
        const auto first = piece (1);
        const auto colour1 = Parser::parseColour (first.upToFirstOccurrenceOf (" ", false, false));
        const auto colour2 = Parser::parseColour (piece (2).upToFirstOccurrenceOf (" ", false, false));

        ExpressionContext context;
        context.area = { 0.0f, 0.0f, 1.0f, 1.0f };
        context.fontSize = 16.0f;
        const auto share = ExpressionParser::evaluate (first.fromFirstOccurrenceOf (" ", false, false).trim(), context);

        // The share belongs to the first colour, while interpolatedWith() takes the part of the
        // second: a share of 0.3 gives 0.7 of the way towards colour2.
        return ColourInfo (colour1.interpolatedWith (colour2, 1.0f - share));
    }

    ColourInfo parseGradient (juce::Rectangle<float> area, juce::Colour defaultColour, const juce::String& text)
    {
        const auto pieces = split (between (text, true), ',');
        const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

        // Without a direction the gradient runs from top to bottom, and piece 0 is already the
        // first colour, hence firstColour = 0.
        juce::Point<float> p1 (x, y), p2 (x, y + h);
        int firstColour = 0;
        const auto direction = pieces[0];

        if (direction.startsWith ("to "))
        {
            const auto words = direction.substring (3);
            const auto right = words.contains ("right"), left = words.contains ("left");
            const auto top = words.contains ("top"), bottom = words.contains ("bottom");
            firstColour = 1;

            // Each axis becomes -1, 0 or 1. In an area of 100 by 50 at the origin, "to right
            // bottom" gives 1 and 1 and runs from (0, 0) to (100, 50); "to left" gives -1 and 0
            // and runs from (100, 0) to (0, 0).
            const auto horizontal = right != left ? (right ? 1 : -1) : 0;
            const auto vertical = top != bottom ? (bottom ? 1 : -1) : 0;
            const auto valid = ! (right && left) && ! (top && bottom) && (horizontal != 0 || vertical != 0);

            if (! valid)
            {
                // Contradicting or unknown words, as in "to left right", collapse the line to one
                // point; the stops are still read below.
                p1 = p2 = {};
            }
            else
            {
                // The gradient starts at the side or corner opposite to the one it runs to.
                const auto startX = horizontal < 0 ? x + w : x;
                const auto endX = horizontal == 0 ? x : (horizontal > 0 ? x + w : x);
                const auto startY = vertical < 0 ? y + h : y;
                const auto endY = vertical == 0 ? y : (vertical > 0 ? y + h : y);
                p1 = { startX, startY };
                p2 = { endX, endY };
            }
        }
        else if (direction.endsWith ("deg"))
        {
            firstColour = 1;
            const auto angle = (float) direction.getIntValue();
            const auto length = juce::jmax (w, h);
            const auto centre = area.getCentre();
            // The line starts out pointing down through the centre, as long as the longer side.
            // The extra half turn makes 0deg point up, and 90deg then runs from left to right. In
            // an area of 100 by 50 the unrotated line reaches from y = -25 to y = 75.
            const auto rotation = juce::AffineTransform::rotation (angle / 180.0f * juce::MathConstants<float>::pi
                                                                       + juce::MathConstants<float>::pi,
                                                                   centre.x, centre.y);
            p1 = juce::Point<float> (x + w * 0.5f, y + (h - length) * 0.5f).transformedBy (rotation);
            p2 = juce::Point<float> (x + w * 0.5f, y + (h - length) * 0.5f + length).transformedBy (rotation);
        }

        ColourInfo result (defaultColour);
        result.gradient = juce::ColourGradient();
        result.gradient.point1 = p1;
        result.gradient.point2 = p2;
        result.gradient.isRadial = false;

        const auto n = pieces.size();
        juce::Colour lastColour;

        for (int i = firstColour; i < n; ++i)
        {
            auto parts = split (pieces[i], ' ');
            parts.removeEmptyStrings();

            if (parts.isEmpty())
                continue;

            const auto colour = Parser::parseColour (parts[0]);
            lastColour = colour;

            if (parts.size() == 1)
            {
                // A colour without a position takes its place by its index among the colours:
                // three colours lie at 0, 0.5 and 1. The divisor is at least 1, so a single colour
                // lands at 0.
                auto position = (double) (i - firstColour) / (double) juce::jmax (1, n - firstColour - 1);

                if (! std::isnormal (position))
                    position = 0.0;

                result.gradient.addColour (juce::jlimit (0.0, 1.0, position), colour);
                continue;
            }

            // When the first colour has a position of its own, it also fills the stretch before
            // it: "red 20%, blue" gets red at 0 and at 0.2, and blue at 1.
            if (result.gradient.getNumColours() == 0)
                result.gradient.addColour (0.0, colour);

            // Each position after a colour adds a stop, so "red 20% 40%" keeps red constant
            // between 0.2 and 0.4.
            for (int j = 1; j < parts.size(); ++j)
                result.gradient.addColour (juce::jlimit (0.0, 1.0, parts[j].getIntValue() / 100.0), colour);
        }

        // The result has two stops or more, so isGradient() holds for it. A lone colour is
        // repeated at 1; with no colour at all both stops are transparent, the default of
        // juce::Colour.
        while (result.gradient.getNumColours() < 2)
            result.gradient.addColour (1.0, lastColour);

        return result;
    }
} // namespace colourInfoHelpers

juce::Colour ColourInfo::getColourAt (double position) const
{
    return isGradient() ? gradient.getColourAtPosition (position) : colour;
}

ColourInfo ColourInfo::parse (const StyleSheet& sheet, juce::Rectangle<float> area, juce::Colour defaultColour,
                              const juce::String& text)
{
    using namespace colourInfoHelpers;

    const auto hash = (juce::int64) text.hashCode();
    // The value of a variable is not part of the cache key, so a text that refers to one is
    // evaluated again on each call.
    const auto cacheable = ! text.contains ("var(--");

    // Different texts can share a hash, so the stored text is compared too. There is one entry per
    // hash: the same text asked for with another area misses and replaces the earlier result.
    if (cacheable)
        if (auto it = sheet.gradientCache.find (hash); it != sheet.gradientCache.end()
                                                       && it->second.area == area && it->second.text == text)
            return it->second.colour;

    ColourInfo result;

    if (text.startsWith ("color-mix"))
        result = parseColourMix (text);
    else if (text.startsWith ("linear-gradient"))
        result = parseGradient (area, defaultColour, text);
    else if (text.startsWith ("rgb"))
        result = ColourInfo (Parser::parseColour (text));
    else
        result = ColourInfo (juce::Colour (ColourInfo::readHexadecimal (text)));

    if (cacheable)
        sheet.gradientCache[hash] = { text, area, result };

    return result;
}

ColourInfo ColourInfo::interpolate (const ColourInfo& a, const ColourInfo& b, float alpha)
{
    if (! a.isGradient() && ! b.isGradient())
        return ColourInfo (a.colour.interpolatedWith (b.colour, alpha));

    ColourInfo result;
    result.gradient = juce::ColourGradient();
    result.gradient.isRadial = false;

    if (a.isGradient() && b.isGradient())
    {
        auto lerp = [alpha] (juce::Point<float> from, juce::Point<float> to) { return from + (to - from) * alpha; };
        result.gradient.point1 = lerp (a.gradient.point1, b.gradient.point1);
        result.gradient.point2 = lerp (a.gradient.point2, b.gradient.point2);
    }
    else
    {
        // A flat colour has no line of its own, so the gradient's end points are kept as they are
        // and only the colours move with alpha.
        const auto& g = a.isGradient() ? a.gradient : b.gradient;
        result.gradient.point1 = g.point1;
        result.gradient.point2 = g.point2;
    }

    // On a tie the positions of a are used. With stops at 0 and 1 on one side and 0, 0.3 and 1 on
    // the other, the result has three, and the first side is sampled at 0.3. A flat side returns
    // its one colour at each position.
    const auto& positions = a.gradient.getNumColours() >= b.gradient.getNumColours() ? a.gradient : b.gradient;

    for (int i = 0; i < positions.getNumColours(); ++i)
    {
        const auto p = positions.getColourPosition (i);
        result.gradient.addColour (p, a.getColourAt (p).interpolatedWith (b.getColourAt (p), alpha));
    }

    return result;
}

juce::String ColourInfo::toText (juce::Rectangle<float> area, const ColourInfo& c)
{
    using namespace colourInfoHelpers;

    if (! c.isGradient())
        return toHex (c.colour, false);

    const auto& g = c.gradient;
    const auto p1 = g.point1, p2 = g.point2;
    const juce::Point<float> lt (area.getX(), area.getY()), rt (area.getRight(), area.getY()),
                             lb (area.getX(), area.getBottom()), rb (area.getRight(), area.getBottom());

    juce::String direction;

    // The corners are compared exactly, which works for end points that parseGradient() computed
    // from this same area. Other lines, such as those made from an angle, are written in whole
    // degrees, with 0 pointing up and 90 to the right; a line to the left gives -90.
    if (p2 == lt)
        direction = p1 == lb ? "to top" : (p1 == rb ? "to left top" : "to left");
    else if (p2 == rt)
        direction = p1 == lt ? "to right" : (p1 == lb ? "to right top" : "to top");
    else if (p2 == lb)
        direction = p1 == rt ? "to left bottom" : (p1 == rb ? "to left" : "to bottom");
    else if (p2 == rb)
        direction = p1 == lt ? "to right bottom" : "to right";
    else
        direction = juce::String ((int) std::nearbyint ((float) std::atan2 (p2.x - p1.x, p1.y - p2.y) * 57.2957763671875f)) + "deg";

    // Every stop with all eight digits: parse() reads a "#" colour after an opaque alpha, so
    // a leading zero left out would turn into an F.
    juce::String text ("linear-gradient(" + direction);

    for (int i = 0; i < g.getNumColours(); ++i)
        text << ", #" << toHex (g.getColourAtPosition (g.getColourPosition (i)), true);

    return text + ")";
}

juce::uint32 ColourInfo::readHexadecimal (const juce::String& text) noexcept
{
    juce::uint32 value = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto digit = juce::CharacterFunctions::getHexDigitValue (p.getAndAdvance());

        // In "0xff336699" the x is skipped and the leading 0 is shifted out at the top of the 32
        // bits, leaving ff336699. A text without hexadecimal digits gives 0.
        if (digit >= 0)
            value = (value << 4) | (juce::uint32) digit;
    }

    return value;
}

} // namespace kobu::simple_css
