// The plotter's audio side: pushes keep the newest values in order, wrap around the ring and
// never touch the heap.

#include "complexdata/ui/Plotter.h"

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

} // namespace kobu
