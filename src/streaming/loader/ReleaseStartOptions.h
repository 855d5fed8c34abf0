#pragma once

#include <juce_core/juce_core.h>

namespace kobu::StreamingHelpers
{

/** The options of a release start, shared between the sounds of a sample map: the length and
    curve of the fade into the release material, whether the jump waits for an ascending zero
    crossing, how the release material's level is matched to what plays ("None", "Volume",
    "Offset") and the smoothing of the running peak that "Volume" compares with.
*/
struct ReleaseStartOptions : public juce::ReferenceCountedObject
{
    using Ptr = juce::ReferenceCountedObjectPtr<ReleaseStartOptions>;

    enum GainMatchingMode { None = 0, Volume, Offset };

    int releaseFadeTime = 4096;
    float fadeGamma = 1.0f;
    bool useAscendingZeroCrossing = false;
    int gainMatchingMode = None;
    float peakSmoothing = 0.96f;
};

} // namespace kobu::StreamingHelpers
