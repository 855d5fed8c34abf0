/*
 * Reduces a data block to one float pointer and a count, which get() reads with a bounds check.
 * Writers set the count to 0 before they touch the pointer.
 */
#include "nodegraph/data/LookupView.h"

namespace vantra::data
{

void LookupView::setFrom (const brel::ExternalData& d) noexcept
{
    using Type = brel::ExternalData::DataType;

    float* newValues = nullptr;
    int newCount = 0;

    if (d.dataType != Type::numDataTypes && d.numSamples > 0 && d.numChannels != 0 && d.data != nullptr)
    {
        // These two kinds hold an array of channel pointers, so the first entry is taken; the
        // others point straight at their floats.
        if (d.dataType == Type::AudioFile || d.dataType == Type::DisplayBuffer)
            newValues = static_cast<float* const*> (d.data)[0];
        else
            newValues = static_cast<float*> (d.data);

        // A null first channel also gives an empty view.
        newCount = newValues != nullptr ? d.numSamples : 0;
    }

    // The count goes first, so that a reader never pairs the new pointer with an old, larger
    // count.
    count.store (0, std::memory_order_release);
    values.store (newValues, std::memory_order_release);
    count.store (newCount, std::memory_order_release);
}

void LookupView::clear() noexcept
{
    count.store (0, std::memory_order_release);
    values.store (nullptr, std::memory_order_release);
}

float LookupView::get (int i) const noexcept
{
    auto* v = values.load (std::memory_order_acquire);

    // With 128 values, index 127 is read, while 128 and -1 give 0.
    if (v == nullptr || ! juce::isPositiveAndBelow (i, size()))
        return 0.0f;

    return std::atomic_ref<float> (v[i]).load (std::memory_order_relaxed);
}

} // namespace vantra::data
