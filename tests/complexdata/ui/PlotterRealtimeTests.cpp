// The plotter's audio side: pushes keep the newest values in order, wrap around the ring and
// never touch the heap; a push that finds the ring being read is dropped, never waits.

#include "ui/widgets/Plotter.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace kobu
{

TEST (PlotterRealtime, PushesKeepTheNewestValuesInOrderWithoutTouchingTheHeap)
{
    Plotter plotter (100);
    std::vector<float> block (64);
    std::iota (block.begin(), block.end(), 0.0f);

    {
        test::ScopedAllocationCounter allocations;
        ScopedRealtimeContext realtime;

        plotter.pushValues (block.data(), 0, 64);
        plotter.pushValues (block.data(), 10, 54);     // 10 ... 63 after 0 ... 63: wraps
        plotter.pushValues (nullptr, 0, 10);
        plotter.pushValues (block.data(), 0, 0);

        if (test::ScopedAllocationCounter::canCount())
        {
            EXPECT_EQ (allocations.getCount(), 0);
        }
    }

    EXPECT_EQ (plotter.getNumPushedValues(), 118);
    EXPECT_EQ (plotter.getValueBefore (0), 63.0f);
    EXPECT_EQ (plotter.getValueBefore (53), 10.0f);
    EXPECT_EQ (plotter.getValueBefore (54), 63.0f);
    EXPECT_EQ (plotter.getValueBefore (100), 0.0f);    // older than the ring

    std::vector<float> latest (200);
    ASSERT_EQ (plotter.copyLatestValues (latest.data(), 200), 100);
    EXPECT_EQ (latest[0], 18.0f);
    EXPECT_EQ (latest[99], 63.0f);
}

TEST (PlotterRealtime, APushThatFindsTheRingBeingReadIsDroppedWithoutWaiting)
{
    Plotter plotter (16);
    const float values[] = { 0.25f, 0.5f, 0.75f };

    {
        Plotter::ScopedReader reading (plotter);
        ScopedRealtimeContext realtime;
        plotter.pushValues (values, 0, 3);
    }

    EXPECT_EQ (plotter.getNumPushedValues(), 0) << "the block was dropped";
    EXPECT_EQ (plotter.getValueBefore (0), 0.0f);

    {
        ScopedRealtimeContext realtime;
        plotter.pushValues (values, 1, 2);
    }

    EXPECT_EQ (plotter.getNumPushedValues(), 2);
    EXPECT_EQ (plotter.getValueBefore (0), 0.75f);
    EXPECT_EQ (plotter.getValueBefore (1), 0.5f);
}

} // namespace kobu
