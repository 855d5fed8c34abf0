// The console keeps a bounded backlog: nobody may ever read it, so old messages make room for
// new ones instead of piling up for the lifetime of the instance.

#include "frontend/controller/MainController.h"

#include <gtest/gtest.h>

#include <thread>

namespace kobu::test
{

TEST (ConsoleBacklog, UnreadMessagesBeyondTheBoundDropTheOldest)
{
    MainController mc;
    auto& console = mc.getConsoleHandler();
    constexpr int numExtra = 100;
    constexpr int numAdded = MainController::CodeHandler::maxNumMessages + numExtra;

    std::thread ([&]
    {
        for (int i = 0; i < numAdded; ++i)
            console.addConsoleMessage (juce::String (i), MainController::CodeHandler::Message, nullptr);
    }).join();

    EXPECT_EQ (console.getNumWaitingMessages(), MainController::CodeHandler::maxNumMessages);

    std::vector<int> taken;
    console.takeMessages ([&] (const MainController::CodeHandler::ConsoleMessage& m) { taken.push_back (m.text.getIntValue()); });

    ASSERT_EQ ((int) taken.size(), MainController::CodeHandler::maxNumMessages);
    EXPECT_EQ (taken.front(), numExtra);
    EXPECT_EQ (taken.back(), numAdded - 1);
    EXPECT_TRUE (std::is_sorted (taken.begin(), taken.end()));
    EXPECT_EQ (console.getNumWaitingMessages(), 0);
}

} // namespace kobu::test
