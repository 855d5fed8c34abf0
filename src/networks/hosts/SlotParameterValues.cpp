#include "networks/hosts/SlotParameterValues.h"

#include <cstring>

namespace kobu
{

SlotParameterValues::SlotParameterValues() noexcept
{
    for (auto& bank : banks)
        for (auto& place : bank)
            place.store (0, std::memory_order_relaxed);
}

uint64_t SlotParameterValues::makePlace (uint32_t list, float value) noexcept
{
    uint32_t bits = 0;
    std::memcpy (&bits, &value, sizeof (bits));
    return ((uint64_t) list << 32) | bits;
}

float SlotParameterValues::valueOf (uint64_t place) noexcept
{
    const auto bits = (uint32_t) place;
    float value = 0.0f;
    std::memcpy (&value, &bits, sizeof (value));
    return value;
}

void SlotParameterValues::replace (const juce::Array<float>& values) noexcept
{
    const auto old = state.load (std::memory_order_relaxed);
    const auto list = listOf (old) + 1;
    const int bank = 1 - bankOf (old);
    const int count = juce::jmin (values.size(), capacity);

    // The bank that readers do not use takes the new list; the switch publishes it whole.
    for (int i = 0; i < count; ++i)
        banks[bank][(size_t) i].store (makePlace (list, values.getUnchecked (i)), std::memory_order_relaxed);

    state.store (((uint64_t) list << 32) | ((uint64_t) bank << 16) | (uint64_t) count, std::memory_order_release);
}

bool SlotParameterValues::findPlace (int index, uint64_t& s, uint64_t& place) const noexcept
{
    // A place of another list was met while loads switched banks: the state read again names
    // a bank that was written whole. A reader that meets loads on each of its reads gives up
    // (it never spins on the audio thread): the list it was reading is gone, and it reads as
    // past the end of a list.
    for (int read = 0; read < maxReads; ++read)
    {
        s = state.load (std::memory_order_acquire);

        if (! juce::isPositiveAndBelow (index, (int) (s & countMask)))
            return false;

        place = banks[bankOf (s)][(size_t) index].load (std::memory_order_acquire);

        if (listOf (place) == listOf (s))
            return true;
    }

    return false;
}

float SlotParameterValues::get (int index) const noexcept
{
    uint64_t s = 0, place = 0;
    return findPlace (index, s, place) ? valueOf (place) : 0.0f;
}

bool SlotParameterValues::set (int index, float value) noexcept
{
    for (int attempt = 0; attempt < maxReads; ++attempt)
    {
        uint64_t s = 0, place = 0;

        if (! findPlace (index, s, place))
            return false;

        auto& target = banks[bankOf (s)][(size_t) index];

        if (target.compare_exchange_strong (place, makePlace (listOf (s), value), std::memory_order_acq_rel))
            return true;

        // Another setter of the same list came between the read and the write: its value is
        // the later one, and this one counts as given before it.
        if (listOf (place) == listOf (s))
            return true;

        // Otherwise a load rewrote the place: the value is for the list that is current now.
    }

    return false;
}

juce::Array<float> SlotParameterValues::toArray() const
{
    juce::Array<float> list;
    const int n = size();

    for (int i = 0; i < n; ++i)
        list.add (get (i));

    return list;
}

} // namespace kobu
