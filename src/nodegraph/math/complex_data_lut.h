#pragma once

#include "nodegraph/core/PrepareSpecs.h"
#include "nodegraph/core/ProcessData.h"
#include "nodegraph/data/DataBase.h"
#include "complexdata/ComplexDataUIBase.h"

#include <algorithm>

namespace vantra::math
{

/** Replaces every sample x by the value of a curve at the position x, read from a table or a
    slider pack with linear interpolation: over the inputs 0 ... 1 the curve's N values make N
    segments (the input k / N reads value k), inputs of 1 and above give the last value, inputs
    at or below -1 / N the first.

    NumValues is 512 for the table node; 0 takes the number from the data (the slider pack).
    A table with fewer values than NumValues is read over the values it has, so the look-up
    never leaves the data.

    The values are read in place under the read side of the data object's lock, which other
    readers (the editor, a script) share; when another thread holds the write side (the holder may be swapping the data) the block or frame passes
    unchanged. Every block and frame reports the looked-up position of its first sample to the
    data object for its editor.
*/
template <int NumValues>
class complex_data_lut : public data::base
{
public:
    static juce::String getDescription()
    {
        return NumValues > 0 ? "Processes the signal with the table as LUT function"
                             : "Processes the signal with the slider pack as LUT function";
    }

    void prepare (PrepareSpecs) noexcept {}
    void reset() noexcept {}

    void setExternalData (const brel::ExternalData& d, int slotIndex) override
    {
        base::setExternalData (d, slotIndex);

        const bool empty = d.dataType == brel::ExternalData::DataType::numDataTypes || d.numSamples <= 0
                        || d.data == nullptr || d.numChannels == 0;

        if (empty)
        {
            values = nullptr;
            numValues = 0;
            return;
        }

        const bool channelList = d.dataType == brel::ExternalData::DataType::AudioFile
                              || d.dataType == brel::ExternalData::DataType::DisplayBuffer;

        values = channelList ? static_cast<float* const*> (d.data)[0] : static_cast<const float*> (d.data);
        numValues = d.numSamples;
    }

    /** The look-up of one input over n values. */
    static float lookup (const float* t, int n, float x) noexcept
    {
        const auto p = x * (float) n;
        const auto i = (int) p;
        const auto last = std::max (n, 1) - 1;
        const auto lo = std::clamp (i, 0, last);
        const auto hi = std::clamp (i + 1, 0, last);
        const auto f = p - (float) i;
        return t[lo] + (t[hi] - t[lo]) * f;
    }

    template <typename PD>
    void process (PD& d) noexcept
    {
        withValues ([&] (const float* t, int n)
        {
            if (d.numChannels > 0 && d.numSamples > 0)
                reportPosition (d.channels[0][0], n);

            for (int c = 0; c < d.numChannels; ++c)
            {
                auto* ch = d.channels[c];

                for (int i = 0; i < d.numSamples; ++i)
                    ch[i] = lookup (t, n, ch[i]);
            }
        });
    }

    template <typename FD>
    void processFrame (FD& frame) noexcept
    {
        withValues ([&] (const float* t, int n)
        {
            if (frame.size() > 0)
                reportPosition (frame[0], n);

            for (auto& s : frame)
                s = lookup (t, n, s);
        });
    }

    int getNumValues() const noexcept               { return getCurveLength(); }

private:
    int getCurveLength() const noexcept
    {
        return NumValues > 0 ? std::min (NumValues, numValues) : numValues;
    }

    template <typename F>
    void withValues (F&& f) noexcept
    {
        auto* object = externalData.obj;

        if (object != nullptr)
        {
            const kobu::ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (object->getDataLock());

            if (sl.isLocked() && values != nullptr && numValues > 0)
                f (values, getCurveLength());
        }
        else if (values != nullptr && numValues > 0)
        {
            f (values, getCurveLength());
        }
    }

    void reportPosition (float x, int n) noexcept
    {
        if (auto* object = externalData.obj)
        {
            const double position = NumValues > 0 ? std::clamp ((double) x, 0.0, 1.0)
                                                  : std::clamp ((double) x * n, 0.0, (double) (n - 1));
            object->setDisplayIndex (position);
        }
    }

    const float* values = nullptr;
    int numValues = 0;
};

/** "table": the 512-value table as a transfer function. */
using table = complex_data_lut<512>;

/** "pack": the slider pack as a transfer function. */
using pack = complex_data_lut<0>;

} // namespace vantra::math
