#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace kobu
{

/** One block for MultiChannelFilter::process(): the channels to filter in place and the
    modulation of this block.

    The frequency is modulated on its position normalised linearly over 20 Hz ... 20 kHz
    (offset added, then multiplied by the factor); gain and Q are multiplied. The neutral values
    are the defaults.
*/
struct FilterRenderData
{
    FilterRenderData (juce::AudioBuffer<float>& b, int start, int length) noexcept
        : buffer (b), startSample (start), numSamples (length)
    {}

    juce::AudioBuffer<float>& buffer;
    int voiceIndex = -1;            // the voice being rendered, -1 for none; not read by the filter
    int startSample = 0;
    int numSamples = 0;
    double frequencyFactor = 1.0;
    double frequencyOffset = 0.0;
    double gainFactor = 1.0;
    double qFactor = 1.0;
};

} // namespace kobu
