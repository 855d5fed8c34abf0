/*
 * Registers named colour constants and colour methods for scripts, and implements those methods on
 * packed 32-bit values. A call enters through a lambda made in the constructor, which converts the
 * script values, calls the static function of the same name and turns the result back into a
 * script value. The single-property changes and the mix go through juce::Colour, while the vector
 * and HSL conversions do their own arithmetic on fractions. The functions share no mutable state,
 * so calls need no order and can be folded.
 */
#include "scripting/api/ScriptingApiColours.h"

#include "scripting/engine/ColourValueFromVar.h"

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <type_traits>
#include <vector>

namespace kobu::ScriptingApi
{

namespace
{
    // One table row. The constructor pairs rows with their identifiers by index, so the row order
    // is also the order of the constants.
    struct NamedColour
    {
        const char* name;
        juce::uint32 argb;
    };

    // In registration order: the two transparent ones, then the CSS names (grey spellings).
    constexpr NamedColour namedColours[] =
    {
        { "transparentBlack", 0x00000000u },
        { "transparentWhite", 0x00ffffffu },
        { "aliceblue", 0xfff0f8ffu },
        { "antiquewhite", 0xfffaebd7u },
        { "aqua", 0xff00ffffu },
        { "aquamarine", 0xff7fffd4u },
        { "azure", 0xfff0ffffu },
        { "beige", 0xfff5f5dcu },
        { "bisque", 0xffffe4c4u },
        { "black", 0xff000000u },
        { "blanchedalmond", 0xffffebcdu },
        { "blue", 0xff0000ffu },
        { "blueviolet", 0xff8a2be2u },
        { "brown", 0xffa52a2au },
        { "burlywood", 0xffdeb887u },
        { "cadetblue", 0xff5f9ea0u },
        { "chartreuse", 0xff7fff00u },
        { "chocolate", 0xffd2691eu },
        { "coral", 0xffff7f50u },
        { "cornflowerblue", 0xff6495edu },
        { "cornsilk", 0xfffff8dcu },
        { "crimson", 0xffdc143cu },
        { "cyan", 0xff00ffffu },
        { "darkblue", 0xff00008bu },
        { "darkcyan", 0xff008b8bu },
        { "darkgoldenrod", 0xffb8860bu },
        { "darkgrey", 0xff555555u },
        { "darkgreen", 0xff006400u },
        { "darkkhaki", 0xffbdb76bu },
        { "darkmagenta", 0xff8b008bu },
        { "darkolivegreen", 0xff556b2fu },
        { "darkorange", 0xffff8c00u },
        { "darkorchid", 0xff9932ccu },
        { "darkred", 0xff8b0000u },
        { "darksalmon", 0xffe9967au },
        { "darkseagreen", 0xff8fbc8fu },
        { "darkslateblue", 0xff483d8bu },
        { "darkslategrey", 0xff2f4f4fu },
        { "darkturquoise", 0xff00ced1u },
        { "darkviolet", 0xff9400d3u },
        { "deeppink", 0xffff1493u },
        { "deepskyblue", 0xff00bfffu },
        { "dimgrey", 0xff696969u },
        { "dodgerblue", 0xff1e90ffu },
        { "firebrick", 0xffb22222u },
        { "floralwhite", 0xfffffaf0u },
        { "forestgreen", 0xff228b22u },
        { "fuchsia", 0xffff00ffu },
        { "gainsboro", 0xffdcdcdcu },
        { "gold", 0xffffd700u },
        { "goldenrod", 0xffdaa520u },
        { "grey", 0xff808080u },
        { "green", 0xff008000u },
        { "greenyellow", 0xffadff2fu },
        { "honeydew", 0xfff0fff0u },
        { "hotpink", 0xffff69b4u },
        { "indianred", 0xffcd5c5cu },
        { "indigo", 0xff4b0082u },
        { "ivory", 0xfffffff0u },
        { "khaki", 0xfff0e68cu },
        { "lavender", 0xffe6e6fau },
        { "lavenderblush", 0xfffff0f5u },
        { "lemonchiffon", 0xfffffacdu },
        { "lightblue", 0xffadd8e6u },
        { "lightcoral", 0xfff08080u },
        { "lightcyan", 0xffe0ffffu },
        { "lightgoldenrodyellow", 0xfffafad2u },
        { "lightgreen", 0xff90ee90u },
        { "lightgrey", 0xffd3d3d3u },
        { "lightpink", 0xffffb6c1u },
        { "lightsalmon", 0xffffa07au },
        { "lightseagreen", 0xff20b2aau },
        { "lightskyblue", 0xff87cefau },
        { "lightslategrey", 0xff778899u },
        { "lightsteelblue", 0xffb0c4deu },
        { "lightyellow", 0xffffffe0u },
        { "lime", 0xff00ff00u },
        { "limegreen", 0xff32cd32u },
        { "linen", 0xfffaf0e6u },
        { "magenta", 0xffff00ffu },
        { "maroon", 0xff800000u },
        { "mediumaquamarine", 0xff66cdaau },
        { "mediumblue", 0xff0000cdu },
        { "mediumorchid", 0xffba55d3u },
        { "mediumpurple", 0xff9370dbu },
        { "mediumseagreen", 0xff3cb371u },
        { "mediumslateblue", 0xff7b68eeu },
        { "mediumspringgreen", 0xff00fa9au },
        { "mediumturquoise", 0xff48d1ccu },
        { "mediumvioletred", 0xffc71585u },
        { "midnightblue", 0xff191970u },
        { "mintcream", 0xfff5fffau },
        { "mistyrose", 0xffffe4e1u },
        { "navajowhite", 0xffffdeadu },
        { "navy", 0xff000080u },
        { "oldlace", 0xfffdf5e6u },
        { "olive", 0xff808000u },
        { "olivedrab", 0xff6b8e23u },
        { "orange", 0xffffa500u },
        { "orangered", 0xffff4500u },
        { "orchid", 0xffda70d6u },
        { "palegoldenrod", 0xffeee8aau },
        { "palegreen", 0xff98fb98u },
        { "paleturquoise", 0xffafeeeeu },
        { "palevioletred", 0xffdb7093u },
        { "papayawhip", 0xffffefd5u },
        { "peachpuff", 0xffffdab9u },
        { "peru", 0xffcd853fu },
        { "pink", 0xffffc0cbu },
        { "plum", 0xffdda0ddu },
        { "powderblue", 0xffb0e0e6u },
        { "purple", 0xff800080u },
        { "red", 0xffff0000u },
        { "rosybrown", 0xffbc8f8fu },
        { "royalblue", 0xff4169e1u },
        { "saddlebrown", 0xff8b4513u },
        { "salmon", 0xfffa8072u },
        { "sandybrown", 0xfff4a460u },
        { "seagreen", 0xff2e8b57u },
        { "seashell", 0xfffff5eeu },
        { "sienna", 0xffa0522du },
        { "silver", 0xffc0c0c0u },
        { "skyblue", 0xff87ceebu },
        { "slateblue", 0xff6a5acdu },
        { "slategrey", 0xff708090u },
        { "snow", 0xfffffafau },
        { "springgreen", 0xff00ff7fu },
        { "steelblue", 0xff4682b4u },
        { "tan", 0xffd2b48cu },
        { "teal", 0xff008080u },
        { "thistle", 0xffd8bfd8u },
        { "tomato", 0xffff6347u },
        { "turquoise", 0xff40e0d0u },
        { "violet", 0xffee82eeu },
        { "wheat", 0xfff5deb3u },
        { "white", 0xffffffffu },
        { "whitesmoke", 0xfff5f5f5u },
        { "yellow", 0xffffff00u },
        { "yellowgreen", 0xff9acd32u }
    };

    // The same number is passed to the ApiClass constructor, so adding or removing a row without
    // changing it stops the build.
    static_assert (std::size (namedColours) == Colours::numColourConstants, "one constant per named colour");

    // These three helpers form the border between script values and plain numbers; the static
    // functions behind them work on unsigned colours and floats.
    juce::uint32 colourArgument (const juce::var& v) noexcept    { return getColourValueFromVar (v); }
    float numberArgument (const juce::var& v) noexcept           { return (float) (double) v; }
    juce::var colourResult (juce::uint32 argb)                   { return juce::var ((int) argb); }

    juce::Colour toColour (juce::uint32 argb) noexcept           { return juce::Colour (argb); }

    /** A fraction as a byte: 0 at or below 0, 255 at or above 1, else scaled and rounded. */
    juce::uint8 fractionToByte (float f) noexcept
    {
        // The limits are tested before the cast, because a value above 255 would wrap in a byte.
        // For example, 0.25 gives 63.75 and so 64.
        return f <= 0.0f ? 0 : (f >= 1.0f ? 255 : (juce::uint8) juce::roundToInt (f * 255.0f));
    }

    /** The four elements of an array of exactly four, as floats; false for anything else. */
    bool getFourFloats (const juce::var& v, float (&values)[4]) noexcept
    {
        auto* a = v.getArray();

        // On failure the output array is left unwritten, so callers must return before they read
        // it.
        if (a == nullptr || a->size() != 4)
            return false;

        // Only the array's size is checked. Each element goes through var's own number conversion,
        // so the text "0.5" reads as 0.5.
        for (int i = 0; i < 4; ++i)
            values[i] = (float) (double) a->getReference (i);

        return true;
    }

    // Returns the position on the colour circle as a fraction, with red at 0, green at 1/3 and
    // blue at 2/3. It is the counterpart of the sector switch in fromHsl.
    float getHue (int r, int g, int b) noexcept
    {
        const auto hi = juce::jmax (r, g, b);
        const auto lo = juce::jmin (r, g, b);

        // Black and greys have no hue. Returning here also keeps the division below from dividing
        // by zero.
        if (hi == 0 || hi == lo)
            return 0.0f;

        // Each value is the channel's distance from the largest one, scaled so that the largest
        // channel gives 0 and the smallest gives 1.
        const auto invDiff = 1.0f / (float) (hi - lo);
        const auto red   = (float) (hi - r) * invDiff;
        const auto green = (float) (hi - g) * invDiff;
        const auto blue  = (float) (hi - b) * invDiff;

        float hue;

        // The largest channel picks the base of 0, 2 or 4 sixths, and the other two shift it by up
        // to one sixth either way. Orange (255, 165, 0) has green 0.353 and blue 1, so hue is
        // 0.647 here and 0.108 after the division by 6.
        if (r == hi)        hue = blue - green;
        else if (g == hi)   hue = 2.0f + red - blue;
        else                hue = 4.0f + green - red;

        hue *= 1.0f / 6.0f;
        // Hues between magenta and red come out negative and move up by one turn: (255, 0, 128)
        // gives about -0.084, which becomes 0.916.
        return hue < 0.0f ? hue + 1.0f : hue;
    }

    // Registers a lambda under the argument count its signature shows. Lambdas without captures
    // convert to function pointers, and if constexpr compiles only the matching branch; the others
    // would not accept the type. Whatever fits neither one nor two arguments must fit three, or
    // the build fails.
    template <typename Function>
    void addMethod (Colours& c, const char* name, Function f)
    {
        const juce::Identifier id (name);

        if constexpr (std::is_convertible_v<Function, ApiClass::Function1>)
            c.registerMethod1 (id, f);
        else if constexpr (std::is_convertible_v<Function, ApiClass::Function2>)
            c.registerMethod2 (id, f);
        else
            c.registerMethod3 (id, f);

        // Applies to everything registered through this helper, so a function whose result depends
        // on more than its arguments, or which has side effects, must not be added with it.
        c.addConstantFoldableMethod (id);
    }
} // namespace

//==============================================================================
Colours::Colours()
    : ApiClass (numColourConstants)
{
    // The names are asked of JUCE's string pool once per process, not once per compile.
    static const auto names = []
    {
        std::vector<juce::Identifier> list;

        // Keeps the table's order, which the index in the loop below relies on.
        for (const auto& c : namedColours)
            list.emplace_back (c.name);

        return list;
    }();

    // Widening to 64 bits keeps opaque colours positive. A method returns the same bits as a
    // negative number, so the constant "red" is 4294901760 while a method's opaque red differs
    // from it as a number.
    for (size_t i = 0; i < std::size (namedColours); ++i)
        addConstant (names[i], juce::var ((juce::int64) namedColours[i].argb));

    using V = const juce::var&;

    // The lambdas ignore the object pointer because the functions they call are static. The names
    // inside resolve to the members of Colours, not to those of juce::Colour.
    addMethod (*this, "withAlpha",      [] (ApiClass*, V c, V a) { return colourResult (withAlpha (colourArgument (c), numberArgument (a))); });
    addMethod (*this, "withHue",        [] (ApiClass*, V c, V h) { return colourResult (withHue (colourArgument (c), numberArgument (h))); });
    addMethod (*this, "withBrightness", [] (ApiClass*, V c, V b) { return colourResult (withBrightness (colourArgument (c), numberArgument (b))); });
    addMethod (*this, "withSaturation", [] (ApiClass*, V c, V s) { return colourResult (withSaturation (colourArgument (c), numberArgument (s))); });
    addMethod (*this, "withMultipliedAlpha",      [] (ApiClass*, V c, V f) { return colourResult (withMultipliedAlpha (colourArgument (c), numberArgument (f))); });
    addMethod (*this, "withMultipliedBrightness", [] (ApiClass*, V c, V f) { return colourResult (withMultipliedBrightness (colourArgument (c), numberArgument (f))); });
    addMethod (*this, "withMultipliedSaturation", [] (ApiClass*, V c, V f) { return colourResult (withMultipliedSaturation (colourArgument (c), numberArgument (f))); });
    addMethod (*this, "mix",      [] (ApiClass*, V a, V b, V p) { return colourResult (mix (colourArgument (a), colourArgument (b), numberArgument (p))); });
    // toVec4 and toHsl already return a script array, so they skip colourResult; their inverses
    // take the raw var and check its shape themselves.
    addMethod (*this, "toVec4",   [] (ApiClass*, V c) { return toVec4 (colourArgument (c)); });
    addMethod (*this, "fromVec4", [] (ApiClass*, V a) { return colourResult (fromVec4 (a)); });
    addMethod (*this, "toHsl",    [] (ApiClass*, V c) { return toHsl (colourArgument (c)); });
    addMethod (*this, "fromHsl",  [] (ApiClass*, V a) { return colourResult (fromHsl (a)); });
}

Colours::~Colours() = default;

juce::Identifier Colours::getObjectName() const
{
    static const juce::Identifier id ("Colours");
    return id;
}

//==============================================================================
juce::uint32 Colours::withAlpha (juce::uint32 colour, float alpha) noexcept
{
    // JUCE asserts that this value lies between 0 and 1, so it is limited first. Red, green and
    // blue keep their values.
    return toColour (colour).withAlpha (juce::jlimit (0.0f, 1.0f, alpha)).getARGB();
}

juce::uint32 Colours::withHue (juce::uint32 colour, float hue) noexcept
{
    // The hue is limited, not wrapped: 1.25 becomes 1, which is the same red as 0, whereas fromHsl
    // would read it as 0.25. A grey has no saturation, so a new hue does not show on it.
    return toColour (colour).withHue (juce::jlimit (0.0f, 1.0f, hue)).getARGB();
}

juce::uint32 Colours::withBrightness (juce::uint32 colour, float brightness) noexcept
{
    // Brightness is that of JUCE's HSB model, the largest channel as a fraction, and not the
    // lightness of toHsl. Dark red 0xff8b0000 with brightness 1 becomes 0xffff0000.
    return toColour (colour).withBrightness (juce::jlimit (0.0f, 1.0f, brightness)).getARGB();
}

juce::uint32 Colours::withSaturation (juce::uint32 colour, float saturation) noexcept
{
    // Saturation is also the HSB one. With 0, pure red turns white, because its brightness is
    // already 1.
    return toColour (colour).withSaturation (juce::jlimit (0.0f, 1.0f, saturation)).getARGB();
}

juce::uint32 Colours::withMultipliedAlpha (juce::uint32 colour, float factor) noexcept
{
    // There is no upper limit on the factor here, since JUCE caps the product: alpha 200 with
    // factor 2 gives 255.
    return toColour (colour).withMultipliedAlpha (juce::jmax (0.0f, factor)).getARGB();
}

juce::uint32 Colours::withMultipliedBrightness (juce::uint32 colour, float factor) noexcept
{
    // Scaling cannot lighten black, whose brightness is 0; withBrightness can.
    return toColour (colour).withMultipliedBrightness (juce::jmax (0.0f, factor)).getARGB();
}

juce::uint32 Colours::withMultipliedSaturation (juce::uint32 colour, float factor) noexcept
{
    // A grey stays grey for the same reason: its saturation of 0 is multiplied.
    return toColour (colour).withMultipliedSaturation (juce::jmax (0.0f, factor)).getARGB();
}

juce::uint32 Colours::mix (juce::uint32 colour1, juce::uint32 colour2, float proportion) noexcept
{
    // The proportion needs no limit here: JUCE returns the first colour at or below 0 and the
    // second at or above 1.
    return toColour (colour1).interpolatedWith (toColour (colour2), proportion).getARGB();
}

//==============================================================================
juce::var Colours::toVec4 (juce::uint32 colour)
{
    const auto c = toColour (colour);

    // Alpha comes last here, although it is the top byte of the integer: 0x80ff0000 gives 1, 0, 0
    // and about 0.502.
    return juce::Array<juce::var> { (double) (c.getRed() / 255.0f), (double) (c.getGreen() / 255.0f),
                                    (double) (c.getBlue() / 255.0f), (double) (c.getAlpha() / 255.0f) };
}

juce::uint32 Colours::fromVec4 (const juce::var& fractions) noexcept
{
    float v[4];

    if (! getFourFloats (fractions, v))
        return 0;

    // Scaled and rounded, then cut to the low byte without clamping (1.5 gives 382, so 126).
    auto byte = [] (float f) { return (juce::uint32) juce::roundToInt (f * 255.0f) & 0xffu; };

    // Moves alpha from the last element back to the top byte, so [1, 0.5, 0, 1] gives 0xffff8000.
    // The mask in byte keeps each value out of its neighbours' bits.
    return byte (v[3]) << 24 | byte (v[0]) << 16 | byte (v[1]) << 8 | byte (v[2]);
}

juce::var Colours::toHsl (juce::uint32 colour)
{
    const auto c = toColour (colour);
    const int r = c.getRed(), g = c.getGreen(), b = c.getBlue();
    const auto hi = juce::jmax (r, g, b);
    const auto lo = juce::jmin (r, g, b);

    // Lightness is the midpoint of the largest and smallest channel: 0 for black, 0.5 for pure red
    // and 1 for white.
    const float lightness = ((float) (hi + lo) * 0.5f) / 255.0f;
    float hue = 0.0f, saturation = 0.0f;

    // Black keeps hue and saturation at 0.
    if (lightness > 0.0f)
    {
        hue = getHue (r, g, b);

        // White is left out because the divisor would be 0. The divisor is the widest channel
        // spread possible at this lightness: (255, 128, 128) has lightness 0.751 and a spread of
        // 0.498, the divisor is also 0.498, and so the saturation is 1.
        if (lightness < 1.0f)
            saturation = ((float) (hi - lo) / 255.0f) / (1.0f - std::abs (2.0f * lightness - 1.0f));
    }

    return juce::Array<juce::var> { (double) hue, (double) saturation, (double) lightness, (double) (c.getAlpha() / 255.0f) };
}

juce::uint32 Colours::fromHsl (const juce::var& hsla) noexcept
{
    float v[4];

    if (! getFourFloats (hsla, v))
        return 0;

    const auto h = v[0], s = v[1], l = v[2];
    const auto alpha = (juce::uint32) fractionToByte (v[3]) << 24;

    // q is the largest channel for a saturation from 0 to 1. The two formulas meet at lightness
    // 0.5, where both give 0.5 + 0.5 * s.
    const auto q = l < 0.5f ? l * (1.0f + s) : l + s - l * s;

    // Lightness 0 ends here as black, with the alpha that was passed in.
    if (q == 0.0f || std::abs (q) < std::numeric_limits<float>::min())
        return alpha;

    // p is the smallest channel, placed so that the midpoint of p and q is the lightness again.
    const auto p = 2.0f * l - q;
    // Subtracting the floor drops whole turns, so 1.25 and -0.75 both count as 0.25. That is 1.5
    // sectors of 60 degrees: sector 1, with f at 0.5.
    const auto hueSector = ((h - std::floor (h)) * 360.0f) / 60.0f;
    const auto sector = std::floor (hueSector);
    const auto f = hueSector - sector;
    // Across a sector, m1 rises from p to q and m2 falls from q to p.
    const auto m1 = p + (q - p) * f;
    const auto m2 = q - (q - p) * f;

    // Alpha is already shifted into place. fractionToByte limits each channel, so a saturation or
    // lightness above 1 cannot spill into the neighbouring byte.
    auto pack = [alpha] (float red, float green, float blue)
    {
        return alpha | (juce::uint32) fractionToByte (red) << 16 | (juce::uint32) fractionToByte (green) << 8
                     | (juce::uint32) fractionToByte (blue);
    };

    // Only a hue that is not finite leaves the sectors 0 to 5.
    if (! (sector >= 0.0f && sector < 6.0f))
        return alpha;

    // Even sectors use the rising m1 and odd ones the falling m2, so neighbouring sectors meet
    // without a jump. For [0.25, 1, 0.5, 1], q is 1, p is 0 and m2 is 0.5, so case 1 gives
    // 0xff80ff00. The default is sector 5, as the test above has returned for everything outside
    // the range.
    switch ((int) sector)
    {
        case 0:  return pack (q, m1, p);
        case 1:  return pack (m2, q, p);
        case 2:  return pack (p, q, m1);
        case 3:  return pack (p, m2, q);
        case 4:  return pack (m1, p, q);
        default: return pack (q, p, m2);
    }
}

} // namespace kobu::ScriptingApi
