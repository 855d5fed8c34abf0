#pragma once

// Two renders of the same thing compared sample for sample.

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <utility>

namespace kobu::test
{

/** The largest difference of two renders over the channels and samples that both have, and
    the sample where it is (-1 when they do not differ).
*/
inline std::pair<float, int> findLargestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float largest = 0.0f;
    int where = -1;

    for (int c = 0; c < juce::jmin (a.getNumChannels(), b.getNumChannels()); ++c)
    {
        for (int i = 0; i < juce::jmin (a.getNumSamples(), b.getNumSamples()); ++i)
        {
            if (const auto d = std::abs (a.getSample (c, i) - b.getSample (c, i)); d > largest)
            {
                largest = d;
                where = i;
            }
        }
    }

    return { largest, where };
}

} // namespace kobu::test
