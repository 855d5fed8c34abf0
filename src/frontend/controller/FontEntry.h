#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

namespace kobu
{

/** A registered font: the typeface, the name it was registered under (may be empty) and
    the advance width at height 1 of each character code 0 to 127 (only 32 to 126 are
    measured; the others stay 0).
*/
struct FontEntry
{
    /** Keeps the typeface and measures its printable characters (a null typeface
        measures 0).
    */
    FontEntry (juce::Typeface::Ptr typeface, const juce::Identifier& id);

    /** The name the entry is found by: its id, or the typeface's own name without one. */
    juce::String getKey() const;

    /** True when the name is the key or the typeface's own name. */
    bool matches (const juce::String& name) const;

    juce::Typeface::Ptr typeface;
    juce::Identifier id;
    float widths[128];
};

} // namespace kobu
