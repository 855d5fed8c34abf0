// A state that shuts down on another thread than the message thread (its last reference let
// go elsewhere) while dialogs show it: each dialog hears of the end once, on the message
// thread, and a dialog that is gone by then is left alone.

#include "multipage/ui/Dialog.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace kobu::multipage::test
{

TEST (MultipageDialogStress, AStateShutDownOnAnotherThreadEndsItsDialogsOnTheMessageThread)
{
    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE (round);

        const auto description = juce::JSON::parse (R"({"Children": [{"Type": "List"}]})");
        State::Ptr state (new State (description));
        auto kept = std::make_unique<Dialog> (description, *state);
        auto closed = std::make_unique<Dialog> (description, *state);

        std::atomic<int> finishes { 0 }, offMessageThread { 0 }, closedFinishes { 0 };
        kept->finishCallback = [&]
        {
            if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
                ++offMessageThread;

            ++finishes;
        };
        closed->finishCallback = [&] { ++closedFinishes; };

        std::thread other ([&] { state->shutDown(); });
        other.join();

        // Closed before the message loop reaches the posted call.
        closed.reset();

        ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the finish callback", [&] { return finishes.load() > 0; }));
        kobu::test::dispatchPendingMessages();

        EXPECT_EQ (offMessageThread.load(), 0) << "the dialog's owner hears of the end on the message thread";
        EXPECT_EQ (finishes.load(), 1);
        EXPECT_EQ (closedFinishes.load(), 0) << "a dialog that is gone is not called";
        EXPECT_FALSE ((bool) kept->finishCallback) << "called once, then gone";

        kept.reset();
    }
}

} // namespace kobu::multipage::test
