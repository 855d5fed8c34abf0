/*
 * Keeps a list of ids that one thread replaces while others read it without a lock. replace()
 * fills the idle bank with pointers from keep(), then publishes bank, count and list number in a
 * single store of the state. The lookups and toArray() hand readWhole() a function that it may run
 * several times, so each run has to start its result afresh.
 */
#include "networks/hosts/SlotAttributeIds.h"

namespace kobu
{

SlotAttributeIds::SlotAttributeIds() noexcept
{
    for (auto& bank : banks)
        for (auto& place : bank)
            place.store (nullptr, std::memory_order_relaxed);
}

// Kept identifiers are not removed, so a reader still holding a pointer from a replaced list can
// follow it. The array owns separate objects, so its growth does not move them.
const juce::Identifier* SlotAttributeIds::keep (const juce::Identifier& id)
{
    for (auto* k : kept)
        if (*k == id)
            return k;

    return kept.add (new juce::Identifier (id));
}

void SlotAttributeIds::replace (const juce::Array<juce::Identifier>& ids)
{
    const auto old = state.load (std::memory_order_relaxed);
    // The number tells apart lists that share a bank and a count: after lists 1 and 3 with 40 ids
    // each, both in bank 1, the states differ only here.
    const auto list = (old >> 32) + 1;
    const int bank = 1 - bankOf (old);
    // Ids past the capacity are dropped; the count has to stay within the 16 bits below the bank's
    // bit.
    const int count = juce::jmin (ids.size(), capacity);

    // The bank that readers do not use takes the new list; the switch publishes it whole.
    for (int i = 0; i < count; ++i)
        banks[bank][(size_t) i].store (keep (ids.getReference (i)), std::memory_order_release);

    state.store ((list << 32) | ((uint64_t) bank << 16) | (uint64_t) count, std::memory_order_release);
}

template <typename Reader>
bool SlotAttributeIds::readWhole (Reader&& read) const noexcept
{
    for (int attempt = 0; attempt < SlotParameterValues::maxReads; ++attempt)
    {
        const auto before = state.load (std::memory_order_acquire);
        read (banks[bankOf (before)], (int) (before & countMask));

        // A place that a later load wrote was stored after that load's switch of the state
        // before it: a state read after the place shows that switch.
        if (state.load (std::memory_order_acquire) == before)
            return true;
    }

    return false;
}

juce::Identifier SlotAttributeIds::operator[] (int index) const noexcept
{
    const juce::Identifier* found = nullptr;

    const bool whole = readWhole ([&] (const auto& bank, int count)
    {
        found = juce::isPositiveAndBelow (index, count) ? bank[(size_t) index].load (std::memory_order_acquire) : nullptr;
    });

    // The pointer is followed only after a whole read; one from an unsettled read is discarded.
    return whole && found != nullptr ? *found : juce::Identifier();
}

int SlotAttributeIds::indexOf (const juce::Identifier& id) const noexcept
{
    int index = -1;

    const bool whole = readWhole ([&] (const auto& bank, int count)
    {
        // An earlier run may have found the id in a list that has since been replaced.
        index = -1;

        for (int i = 0; i < count && index == -1; ++i)
            if (const auto* k = bank[(size_t) i].load (std::memory_order_acquire); k != nullptr && *k == id)
                index = i;
    });

    return whole ? index : -1;
}

juce::Array<juce::Identifier> SlotAttributeIds::toArray() const
{
    juce::Array<juce::Identifier> list;

    readWhole ([&] (const auto& bank, int count)
    {
        list.clearQuick();

        for (int i = 0; i < count; ++i)
            if (const auto* k = bank[(size_t) i].load (std::memory_order_acquire))
                list.add (*k);
    });

    return list;
}

} // namespace kobu
