#pragma once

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

private:
    std::vector<Data> shadows;
    Data currentShadow;
};

} // namespace kobu::simple_css
