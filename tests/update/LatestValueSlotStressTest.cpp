// A writer publishes 100,000 values while a reader takes them as fast as it can: the reader
// never sees a half-written value or an older value after a newer one, and it gets the last
// value published (ThreadSanitizer sees no race).

#include "update/LatestValueSlot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace kobu::test
{

TEST (LatestValueSlotStress, AReaderGetsWholeValuesInOrderAndTheLastOne)
{
    /** Two halves that a torn read would tell apart. */
    struct Pair
    {
        int value = 0, negated = 0;
    };

    constexpr int numValues = 100000;
    LatestValueSlot<Pair> slot;
    std::atomic<bool> writing { true };

    std::thread writer ([&]
    {
        for (int i = 1; i <= numValues; ++i)
        {
            auto& buffer = slot.getWriteBuffer();
            buffer.value = i;
            buffer.negated = -i;
            slot.publish();
        }

        writing.store (false);
    });

    int newest = 0, numTaken = 0, torn = 0, older = 0;

    const auto takeOne = [&]
    {
        if (auto* p = slot.take())
        {
            ++numTaken;
            torn += p->value != -p->negated ? 1 : 0;
            older += p->value <= newest ? 1 : 0;
            newest = p->value;
        }
    };

    while (writing.load())
        takeOne();

    writer.join();
    takeOne(); // what the writer published after the reader's last take

    EXPECT_EQ (torn, 0);
    EXPECT_EQ (older, 0) << "a value taken twice, or after a newer one";
    EXPECT_EQ (newest, numValues);
    EXPECT_GT (numTaken, 0);
}

} // namespace kobu::test
