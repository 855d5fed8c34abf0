#pragma once

#include "update/RealtimeContext.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace vantra
{

/** The parameter values that other threads set for a network while the audio thread renders
    it, kept for the audio thread, which gives them to the network at the start of its next
    block: so no thread but the one that renders a node writes its state.

    Each parameter below the capacity (every parameter of a network that a host loads) has one
    place, which holds the value set last (an older value that the audio thread has not taken
    yet is replaced, never queued), and one bit that marks it as waiting.

    @code
    if (values.canHold (index) && setOnAnotherThread)
        values.hand (index, value);                  // any thread
    ...
    values.take ([&] (int i, double v) { node.setParameter (i, v); });   // the audio thread
    @endcode

    Threads: hand() from any number of threads at once; take() and clear() from the thread that
    renders the network (or one that keeps it from rendering). Nothing allocates, waits or
    locks.
*/
class HandedParameterValues
{
public:
    /** The number of parameters that can wait: as many as a host keeps the values of (a
        network with more is refused when it loads).
    */
    static constexpr int capacity = 256;

    HandedParameterValues() noexcept
    {
        for (auto& p : places)
        {
            p.value.store (0.0, std::memory_order_relaxed);
            p.numHanded.store (0, std::memory_order_relaxed);
            p.numTaken.store (0, std::memory_order_relaxed);
        }
    }

    static constexpr bool canHold (int index) noexcept     { return index >= 0 && index < capacity; }

    /** Keeps the value for the parameter; the index must be one that canHold(). */
    void hand (int index, double value) noexcept KOBU_NONBLOCKING
    {
        auto& p = places[(size_t) index];
        p.value.store (value, std::memory_order_release);
        p.numHanded.fetch_add (1, std::memory_order_acq_rel);
        markWaiting (index);
    }

    /** True while a value waits (a snapshot). */
    bool hasValues() const noexcept
    {
        for (const auto& w : waiting)
            if (w.load (std::memory_order_acquire) != 0)
                return true;

        return false;
    }

    /** Calls setter (index, value) for each waiting value, in the order of the parameters. A
        value counts as waiting (getWaitingValue()) until the setter has given it; one handed
        meanwhile waits for the next call.
    */
    template <typename Setter>
    void take (Setter&& setter) noexcept KOBU_NONBLOCKING
    {
        for (int word = 0; word < numWords; ++word)
        {
            auto mask = waiting[(size_t) word].exchange (0, std::memory_order_acq_rel);

            for (int i = word * 64; mask != 0; ++i, mask >>= 1)
            {
                if ((mask & 1) == 0)
                    continue;

                auto& p = places[(size_t) i];
                const auto handed = p.numHanded.load (std::memory_order_acquire);
                setter (i, p.value.load (std::memory_order_acquire));
                p.numTaken.store (handed, std::memory_order_release);

                // A value handed after the count was read waits for the next call.
                if (p.numHanded.load (std::memory_order_acquire) != handed)
                    markWaiting (i);
            }
        }
    }

    /** The value handed last for the parameter, while it waits for take() to give it. */
    bool getWaitingValue (int index, double& value) const noexcept
    {
        if (! canHold (index))
            return false;

        const auto& p = places[(size_t) index];

        if (p.numHanded.load (std::memory_order_acquire) == p.numTaken.load (std::memory_order_acquire))
            return false;

        value = p.value.load (std::memory_order_acquire);
        return true;
    }

    /** Drops the waiting values (the network they were for has gone). The caller is the
        thread that takes them, or keeps it out.
    */
    void clear() noexcept
    {
        for (auto& w : waiting)
            w.store (0, std::memory_order_release);

        for (auto& p : places)
            p.numTaken.store (p.numHanded.load (std::memory_order_acquire), std::memory_order_release);
    }

private:
    // A parameter's place: the value handed last, and how many values were handed and taken.
    struct Place
    {
        std::atomic<double> value;
        std::atomic<uint32_t> numHanded, numTaken;
    };

    static constexpr int numWords = capacity / 64;

    void markWaiting (int index) noexcept
    {
        waiting[(size_t) (index / 64)].fetch_or (uint64_t (1) << (index % 64), std::memory_order_release);
    }

    std::array<Place, (size_t) capacity> places;

    // One bit per parameter: its value waits.
    std::array<std::atomic<uint64_t>, (size_t) numWords> waiting {};
};

} // namespace vantra
