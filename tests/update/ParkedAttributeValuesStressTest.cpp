// Four threads park rising values for their own attribute indexes while a taker takes what
// waits as fast as it can: each index arrives in the order it was parked (never an older
// value after a newer one), and the last value of each arrives (ThreadSanitizer sees no race).

#include "update/ParkedAttributeValues.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

namespace kobu::test
{

TEST (ParkedAttributeValuesStress, EveryIndexArrivesInOrderWithItsLastValue)
{
    constexpr int numSetters = 4, indexesPerSetter = 8, numValues = 20000;
    constexpr int numIndexes = numSetters * indexesPerSetter;

    ParkedAttributeValues parked;
    std::atomic<int> numSettersDone { 0 };

    std::vector<std::thread> setters;

    for (int s = 0; s < numSetters; ++s)
    {
        setters.emplace_back ([&, s]
        {
            for (int v = 1; v <= numValues; ++v)
                for (int i = 0; i < indexesPerSetter; ++i)
                    EXPECT_TRUE (parked.park (s * indexesPerSetter + i, (float) v));

            numSettersDone.fetch_add (1);
        });
    }

    std::array<float, numIndexes> newest {};
    int numOlder = 0, numUnknown = 0;

    const auto takeAll = [&]
    {
        parked.take ([&] (int index, float value)
        {
            if (! juce::isPositiveAndBelow (index, numIndexes))
            {
                ++numUnknown;
                return;
            }

            if (value <= newest[(size_t) index])
                ++numOlder;

            newest[(size_t) index] = value;
        });
    };

    while (numSettersDone.load() < numSetters)
        takeAll();

    for (auto& t : setters)
        t.join();

    takeAll();

    EXPECT_EQ (numUnknown, 0);
    EXPECT_EQ (numOlder, 0) << "a value arrived after a newer one of its index, or twice";

    for (int i = 0; i < numIndexes; ++i)
        EXPECT_EQ (newest[(size_t) i], (float) numValues) << i;
}

} // namespace kobu::test
