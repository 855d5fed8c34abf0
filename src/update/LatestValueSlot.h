#pragma once

#include "update/RealtimeContext.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace kobu
{

/** One value handed from a writer thread to a reader thread, where only the newest counts:
    the writer never waits, locks or allocates, a value it publishes replaces one that the
    reader has not taken, and the reader takes the newest value published since its last take.

    Three buffers take turns (a triple buffer): the writer fills its own buffer in place and
    publish() swaps it with the middle one; take() swaps the reader's buffer with the middle one
    when that holds a value published since. No buffer is ever copied or made anew, so a value
    type that holds its storage (a pre-sized array of values) is filled without allocating:
    assign its elements, never the whole array. What the reader leaves in its buffer comes
    back to the writer two turns later: a reader that moves the elements out leaves the writer
    empty elements to fill, and the writer then releases nothing either.

    One thread at a time writes and one thread at a time reads (they may change, when each new
    one is ordered after the one before, for example by a lock).

    @code
    LatestValueSlot<juce::Array<float>> levels (juce::Array<float> (0.0f, 0.0f));

    // audio thread
    levels.getWriteBuffer().set (0, left);
    levels.getWriteBuffer().set (1, right);
    levels.publish();

    // another thread
    if (auto* newest = levels.take())
        show (*newest);
    @endcode
*/
template <typename ValueType>
class LatestValueSlot
{
public:
    /** Three buffers, each a copy of the value (the shape that the writer fills in place). */
    explicit LatestValueSlot (const ValueType& initialValue = {})
        : buffers { initialValue, initialValue, initialValue }
    {
    }

    //==============================================================================
    /** The writer's buffer, to be filled before publish(). It holds what the reader left in it,
        or a value published before and replaced before it was taken.
    */
    ValueType& getWriteBuffer() noexcept KOBU_NONBLOCKING       { return buffers[(size_t) writeIndex]; }

    /** Makes the writer's buffer the newest value; a value published before and not taken yet
        is dropped (its buffer becomes the writer's).
    */
    void publish() noexcept KOBU_NONBLOCKING
    {
        writeIndex = (uint8_t) (middle.exchange ((uint8_t) (writeIndex | freshBit), std::memory_order_acq_rel) & indexMask);
    }

    /** Publishes as publish() does, after the function has finished the writer's buffer
        knowing whether the value replaces one that the reader has not taken: finish (buffer,
        replacesUntaken). The answer holds at the moment of the exchange: when the reader takes
        the old value in between, the function is called again with false (so it may be called
        more than once, and must only set what it decides).
    */
    template <typename FinishFunction>
    void publishReplacing (FinishFunction&& finish) noexcept KOBU_NONBLOCKING
    {
        auto current = middle.load (std::memory_order_acquire);

        for (;;)
        {
            finish (buffers[(size_t) writeIndex], (current & freshBit) != 0);

            // Only the reader changes the middle besides the writer, and only to take a fresh
            // value: a second try finds it taken and succeeds.
            if (middle.compare_exchange_strong (current, (uint8_t) (writeIndex | freshBit),
                                                std::memory_order_acq_rel, std::memory_order_acquire))
            {
                writeIndex = (uint8_t) (current & indexMask);
                return;
            }
        }
    }

    //==============================================================================
    /** True when a value was published since the reader's last take (any thread may ask). */
    bool hasNewValue() const noexcept                           { return (middle.load (std::memory_order_acquire) & freshBit) != 0; }

    /** The newest value published since the last take, or null when there is none. The buffer
        is the reader's until its next take: it may read it and move its contents out.
    */
    ValueType* take() noexcept
    {
        if (! hasNewValue())
            return nullptr;

        readIndex = (uint8_t) (middle.exchange (readIndex, std::memory_order_acq_rel) & indexMask);
        return &buffers[(size_t) readIndex];
    }

private:
    static constexpr uint8_t indexMask = 3, freshBit = 4;

    std::array<ValueType, 3> buffers;

    /** The index of the middle buffer, with freshBit while it holds a value not taken yet. */
    std::atomic<uint8_t> middle { 1 };
    uint8_t writeIndex = 0, readIndex = 2;

    LatestValueSlot (const LatestValueSlot&) = delete;
    LatestValueSlot& operator= (const LatestValueSlot&) = delete;
};

} // namespace kobu
