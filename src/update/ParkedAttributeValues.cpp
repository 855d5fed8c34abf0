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

// A place changes only by compare-and-swap: a failed one means that another thread changed it
// meanwhile (it parked or took a value there), and the park looks again. It never waits, and
// gives up only after more changes by others than a setter ever meets.
//
// A value for an index that does not wait yet first claims an empty place, then looks at every
// other place: where the index waits already, the value goes there and the claim is given up;
// another thread's claim of the index is dropped (that thread starts again). Of two threads that
// claim places for one index at once, at least one sees the other's claim, so at most one of
// the claims ever waits: an index never waits in two places, and the last value that reached
// its place is the one taken.
bool ParkedAttributeValues::park (int index, float value) noexcept
{
    if (index < 0 || index == std::numeric_limits<int>::max())
        return false;

    const auto wanted = makePlace (index, value);
    const auto claim = wanted | claimBit;
    int numChangesLeft = 256;

    while (numChangesLeft > 0)
    {
        if (replaceWaitingValue (index, wanted, numChangesLeft))
            return true;

        auto claimed = places.size();

        for (size_t i = 0; i < places.size(); ++i)
        {
            if (auto expected = emptyPlace; places[i].load() == emptyPlace && places[i].compare_exchange_strong (expected, claim))
            {
                claimed = i;
                break;
            }
        }

        if (claimed == places.size())
            return replaceWaitingValue (index, wanted, numChangesLeft);

        if (settleClaim (claimed, claim, numChangesLeft))
            return true;

        --numChangesLeft;
    }

    return false;
}

bool ParkedAttributeValues::replaceWaitingValue (int index, uint64_t wanted, int& numChangesLeft) noexcept
{
    for (auto& place : places)
    {
        auto p = place.load();

        while (isWaiting (p) && indexOf (p) == index)
        {
            if (place.compare_exchange_strong (p, wanted))
                return true;

            if (--numChangesLeft <= 0)
                return false;
        }
    }

    return false;
}

bool ParkedAttributeValues::settleClaim (size_t claimed, uint64_t claim, int& numChangesLeft) noexcept
{
    const int index = indexOf (claim);
    const auto giveUpClaim = [&]
    {
        // Another thread may have dropped it already.
        auto c = claim;
        places[claimed].compare_exchange_strong (c, emptyPlace);
    };

    for (size_t i = 0; i < places.size(); ++i)
    {
        if (i == claimed)
            continue;

        auto p = places[i].load();

        while (p != emptyPlace && indexOf (p) == index)
        {
            if (isWaiting (p))
            {
                if (places[i].compare_exchange_strong (p, claim & ~claimBit))
                {
                    giveUpClaim();
                    return true;
                }
            }
            else if (isClaimed (p) && places[i].compare_exchange_strong (p, emptyPlace))
            {
                break;
            }

            if (--numChangesLeft <= 0)
            {
                giveUpClaim();
                return false;
            }
        }
    }

    // Counted before it waits, so that hasValues() never misses a waiting value.
    numParked.fetch_add (1);

    if (auto c = claim; places[claimed].compare_exchange_strong (c, claim & ~claimBit))
        return true;

    // Another thread dropped the claim: it starts again.
    numParked.fetch_sub (1);
    return false;
}

bool ParkedAttributeValues::find (int index, float& value) const noexcept
{
    if (index < 0 || ! hasValues())
        return false;

    for (const auto& place : places)
    {
        if (const auto p = place.load(); isWaiting (p) && indexOf (p) == index)
        {
            value = valueOf (p);
            return true;
        }
    }

    return false;
}

} // namespace kobu
