#pragma once

#include "ui/css/ShadowParameters.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace kobu::simple_css
{

/** Reads the value tokens of a shadow declaration ("box-shadow", "text-shadow") into a list of
    shadows, and writes the text in which a style sheet stores them:

    "t:outer;c:ffff0000;p:[ 2px 2px 4px 0px ]|" for every shadow in turn: "inset" or "outer",
    the colour as hexadecimal ARGB, and the sizes (offset x, offset y, blur, spread), two
    missing ones given as "0px". Shadows are separated by a comma at the end or at the start of
    a token.
*/
class ShadowParser
{
public:
    /** One shadow. */
    struct Data
    {
        bool used = false;
        bool inset = false;
        juce::StringArray sizes;
        int pixelSizes[4] = {};
        juce::Colour colour;
    };

    explicit ShadowParser (const std::vector<juce::String>& tokens);

    /** Closes the shadow being read (when it has received a token) and starts a new one. */
    void flush();

    const std::vector<Data>& getShadows() const noexcept    { return shadows; }

    /** The stored text of a list of shadows. */
    static juce::String toString (const std::vector<Data>& shadows);

    //==============================================================================
    /** Reads a stored text back ("none" gives no shadows): every record's kind and colour,
        and its sizes evaluated against the area (a percentage of its height, "em" of 16
        pixels) and rounded to whole pixels. Malformed sizes give 0.
    */
    static std::vector<Data> fromString (juce::Rectangle<float> area, const juce::String& text);

    /** The layers of one kind (inset or drop), in record order. */
    static std::vector<ShadowParameters> toShadowParameters (const std::vector<Data>& shadows, bool inset);

    /** The layers between two lists at alpha (0 gives a, 1 gives b): colours interpolated,
        sizes interpolated and rounded. A layer that one list lacks runs from (or to) the other
        list's layer made transparent, with no blur, offset or spread, so that shadows fade in
        and out when the lists differ in length.
    */
    static std::vector<ShadowParameters> interpolateShadows (const std::vector<ShadowParameters>& a,
                                                             const std::vector<ShadowParameters>& b, float alpha);

    /** The stored text of a list of layers, which fromString() reads back to the same layers. */
    static juce::String shadowParametersToString (const std::vector<ShadowParameters>& layers);

private:
    std::vector<Data> shadows;
    Data currentShadow;
};

} // namespace kobu::simple_css
