#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kobu::simple_css
{

class StyleSheet;

/** A colour property resolved for an area: a flat colour, or a linear gradient laid out in the
    area (when the gradient has colour stops; its colour is then not drawn).
*/
struct ColourInfo
{
    ColourInfo() = default;
    explicit ColourInfo (juce::Colour flatColour) : colour (flatColour) {}

    bool isGradient() const noexcept        { return gradient.getNumColours() > 0; }

    /** The colour at a position 0...1 along the gradient, or the flat colour. */
    juce::Colour getColourAt (double position) const;

    /** A colour text for the area: "color-mix(...)", "linear-gradient(...)", "rgb...", or
        hexadecimal ARGB as the builder stores colours. Results of texts without variable
        references are cached in the sheet per area.
    */
    static ColourInfo parse (const StyleSheet& sheet, juce::Rectangle<float> area, juce::Colour defaultColour,
                             const juce::String& text);

    /** Between two values: flat colours mix; with a gradient on either side the result is a
        gradient whose stops mix the colours of both sides at the positions of the side with
        more stops.
    */
    static ColourInfo interpolate (const ColourInfo& a, const ColourInfo& b, float alpha);

    /** A text that parse() reads back: lower-case hexadecimal ARGB for a flat colour, a
        "linear-gradient(...)" with the direction in the area and evenly spaced stops for a
        gradient.
    */
    static juce::String toText (juce::Rectangle<float> area, const ColourInfo& c);

    /** The value of the hexadecimal digits of a colour text ("0xff336699", "ff336699"), other
        characters skipped; the last eight digits count.
    */
    static juce::uint32 readHexadecimal (const juce::String& text) noexcept;

    juce::Colour colour;
    juce::ColourGradient gradient;
};

} // namespace kobu::simple_css
