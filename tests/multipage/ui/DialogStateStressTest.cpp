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

// The state's jobs have just finished, and the job thread has posted the step that tells the
// dialogs, when the state shuts down on another thread: the message thread walks the list of
// dialogs for that step while the shut-down clears it.
TEST (MultipageDialogStress, AStateShutDownElsewhereWhileItsFinishedJobsReachTheDialogs)
{
    struct QuickJob : public State::Job
    {
        using State::Job::Job;
        juce::Result run() override     { return juce::Result::ok(); }
    };

    const auto description = juce::JSON::parse (R"({"Children": [{"Type": "List"}]})");

    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE (round);

        State::Ptr state (new State (description));
        auto dialog = std::make_unique<Dialog> (description, *state);

        std::atomic<int> finishes { 0 };
        dialog->finishCallback = [&] { ++finishes; };

        state->addJob (new QuickJob (*state, {}));

        // The job thread posts its finishing step as it ends; nothing is dispatched meanwhile.
        const auto deadline = juce::Time::getMillisecondCounter() + 10000;

        while (state->isThreadRunning() && juce::Time::getMillisecondCounter() < deadline)
            juce::Thread::sleep (1);

        ASSERT_FALSE (state->isThreadRunning()) << "the job thread did not end within 10 s";

        std::thread other ([&] { state->shutDown(); });
        kobu::test::dispatchPendingMessages();
        other.join();

        ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the finish callback", [&] { return finishes.load() > 0; }));
        kobu::test::dispatchPendingMessages();
        EXPECT_EQ (finishes.load(), 1);
        EXPECT_EQ (state->getNumDialogs(), 0);

        dialog.reset();
    }
}

// A job reports its status from the "Tasks" thread, again and again, while dialogs of its
// state come and go on the message thread: each report repaints the dialogs that are there
// (walking the list that the dialogs join and leave), and a repaint posted for a dialog that
// went meanwhile is skipped.
TEST (MultipageDialogStress, JobReportsRepaintTheDialogsWhileDialogsComeAndGo)
{
    struct ReportingJob : public State::Job
    {
        using State::Job::Job;

        juce::Result run() override
        {
            // Each report posts a repaint per dialog: reports without a bound would post faster
            // than a loaded message thread delivers, and its dispatch of what is pending would
            // never end. The test hands out reports as it goes.
            while (! stop.load() && ! state.threadShouldExit())
            {
                if (allowance.load() > 0)
                {
                    --allowance;
                    setStatusMessage ("Working " + juce::String (++reports));
                }

                juce::Thread::yield();
            }

            return juce::Result::ok();
        }

        std::atomic<bool> stop { false };
        std::atomic<int> reports { 0 }, allowance { 0 };
    };

    const auto description = juce::JSON::parse (R"({"Children": [{"Type": "List"}]})");
    State::Ptr state (new State (description));
    auto* job = new ReportingJob (*state, {});
    State::Job::Ptr jobPtr (job);
    state->addJob (jobPtr);

    for (int round = 0; round < 200; ++round)
    {
        job->allowance += 5;
        auto dialog = std::make_unique<Dialog> (description, *state);
        dialog->setSize (200, 100);
        kobu::test::dispatchPendingMessages();

        // Half of the dialogs go while repaints for them may still be on their way.
        if (round % 2 == 0)
            kobu::test::dispatchPendingMessages();
    }

    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the job to report", [job] { return job->reports.load() > 100; }));

    job->stop = true;
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the job to end", [&state] { return ! state->isThreadRunning(); }));
    kobu::test::dispatchPendingMessages();
    EXPECT_EQ (state->getNumDialogs(), 0);
    state->shutDown();
}

} // namespace kobu::multipage::test
