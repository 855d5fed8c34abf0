// Background tasks on dialog pages: "Next" waits for the jobs of "OnSubmit" tasks, a failing
// job keeps the page and offers a retry, the stop button cancels a running job, and a rebuilt
// page takes up the jobs it queued before.

#include "multipage/factory/ui/DummyWait.h"
#include "multipage/ui/Dialog.h"
#include "multipage/ui/DialogPageBase.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace kobu::multipage::test
{

namespace
{
    // A dialog whose first page holds the given tasks and whose second page, "done", is empty. A
    // move from page index 0 to 1 therefore shows that Next went through. The log keeps status and
    // action messages in the order of their arrival.
    struct TaskFixture
    {
        // The style goes through JSON::toString(), which adds the quotes and escapes what would
        // break the description. An empty style becomes an empty JSON string.
        explicit TaskFixture (const juce::String& pageChildren, const juce::String& style = {})
            : description (juce::JSON::parse (R"({"LayoutData": {"ConfirmClose": false, "Style": )" + juce::JSON::toString (style)
                                              + R"(}, "Children": [{"Type": "List", "Children": [)"
                                              + pageChildren + R"(]}, {"Type": "List", "ID": "done"}]})")),
              state (new State (description)),
              dialog (std::make_unique<Dialog> (description, *state))
        {
            state->eventBroadcaster.addListener (*this, [] (TaskFixture& f, MessageType t, const juce::String& text)
            {
                if (t == MessageType::ProgramStatus || t == MessageType::ActionEvent)
                    f.log.add (text);
            }, false);

            // The sheet is loaded before refreshCurrentPage() builds the page, so the elements
            // find it when they are made.
            if (style.isNotEmpty())
                dialog->loadStyleFromLayoutData();

            dialog->refreshCurrentPage();
        }

        // The dialog refers to the state and has to go first. A test that ends early, at a failed
        // ASSERT, also comes through here.
        ~TaskFixture()
        {
            dialog.reset();
            state->shutDown();
        }

        // Null for an unknown ID and for an element of another type. The element belongs to the
        // page, so the pointer is good only until the page is rebuilt and has to be fetched again
        // after that.
        factory::DummyWait* task (const juce::String& id)
        {
            return dynamic_cast<factory::DummyWait*> (dialog->findPageBaseForID (id));
        }

        // Asks for both, because an empty queue does not tell whether the thread has returned from
        // its last job.
        bool idle() const       { return state->getNumPendingJobs() == 0 && ! state->isThreadRunning(); }

        // The order counts: the state is built from the description, and the dialog from both.
        juce::var description;
        State::Ptr state;
        std::unique_ptr<Dialog> dialog;
        juce::StringArray log;

        JUCE_DECLARE_WEAK_REFERENCEABLE (TaskFixture)
    };

    // Reads the flag in the element's own layout record, not the visibility of the component.
    bool isShown (Dialog::PageBase& element, juce::Component& child)
    {
        return ! element.childInfo[&child].forceHide;
    }
}

TEST (MultipageBackgroundTask, NextWaitsForAnOnSubmitTask)
{
    TaskFixture f (R"({"Type": "DummyWait", "ID": "wait", "EventTrigger": "OnSubmit", "NumTodo": 3, "WaitTime": 5})");
    auto* task = f.task ("wait");
    ASSERT_NE (task, nullptr);
    EXPECT_FALSE (task->blocksNavigation() && f.state->getCurrentJob() != nullptr) << "nothing runs before Next";

    // This call starts the task and returns without changing the page. Both buttons stay off until
    // the job has ended.
    f.dialog->navigate (true);
    EXPECT_EQ (f.state->currentPageIndex, 0);
    EXPECT_FALSE (f.dialog->nextButton.isEnabled());
    EXPECT_FALSE (f.dialog->prevButton.isEnabled());

    // No second navigate() is needed: the end of the job moves the dialog on while the message
    // loop runs.
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the dialog to move on", [&] { return f.state->currentPageIndex == 1; }));
    EXPECT_TRUE (f.dialog->nextButton.isEnabled());
    EXPECT_TRUE (f.dialog->prevButton.isEnabled());
    EXPECT_TRUE (f.log.contains ("Background task: Dummy Wait"));

    // Back on the page, the rebuilt task takes up its finished job and does not hold the page.
    f.dialog->navigate (false);
    // Going back has built the page anew, so the earlier pointer must not be used any more.
    task = f.task ("wait");
    ASSERT_NE (task, nullptr);
    EXPECT_TRUE (task->isFinished());
    EXPECT_FALSE (task->blocksNavigation());
    // The index is read right after this call without running the message loop, so a finished task
    // lets Next through at once.
    f.dialog->navigate (true);
    EXPECT_EQ (f.state->currentPageIndex, 1);
}

// Three tasks run one after the other. The failure of "b" ends the run, which leaves "a" finished
// and "c" untouched.
TEST (MultipageBackgroundTask, TheSecondOfThreeFailsAndThePageStays)
{
    TaskFixture f (R"({"Type": "DummyWait", "ID": "a", "EventTrigger": "OnSubmit", "NumTodo": 1, "WaitTime": 4},
                      {"Type": "DummyWait", "ID": "b", "EventTrigger": "OnSubmit", "NumTodo": 5, "FailIndex": 3, "WaitTime": 4},
                      {"Type": "DummyWait", "ID": "c", "EventTrigger": "OnSubmit", "NumTodo": 1, "WaitTime": 4})");
    auto* a = f.task ("a");
    auto* b = f.task ("b");
    auto* c = f.task ("c");
    ASSERT_TRUE (a != nullptr && b != nullptr && c != nullptr);

    f.dialog->navigate (true);
    // The end of the thread and the error on the page are separate events, so the loop waits for
    // both. Waiting for one alone could read the other too early.
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the run to end", [&] { return f.idle() && f.dialog->getCurrentErrorPage() == b; }));
    kobu::test::dispatchPendingMessages();

    EXPECT_TRUE (a->isFinished());
    EXPECT_FALSE (b->isFinished());
    EXPECT_FALSE (c->isFinished());
    EXPECT_EQ (c->getJob().progress, 0.0) << "the third never ran";
    // The job stops at index 3 of the steps 0 to 4, and 3 / 4 is 0.75. The value is kept after the
    // failure.
    EXPECT_EQ (b->getJob().progress, 0.75);
    EXPECT_EQ (f.state->currentPageIndex, 0);
    EXPECT_EQ (b->getModalHelpText(), factory::DummyWait::getLostConnectionText());
    EXPECT_TRUE (f.log.contains ("ERROR: " + factory::DummyWait::getLostConnectionText()));
    // After a failure the retry button takes the place of the stop button.
    EXPECT_TRUE (isShown (*b, b->retryButton));
    EXPECT_FALSE (isShown (*b, b->stopButton));
    EXPECT_FALSE (f.dialog->nextButton.isEnabled()) << "an error page that is no OnCall task keeps Next off";
    EXPECT_TRUE (f.dialog->prevButton.isEnabled());
}

TEST (MultipageBackgroundTask, StopCancelsTheRunningJobAndRetryRunsItAgain)
{
    // Without an "EventTrigger" the job starts with the page. The high number of steps keeps it
    // from ending by itself before the test presses stop.
    TaskFixture f (R"({"Type": "DummyWait", "ID": "long", "NumTodo": 100000, "WaitTime": 10})");
    auto* task = f.task ("long");
    ASSERT_NE (task, nullptr);

    // Two waits, because the job can be the current one before the page has shown its stop button.
    // A click before that would not be one that the user can make.
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the job to run", [&] { return f.state->getCurrentJob() == task->job; }));
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the stop button", [&] { return isShown (*task, task->stopButton); }));

    // Stopping waits for the job to return; what the job and the button post is delivered here.
    task->stopButton.triggerClick();
    // triggerClick() only posts the click. The first round delivers it, and the second delivers
    // what its handling has posted.
    kobu::test::dispatchPendingMessages();
    kobu::test::dispatchPendingMessages();
    EXPECT_TRUE (isShown (*task, task->retryButton));
    EXPECT_FALSE (isShown (*task, task->stopButton));
    EXPECT_FALSE (f.state->isThreadRunning());
    EXPECT_TRUE (f.log.contains ("ERROR: This action was cancelled by the user"));
    // Stopping by hand counts as a failure: the page shows the error and the task can be retried.
    EXPECT_EQ (f.dialog->getCurrentErrorPage(), task);

    task->retryButton.triggerClick();
    kobu::test::dispatchPendingMessages();
    // The error goes away with the click on retry, before the job has to be running again.
    EXPECT_EQ (f.dialog->getCurrentErrorPage(), nullptr);
    // Compares with the task's own job, so it is the same task that runs again and not some other
    // job of the state.
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the job to run again", [&] { return f.state->getCurrentJob() == task->job; }));
    // The restarted job has many steps left, so it is stopped here and not left running into the
    // end of the test.
    f.state->stopJobs();
}

TEST (MultipageBackgroundTask, ConditionsAndTriggers)
{
    TaskFixture f (R"({"Type": "DummyWait", "ID": "off", "NumTodo": 1, "WaitTime": 4},
                      {"Type": "DummyWait", "ID": "later", "EventTrigger": "OnCall", "NumTodo": 1, "WaitTime": 4})");
    // The fixture has already built the page once while "off" had no value, which counts as on.
    // The refresh builds it again with the value false, and both pointers are fetched after that.
    f.state->setGlobalProperty ("off", false);
    f.dialog->refreshCurrentPage();

    auto* off = f.task ("off");
    auto* later = f.task ("later");
    ASSERT_TRUE (off != nullptr && later != nullptr);
    // Gives the loop time to finish a job that the first build may have queued and to deliver the
    // log lines, before the count of pending jobs is read.
    kobu::test::runMessageLoopFor (50);

    EXPECT_FALSE (off->active);
    EXPECT_TRUE (f.log.contains ("Skip deactivated action: Dummy Wait"));
    EXPECT_EQ (f.state->getNumPendingJobs(), 0) << "an OnCall task waits to be called";

    later->perform();
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the called task", [&] { return later->isFinished(); }));
}

// A job's log lines are sent from the job's thread and its end is posted from there: the end
// (the page's Next button back on, the failing task's page showing its error) must find every
// line that the job wrote before it. The loop here delivers what is posted one message at a
// time and leaves the log's own delivery to its usual pace, as the application's loop does.
TEST (MultipageBackgroundTask, TheEndOfAJobShowsOnlyWithEveryLineTheJobLogged)
{
    // The sign by which a case tells that its job has ended: Next is enabled again, or the dialog
    // shows the task as its error page.
    enum class End { nextIsOn, errorPageShows };

    // The entries in lines are the beginnings of log lines, so text that follows them, such as the
    // arguments of a call, does not matter.
    const struct
    {
        const char* name;
        const char* children;
        const char* element;
        End end;
        std::vector<juce::String> lines;
    } cases[] =
    {
        { "a lambda task of the page that calls an unbound function",
          R"({"Type": "LambdaTask", "ID": "call", "Text": "Call", "EventTrigger": "OnPageLoad", "Function": "notBound"})",
          "call", End::nextIsOn, { "Background task: ", "Call lambda call", "Firing custom callback: notBound - args: " } },
        { "a task run by Next that fails on its second step",
          R"({"Type": "DummyWait", "ID": "fails", "EventTrigger": "OnSubmit", "NumTodo": 2, "FailIndex": 1, "WaitTime": 4})",
          "fails", End::errorPageShows, { "ERROR: " + factory::DummyWait::getLostConnectionText() } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TaskFixture f (c.children);
        // Looked up without a cast to DummyWait, since the first case uses a LambdaTask.
        auto* element = f.dialog->findPageBaseForID (c.element);
        ASSERT_NE (element, nullptr);

        // The failing task waits for Next and is started here. The lambda task has started with
        // the page.
        if (c.end == End::errorPageShows)
            f.dialog->navigate (true);

        // No message has been dispatched since the start, so the posted end of the job cannot have
        // switched Next on yet, however fast the job was.
        ASSERT_FALSE (f.dialog->nextButton.isEnabled()) << "the job runs";

        const auto endShows = [&]
        {
            return c.end == End::nextIsOn ? f.dialog->nextButton.isEnabled() : f.dialog->getCurrentErrorPage() == element;
        };

        ASSERT_TRUE (kobu::test::runPostedMessagesUntil ("the end of the job to show", endShows));

        // The log is read directly after the end shows, with no further turn of the loop. A line
        // that arrives later than the end is missing here and fails the test.
        for (const auto& line : c.lines)
        {
            const auto logged = std::any_of (f.log.begin(), f.log.end(), [&] (const juce::String& l) { return l.startsWith (line); });
            EXPECT_TRUE (logged) << "missing \"" << line << "\" in: " << f.log.joinIntoString (" | ");
        }

        // The end can show while the job's thread is still returning, so the test waits for it
        // before the fixture is destroyed.
        ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the run to end", [&] { return f.idle(); }));
    }
}

// The retry and the stop button draw their icons in the "background" of their sheets; without
// one they keep their own colours.
TEST (MultipageBackgroundTask, TheButtonsTakeTheirColoursFromTheirSheets)
{
    // Finds the colour of a button's icon from a picture of 32 by 32 pixels, at scale 1 so that
    // (16, 16) is its centre.
    const auto colourOf = [] (juce::ShapeButton& b)
    {
        b.setBounds (0, 0, 32, 32);
        const auto image = b.createComponentSnapshot (b.getLocalBounds(), true, 1.0f);
        const auto centre = image.getPixelAt (16, 16);

        // The icons are outlines: the most opaque pixel of the picture has the icon's colour.
        juce::Colour strongest;

        // The default colour is fully transparent, so the first pixel with any opacity replaces
        // it. Among equally opaque pixels the first one stays.
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > strongest.getAlpha())
                    strongest = image.getPixelAt (x, y);

        return centre.getAlpha() > strongest.getAlpha() ? centre : strongest;
    };

    // The second style has no rule for the retry button, which therefore keeps white at an alpha
    // of 0.6, or 153 of 255. The stop button of the same case still follows its sheet.
    const struct { const char* style; juce::Colour retry, stop; } cases[] =
    {
        { ".retry-button { background: #ff0000; } .stop-button { background: #0000ff; }", juce::Colour (0xffff0000), juce::Colour (0xff0000ff) },
        { ".stop-button { background: #00ff00; }", juce::Colours::white.withAlpha (0.6f), juce::Colour (0xff00ff00) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.style);
        TaskFixture f (R"({"Type": "DummyWait", "ID": "wait", "Text": "Wait", "NumTodo": 1})", c.style);
        auto* task = f.task ("wait");
        ASSERT_NE (task, nullptr);
        task->resized();

        // The pairs hold pointers because components cannot be copied.
        for (auto [button, expected] : { std::pair<juce::ShapeButton*, juce::Colour> { &task->retryButton, c.retry },
                                         std::pair<juce::ShapeButton*, juce::Colour> { &task->stopButton, c.stop } })
        {
            const auto painted = colourOf (*button);
            // The picture holds 8-bit channels multiplied by their alpha, so a half transparent
            // colour can come back slightly changed. A difference of up to 8 is accepted: for the
            // alpha of 153 that means 145 to 161.
            EXPECT_NEAR (painted.getRed(), expected.getRed(), 8) << button->getName();
            EXPECT_NEAR (painted.getGreen(), expected.getGreen(), 8) << button->getName();
            EXPECT_NEAR (painted.getBlue(), expected.getBlue(), 8) << button->getName();
            EXPECT_NEAR (painted.getAlpha(), expected.getAlpha(), 8) << button->getName();
        }

        // The task has started with the page although this test looks only at its buttons, so its
        // job has to end before the fixture goes.
        ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the job to end", [&] { return f.idle(); }));
    }
}

} // namespace kobu::multipage::test
