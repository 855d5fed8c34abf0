#pragma once

#include <juce_core/juce_core.h>

/*  What the parts of the group manager share: ComplexGroupManager.cpp and the
    ComplexGroupManager*.cpp files beside it.
*/

namespace kobu
{

namespace groupManagerHelpers
{
    /** Marks the keys of a sound's note range. */
    inline void addNoteRange (juce::BigInteger& notes, juce::Range<int> range)
    {
        for (int n = juce::jmax (0, range.getStart()); n < juce::jmin (128, range.getEnd()); ++n)
            notes.setBit (n);
    }

    /** The tokens of a legato layer: the keys its sounds play, in order. */
    inline juce::Result legatoTokensFromNotes (const juce::BigInteger& notes, juce::StringArray& tokens)
    {
        if (notes.isZero())
            return juce::Result::fail ("You need to add samples before creating a legato layer");

        for (int n = 0; n < 128; ++n)
            if (notes[n])
                tokens.add (juce::String (n));

        return juce::Result::ok();
    }
} // namespace groupManagerHelpers

} // namespace kobu
