// Coalesced tasks: the children run one after the other in one job with one progress bar, the
// first failing child task ends the job, a child's condition value may skip it, plain child
// actions run while the job holds the message-thread lock.

#include "multipage/factory/ui/CoallascatedTask.h"
#include "multipage/factory/ui/DummyWait.h"
#include "multipage/factory/ui/ImmediateAction.h"
#include "multipage/ui/Dialog.h"
#include "multipage/ui/DialogPageBase.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>

namespace kobu::multipage::test
{

namespace coalescedTaskTests
{
    // Holds a dialog whose first page contains one CoallascatedTask "all" with the given children,
    // followed by a second, empty page. The tests read the outcome from the task itself and from
    // the collected log texts.
    struct CoalescedFixture
    {
        explicit CoalescedFixture (const juce::String& taskChildren, const juce::String& globalState = "{}")
            : description (juce::JSON::parse (R"({"GlobalState": )" + globalState + R"(, "Children": [{"Type": "List", "Children": [
                  {"Type": "CoallascatedTask", "ID": "all", "Text": "Install", "Children": [)" + taskChildren + R"(]}]}, {"Type": "List"}]})")),
              state (new State (description)),
              dialog (std::make_unique<Dialog> (description, *state))
        {
            // Registered before the page is built, so that messages sent while the task is created
            // and started reach the log as well.
            state->eventBroadcaster.addListener (*this, [] (CoalescedFixture& f, MessageType t, const juce::String& text)
            {
                // Other message types are dropped, so a text found in the log was sent as a
                // program status or an action event.
                if (t == MessageType::ProgramStatus || t == MessageType::ActionEvent)
                    f.log.add (text);
            }, false);

            // Builds the first page. Until this has run there is no element for task() to find.
            dialog->refreshCurrentPage();
        }

        ~CoalescedFixture()
        {
            // The dialog was constructed with a reference to the state, so it goes first; the
            // state is shut down afterwards and released last with its pointer.
            dialog.reset();
            state->shutDown();
        }

        // Gives nullptr if the page has no element "all" or if that element is of another type,
        // which is why the tests assert on the result before they use it.
        factory::CoallascatedTask* task()   { return dynamic_cast<factory::CoallascatedTask*> (dialog->findPageBaseForID ("all")); }
        // Also true before a job has been queued, so a wait on idle() needs a second sign that the
        // job really ran, such as the failed flag or a "Done" in the log.
        bool idle() const                   { return state->getNumPendingJobs() == 0 && ! state->isThreadRunning(); }

        // The order of these members matters: the state is built from the description, and the
        // dialog from both.
        juce::var description;
        State::Ptr state;
        std::unique_ptr<Dialog> dialog;
        juce::StringArray log;

        JUCE_DECLARE_WEAK_REFERENCEABLE (CoalescedFixture)
    };

    // A child action that does no work of its own; it notes whether it ran under the
    // message-thread lock and how often it ran.
    struct MessageThreadAction : public factory::ImmediateAction
    {
        using factory::ImmediateAction::ImmediateAction;

        juce::String getDescription() const override   { return "note()"; }

        juce::Result onAction() override
        {
            // JUCE answers true here on the message thread and on a thread that holds a
            // MessageManagerLock.
            underMessageLock = juce::MessageManager::existsAndIsLockedByCurrentThread();
            // Counted after the flag is stored: a test that sees runs reach 1 can rely on
            // underMessageLock being set already.
            ++runs;
            return juce::Result::ok();
        }

        // Both fields are atomic because the test polls them from its message loop while the
        // action may run on the job's thread.
        std::atomic<int> runs { 0 };
        std::atomic<bool> underMessageLock { false };
    };
}

using coalescedTaskTests::CoalescedFixture;

TEST (MultipageCoallascatedTask, TheFirstFailingChildTaskEndsTheJob)
{
    // The first wait succeeds, the second fails part of the way through its three steps, and the
    // third must therefore not be reached. The text input is no action and must not count as a
    // child.
    CoalescedFixture f (R"({"Type": "DummyWait", "ID": "a", "NumTodo": 2, "WaitTime": 4},
                           {"Type": "DummyWait", "ID": "b", "NumTodo": 3, "WaitTime": 4, "FailIndex": 1},
                           {"Type": "DummyWait", "ID": "c", "NumTodo": 2, "WaitTime": 4},
                           {"Type": "TextInput", "ID": "notAnAction"})");
    auto* task = f.task();
    ASSERT_NE (task, nullptr);
    EXPECT_EQ (task->childActions.size(), 3) << "the text input is left out";

    for (auto* child : task->childActions)
        EXPECT_TRUE (task->childInfo[child].forceHide) << "children take no room";

    // Both conditions are needed: the failed flag can be set while the thread is still winding
    // down, and idle() alone can hold before the job starts.
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the job to end", [&] { return f.idle() && task->getJob().failed.load(); }));
    // Delivers what was still queued when the wait ended, so that the log and the error page are
    // complete for the checks below.
    kobu::test::dispatchPendingMessages();

    EXPECT_TRUE (f.log.contains ("Perform child action a"));
    EXPECT_TRUE (f.log.contains ("Perform child action b"));
    EXPECT_FALSE (f.log.contains ("Perform child action c")) << "the third never runs";
    EXPECT_TRUE (f.log.contains ("Background task: CoallascatedTask")) << "the task names itself in the log";

    const auto errorLine = "ERROR: " + factory::DummyWait::getLostConnectionText();
    // Counted instead of searched for, because the failure passes through the child and the
    // enclosing task and must not be logged by both.
    EXPECT_EQ (std::count (f.log.begin(), f.log.end(), errorLine), 1) << "logged once";

    // The failing child has index 1 of 3 actions, which gives 1/3. Its own partly done steps are
    // not added to that value.
    EXPECT_NEAR (task->getJob().progressSlot().load(), 1.0 / 3.0, 1.0e-9) << "the bar stood at the second of three";
    EXPECT_EQ (f.dialog->getCurrentErrorPage(), task) << "the failure shows on the visible task";
    EXPECT_EQ (task->getModalHelpText(), factory::DummyWait::getLostConnectionText());
}

TEST (MultipageCoallascatedTask, ConditionValuesOfTheChildren)
{
    // The state holds false for the first two children. "off" is skipped for it, "inverted" runs
    // because SkipIfTrue turns the meaning round, and "unset" has no value in the state at all.
    CoalescedFixture f (R"({"Type": "DummyWait", "ID": "off", "NumTodo": 1, "WaitTime": 4},
                           {"Type": "DummyWait", "ID": "inverted", "SkipIfTrue": true, "NumTodo": 1, "WaitTime": 4},
                           {"Type": "DummyWait", "ID": "unset", "NumTodo": 1, "WaitTime": 4})",
                        R"({"off": false, "inverted": false})");
    // The "Done" line tells a finished job from one that has not begun, since idle() holds in both
    // cases.
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the job to finish", [&] { return f.idle() && f.log.contains ("Done"); }));
    kobu::test::dispatchPendingMessages();

    EXPECT_TRUE (f.log.contains ("Skip child action off"));
    EXPECT_TRUE (f.log.contains ("Perform child action inverted"));
    EXPECT_TRUE (f.log.contains ("Perform child action unset")) << "a missing value runs the child";
    auto* task = f.task();
    ASSERT_NE (task, nullptr);
    EXPECT_FALSE (task->getJob().failed.load());
    // A skipped child still counts towards the progress, so the bar ends at 1 although two of the
    // three children ran.
    EXPECT_DOUBLE_EQ (task->getJob().progress.load(), 1.0);
}

TEST (MultipageCoallascatedTask, PlainChildActionsRunUnderTheMessageThreadLock)
{
    // The task is built by hand so that a plain action can be one of its children.
    CoalescedFixture f ("");
    auto& d = *f.dialog;
    // With the trigger "OnCall" the task waits for the perform() call below, which leaves time to
    // add the child first.
    auto info = juce::JSON::parse (R"({"Type": "CoallascatedTask", "ID": "byHand", "EventTrigger": "OnCall", "Children": []})");
    auto task = std::make_unique<factory::CoallascatedTask> (d, 400, info);
    auto* plain = new coalescedTaskTests::MessageThreadAction (d, 400, juce::JSON::parse (R"({"EventTrigger": "OnCall"})"));
    // Put straight into childActions because the "Children" list of the description is empty.
    task->childActions.add (plain);
    d.currentPage->addFlexItem (*task);
    task->postInit();

    // Starts the job; the child then runs while the test's message loop keeps turning, which lets
    // the job obtain the lock.
    task->perform();
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the plain child to run", [&] { return plain->runs.load() == 1; }));
    EXPECT_TRUE (plain->underMessageLock.load());
    // The job must be over before the locally owned task is destroyed at the end of the test.
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the job to end", [&] { return f.idle(); }));
    EXPECT_FALSE (task->getJob().failed.load());

    // The task is destroyed before the fixture, being declared after it, so the page has to let go
    // of it first.
    d.currentPage->removeFlexItem (*task);
}

} // namespace kobu::multipage::test
