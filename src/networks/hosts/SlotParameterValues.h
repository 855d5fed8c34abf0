#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace kobu
{

/** The last values of the parameters of the network that a host holds, for every thread.

    A load replaces the whole list (replace()) while other threads read and set its values,
    the host's own parameter thread among them, which may be its audio thread and so never
    waits. A reader sees the list before the load or the one after it, never a mix: the count
    and a value read together belong to one list, and a value set for the list before never
    lands in the one after.

    The list lives in two banks of fixed size: a load writes the bank that readers do not use
    and then switches to it. Each place carries the number of the list it belongs to, so that
    a reader or a setter that met the switch reads again, at most maxReads times: one that met
    a load on every read (loads that come faster than it reads) gives up and reads as past the
    end of the list (get() answers 0, set() keeps nothing and answers false), so that a reader
    on the audio thread never spins waiting for the loads to stop.

    @code
    values.replace (defaults);          // the thread that loads
    values.set (2, 0.5f);               // any thread
    auto v = values.get (2);            // any thread
    @endcode

    Threads: replace() from one thread at a time (the host's loading lock keeps them apart);
    the rest from any thread. Nothing but toArray() allocates, and nothing waits, locks or
    retries without bound.
*/
class SlotParameterValues
{
public:
    /** The most parameters a list holds. */
    static constexpr int capacity = 256;

    SlotParameterValues() noexcept;

    /** Makes the values the list (at most capacity of them). */
    void replace (const juce::Array<float>& values) noexcept;

    /** The number of values in the list. */
    int size() const noexcept                               { return (int) (state.load (std::memory_order_acquire) & countMask); }

    /** How often a reader reads the list before it gives up. */
    static constexpr int maxReads = 4;

    /** The value at the index, 0 past the end of the list. */
    float get (int index) const noexcept;

    /** Sets the value at the index of the list; false past its end. A setter that meets
        another setting the same place keeps the other's value, which counts as the later one.
    */
    bool set (int index, float value) noexcept;

    /** The list as it is now. */
    juce::Array<float> toArray() const;

private:
    static constexpr uint64_t countMask = 0xffff;

    // state: the list's number (bits 32 and up), its bank (bit 16) and its count (below).
    static uint32_t listOf (uint64_t s) noexcept             { return (uint32_t) (s >> 32); }
    static int bankOf (uint64_t s) noexcept                  { return (int) ((s >> 16) & 1); }

    // A place: the number of its list (bits 32 and up) and the value's bits.
    static uint64_t makePlace (uint32_t list, float value) noexcept;
    static float valueOf (uint64_t place) noexcept;

    /** The state and the place of the index in its list; false past the end. */
    bool findPlace (int index, uint64_t& s, uint64_t& place) const noexcept;

    std::atomic<uint64_t> state { 0 };
    std::array<std::atomic<uint64_t>, (size_t) capacity> banks[2];

    JUCE_DECLARE_NON_COPYABLE (SlotParameterValues)
};

} // namespace kobu
