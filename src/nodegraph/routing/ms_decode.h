#pragma once

#include "nodegraph/core/KobuDspBase.h"
#include "nodegraph/core/PrepareSpecs.h"
#include "nodegraph/core/ProcessData.h"

namespace vantra::routing
{

/** "ms_decode": turns a two-channel mid/side signal back into left/right, l = m + s in
    channel 0 and r = m - s in channel 1. Any other channel count passes unchanged.
*/
class ms_decode : public KobuDspBase
{
public:
    static juce::String getDescription()                    { return "A MS decoder (`M-S -> L-R`)"; }

    void prepare (const PrepareSpecs&) noexcept             {}
    void reset() noexcept                                   {}
    void initialise (void*) noexcept                        {}

    void process (ProcessData& d) noexcept
    {
        if (d.numChannels != 2)
            return;

        auto* l = d.channels[0];
        auto* r = d.channels[1];

        for (int i = 0; i < d.numSamples; ++i)
        {
            const float a = l[i];
            const float b = r[i];
            l[i] = a + b;
            r[i] = a - b;
        }
    }

    template <typename FrameType>
    void processFrame (FrameType& frame) noexcept
    {
        if constexpr (std::tuple_size_v<FrameType> == 2)
        {
            const float a = frame[0];
            const float b = frame[1];
            frame[0] = a + b;
            frame[1] = a - b;
        }
    }
};

} // namespace vantra::routing
