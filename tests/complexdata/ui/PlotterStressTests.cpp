// The plotter written on one thread while the message thread refreshes, paints, copies and
// resizes it: the writer claims the ring alone, so a reader never sees a block half written
// and a resize never meets a write. Run under ThreadSanitizer in the stress leg.

#include "ui/widgets/Plotter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace kobu
{

TEST (PlotterStress, PushesAgainstPaintsAndCopies)
{
    Plotter plotter (512);
    plotter.setSize (300, 50);

    constexpr int numBlocks = 4000;
    std::atomic<int> blocksPushed { 0 };

    // Every block holds one value, rising from block to block: a copy that mixes a new block
    // into an old one shows as a fall. A block that meets a reader is dropped, and on a busy
    // machine a reader can be held up inside the ring for all of them: the writer goes on until
    // one was taken.
    std::thread writer ([&]
    {
        std::vector<float> block (37);

        for (int b = 1; b <= numBlocks || plotter.getNumPushedValues() == 0; ++b)
        {
            std::fill (block.begin(), block.end(), (float) b);
            plotter.pushValues (block.data(), 0, (int) block.size());
            blocksPushed.store (b);
        }
    });

    std::vector<float> copy (512);
    juce::Image image (juce::Image::ARGB, 300, 50, true);
    int rounds = 0;

    while (blocksPushed.load() < numBlocks || rounds == 0)
    {
        plotter.refresh();

        {
            juce::Graphics g (image);
            plotter.paint (g);
        }

        const int n = plotter.copyLatestValues (copy.data(), (int) copy.size());

        for (int i = 1; i < n; ++i)
            ASSERT_LE (copy[(size_t) i - 1], copy[(size_t) i]) << "at " << i;

        ++rounds;
    }

    writer.join();
    EXPECT_GT (plotter.getNumPushedValues(), 0);
    EXPECT_GE (plotter.getValueBefore (0), 1.0f);
}

TEST (PlotterStress, PushesAgainstTheMenusLengths)
{
    Plotter plotter;
    plotter.setSize (200, 50);

    std::atomic<bool> done { false };

    std::thread writer ([&]
    {
        std::vector<float> block (64, 0.5f);

        while (! done.load())
            plotter.pushValues (block.data(), 0, (int) block.size());
    });

    const int lengths[] = { 2, 4, 1 };

    for (int round = 0; round < 300; ++round)
    {
        const int seconds = lengths[round % 3];
        plotter.performMenuAction (seconds);
        plotter.refresh();

        const auto kept = plotter.getNumValuesKept();
        ASSERT_EQ (kept, seconds * Plotter::valuesPerSecond);
        ASSERT_TRUE (plotter.getValueBefore (kept - 1) == 0.0f || plotter.getValueBefore (kept - 1) == 0.5f);
    }

    done.store (true);
    writer.join();
}

} // namespace kobu
