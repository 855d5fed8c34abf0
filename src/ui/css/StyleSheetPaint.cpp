/*
 * Turns the property texts of a sheet into values that can be painted: a colour or gradient, an
 * opacity, shadow layers, a border outline, per-side borders and an affine transform. The getters
 * for colour, opacity, shadow and transform share one path: an active transition wins and is
 * blended by a TransitionEvaluator, otherwise a set value has its variables resolved and is
 * parsed, otherwise a default comes back. getNonUniformBorder calls getColourOrGradient for the
 * common border colour and again for each side, with the common colour as the fallback.
 */
#include "ui/css/StyleSheet.h"

#include "ui/css/ShadowParser.h"
#include "ui/css/TransformParser.h"
#include "ui/css/ExpressionParser.h"
#include "ui/css/TransitionEvaluator.h"

#include "complexdata/ComplexDataBase64.h"
#include "ui/laf/PathFactory.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstring>

/*  What a style sheet paints: colours and gradients, opacity, shadows, borders and transforms. */

namespace kobu::simple_css
{

//==============================================================================
ColourInfo StyleSheet::getColourOrGradient (juce::Rectangle<float> area, PropertyKey key, juce::Colour defaultColour) const
{
    // The name is completed first because the default colour, the transition and the value below
    // are all looked up under it: "background" becomes "background-color", while
    // "border-top-color" stays as it is.
    if (! key.name.endsWith ("color"))
        key.name << "-color";

    // ARGB 0, which is what juce::Colour() holds, counts as "no default given", and the sheet's
    // own default for the property takes its place if there is one. A caller therefore cannot
    // insist on transparent black where defaultColours has an entry.
    if (defaultColour.getARGB() == 0)
        if (auto it = defaultColours.find (key.name); it != defaultColours.end())
            defaultColour = it->second;

    // useWidth picks the axis that the text is worked out for, so one text can give both a width
    // and a height. The reference is a parameter because area itself changes between the two
    // blocks below.
    auto evaluate = [] (const juce::String& text, juce::Rectangle<float> reference, bool useWidth)
    {
        ExpressionContext context;
        context.useWidth = useWidth;
        context.area = reference;
        context.fontSize = 16.0f;
        return ExpressionParser::evaluate (text, context);
    };

    // "background-size": the same text once for the height and once for the width.
    {
        const PropertyKey sizeKey ("background-size", key.state);
        const auto reference = area;
        auto sizeOf = [&] (const juce::String& text)
        {
            return juce::Point<float> (evaluate (text, reference, true), evaluate (text, reference, false));
        };

        if (const auto transition = getTransitionValue (sizeKey); transition.active)
        {
            const auto p = (float) transition.progress;
            const auto s = sizeOf (transition.startValue);
            const auto e = sizeOf (transition.endValue);
            // setSize keeps the top left corner, and each axis is blended by itself.
            area.setSize (interpolateFloat (s.x, e.x, p), interpolateFloat (s.y, e.y, p));
        }
        else if (const auto value = getPropertyValue (sizeKey); value.isSet())
        {
            const auto size = sizeOf (resolveVariables (value, varProperties.get()));
            area.setSize (size.x, size.y);
        }
    }

    // "background-position": the same text as a horizontal and a vertical offset.
    {
        const PropertyKey positionKey ("background-position", key.state);
        // Taken after the size step, so an offset that depends on the area is measured against the
        // resized background, not against the caller's area. Swapping the two blocks would move
        // such a background.
        const auto reference = area;
        auto offsetOf = [&] (const juce::String& text)
        {
            return juce::Point<float> (evaluate (text, reference, true), evaluate (text, reference, false));
        };

        if (const auto transition = getTransitionValue (positionKey); transition.active)
        {
            const auto p = (float) transition.progress;
            const auto s = offsetOf (transition.startValue);
            const auto e = offsetOf (transition.endValue);
            // The offset is added to the corner of the area and does not replace it. With x
            // offsets of 10 and 30 at progress 0.25, the corner moves right by 10 * 0.75 + 30 *
            // 0.25 = 15.
            area.setPosition (reference.getPosition() + s * (1.0f - p) + e * p);
        }
        else if (const auto value = getPropertyValue (positionKey); value.isSet())
        {
            area.setPosition (reference.getPosition() + offsetOf (resolveVariables (value, varProperties.get())));
        }
    }

    if (const auto transition = getTransitionValue (key); transition.active)
    {
        // The evaluator is given the three operations it needs for a colour: read from text, mix,
        // and write as text. Reading and writing both capture the adjusted area, so they refer to
        // the same rectangle.
        return TransitionEvaluator<ColourInfo> (
                   *this, key, transition,
                   [this, area, defaultColour] (const juce::String& text) { return ColourInfo::parse (*this, area, defaultColour, text); },
                   ColourInfo::interpolate,
                   [area] (const ColourInfo& c) { return ColourInfo::toText (area, c); })
            .evaluate();
    }

    const auto value = getPropertyValue (key);

    // Without a value the result is a plain colour: the caller's default, or the sheet's where the
    // caller gave none.
    if (! value.isSet())
        return ColourInfo (defaultColour);

    return ColourInfo::parse (*this, area, defaultColour, resolveVariables (value, varProperties.get()));
}

float StyleSheet::getOpacity (int state) const
{
    const PropertyKey key ("opacity", PseudoState (state));

    auto toNumber = [] (const juce::String& text)
    {
        ExpressionContext context;
        // With an area of one by one, a value relative to the area comes out as a fraction of 1 on
        // either axis.
        context.area = { 0.0f, 0.0f, 1.0f, 1.0f };
        context.fontSize = 16.0f;
        return ExpressionParser::evaluate (text, context);
    };

    if (const auto transition = getTransitionValue (key); transition.active)
    {
        return TransitionEvaluator<float> (*this, key, transition, toNumber, interpolateFloat,
                                           [] (const float& v) { return juce::String ((double) v); })
            .evaluate();
    }

    if (const auto value = getPropertyValue (key); value.isSet())
        return toNumber (resolveVariables (value, varProperties.get()));

    // An element without the property is fully opaque.
    return 1.0f;
}

//==============================================================================
std::vector<ShadowParameters> StyleSheet::getShadow (juce::Rectangle<float> area, const PropertyKey& key, bool inset) const
{
    // Reads one stored text into layers. The texts of a transition and the plain value both come
    // through here, so it has to accept the raw token form as well as the finished text.
    auto toLayers = [this, area, inset] (const juce::String& stored)
    {
        auto text = stored;

        // A declaration holding a variable reference is stored as its raw tokens, each
        // after a "|": the variables are substituted and the tokens read now.
        if (text.startsWithChar ('|'))
        {
            std::vector<juce::String> tokens;

            // The leading "|" produces an empty first token, which is skipped: "|var(--gap)|4px"
            // gives the tokens "var(--gap)" and "4px".
            for (auto token : juce::StringArray::fromTokens (text, "|", ""))
            {
                if (token.isEmpty())
                    continue;

                if (token.startsWith ("var(--"))
                {
                    // The prefix is six characters long and the last character is the ")":
                    // "var(--glow)" has 11 characters, so substring (6, 10) leaves "glow". The
                    // name is checked because a juce::Identifier must not be made from an empty
                    // string.
                    const auto name = token.substring (6, token.length() - 1);
                    token = varProperties != nullptr && name.isNotEmpty()
                                ? varProperties->getProperty (juce::Identifier (name)).toString()
                                : juce::String();
                }

                // A variable that has no value still adds a token, an empty one, because the check
                // for emptiness above sees the text before substitution.
                tokens.push_back (token);
            }

            ShadowParser parser (tokens);
            // Written back to text so that this form joins the ordinary one at fromString, which
            // is where the area comes in.
            text = ShadowParser::toString (parser.getShadows());
        }

        return ShadowParser::toShadowParameters (ShadowParser::fromString (area, text), inset);
    };

    if (const auto transition = getTransitionValue (key); transition.active)
    {
        return TransitionEvaluator<std::vector<ShadowParameters>> (*this, key, transition, toLayers,
                                                                   ShadowParser::interpolateShadows,
                                                                   ShadowParser::shadowParametersToString)
            .evaluate();
    }

    const auto value = getPropertyValue (key);

    if (! value.isSet())
        return {};

    // The raw form must not pass through resolveVariables: toLayers recognises it by the leading
    // "|" and substitutes the variables token by token.
    if (value.valueAsString.startsWithChar ('|'))
        return toLayers (value.valueAsString);

    return toLayers (resolveVariables (value, varProperties.get()));
}

//==============================================================================
juce::Path StyleSheet::getBorderPath (juce::Rectangle<float> area, PseudoState state) const
{
    // Top left, top right, bottom left, bottom right: the order of the corner flags of
    // Path::addRoundedRectangle. Another order here would round the wrong corners below.
    const float radii[4] = { getPixelValue (area, { "border-top-left-radius", state }, 0.0f),
                             getPixelValue (area, { "border-top-right-radius", state }, 0.0f),
                             getPixelValue (area, { "border-bottom-left-radius", state }, 0.0f),
                             getPixelValue (area, { "border-bottom-right-radius", state }, 0.0f) };

    juce::Path p;

    // An image that is neither a linear gradient nor a url is taken as encoded path data. Its
    // shape replaces the rectangle altogether and the radii play no part; text that does not
    // decode gives an empty path.
    if (const auto image = getPropertyValueString ({ "background-image", state });
        image.isNotEmpty() && ! image.startsWith ("linear-gradient") && ! image.startsWith ("url"))
    {
        // Path data: the checked reader refuses a stated size that the text cannot hold,
        // which JUCE's own decoder would try to allocate.
        juce::MemoryBlock mb;

        if (ComplexDataBase64::decode (image, mb) && mb.getSize() > 0)
        {
            p.loadPathFromData (mb.getData(), mb.getSize());

            if (! p.isEmpty())
                PathFactory::scalePath (p, area);
        }

        return p;
    }

    // Tests for the exact bits of +0.0f. A -0.0f has its sign bit set, so it fails here although
    // it compares equal to zero; four zeros of mixed sign then reach the rounded rectangle call
    // with a zero corner size.
    auto isPlusZero = [] (float v)
    {
        juce::uint32 bits;
        std::memcpy (&bits, &v, sizeof (bits));
        return bits == 0;
    };

    if (isPlusZero (radii[0]) && isPlusZero (radii[1]) && isPlusZero (radii[2]) && isPlusZero (radii[3]))
    {
        p.addRectangle (area);
        return p;
    }

    if (radii[0] == radii[1] && radii[1] == radii[2] && radii[2] == radii[3])
    {
        p.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(), radii[0], radii[0],
                               true, true, true, true);
        return p;
    }

    // The call takes one corner size, so unequal radii share the largest, and the flags tell which
    // corners are rounded at all. Radii of 4, 0, 8 and 0 give r = 8 on both left corners and
    // square corners on the right. The leading 0.0f keeps r from going negative.
    const auto r = juce::jmax (0.0f, radii[0], radii[1], juce::jmax (radii[2], radii[3]));
    p.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(), r, r,
                           radii[0] > 0.0f, radii[1] > 0.0f, radii[2] > 0.0f, radii[3] > 0.0f);
    return p;
}

NonUniformBorderData StyleSheet::getNonUniformBorder (juce::Rectangle<float> area, PseudoState state) const
{
    // Clamped so that it is a valid index into properties whatever number the state carries.
    const auto element = (size_t) juce::jlimit (0, numPseudoElementTypes - 1, (int) state.element);

    // A scan of names alone, to leave early when the element declares nothing for a single side:
    // getBorderSide gives an index below 4 for a name that belongs to one. Whether such a value
    // applies in this state is left to the lookups below.
    const auto mentionsASide = std::any_of (properties[element].begin(), properties[element].end(),
                                            [] (const Property& p)
                                            {
                                                auto name = p.name;
                                                return NonUniformBorderData::getBorderSide (name) < 4;
                                            });

    if (! mentionsASide)
        return {};

    NonUniformBorderData d;
    d.borderWidth = getPixelValue (area, { "border-width", state }, 0.0f);
    d.borderColour = getColourOrGradient (area, { "border-color", state }, juce::Colour());
    d.totalArea = area;

    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    // A band is at most as thick as the area. A border width of 10 in an area 6 high gives bh = 6,
    // so the bottom band starts at y + 6 - 6 = y and not above the area.
    const auto bh = juce::jmin (h, d.borderWidth), bw = juce::jmin (w, d.borderWidth);

    d.sides[NonUniformBorderData::top].area = { x, y, w, bh };
    d.sides[NonUniformBorderData::left].area = { x, y, bw, h };
    d.sides[NonUniformBorderData::bottom].area = { x, y + h - bh, w, bh };
    d.sides[NonUniformBorderData::right].area = { x + w - bw, y, bw, h };

    // The sides start out as the uniform border, which gives the loops below something to replace
    // and to compare with.
    for (auto& side : d.sides)
        side.colour = d.borderColour;

    for (const auto* name : { "border-top-width", "border-left-width", "border-right-width", "border-bottom-width" })
    {
        juce::String sideName (name);
        const auto side = NonUniformBorderData::getBorderSide (sideName);
        const PropertyKey key (name, state);

        auto toPixels = [this, area, side] (const juce::String& text)
        {
            ExpressionContext context;
            // Left and right borders are measured along the width of the area, the others along
            // its height.
            context.useWidth = side == NonUniformBorderData::left || side == NonUniformBorderData::right;
            context.area = area;
            context.fontSize = defaultFontSize;
            return ExpressionParser::evaluate (text, context);
        };

        float v = 0.0f;

        if (const auto transition = getTransitionValue (key); transition.active)
        {
            v = TransitionEvaluator<float> (*this, key, transition, toPixels, interpolateFloat,
                                            [] (const float& f) { return juce::String ((double) f); })
                    .evaluate();
        }
        else
        {
            const auto value = getPropertyValue (key);

            // A side without a width of its own keeps the band made from "border-width".
            if (! value.isSet())
                continue;

            v = toPixels (resolveVariables (value, varProperties.get()));
        }

        if (side < 4)
        {
            auto& r = d.sides[side].area;

            // The bottom and right bands are anchored at their outer edges: with y = 0, h = 40 and
            // v = 3, the bottom band starts at 37 and is 3 high.
            switch (side)
            {
                case NonUniformBorderData::top:    r = { x, y, w, juce::jmin (v, h) }; break;
                case NonUniformBorderData::left:   r = { x, y, juce::jmin (v, w), h }; break;
                case NonUniformBorderData::bottom: r = { x, y + h - juce::jmin (v, h), w, juce::jmin (v, h) }; break;
                case NonUniformBorderData::right:  r = { x + w - juce::jmin (v, w), y, juce::jmin (v, w), h }; break;
                default: break;
            }
        }

        // A side that merely repeats the common width leaves the border uniform. With a common
        // width of 1, a side of 3 differs by 2 and sets the flag; the small tolerance absorbs
        // rounding in the evaluated floats.
        if (std::abs (v - d.borderWidth) > 0.001f)
            d.active = true;
    }

    for (const auto* name : { "border-top-color", "border-left-color", "border-right-color", "border-bottom-color" })
    {
        juce::String sideName (name);
        const auto side = NonUniformBorderData::getBorderSide (sideName);

        if (side >= 4)
            continue;

        // A side without a colour of its own falls back to the common one. If that is ARGB 0,
        // getColourOrGradient first tries the sheet's default under the side's name.
        const auto c = getColourOrGradient (area, { name, state }, d.borderColour.colour);

        // Has to come before the assignment below, while the side still holds the common colour.
        if (NonUniformBorderData::differ (c, d.sides[side].colour))
            d.active = true;

        d.sides[side].colour = c;
    }

    return d;
}

juce::AffineTransform StyleSheet::getTransform (juce::Rectangle<float> area, PseudoState state) const
{
    const PropertyKey key ("transform", state);
    const auto centre = area.getCentre();

    if (const auto transition = getTransitionValue (key); transition.active)
    {
        // The blend works on the lists of functions, not on finished matrices; the matrix is built
        // once, from the blended list.
        const auto list = TransitionEvaluator<std::vector<TransformParser::TransformData>> (
                              *this, key, transition,
                              [area] (const juce::String& text) { return TransformParser::parse (text, area); },
                              TransformParser::interpolate, TransformParser::TransformData::toString)
                              .evaluate();

        return TransformParser::TransformData::toTransform (list, centre);
    }

    const auto value = getPropertyValue (key);

    // A default AffineTransform is the identity, so an element without the property stays where it
    // is.
    if (! value.isSet())
        return {};

    return TransformParser::TransformData::toTransform (
        TransformParser::parse (resolveVariables (value, varProperties.get()), area), centre);
}

} // namespace kobu::simple_css
