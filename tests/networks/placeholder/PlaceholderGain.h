#pragma once

#include "nodegraph/core/PolyData.h"
#include "nodegraph/core/ProcessData.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace project::placeholder
{

/** A gain node of the small test networks: every channel is multiplied by parameter 0 (a
    linear factor, 1 at first), kept for each of NumVoices voices.
*/
template <int NumVoices>
struct PlaceholderGain
{
    static constexpr bool isPolyphonic()        { return NumVoices > 1; }

    PlaceholderGain()                           { gain.forEach ([] (float& g) { g = 1.0f; }); }

    void prepare (vantra::PrepareSpecs specs)   { gain.prepare (specs); }
    void reset() noexcept {}

    template <typename PD>
    void process (PD& data) noexcept
    {
        const float g = gain.get();

        for (int c = 0; c < data.numChannels; ++c)
            juce::FloatVectorOperations::multiply (data.channels[c], g, data.numSamples);
    }

    template <typename FD>
    void processFrame (FD& frame) noexcept
    {
        const float g = gain.get();

        for (auto& s : frame)
            s *= g;
    }

    template <int P>
    void setParameter (double v) noexcept
    {
        static_assert (P == 0, "the gain has one parameter");
        gain.forEach ([v] (float& g) { g = (float) v; });
    }

    vantra::PolyData<float, NumVoices> gain;
};

} // namespace project::placeholder
