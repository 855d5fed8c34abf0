#pragma once

#include "nodegraph/core/PolyData.h"
#include "nodegraph/core/ProcessData.h"
#include "nodegraph/core/polyphonic_base.h"
#include "nodegraph/mothernode.h"
#include "nodegraph/parameter/DefinitionBuilder.h"

#include <cmath>

namespace vantra::routing
{

/** The settings of a "selector" that all voices share. */
class selector_base : public mothernode
{
public:
    /** The first channel of the group the selector moves. */
    virtual int getChannelIndex() const = 0;

protected:
    /** A value rounded to the nearest whole number (halves to the even one), within 0 ... 16;
        a value that is not a number gives 0.
    */
    static int toChannelCount (double value) noexcept
    {
        if (std::isnan (value))
            return 0;

        return (int) std::nearbyint (juce::jlimit (0.0, 16.0, value));
    }

    bool clearOtherChannels = true;
    int numChannels = 1;
    bool selectOutput = false;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (selector_base)
};

//==============================================================================
/** "selector": moves a group of channels to or from the front of the channel set.

    Parameters: "ChannelIndex" I (0 ... 16), "NumChannels" K (1 ... 16), "SelectOutput" and
    "ClearOtherChannels" (on by default). With "SelectOutput" off, channels I ... I+K-1 are
    copied to 0 ... K-1 and, when clearing, every channel from K on is silenced. With it on,
    channels 0 ... K-1 are copied to I ... I+K-1 (in ascending order, each copy reading the
    current content) and, when clearing, every channel outside I ... I+K-1 is silenced. With
    I = 0 nothing is copied; the clearing still applies.

    The 256-voice form keeps the channel index per voice: a change during a voice reaches
    that voice only.
*/
template <int NV>
class selector : public selector_base,
                 public polyphonic_base
{
public:
    selector() : polyphonic_base ("selector") {}

    static constexpr bool isPolyphonic()                    { return NV > 1; }
    static juce::String getDescription()                    { return "A dynamic router of the first channel (pair)"; }

    int getChannelIndex() const override                    { return const_cast<PolyData<int, NV>&> (channelIndex)[0]; }

    /** The channel index of a voice (0 to NV - 1). */
    int getChannelIndex (int voice) noexcept                { return channelIndex[voice]; }

    template <int P>
    void setParameter (double v) noexcept
    {
        if constexpr (P == 0)
        {
            const auto index = toChannelCount (v);
            channelIndex.forEach ([index] (int& slot) { slot = index; });
        }
        else if constexpr (P == 1)
        {
            numChannels = toChannelCount (v);
        }
        else if constexpr (P == 2)
        {
            selectOutput = v > 0.5;
        }
        else if constexpr (P == 3)
        {
            clearOtherChannels = v > 0.5;
        }
    }

    void createParameters (juce::Array<parameter::Definition>& list)
    {
        parameter::DefinitionBuilder<selector> b (*this, list);
        b.template add<0> ("ChannelIndex", 0.0f, 16.0f, 1.0f, 1.0f, 0.0f);
        b.template add<1> ("NumChannels", 1.0f, 16.0f, 1.0f, 1.0f, 1.0f);
        b.template addWithNames<2> ("SelectOutput", { "Disabled", "Enabled" }, 0.0f);
        b.template addWithNames<3> ("ClearOtherChannels", { "Disabled", "Enabled" }, 1.0f);
    }

    void prepare (const PrepareSpecs& specs)                { channelIndex.prepare (specs); }
    void reset() noexcept                                   {}

    void process (ProcessData& d) noexcept
    {
        route (d.channels, d.numChannels, d.numSamples);
    }

    template <typename FrameType>
    void processFrame (FrameType& frame) noexcept
    {
        constexpr int numFrameChannels = (int) std::tuple_size_v<FrameType>;
        float* channels[numFrameChannels];

        for (int i = 0; i < numFrameChannels; ++i)
            channels[i] = frame.data() + i;

        route (channels, numFrameChannels, 1);
    }

private:
    void route (float* const* channels, int numTotal, int numSamples) noexcept
    {
        const int index = channelIndex.get();
        const int k = numChannels;
        const int numToMove = juce::jmin (numTotal - index, k);

        if (index != 0 && numToMove > 0)
        {
            for (int i = 0; i < numToMove; ++i)
            {
                if (selectOutput)
                    juce::FloatVectorOperations::copy (channels[index + i], channels[i], numSamples);
                else
                    juce::FloatVectorOperations::copy (channels[i], channels[index + i], numSamples);
            }
        }

        if (! clearOtherChannels)
            return;

        for (int j = 0; j < numTotal; ++j)
        {
            const bool keep = selectOutput ? (j >= index && j < index + k) : j < k;

            if (! keep)
                juce::FloatVectorOperations::clear (channels[j], numSamples);
        }
    }

    PolyData<int, NV> channelIndex;
};

} // namespace vantra::routing
