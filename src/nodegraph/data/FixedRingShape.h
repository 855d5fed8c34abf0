#pragma once

#include <juce_core/juce_core.h>

namespace vantra::data
{

/** The validateInt() of a display-buffer property object whose ring has a fixed shape:
    "BufferLength" becomes numSamples and "NumChannels" numChannels; returns whether the value
    had to change (false for other names, which keep their value).
*/
inline bool forceRingShape (const juce::Identifier& id, int& value, int numSamples, int numChannels) noexcept
{
    int forced;

    if (id == juce::Identifier ("BufferLength"))
        forced = numSamples;
    else if (id == juce::Identifier ("NumChannels"))
        forced = numChannels;
    else
        return false;

    const bool changed = value != forced;
    value = forced;
    return changed;
}

} // namespace vantra::data
