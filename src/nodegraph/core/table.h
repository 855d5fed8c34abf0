#pragma once

#include "nodegraph/core/PrepareSpecs.h"
#include "nodegraph/core/ProcessData.h"
#include "nodegraph/core/SmoothedFloat.h"
#include "nodegraph/data/DataBase.h"
#include "nodegraph/data/ScopedDataReadLock.h"
#include "nodegraph/modulation/SignalSource.h"
#include "complexdata/ExternalData.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace vantra::core
{

/** A symmetrical waveshaper over its table: every sample x becomes T(|x|) * |x|, the curve
    read by linear interpolation over the table's values (inputs of magnitude 1 and above read
    the last value).

    The shaped signal replaces the input; the last shaped value of every block or frame is also
    the node's modulation value and the table editor's display position. Data of any size is
    read within its own length (a table has 512 values; a shorter audio file or display buffer
    linked to the slot is spread over 0..1 the same way).

    Processing reads the values under the data object's lock unless another thread writes it;
    a block that meets a writer passes unchanged.
*/
class table : public data::base
{
public:
    table() = default;

    static juce::String getDescription()    { return "a (symmetrical) lookup table based waveshaper"; }

    void prepare (PrepareSpecs specs) noexcept
    {
        const auto steps = specs.sampleRate > 0.0 ? (int) std::nearbyint (20.0 / (1000.0 / specs.sampleRate)) : 0;
        modulationRamp.setNumSteps (std::max (0, steps));
    }

    void reset() noexcept
    {
        modulation.set (0.0f);
        modulationRamp.jumpTo (modulationRamp.target);
    }

    void setExternalData (const brel::ExternalData& d, int slotIndex) override
    {
        data::base::setExternalData (d, slotIndex);
        dataObject.store (d.obj);

        using T = brel::ExternalData::DataType;
        tableValues = nullptr;
        tableSize = 0;

        if (d.dataType == T::numDataTypes || d.numSamples == 0 || (d.data == nullptr && d.obj == nullptr) || d.numChannels == 0)
            return;

        if (d.data == nullptr)
            return;

        if (d.dataType == T::DisplayBuffer || d.dataType == T::AudioFile)
        {
            if (d.isXYZ)
                return;

            tableValues = static_cast<float**> (d.data)[0];
        }
        else
        {
            tableValues = static_cast<const float*> (d.data);
        }

        tableSize = d.numSamples;
    }

    /** T(|x|) * |x| over the table (x itself without one). */
    float shape (float x) const noexcept
    {
        const auto m = std::abs (x);

        if (tableSize <= 0 || tableValues == nullptr)
            return m;

        const auto p = m * (float) tableSize;
        const int i = (int) p;
        const int i0 = std::clamp (i, 0, tableSize - 1);
        const int i1 = std::clamp (i, -1, tableSize - 2) + 1;
        const auto f = p - (float) i;
        const auto y = (tableValues[i1] - tableValues[i0]) * f + tableValues[i0];
        return y * m;
    }

    template <typename PD>
    void process (PD& d) noexcept
    {
        data::ScopedDataReadLock sl (dataObject.load());

        if (! sl.isLocked() || ! externalData.isCurrent() || tableSize == 0)
            return;

        float last = 0.0f;

        for (int c = 0; c < d.numChannels; ++c)
        {
            auto* x = d.channels[c];

            for (int i = 0; i < d.numSamples; ++i)
                x[i] = shape (x[i]);

            if (d.numSamples > 0)
                last = x[d.numSamples - 1];
        }

        publish (last);
    }

    template <typename FD>
    void processFrame (FD& frame) noexcept
    {
        data::ScopedDataReadLock sl (dataObject.load());

        if (! sl.isLocked() || ! externalData.isCurrent() || tableSize == 0)
            return;

        for (auto& x : frame)
            x = shape (x);

        publish (frame[0]);
    }

    bool handleModulation (double& value) noexcept  { return modulation.handleModulation (value); }

    int getTableSize() const noexcept           { return tableSize; }
    int getModulationRampSteps() const noexcept { return modulationRamp.steps; }

private:
    void publish (float value) noexcept
    {
        modulation.set (value);

        if (externalData.obj != nullptr)
            externalData.obj->setDisplayIndex ((double) value);
    }

    SmoothedFloat modulationRamp;
    modulation::PendingModulationValue modulation;
    const float* tableValues = nullptr;
    int tableSize = 0;
    /** The slot's data object, for finding its lock before anything else is read. */
    std::atomic<kobu::ComplexDataUIBase*> dataObject { nullptr };
};

} // namespace vantra::core
