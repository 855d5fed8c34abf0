#pragma once

#include "nodegraph/core/KobuDspBase.h"
#include "nodegraph/core/PrepareSpecs.h"
#include "nodegraph/core/ProcessData.h"

namespace vantra::routing
{

/** "ms_encode": turns a two-channel left/right signal into mid/side, mid = (l + r) / 2 in
    channel 0 and side = (l - r) / 2 in channel 1. Any other channel count passes unchanged.
    ms_decode undoes it.
*/
class ms_encode : public KobuDspBase
{
public:
    static juce::String getDescription()                    { return "A MS encoder (`L-R -> M-S`)"; }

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
            l[i] = (a + b) * 0.5f;
            r[i] = (a - b) * 0.5f;
        }
    }

    template <typename FrameType>
    void processFrame (FrameType& frame) noexcept
    {
        if constexpr (std::tuple_size_v<FrameType> == 2)
        {
            const float a = frame[0];
            const float b = frame[1];
            frame[0] = (a + b) * 0.5f;
            frame[1] = (a - b) * 0.5f;
        }
    }
};

} // namespace vantra::routing
