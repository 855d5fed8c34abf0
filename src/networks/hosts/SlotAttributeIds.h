#pragma once

#include "networks/hosts/SlotParameterValues.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace kobu
{

/** The attribute ids of a host that loads networks (its own fixed ones, then one per network
    parameter), for every thread.

    A load replaces the whole list (replace()) while other threads look ids up by index or by
    name, the host's own parameter thread among them, which may be its audio thread and so
    never waits. A reader sees the list before the load or the one after it, never a mix.

    The list lives in two banks of fixed size, switched whole as SlotParameterValues switches
    its values: a load writes the bank that readers do not use and then switches to it. A bank
    holds pointers to identifiers that the list keeps for its whole life (one for each name it
    was ever given), so that whatever a reader meets is an identifier that lives. A reader reads
    the list's state before and after it reads the bank, and reads again when a load came
    between, at most SlotParameterValues::maxReads times: one that met a load on every read
    reads as past the end of a list (the null identifier, -1), never spinning on the audio
    thread.

    Threads: replace() from one thread at a time (the host's loading thread); the rest from any
    thread. Nothing but replace() and toArray() allocates, and nothing waits or locks.
*/
class SlotAttributeIds
{
public:
    /** The most ids a list holds: the host's own and a network's largest parameter list. */
    static constexpr int capacity = SlotParameterValues::capacity + 32;

    SlotAttributeIds() noexcept;

    /** Makes the ids the list (at most capacity of them). */
    void replace (const juce::Array<juce::Identifier>& ids);

    /** The number of ids in the list. */
    int size() const noexcept                               { return (int) (state.load (std::memory_order_acquire) & countMask); }

    /** The id at the index, the null identifier past the end of the list. */
    juce::Identifier operator[] (int index) const noexcept;

    /** The index of the first place that holds the id, or -1. */
    int indexOf (const juce::Identifier& id) const noexcept;

    /** The list as it is now. */
    juce::Array<juce::Identifier> toArray() const;

private:
    static constexpr uint64_t countMask = 0xffff;

    static int bankOf (uint64_t s) noexcept                  { return (int) ((s >> 16) & 1); }

    /** The kept identifier equal to the id, added when there is none yet (loading thread). */
    const juce::Identifier* keep (const juce::Identifier& id);

    /** Calls read (bank, count) until the list did not change meanwhile; false when it changed
        on every read.
    */
    template <typename Reader>
    bool readWhole (Reader&& read) const noexcept;

    // state: the list's number (bits 32 and up), its bank (bit 16) and its count (below).
    std::atomic<uint64_t> state { 0 };
    std::array<std::atomic<const juce::Identifier*>, (size_t) capacity> banks[2];
    juce::OwnedArray<juce::Identifier> kept;

    JUCE_DECLARE_NON_COPYABLE (SlotAttributeIds)
};

} // namespace kobu
