#pragma once

#include "nodegraph/core/PrepareSpecs.h"
#include "nodegraph/core/ProcessData.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace vantra::core
{

/** Copies the first channel onto the second (L -> L + R); a one-channel signal passes, and
    channels after the second are never touched.
*/
class mono2stereo
{
public:
    static juce::String getDescription()            { return "converts a mono signal to a stereo signal (`L->L+R`)"; }

    void prepare (PrepareSpecs) noexcept {}
    void reset() noexcept {}

    template <typename PD>
    void process (PD& d) noexcept
    {
        if (d.numChannels > 1 && d.numSamples > 0)
            juce::FloatVectorOperations::copy (d.channels[1], d.channels[0], d.numSamples);
    }

    template <typename FD>
    void processFrame (FD& frame) noexcept
    {
        if (frame.size() > 1)
            frame[1] = frame[0];
    }
};

} // namespace vantra::core
