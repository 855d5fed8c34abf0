// The queue without an upper bound that grows off the pushing threads: it keeps the order of
// the pushes, links the segments that were made ready, reuses the ones it emptied, and pushes
// into ready room without touching the heap; a push that finds no room fails unless the
// thread may allocate.

#include "update/GrowingLockfreeQueue.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kobu::test
{

TEST (GrowingLockfreeQueue, KeepsTheOrderAcrossSegmentsAndReusesTheEmptiedOnes)
{
    // A first segment of 4, further ones of 3, two of them ready.
    GrowingLockfreeQueue<int> queue (4, 3, 2);
    ASSERT_EQ (queue.getNumSegments(), 3);

    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE (round);

        // 4 + 3 + 3 fit into the ready room of the first round; the eleventh finds none. The
        // room made ready after it holds the eleventh too.
        const int numFitting = round == 0 ? 10 : 11;

        for (int i = 0; i < numFitting; ++i)
            ASSERT_TRUE (queue.push (i)) << i;

        if (round == 0)
        {
            EXPECT_FALSE (queue.push (10));
            EXPECT_EQ (queue.getNumRefusedPushes(), 1u);
        }

        EXPECT_EQ (queue.size(), (size_t) numFitting);

        int value = -1;

        for (int i = 0; i < numFitting; ++i)
        {
            ASSERT_TRUE (queue.pop (value));
            EXPECT_EQ (value, i);
        }

        EXPECT_FALSE (queue.pop (value));
        EXPECT_TRUE (queue.isEmpty());

        // The emptied segments are made ready again, and one more for the refused push; after
        // that no new ones are needed.
        queue.reserve();
        EXPECT_EQ (queue.getNumSegments(), 4);
        EXPECT_EQ (queue.getNumRefusedPushes(), 0u);
    }
}

TEST (GrowingLockfreeQueue, TheReadyRoomKeepsWhatTheBusiestIntervalNeeded)
{
    // Segments of 2, one ready. A burst of 9 pushes fills 2 + 2 and refuses 5; the room made
    // ready after it holds the whole burst, and stays ready through quieter intervals.
    GrowingLockfreeQueue<int> queue (2, 2, 1);
    const auto pushAndDrain = [&queue] (int n)
    {
        int numPushed = 0, value = 0;

        for (int i = 0; i < n; ++i)
            numPushed += queue.push (i) ? 1 : 0;

        while (queue.pop (value)) {}
        queue.reserve();
        return numPushed;
    };

    EXPECT_EQ (pushAndDrain (9), 4);
    EXPECT_EQ (pushAndDrain (1), 1);
    EXPECT_EQ (pushAndDrain (1), 1);

    {
        ScopedAllocationCounter heapCalls;
        EXPECT_EQ (pushAndDrain (9), 9);
        EXPECT_EQ (heapCalls.getCount(), 0);
    }
}

TEST (GrowingLockfreeQueue, AThreadThatMayAllocateGrowsItAndTheReadyRoomFollowsTheUse)
{
    GrowingLockfreeQueue<int> queue (2, 2, 0);

    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE (queue.push (i));

    EXPECT_FALSE (queue.push (2)) << "no segment is ready";

    for (int i = 2; i < 9; ++i)
        ASSERT_TRUE (queue.pushAllowingAllocation (i));

    int value = -1;

    for (int i = 0; i < 9; ++i)
    {
        ASSERT_TRUE (queue.pop (value));
        EXPECT_EQ (value, i);
    }

    // Four segments were linked since the last reserve: as many are made ready, and the same
    // number of pushes then fits without a new segment and without the heap.
    queue.reserve();
    const auto numSegments = queue.getNumSegments();

    {
        ScopedAllocationCounter heapCalls;

        for (int i = 0; i < 10; ++i)
            ASSERT_TRUE (queue.push (i)) << i;

        EXPECT_EQ (heapCalls.getCount(), 0);
    }

    EXPECT_EQ (queue.getNumSegments(), numSegments);
}

TEST (GrowingLockfreeQueue, ElementsThatOwnMemoryAreMovedInAndOut)
{
    // Segments of one hold exactly one: the first one and the one made ready, two in all.
    GrowingLockfreeQueue<std::shared_ptr<int>> queue (1, 1, 1);
    std::vector<std::shared_ptr<int>> in;

    for (int i = 0; i < 2; ++i)
    {
        in.push_back (std::make_shared<int> (i));
        ASSERT_TRUE (queue.push (in.back())) << i;
    }

    auto extra = std::make_shared<int> (2);
    EXPECT_FALSE (queue.push (std::move (extra)));
    ASSERT_NE (extra, nullptr) << "a push that fails leaves the element alone";

    std::shared_ptr<int> out;

    for (int i = 0; i < 2; ++i)
    {
        ASSERT_TRUE (queue.pop (out));
        EXPECT_EQ (out, in[(size_t) i]);
    }

    out.reset();

    // The queue keeps no copy of what it handed out.
    for (const auto& p : in)
        EXPECT_EQ (p.use_count(), 1);
}

} // namespace kobu::test
