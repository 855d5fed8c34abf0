// The plotter written on one thread while the message thread refreshes, paints, copies,
// resizes and deletes it: the writer claims the ring alone, so a reader never sees a block
// half written, a resize never meets a write and no value is lost; a plotter that goes is
// unlinked from its modulation before it is freed. Run under ThreadSanitizer in the stress leg.

#include "ui/widgets/Plotter.h"
#include "PlotterTestModulation.h"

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
    // into an old one shows as a fall. A block that meets a reader is held back and written
    // with a later one; after the writer's last block one more, pushed when nobody reads,
    // brings in what was held back. Every value is then in the ring or was superseded by
    // newer ones while the ring was read.
    std::thread writer ([&]
    {
        std::vector<float> block (37);

        for (int b = 1; b <= numBlocks; ++b)
        {
            std::fill (block.begin(), block.end(), (float) b);
            plotter.addValues (block.data(), 0, (int) block.size());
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

    const float last = (float) numBlocks + 1.0f;
    plotter.addValues (&last, 0, 1);

    EXPECT_EQ (plotter.getNumPushedValues() + plotter.getNumSupersededValues(), (int64_t) numBlocks * 37 + 1);
    ASSERT_EQ (plotter.copyLatestValues (copy.data(), (int) copy.size()), 512);
    EXPECT_EQ (copy[511], last);

    for (int i = 0; i < 511; ++i)
        ASSERT_EQ (copy[(size_t) i], (float) (numBlocks - (510 - i) / 37)) << "the latest values in order, at " << i;
}

TEST (PlotterStress, PlottersGoWhileTheirModulationPushes)
{
    // A plotter tile closed while its modulator plays: the plotter unlinks itself, waiting
    // for a push that is running, before any of it is freed.
    test::PlotterTestModulation modulation;
    std::atomic<bool> done { false };

    std::thread audio ([&]
    {
        std::vector<float> block (32, 0.5f);

        while (! done.load())
            modulation.pushToPlotter (block.data(), 0, (int) block.size());
    });

    for (int round = 0; round < 100; ++round)
    {
        auto plotter = std::make_unique<Plotter> (64);
        modulation.setPlotter (plotter.get());

        const auto deadline = juce::Time::getMillisecondCounter() + 10000;

        while (plotter->getNumPushedValues() == 0)
        {
            ASSERT_LT (juce::Time::getMillisecondCounter(), deadline) << "no value reached the plotter in round " << round;
            std::this_thread::yield();
        }

        plotter.reset();
        ASSERT_EQ (modulation.getPlotter(), nullptr) << "round " << round;
    }

    done.store (true);
    audio.join();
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
            plotter.addValues (block.data(), 0, (int) block.size());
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
