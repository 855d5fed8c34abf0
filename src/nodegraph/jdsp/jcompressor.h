#pragma once

#include "nodegraph/data/DisplayBufferBase.h"
#include "nodegraph/jdsp/GainReportingCompressor.h"
#include "nodegraph/jdsp/jwrapper.h"

namespace vantra::jdsp
{

/** A compressor for every channel that passes through, and a modulation source: its output is
    the current gain reduction, 1 - gain limited to 0 ... 1 (0 untouched), which it also writes
    into its display buffer so that the editor can plot it over time.

    Parameters: "Treshold" (-100 ... 0 dB), "Ratio" (1 ... 32, values below 1 act as 1),
    "Attack" and "Release" (0 ... 300 ms).

    Each poll of the modulation output writes the value into the display once for every sample
    processed since the previous poll: a block's length after a block, one after a frame.

    One voice only; a polyphonic network gets the stand-in wrap::illegal_poly. Processing and
    polls never allocate; prepare() sizes the envelopes.
*/
class jcompressor : public base::jwrapper<GainReportingCompressor, 1>,
                    public data::display_buffer_base<true>
{
public:
    jcompressor() = default;

    static juce::String getDescription()        { return {}; }

    /** Prepares the compressor and shapes the connected display buffer. */
    void prepare (PrepareSpecs specs) override;

    void setExternalData (const brel::ExternalData& newData, int slotIndex) override;

    void process (ProcessData& d) noexcept;

    template <size_t C>
    void processFrame (std::array<float, C>& frame) noexcept
    {
        auto& c = getObject();
        const auto numChannels = juce::jmin ((int) C, c.getNumChannels());

        for (int i = 0; i < numChannels; ++i)
            frame[(size_t) i] = c.processSample (i, frame[(size_t) i]);

        pendingDisplaySamples = juce::jmin (pendingDisplaySamples + 1, maxPendingDisplaySamples);
    }

    /** Always hands out the gain reduction of the last sample and writes it into the display. */
    bool handleModulation (double& value) noexcept;

    void setThreshold (double dB) noexcept      { getObject().setThreshold ((float) dB); }
    void setRatio (double r) noexcept           { getObject().setRatio ((float) r); }
    void setAttack (double ms) noexcept         { getObject().setAttack ((float) ms); }
    void setRelease (double ms) noexcept        { getObject().setRelease ((float) ms); }

    template <int P>
    void setParameter (double v) noexcept
    {
        if constexpr (P == 0)       setThreshold (v);
        else if constexpr (P == 1)  setRatio (v);
        else if constexpr (P == 2)  setAttack (v);
        else if constexpr (P == 3)  setRelease (v);
    }

    void createParameters (juce::Array<parameter::Definition>& list) override;

private:
    static constexpr int maxPendingDisplaySamples = 1 << 20;

    int pendingDisplaySamples = 0;
};

} // namespace vantra::jdsp
