// Stress test of the rectangles' shared method table (it also runs under ThreadSanitizer):
// threads make rectangles, call their methods and drop them, so that the table is made by a
// first rectangle and deleted with a last one over and over while other threads use it.

#include "scripting/graphics/ScriptRectangle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace kobu::test
{

TEST (RectangleMethodTableStress, RectanglesComeAndGoOnSeveralThreads)
{
    constexpr int numThreads = 4, rounds = 3000;
    std::atomic<int> ready { 0 }, wrongResults { 0 }, calls { 0 };
    std::vector<std::thread> threads;

    for (int t = 0; t < numThreads; ++t)
    {
        threads.emplace_back ([&, t]
        {
            ready.fetch_add (1);

            while (ready.load() < numThreads)
                std::this_thread::yield();

            for (int i = 0; i < rounds; ++i)
            {
                const juce::var r (new ScriptingObjects::ScriptRectangle (0.0, 0.0, 10.0, 10.0));
                const juce::var x ((double) (t * rounds + i));
                const juce::var::NativeFunctionArgs call (r, &x, 1);
                const auto moved = r.getDynamicObject()->invokeMethod ("withX", call);
                calls.fetch_add (1);

                auto* result = dynamic_cast<RectangleDynamicObject*> (moved.getObject());

                if (result == nullptr || result->x != (double) x || result->width != 10.0)
                    wrongResults.fetch_add (1);
            }
        });
    }

    for (auto& th : threads)
        th.join();

    EXPECT_EQ (calls.load(), numThreads * rounds);
    EXPECT_EQ (wrongResults.load(), 0) << "every rectangle found its methods";
}

} // namespace kobu::test
