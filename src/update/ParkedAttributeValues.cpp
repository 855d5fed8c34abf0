#include "update/ParkedAttributeValues.h"

#include <cstring>
#include <limits>

namespace kobu
{

ParkedAttributeValues::ParkedAttributeValues() noexcept
{
    for (auto& place : places)
        place.store (emptyPlace, std::memory_order_relaxed);
}

uint64_t ParkedAttributeValues::makePlace (int index, float value) noexcept
{
    uint32_t bits = 0;
    std::memcpy (&bits, &value, sizeof (bits));
    return ((uint64_t) (uint32_t) (index + 1) << 32) | bits;
}

float ParkedAttributeValues::valueOf (uint64_t place) noexcept
{
    const auto bits = (uint32_t) (place & 0xffffffffu);
    float value = 0.0f;
    std::memcpy (&value, &bits, sizeof (value));
    return value;
}

bool ParkedAttributeValues::park (int index, float value) noexcept
{
    if (index < 0 || index == std::numeric_limits<int>::max())
        return false;

    const auto wanted = makePlace (index, value);

    // A failed exchange means that another thread changed the place meanwhile (it parked or
    // took a value there): this thread looks again, never waits, and gives up only after
    // more changes by others than a setter ever meets.
    int numChangesLeft = 256;

    // Into the place that this index holds, or one that is empty (a taker may empty the index's
    // place meanwhile, and then it is taken again).
    const auto claim = [&] (std::atomic<uint64_t>& place, uint64_t p)
    {
        while (p == emptyPlace || indexOf (p) == index)
        {
            if (place.compare_exchange_strong (p, wanted, std::memory_order_acq_rel, std::memory_order_acquire))
            {
                if (p == emptyPlace)
                    numParked.fetch_add (1, std::memory_order_acq_rel);

                return true;
            }

            if (--numChangesLeft <= 0)
                return false;
        }

        return false;
    };

    // The index's own place first, so that an index never waits twice.
    for (auto& place : places)
    {
        const auto p = place.load (std::memory_order_acquire);

        if (p != emptyPlace && indexOf (p) == index)
        {
            if (claim (place, p))
                return true;

            break;
        }
    }

    for (auto& place : places)
    {
        if (numChangesLeft <= 0)
            return false;

        if (claim (place, place.load (std::memory_order_acquire)))
            return true;
    }

    return false;
}

bool ParkedAttributeValues::find (int index, float& value) const noexcept
{
    if (index < 0 || ! hasValues())
        return false;

    for (const auto& place : places)
    {
        if (const auto p = place.load (std::memory_order_acquire); p != emptyPlace && indexOf (p) == index)
        {
            value = valueOf (p);
            return true;
        }
    }

    return false;
}

} // namespace kobu
