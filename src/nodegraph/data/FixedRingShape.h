#pragma once

#include <juce_core/juce_core.h>

namespace vantra::data
{

/** The size check of property objects that keep their ring at a fixed shape (the envelope
    displays' rings of display values): "BufferLength" becomes length and "NumChannels"
    numChannels. Returns whether the value was changed; other names keep their value (false).
*/
inline bool forceFixedRingShape (const juce::Identifier& id, int& value, int length, int numChannels)
{
    int forced;

    if (id == juce::Identifier ("BufferLength"))
        forced = length;
    else if (id == juce::Identifier ("NumChannels"))
        forced = numChannels;
    else
        return false;

    const bool changed = value != forced;
    value = forced;
    return changed;
}

} // namespace vantra::data
