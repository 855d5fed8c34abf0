// The plotter's audio side: pushes keep the newest values in order, wrap around the ring and
// never touch the heap; a push that finds the ring being read never waits: its values are
// written with the next push.

#include "ui/widgets/Plotter.h"
#include "PlotterTestModulation.h"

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

        plotter.addValues (block.data(), 0, 64);
        plotter.addValues (block.data(), 10, 54);     // 10 ... 63 after 0 ... 63: wraps
        plotter.addValues (nullptr, 0, 10);
        plotter.addValues (block.data(), 0, 0);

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

TEST (PlotterRealtime, APushThatFindsTheRingBeingReadIsHeldBackWithoutWaiting)
{
    Plotter plotter (16);
    const float values[] = { 0.25f, 0.5f, 0.75f };

    {
        Plotter::ScopedReader reading (plotter);
        test::ScopedAllocationCounter allocations;
        ScopedRealtimeContext realtime;
        plotter.addValues (values, 0, 3);

        if (test::ScopedAllocationCounter::canCount())
        {
            EXPECT_EQ (allocations.getCount(), 0);
        }
    }

    EXPECT_EQ (plotter.getNumPushedValues(), 0) << "not written while the ring was read";

    // The next push that gets the ring writes the held-back values first.
    {
        ScopedRealtimeContext realtime;
        plotter.addValues (values, 1, 2);
    }

    EXPECT_EQ (plotter.getNumPushedValues(), 5);
    EXPECT_EQ (plotter.getNumSupersededValues(), 0);

    std::vector<float> latest (5);
    ASSERT_EQ (plotter.copyLatestValues (latest.data(), 5), 5);
    EXPECT_EQ (latest, (std::vector<float> { 0.25f, 0.5f, 0.75f, 0.5f, 0.75f }));

    // Through the modulation that feeds it, as block computation pushes.
    {
        test::PlotterTestModulation modulation;
        modulation.setPlotter (&plotter);

        {
            test::ScopedAllocationCounter allocations;
            ScopedRealtimeContext realtime;
            modulation.pushToPlotter (values, 0, 2);

            if (test::ScopedAllocationCounter::canCount())
            {
                EXPECT_EQ (allocations.getCount(), 0);
            }
        }

        EXPECT_EQ (plotter.getNumPushedValues(), 7);
        EXPECT_EQ (plotter.getValueBefore (0), 0.5f);
    }

    // Values that met a clear went with the old ring.
    {
        Plotter::ScopedReader reading (plotter);
        plotter.addValues (values, 0, 1);
    }

    plotter.clear();
    plotter.addValues (values, 2, 1);
    EXPECT_EQ (plotter.getNumPushedValues(), 1);
    EXPECT_EQ (plotter.getValueBefore (0), 0.75f);
}

} // namespace kobu
