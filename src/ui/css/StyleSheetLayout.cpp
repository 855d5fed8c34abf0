/*
 * Turns declared lengths into rectangles, in the coordinates of the area passed in. getBounds is
 * the core: it sizes a box, limits it to the area and places it, and the pseudo-element and text
 * methods build on it. expandArea and getArea are counterparts: one adds the sides of a margin or
 * padding around an area, the other takes them off inside it.
 */
#include "ui/css/StyleSheet.h"

#include "ui/css/ExpressionParser.h"
#include "ui/css/PropertyNames.h"
#include "ui/css/TransitionEvaluator.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/*  Where a style sheet puts things: the boxes of elements and pseudo-elements, their margins
    and paddings, and the room a text needs.
*/

namespace kobu::simple_css
{

//==============================================================================
juce::Rectangle<float> StyleSheet::getBounds (juce::Rectangle<float> area, PseudoState state) const
{
    // An unset property gives nullopt rather than 0, so that "not given" differs from an explicit
    // zero. The context carries defaultFontSize, not the font of this state.
    auto evaluateIfSet = [this, area, state] (const juce::String& name, bool useWidth) -> std::optional<float>
    {
        const auto value = getPropertyValue ({ name, state });

        if (! value.isSet())
            return std::nullopt;

        ExpressionContext context;
        context.useWidth = useWidth;
        context.area = area;
        context.fontSize = defaultFontSize;
        return ExpressionParser::evaluate (resolveVariables (value, varProperties.get()), context);
    };

    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    // The maximum is applied before the minimum, so the minimum wins a conflict: width 50, max 40
    // and min 60 give 60.
    auto size = [&evaluateIfSet] (float full, const juce::String& name, const juce::String& maxName,
                                  const juce::String& minName, bool useWidth)
    {
        auto v = full;

        if (const auto s = evaluateIfSet (name, useWidth))
            v = *s;

        if (const auto s = evaluateIfSet (maxName, useWidth))
            v = juce::jmin (v, *s);

        if (const auto s = evaluateIfSet (minName, useWidth))
            v = juce::jmax (v, *s);

        return v;
    };

    // This last cap beats even the minimum: in an area 55 wide, that 60 becomes 55.
    const auto width = juce::jmin (size (w, PropertyNames::width, PropertyNames::maxWidth, PropertyNames::minWidth, true), w);
    const auto height = juce::jmin (size (h, PropertyNames::height, PropertyNames::maxHeight, PropertyNames::minHeight, false), h);

    const auto atRight = state.element == PseudoElementType::After || state.element == PseudoElementType::After2;
    auto bx = atRight ? x + w - width : x;
    auto by = y;

    // An active transition takes precedence over the declared offset. Width and height have no
    // such step here.
    auto offset = [this, area, state, &evaluateIfSet] (const juce::String& name, bool horizontal) -> std::optional<float>
    {
        const PropertyKey key (name, state);

        if (const auto transition = getTransitionValue (key); transition.active)
        {
            ExpressionContext context;
            context.useWidth = horizontal;
            context.area = area;
            context.fontSize = defaultFontSize;

            return TransitionEvaluator<float> (*this, key, transition,
                                               [context] (const juce::String& t) { return ExpressionParser::getUnitValue (t, context); },
                                               interpolateFloat,
                                               [] (const float& f) { return juce::String ((double) f); })
                .evaluate();
        }

        return evaluateIfSet (name, horizontal);
    };

    if (const auto v = offset (PropertyNames::top, false))
        by = y + *v;

    if (const auto v = offset (PropertyNames::left, true))
        bx = x + *v;

    // Bottom and right are tested after top and left, so they win when opposite sides are both
    // set. With an area at x 10, 100 wide, a box 30 wide and right 5 give 10 + 100 - 5 - 30 = 75.
    if (const auto v = offset (PropertyNames::bottom, false))
        by = y + h - *v - height;

    if (const auto v = offset (PropertyNames::right, true))
        bx = x + w - *v - width;

    return { bx, by, width, height };
}

// An empty rectangle means there is nothing to show. The display test asks for the plain state;
// the given flags count only for the box itself.
juce::Rectangle<float> StyleSheet::getPseudoArea (juce::Rectangle<float> area, int stateFlag, PseudoElementType type) const
{
    const PseudoState plain (0, type);

    if (getPropertyValueString ({ PropertyNames::display, plain }) == "none")
        return {};

    const auto element = (size_t) juce::jlimit (0, numPseudoElementTypes - 1, (int) type);
    const auto& list = properties[element];

    // The property only has to be present, whatever its state or value.
    if (std::none_of (list.begin(), list.end(), [] (const Property& p) { return p.name == PropertyNames::content; }))
        return {};

    return getBounds (area, PseudoState (stateFlag, type));
}

int StyleSheet::getPositionType (PseudoState state) const
{
    const auto value = getPropertyValue ({ PropertyNames::position, state });

    if (! value.isSet())
        return 0;

    // indexOf gives -1 for an unknown word, which jmax turns into 0, the same answer as for an
    // unset position.
    return juce::jmax (0, database->getKeywordsForProperty (PropertyNames::position).indexOf (resolveVariables (value, varProperties.get())));
}

// The area shrinks inside the loop, so each box is measured against what the earlier ones left,
// and the order of the list matters. From 0..100, a Before box 20 wide leaves 20..100, and an
// After box 30 wide then leaves 20..70. A box that touches neither edge takes nothing.
juce::Rectangle<float> StyleSheet::truncateBeforeAndAfter (juce::Rectangle<float> area, int stateFlag) const
{
    for (auto p : { PseudoElementType::Before, PseudoElementType::Before2, PseudoElementType::After,
                    PseudoElementType::After2 })
    {
        const auto pa = getPseudoArea (area, stateFlag, p);

        if (pa.getWidth() <= 0.0f || pa.getHeight() <= 0.0f || getPositionType (PseudoState (stateFlag, p)) == 2)
            continue;

        if (pa.getX() == area.getX())
            area.removeFromLeft (juce::jmin (pa.getWidth(), area.getWidth()));
        else if (pa.getRight() == area.getRight())
            area.removeFromRight (juce::jmin (pa.getWidth(), area.getWidth()));
    }

    return area;
}

std::pair<float, float> StyleSheet::getPreferredTextBounds (const juce::String& text, PseudoState state) const
{
    const auto font = getFont (state, {});
    const auto shown = getText (text, state);

    juce::Rectangle<float> r (0.0f, 0.0f, font.getStringWidthFloat (shown), font.getHeight());
    // The text's own size serves as the area, so a declared width can narrow the box but not widen
    // it beyond the text.
    r = getBounds (r, state);
    r = expandArea (r, { PropertyNames::padding, state });
    r = expandArea (r, { PropertyNames::margin, state });

    // Text 80 wide with padding 4 and no margin makes 88; a Before box 20 wide raises it to 108
    // and an After box 10 wide to 118. Both are measured in the plain state, whatever state was
    // asked for.
    if (state.element == PseudoElementType::None)
    {
        auto counts = [this] (juce::Rectangle<float> b, PseudoElementType type)
        {
            if (b.getWidth() <= 0.0f || b.getHeight() <= 0.0f)
                return false;

            const auto position = getPositionType (PseudoState (0, type));
            return position != 2 && position != 3;
        };

        if (const auto b = getPseudoArea (r, 0, PseudoElementType::Before); counts (b, PseudoElementType::Before))
            r.setLeft (r.getX() - b.getWidth());

        if (const auto b = getPseudoArea (r, 0, PseudoElementType::After); counts (b, PseudoElementType::After))
            r.setWidth (r.getWidth() + b.getWidth());
    }

    return { r.getWidth(), r.getHeight() };
}

// The sides are resolved against the incoming area before anything moves. Padding 4 around 80 x 16
// at 0, 0 gives 88 x 24 at -4, -4.
juce::Rectangle<float> StyleSheet::expandArea (juce::Rectangle<float> area, const PropertyKey& key) const
{
    auto side = [this, area, &key] (const juce::String& s)
    {
        return getPixelValue (area, { PropertyNames::getSideName (key.name, s), key.state }, 0.0f);
    };

    // A negative side shrinks the area ("margin: -3px 2px" takes 3 pixels off the top and
    // the bottom), down to nothing.
    const auto left = side (PropertyNames::left), right = side (PropertyNames::right);
    const auto top = side (PropertyNames::top), bottom = side (PropertyNames::bottom);
    return { area.getX() - left, area.getY() - top,
             juce::jmax (0.0f, area.getWidth() + left + right), juce::jmax (0.0f, area.getHeight() + top + bottom) };
}

juce::Rectangle<float> StyleSheet::getArea (juce::Rectangle<float> area, const PropertyKey& key) const
{
    auto side = [this, area, &key] (const juce::String& s)
    {
        return getPixelValue (area, { PropertyNames::getSideName (key.name, s), key.state }, 0.0f);
    };

    const auto left = side (PropertyNames::left), top = side (PropertyNames::top);
    const auto bottom = side (PropertyNames::bottom), right = side (PropertyNames::right);
    const auto w = area.getWidth(), h = area.getHeight();

    // Top and left are served first and the opposite sides get at most the rest, so the size can't
    // fall below zero: height 10 with top 8 and bottom 6 gives t 8, b 2 and height 0.
    const auto t = juce::jmin (h, top);
    const auto l = juce::jmin (w, left);
    const auto b = juce::jmin (h - t, bottom);
    const auto r = juce::jmin (w - l, right);

    if (key.name == PropertyNames::margin && getPropertyValueString ({ PropertyNames::marginLeft, key.state }) == "auto")
        return { area.getX() + l, area.getY() + t, w, h };

    return { area.getX() + l, area.getY() + t, w - l - r, h - t - b };
}

juce::String StyleSheet::getURLFromProperty (const PropertyKey& key) const
{
    const auto text = getPropertyValueString (key).trim();

    if (! text.startsWith ("url("))
        return {};

    // Cutting at the last bracket keeps brackets inside the name: url("a(1).png") gives a(1).png.
    return text.fromFirstOccurrenceOf ("url(", false, false)
        .upToLastOccurrenceOf (")", false, false)
        .trim()
        .unquoted();
}

} // namespace kobu::simple_css
