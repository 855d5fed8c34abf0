#pragma once

#include <juce_core/juce_core.h>

namespace kobu
{

/** Reads JSON texts that come from outside (files, stored or compressed texts) safely.

    JUCE's parser recurses once per nesting level, so a text of many nested brackets would
    run the stack out: a text that nests deeper than maxDepth is refused before it is parsed.
    Any JSON value is read, a single number or text as well as an object or an array, so that
    what JSONWriter wrote comes back.
*/
struct JSONReader
{
    static constexpr int maxDepth = 256;

    /** The value of the text; void for text that is no JSON or nests too deeply. */
    static juce::var parse (const juce::String& text);

    /** The deepest nesting of brackets outside string literals. */
    static int getNestingDepth (const juce::String& text) noexcept;
};

} // namespace kobu
