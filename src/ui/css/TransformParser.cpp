/*
 * Reads a transform text into a list of typed functions with up to two values each, blends two
 * such lists, writes a list as text and turns it into an affine transform. parse evaluates units
 * and expressions up front, so the other steps deal in plain numbers. numValues records how many
 * values were given, and interpolate and toTransform use it to decide what stands in for a missing
 * second one.
 */
#include "ui/css/TransformParser.h"

#include "ui/css/ExpressionParser.h"
#include "ui/css/KeywordDataBase.h"

namespace kobu::simple_css
{

namespace transformParserHelpers
{
    using Type = TransformParser::TransformType;

    // These tests compare enum positions, so the members of each family must stay next to each
    // other in TransformType, between the two named here.
    bool isTranslation (Type t) noexcept    { return t >= Type::translate && t <= Type::translateZ; }
    bool isScale (Type t) noexcept          { return t >= Type::scale && t <= Type::scaleZ; }
    bool isRotation (Type t) noexcept       { return t >= Type::rotate && t <= Type::rotateZ; }
    bool isShear (Type t) noexcept          { return t >= Type::skew && t <= Type::skewY; }

    /** The second value as it acts: the given one, else the first, else the type's default. */
    float secondValue (const TransformParser::TransformData& d, Type type) noexcept
    {
        // The type is passed separately because interpolate blends under one common type, which
        // may differ from the type of d.
        if (d.numValues >= 2)
            return d.values[1];

        if (d.numValues == 1)
            return d.values[0];

        return TransformParser::TransformData::getDefaultValue (type);
    }
} // namespace transformParserHelpers

float TransformParser::TransformData::getDefaultValue (TransformType type) noexcept
{
    using namespace transformParserHelpers;
    // What a missing function counts as in a blend. A scale has to start from 1, since 0 would
    // shrink the element to nothing.
    return (isScale (type) || isShear (type)) ? 1.0f : 0.0f;
}

TransformParser::TransformData TransformParser::TransformData::withDefaults (TransformType type) noexcept
{
    TransformData d;
    d.type = type;
    d.values[0] = d.values[1] = getDefaultValue (type);
    // Zero marks the values as filled in, not written in the text.
    d.numValues = 0;
    return d;
}

juce::AffineTransform TransformParser::TransformData::toTransform (const std::vector<TransformData>& list,
                                                                  juce::Point<float> centre)
{
    using namespace transformParserHelpers;

    // The functions act about the origin, so the centre is moved there first and moved back at the
    // end. With the centre at (50, 20) and a scale of 2, the point (60, 20) goes to (10, 0), then
    // (20, 0), then (70, 20). A centre already at the origin needs neither move.
    const auto aboutCentre = ! centre.isOrigin();
    auto t = aboutCentre ? juce::AffineTransform::translation (-centre.x, -centre.y) : juce::AffineTransform();

    // Each call appends its step after those already in t, so the functions take effect in list
    // order.
    for (const auto& d : list)
    {
        const auto x = d.values[0];
        // A single value acts on both axes, so scale(2) doubles the width and the height.
        const auto y = d.numValues == 2 ? d.values[1] : d.values[0];

        if (isTranslation (d.type))
            t = t.translated (x, y);
        else if (isScale (d.type))
            t = t.scaled (x, y);
        else if (isRotation (d.type))
            t = t.rotated (x);
        else if (isShear (d.type))
            t = t.sheared (x, y);
    }

    return aboutCentre ? t.translated (centre.x, centre.y) : t;
}

juce::String TransformParser::TransformData::toString (const std::vector<TransformData>& list)
{
    using namespace transformParserHelpers;

    juce::String text;

    for (const auto& d : list)
    {
        // A space between the functions: "none" has no parentheses, and the name of the
        // function after it must not run into it.
        if (text.isNotEmpty())
            text << " ";

        // The family name is written, not the exact type, so an axis variant loses its suffix. A
        // scale with the values 1.5 and 0.5 becomes "scale(1.5,0.5)".
        if (isTranslation (d.type))      text << "translate";
        else if (isScale (d.type))       text << "scale";
        else if (isRotation (d.type))    text << "rotate";
        else if (isShear (d.type))       text << "skew";
        else
        {
            text << "none";
            continue;
        }

        text << "(" << juce::String ((double) d.values[0]);

        if (d.numValues > 1)
            text << "," << juce::String ((double) d.values[1]);

        text << ")";
    }

    return text;
}

std::vector<TransformParser::TransformData> TransformParser::parse (const juce::String& text, juce::Rectangle<float> area)
{
    std::vector<TransformData> result;

    // names is obtained through this holder, so the holder stays in scope for the whole parse.
    const KeywordDataBase::Holder database;
    const auto& names = database->getKeywordsForProperty ("transform");

    auto current = text.getCharPointer();

    // Each round takes at least one character, either part of a name or a "(", so the loop reaches
    // the end on malformed text too.
    while (! current.isEmpty())
    {
        // Functions may stand apart: a blank between them is not part of the next name.
        while (current.isWhitespace())
            ++current;

        if (current.isEmpty())
            break;

        // A name ends at its "(", or at a blank: a function without values ("none", as the
        // text form writes it) stands apart from the next one.
        juce::String name;

        while (! current.isEmpty() && *current != '(' && ! current.isWhitespace())
        {
            const auto c = current.getAndAdvance();

            // Characters beyond the limit are dropped but still consumed, so the scan gets to the
            // end of an overlong name.
            if (name.length() < maxNameLength)
                name += juce::String::charToString (c);
        }

        const auto hasValues = ! current.isEmpty() && *current == '(';

        if (hasValues)
            ++current;

        // The position in the keyword list is used directly as the enum value, so the list and
        // TransformType must keep the same order. An unknown name gives -1 and becomes none.
        const auto typeIndex = names.indexOf (name);
        const auto type = typeIndex >= 0 && typeIndex < (int) TransformType::numTransformTypes ? (TransformType) typeIndex
                                                                                            : TransformType::none;
        auto d = TransformData::withDefaults (type);
        int numRead = 0;

        while (hasValues && ! current.isEmpty())
        {
            juce::String value;

            while (! current.isEmpty() && *current != ',' && *current != ')')
            {
                const auto c = current.getAndAdvance();

                if (value.length() < maxValueLength)
                    value += juce::String::charToString (c);
            }

            value = value.trim();

            ExpressionContext context;
            // The first value is horizontal and later ones vertical, which decides the side of the
            // area that a relative value refers to.
            context.useWidth = numRead == 0;
            // Translations are distances within the element and need its area. The types after
            // them in the enum are plain factors or angles, so they are evaluated against a unit
            // square.
            context.area = (int) type <= (int) TransformType::translateZ ? area : juce::Rectangle<float> (0.0f, 0.0f, 1.0f, 1.0f);
            context.fontSize = 16.0f;

            // A value that starts with a letter is evaluated as an expression, another one as a
            // number with a unit. For an empty value, value[0] is 0, which is no letter.
            const auto v = juce::CharacterFunctions::isLetter (value[0]) ? ExpressionParser::evaluate (value, context)
                                                                         : ExpressionParser::getUnitValue (value, context);

            // There is room for two values. Further ones are still read, so that parsing continues
            // after the right ")", but they are not kept.
            if (numRead < 2)
                d.values[numRead] = v;

            ++numRead;

            const auto delimiter = current.isEmpty() ? (juce::juce_wchar) 0 : current.getAndAdvance();

            // The end of the text closes the function as a ")" would, so "scale(2" still yields
            // its value.
            if (delimiter == ')' || delimiter == 0)
                break;
        }

        d.numValues = juce::jmin (numRead, 2);
        result.push_back (d);
    }

    return result;
}

std::vector<TransformParser::TransformData> TransformParser::interpolate (const std::vector<TransformData>& a,
                                                                         const std::vector<TransformData>& b, float t)
{
    using namespace transformParserHelpers;

    std::vector<TransformData> result;
    const auto n = juce::jmax (a.size(), b.size());

    for (size_t i = 0; i < n; ++i)
    {
        // The shorter list is padded with defaults of the other side's type. From an empty list to
        // scale(2) at t = 0.25, the factor is 2 * 0.25 + 1 * 0.75 = 1.25.
        const auto from = i < a.size() ? a[i] : TransformData::withDefaults (b[i].type);
        const auto to = i < b.size() ? b[i] : TransformData::withDefaults (a[i].type);

        TransformData d;
        // One type has to stand for the pair; where the two differ, the later one in the enum is
        // taken and the values are mixed as plain numbers.
        d.type = juce::jmax (from.type, to.type);
        d.values[0] = to.values[0] * t + from.values[0] * (1.0f - t);

        // Both sides' second values as they act, so that a one-value function meets a
        // two-value one without a jump at either end.
        d.values[1] = secondValue (to, d.type) * t + secondValue (from, d.type) * (1.0f - t);
        // The larger count keeps the second value in use. From scale(2) to scale(4,6) at t = 0.5,
        // x is 3 and y is 6 * 0.5 + 2 * 0.5 = 4; with a count of 1, toTransform would use 3 for
        // both.
        d.numValues = juce::jmax (from.numValues, to.numValues);
        result.push_back (d);
    }

    return result;
}

} // namespace kobu::simple_css
