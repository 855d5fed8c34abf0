// Math.random and Math.randInt draw from one generator that every thread shares: draws made on
// several threads at once must each take their own step of the sequence, none lost or repeated.

#include "scripting/api/ApiClass.h"
#include "scripting/engine/MathClass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace kobu::test
{

TEST (ScriptMathRandomStress, ThreadsDrawingAtOnceShareOneSequence)
{
    using MathClass = KobuJavascriptEngine::RootObject::MathClass;

    constexpr int numThreads = 4;
    constexpr int drawsPerThread = 20000;
    const juce::int64 seed = 987654321;

    MathClass math;
    const auto randomSlot = math.findMethod ("random");
    ASSERT_TRUE (randomSlot.exists());

    MathClass::setRandomSeed (seed);

    std::vector<std::vector<juce::uint32>> drawn ((size_t) numThreads);
    std::vector<std::thread> threads;

    for (int t = 0; t < numThreads; ++t)
    {
        threads.emplace_back ([&, t]
        {
            auto& mine = drawn[(size_t) t];
            mine.reserve ((size_t) drawsPerThread);

            for (int i = 0; i < drawsPerThread; ++i)
            {
                // Half the threads go through the script method, half draw directly.
                if (t % 2 == 0)
                    mine.push_back ((juce::uint32) ((double) math.callFunction (randomSlot.index, nullptr, 0) * 4294967296.0));
                else
                    mine.push_back (MathClass::nextRandomBits());
            }
        });
    }

    for (auto& t : threads)
        t.join();

    std::vector<juce::uint32> all;

    for (auto& d : drawn)
        all.insert (all.end(), d.begin(), d.end());

    juce::Random reference (seed);
    std::vector<juce::uint32> expected;

    for (int i = 0; i < numThreads * drawsPerThread; ++i)
        expected.push_back ((juce::uint32) reference.nextInt());

    std::sort (all.begin(), all.end());
    std::sort (expected.begin(), expected.end());
    EXPECT_TRUE (all == expected) << "some draws were lost or repeated";
}

} // namespace kobu::test
