#pragma once

#include "nodegraph/core/PrepareSpecs.h"
#include "nodegraph/core/ProcessData.h"
#include "nodegraph/data/DisplayBufferBase.h"
#include "complexdata/ModPlotterPropertyObject.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace vantra::core
{

/** A modulation source that reports the level of the signal passing through, one value per
    block or frame, and leaves the audio unchanged.

    Signed false ("peak"): the largest magnitude over all channels, never below 0.
    Signed true ("peak_unscaled"): the sample farthest from zero, with its sign; a tie between a
    positive and a negative extreme goes to the positive one.

    handleModulation() reports the value after every block and frame, changed or not.

    Every block or frame also appends the value to the node's display buffer, once per sample
    it stands for (a block's length, or 1 for a frame), so the plot advances in time with the
    audio. In a polyphonic network only the first voice writes; all voices keep their value.
    Preparing leaves the display buffer's own size alone.
*/
template <bool Signed>
class peak_base : public data::display_buffer_base<true>
{
public:
    void prepare (PrepareSpecs specs) noexcept override     { voiceIndex = specs.voiceIndex; }

    /** Connects the display buffer and switches it to the modulation plot (one channel of
        65536 values unless the stored slot says otherwise).
    */
    void setExternalData (const brel::ExternalData& newData, int slotIndex) override
    {
        display_buffer_base::setExternalData (newData, slotIndex);

        if (ringBuffer != nullptr)
            kobu::ModPlotterPropertyObject::install (*ringBuffer);
    }
    void reset() noexcept                           { currentPeak = 0.0; }

    template <typename PD>
    void process (PD& d) noexcept
    {
        float positive = 0.0f, negative = 0.0f;

        for (int c = 0; c < d.numChannels; ++c)
        {
            auto range = d.numSamples > 0 ? juce::FloatVectorOperations::findMinAndMax (d.channels[c], d.numSamples)
                                          : juce::Range<float>();

            if constexpr (Signed)
            {
                positive = std::max (positive, range.getEnd());
                negative = std::min (negative, range.getStart());
            }
            else
            {
                positive = std::max (std::abs (range.getEnd()), std::max (std::abs (range.getStart()), positive));
            }
        }

        currentPeak = (double) combine (positive, negative);
        writeDisplay (d.numSamples);
    }

    template <typename FD>
    void processFrame (FD& frame) noexcept
    {
        float positive = 0.0f, negative = 0.0f;

        for (auto s : frame)
        {
            if constexpr (Signed)
            {
                positive = std::max (positive, s);
                negative = std::min (negative, s);
            }
            else
            {
                positive = std::max (std::abs (s), positive);
            }
        }

        currentPeak = (double) combine (positive, negative);
        writeDisplay (1);
    }

    bool handleModulation (double& value) noexcept
    {
        value = currentPeak;
        return true;
    }

    double getCurrentPeak() const noexcept          { return currentPeak; }

    /** True when this node writes the display: in a polyphonic network only voice 0 does. */
    bool isDisplayedVoice() const noexcept          { return voiceIndex == nullptr || voiceIndex->getVoiceIndex() == 0; }

private:
    void writeDisplay (int numSamples) noexcept
    {
        if (isDisplayedVoice())
            updateBuffer (currentPeak, numSamples);
    }

    static float combine (float positive, float negative) noexcept
    {
        if constexpr (Signed)
            return std::abs (positive) < std::abs (negative) ? negative : positive;
        else
            return positive;
    }

    double currentPeak = 0.0;
    const brel::Types::PolyHandler* voiceIndex = nullptr;
};

/** "peak": the magnitude of the signal, a normalised modulation source. */
class peak : public peak_base<false>
{
public:
    static juce::String getDescription()            { return "create a modulation signal from the (absolute) input magnitude"; }
};

/** "peak_unscaled": the signed extreme of the signal, sent unscaled. */
class peak_unscaled : public peak_base<true>
{
public:
    static juce::String getDescription()            { return "create a raw modulation signal from the input"; }
};

} // namespace vantra::core
