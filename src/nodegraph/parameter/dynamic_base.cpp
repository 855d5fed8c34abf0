/*
 * Keeps a parameter's range in two forms: the full range object, and five atomic numbers that a
 * sender on another thread can read as one consistent set. A sequence number guards the set: the
 * writer makes it odd, stores the numbers and makes it even again, and the reader retries until it
 * sees the same even number before and after.
 */
#include "nodegraph/parameter/dynamic_base.h"

#include "nodegraph/ranges/RangeHelpers.h"
#include "update/ReadWriteSpinLock.h"

namespace vantra::parameter
{

void dynamic_base::updateRange (const juce::ValueTree& parameterTree)
{
    range = RangeHelpers::getDoubleRange (parameterTree);
    publishScalingRange();
}

void dynamic_base::publishScalingRange() noexcept
{
    const ScalingRange r (range);
    // A plain load and store rather than an atomic increment, so only one thread may publish at a
    // time. From 4 the sequence goes to 5, then 6.
    const auto sequence = scalingSequence.load (std::memory_order_relaxed);

    scalingSequence.store (sequence + 1, std::memory_order_relaxed);
    // Without this fence a reader could see a new number while the sequence still looked
    // unchanged.
    std::atomic_thread_fence (std::memory_order_release);

    scalingStart.store (r.start, std::memory_order_relaxed);
    scalingEnd.store (r.end, std::memory_order_relaxed);
    scalingInterval.store (r.interval, std::memory_order_relaxed);
    scalingSkew.store (r.skew, std::memory_order_relaxed);
    scalingInverted.store (r.inverted, std::memory_order_relaxed);

    scalingSequence.store (sequence + 2, std::memory_order_release);
}

dynamic_base::ScalingRange dynamic_base::getScalingRange() const noexcept
{
    for (;;)
    {
        const auto before = scalingSequence.load (std::memory_order_acquire);

        if ((before & 1u) == 0)
        {
            ScalingRange r;
            r.start = scalingStart.load (std::memory_order_relaxed);
            r.end = scalingEnd.load (std::memory_order_relaxed);
            r.interval = scalingInterval.load (std::memory_order_relaxed);
            r.skew = scalingSkew.load (std::memory_order_relaxed);
            r.inverted = scalingInverted.load (std::memory_order_relaxed);

            std::atomic_thread_fence (std::memory_order_acquire);

            // A reader that began at 4 and now finds 5 or 6 may hold a mix of old and new numbers,
            // so it starts again.
            if (scalingSequence.load (std::memory_order_relaxed) == before)
                return r;
        }

        // A write of five numbers on the message thread is under way.
        kobu::ReadWriteSpinLock::pause();
    }
}

} // namespace vantra::parameter
