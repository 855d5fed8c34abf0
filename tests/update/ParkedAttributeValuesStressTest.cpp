// Four threads park rising values for their own attribute indexes while a taker takes what
// waits as fast as it can: each index arrives in the order it was parked (never an older
// value after a newer one), and the last value of each arrives (ThreadSanitizer sees no race).
// Two threads that park one index at once (among indexes of their own, which free and fill
// the places in front of it) leave it in one place: a take gives it once, never a value of
// either thread older than one given before, and the last take gives the newest.

#include "update/ParkedAttributeValues.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

namespace kobu::test
{

namespace
{
    /** Parks the value until it is kept. park() gives up when other threads keep changing the
        places it tries (it never waits for them), which two threads parking one index as fast
        as they can meet now and then on a loaded machine; a setter that must keep its value
        parks it again, as these do.
    */
    void keep (ParkedAttributeValues& parked, int index, float value)
    {
        while (! parked.park (index, value))
            std::this_thread::yield();
    }

    /** Runs setter (0 ... numSetters - 1), each on a thread of its own, while this thread calls
        takeAll() as fast as it can, then once more after the setters have ended.
    */
    template <typename SetterFunction, typename TakeFunction>
    void parkWhileTaking (int numSetters, SetterFunction&& setter, TakeFunction&& takeAll)
    {
        std::atomic<int> numSettersDone { 0 };
        std::vector<std::thread> setters;

        for (int s = 0; s < numSetters; ++s)
            setters.emplace_back ([&, s] { setter (s); numSettersDone.fetch_add (1); });

        while (numSettersDone.load() < numSetters)
            takeAll();

        for (auto& t : setters)
            t.join();

        takeAll();
    }
}

TEST (ParkedAttributeValuesStress, EveryIndexArrivesInOrderWithItsLastValue)
{
    constexpr int numSetters = 4, indexesPerSetter = 8, numValues = 20000;
    constexpr int numIndexes = numSetters * indexesPerSetter;

    ParkedAttributeValues parked;

    const auto setter = [&] (int s)
    {
        for (int v = 1; v <= numValues; ++v)
            for (int i = 0; i < indexesPerSetter; ++i)
                keep (parked, s * indexesPerSetter + i, (float) v);
    };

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

    parkWhileTaking (numSetters, setter, takeAll);

    EXPECT_EQ (numUnknown, 0);
    EXPECT_EQ (numOlder, 0) << "a value arrived after a newer one of its index, or twice";

    for (int i = 0; i < numIndexes; ++i)
        EXPECT_EQ (newest[(size_t) i], (float) numValues) << i;
}

TEST (ParkedAttributeValuesStress, TwoThreadsParkingOneIndexLeaveItInOnePlace)
{
    constexpr int numSetters = 2, ownIndexes = 3, numValues = 200000, sharedIndex = 0;
    constexpr int numIndexes = 1 + numSetters * ownIndexes;

    ParkedAttributeValues parked;

    // The shared index's values tell the setter and its count: count * 2 + setter.
    const auto setter = [&] (int s)
    {
        for (int v = 1; v <= numValues; ++v)
        {
            for (int i = 0; i < ownIndexes; ++i)
                keep (parked, 1 + s * ownIndexes + (v + i) % ownIndexes, (float) v);

            keep (parked, sharedIndex, (float) (v * numSetters + s));
        }
    };

    std::array<int, numSetters> lastCount {};
    int lastShared = 0, numGivenTwice = 0, numOlder = 0, numUnknown = 0;

    const auto takeAll = [&]
    {
        std::array<int, numIndexes> timesGiven {};

        parked.take ([&] (int index, float value)
        {
            if (! juce::isPositiveAndBelow (index, numIndexes))
            {
                ++numUnknown;
                return;
            }

            if (++timesGiven[(size_t) index] > 1)
                ++numGivenTwice;

            if (index != sharedIndex)
                return;

            const int v = (int) value, count = v / numSetters, setter = v % numSetters;

            if (count <= lastCount[(size_t) setter])
                ++numOlder;

            lastCount[(size_t) setter] = count;
            lastShared = v;
        });
    };

    parkWhileTaking (numSetters, setter, takeAll);

    EXPECT_EQ (numUnknown, 0);
    EXPECT_EQ (numGivenTwice, 0) << "one take gave an index twice";
    EXPECT_EQ (numOlder, 0) << "a setter's value arrived after a newer one of the same setter";
    EXPECT_EQ (lastShared / numSetters, numValues) << "the last take left an older value in place: " << lastShared;

    float waiting = 0.0f;
    EXPECT_FALSE (parked.find (sharedIndex, waiting)) << waiting;
}

} // namespace kobu::test
