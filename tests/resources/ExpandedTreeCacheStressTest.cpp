// The expanded-tree cache asked by many threads at once: each gets a whole tree of its own.

#include "ExpandedTreeCacheTestHelpers.h"

#include <atomic>
#include <thread>
#include <vector>

namespace kobu::test
{

using namespace expandedTreeCacheTest;

// Six threads ask one cache for two trees, compare the XML of each tree they get with the expected
// one, and then change their tree, so that any shared part would show as a wrong result later.
TEST (ExpandedTreeCacheStress, ThreadsAskingForTwoTreesAtOnceEachGetWholeTreesOfTheirOwn)
{
    ExpandedTreeCache cache;
    CountingExpander expand;
    const juce::ValueTree trees[] = { makeTree ("First"), makeTree ("Second") };
    const juce::MemoryBlock bytes[] = { compress (trees[0]), compress (trees[1]) };
    const juce::String expectedXml[] = { trees[0].toXmlString(), trees[1].toXmlString() };

    std::atomic<int> wrong { 0 };
    std::vector<std::thread> threads;

    for (int t = 0; t < 6; ++t)
    {
        threads.emplace_back ([&, t]
        {
            for (int i = 0; i < 150; ++i)
            {
                // Adding t makes neighbouring threads start on different trees: thread 0 begins
                // with the first, thread 1 with the second, and each then alternates.
                const int which = (t + i) % 2;
                auto tree = cache.getCopy (which == 0 ? "first" : "second", bytes[which], expand);

                if (tree.toXmlString() != expectedXml[which])
                    ++wrong;

                // Each thread spoils its own tree, arrays included.
                tree.getProperty ("List").getArray()->add (t);
                tree.getChild (0).getChild (0).getProperty ("Values").getArray()->clear();
                tree.removeAllChildren (nullptr);
            }
        });
    }

    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ (wrong.load(), 0);
    // 6 x 150 = 900 calls may cause two expansions only, so threads that miss the same tree
    // together must not each expand it.
    EXPECT_EQ (expand.count->load(), 2);
}

} // namespace kobu::test
