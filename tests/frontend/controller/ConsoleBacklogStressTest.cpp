// The console's bounded backlog under threads: many threads add messages while the message
// thread takes them, and each thread's messages stay in their order. Runs again under
// ThreadSanitizer.

#include "frontend/controller/MainController.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace kobu::test
{

TEST (ConsoleBacklogStress, ManyThreadsAddWhileTheMessageThreadTakes)
{
    MainController mc;
    auto& console = mc.getConsoleHandler();
    constexpr int numThreads = 4;
    constexpr int perThread = MainController::CodeHandler::maxNumMessages;

    std::vector<std::thread> threads;

    for (int t = 0; t < numThreads; ++t)
    {
        threads.emplace_back ([&console, t]
        {
            for (int i = 0; i < perThread; ++i)
                console.addConsoleMessage (juce::String (t * perThread + i), MainController::CodeHandler::Error, nullptr);
        });
    }

    // Each thread's messages stay in their order, whatever is dropped.
    int last[numThreads] = { -1, -1, -1, -1 };
    bool inOrder = true;
    int numTaken = 0;

    auto take = [&]
    {
        console.takeMessages ([&] (const MainController::CodeHandler::ConsoleMessage& m)
        {
            const auto value = m.text.getIntValue();
            auto& previous = last[value / perThread];
            inOrder = inOrder && value > previous;
            previous = value;
            ++numTaken;
        });
    };

    for (int i = 0; i < 50; ++i)
        take();

    for (auto& t : threads)
        t.join();

    take();

    EXPECT_TRUE (inOrder);
    EXPECT_GE (numTaken, MainController::CodeHandler::maxNumMessages);
    EXPECT_LE (numTaken, numThreads * perThread);
    EXPECT_EQ (console.getNumWaitingMessages(), 0);
}

} // namespace kobu::test
