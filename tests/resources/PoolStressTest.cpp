// Image pools of several plug-in instances loading on their own threads at once: they share
// the process-wide cache of decoded images, while the message thread delivers their change
// messages.

#include "PoolTestHelpers.h"

#include <atomic>
#include <thread>

namespace kobu::test
{

TEST (ImagePoolStress, PoolsOnSeveralThreadsShareEachDecodedImageOnce)
{
    TemporaryFolder temp;
    PoolTestController mc;

    constexpr int numImages = 6;
    constexpr int numThreads = 4;
    constexpr int numRounds = 40;

    juce::StringArray paths;

    for (int i = 0; i < numImages; ++i)
    {
        auto f = temp.getChildFile ("image" + juce::String (i) + ".png");
        writeImageFile (f, createNoiseImage (8 + i, 8, i));
        paths.add (f.getFullPathName());
    }

    // One pool per thread, as each plug-in instance has its own.
    juce::OwnedArray<ImagePool> pools;
    juce::OwnedArray<RecordingPoolListener> listeners;

    for (int t = 0; t < numThreads; ++t)
    {
        auto* pool = pools.add (new ImagePool (&mc, &mc.getProject()));
        pool->setUseSharedCache (true);
        pool->addListener (listeners.add (new RecordingPoolListener()));
    }

    std::atomic<int> numRunning { numThreads };
    std::vector<std::vector<const void*>> entriesSeen ((size_t) numThreads);
    std::vector<std::thread> threads;

    for (int t = 0; t < numThreads; ++t)
    {
        threads.emplace_back ([&, t]
        {
            for (int round = 0; round < numRounds; ++round)
            {
                for (int i = 0; i < numImages; ++i)
                {
                    PoolHelpers::Reference ref (&mc, paths[(round + i + t) % numImages], FileHandlerBase::Images);
                    auto handle = pools[t]->loadFromReference (ref, CacheWeak);

                    if (round == numRounds - 1)
                        entriesSeen[(size_t) t].push_back (handle.getEntry());
                }
            }

            --numRunning;
        });
    }

    EXPECT_TRUE (runMessageLoopUntil ("every loading thread to finish", [&] { return numRunning.load() == 0; }, 60000));

    for (auto& thread : threads)
        thread.join();

    dispatchPendingMessages();

    // Every image was decoded into one entry that all pools share.
    EXPECT_EQ (ImagePool::getNumEntriesInSharedCache(), numImages);

    for (int t = 0; t < numThreads; ++t)
    {
        auto sorted = entriesSeen[(size_t) t];
        std::sort (sorted.begin(), sorted.end());
        auto expected = entriesSeen[0];
        std::sort (expected.begin(), expected.end());

        EXPECT_EQ (sorted, expected) << t;
        EXPECT_FALSE (std::count (sorted.begin(), sorted.end(), nullptr) > 0);
    }
}

} // namespace kobu::test
