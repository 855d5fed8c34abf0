// The dialog with a background task: one worker per start, resets, cancelling before and
// during the task, closing by the window while the task runs (the worker is asked and waited
// for within the stop time-out, never killed, and the dialog is freed only once its task has
// returned, or when its instance goes, which waits for the task), status texts and the
// standard controls.

#include "WidgetTestHelpers.h"

#include "ui/widgets/DialogWindowWithBackgroundThread.h"
#include "ui/widgets/ModalBaseWindow.h"

#include "support/Display.h"
#include "support/InstanceTaskDialog.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>

namespace kobu::test
{

namespace dialogTestHelpers
{
    struct TaskWindow : public juce::Component,
                    public ModalBaseWindow
    {
        TaskWindow()                                        { setSize (800, 600); }
        ~TaskWindow() override                              { closeModalComponent(); }
        juce::Component* getModalParent() override      { return this; }
    };

    /** A task that runs until it is released or asked to exit. */
    struct TaskDialog : public DialogWindowWithBackgroundThread
    {
        TaskDialog (std::atomic<int>& finishedCount, std::atomic<bool>& gone, bool withOk = true)
            : DialogWindowWithBackgroundThread ("Install"),
              finished (finishedCount),
              deleted (gone)
        {
            addCustomComponent (&extra);
            extra.setSize (200, 20);
            addStatusAndButtons (withOk);
        }

        ~TaskDialog() override
        {
            stopWorker();
            deleted = true;
        }

        void runTask() override
        {
            ++runs;
            started.signal();

            while (! juce::Thread::currentThreadShouldExit() && ! release.load())
                juce::Thread::getCurrentThread()->wait (-1);

            if (failOnce.exchange (false))
            {
                showStatusMessage ("The archive is damaged");
                requestReset();
                return;
            }

            setProgress (1.0);
        }

        void taskFinished() override                { ++finished; }

        void releaseTask()
        {
            release = true;

            if (auto* w = getWorker())
                w->notify();
        }

        juce::TextButton* button (const juce::String& name)
        {
            for (auto* c : getChildren())
                if (auto* b = dynamic_cast<juce::TextButton*> (c); b != nullptr && b->getName() == name)
                    return b;

            return nullptr;
        }

        std::atomic<int>& finished;
        std::atomic<bool>& deleted;
        std::atomic<int> runs { 0 };
        std::atomic<bool> release { false }, failOnce { false };
        juce::WaitableEvent started;
        juce::Component extra;
    };
}

using namespace dialogTestHelpers;

TEST (DialogWithBackgroundThread, OkTwiceStartsOneWorkerAndTheDialogClosesWhenItIsDone)
{
    KOBU_SKIP_WITHOUT_DISPLAY();

    TaskWindow window;
    std::atomic<int> finished { 0 };
    std::atomic<bool> deleted { false };
    auto* d = new TaskDialog (finished, deleted);
    d->showOnModalBaseWindow (&window);

    bool callbackRan = false;
    d->setFinishCallback ([&] { callbackRan = true; });

    d->button ("OK")->triggerClick();
    dispatchPendingMessages();
    ASSERT_TRUE (d->started.wait (defaultTimeoutMilliseconds));
    auto* worker = d->getWorker();

    d->button ("OK")->triggerClick();
    dispatchPendingMessages();
    EXPECT_EQ (d->getWorker(), worker);
    EXPECT_EQ (d->runs.load(), 1);
    EXPECT_EQ (worker->getThreadName(), "Install");

    d->releaseTask();
    ASSERT_TRUE (runMessageLoopUntil ("the dialog to close after its task", [&] { return deleted.load(); }));
    EXPECT_EQ (finished.load(), 1);
    EXPECT_TRUE (callbackRan);
    EXPECT_EQ (window.getModalComponent(), nullptr);
}

TEST (DialogWithBackgroundThread, ARequestedResetKeepsTheDialogOpenForAnotherTry)
{
    KOBU_SKIP_WITHOUT_DISPLAY();

    TaskWindow window;
    std::atomic<int> finished { 0 };
    std::atomic<bool> deleted { false };
    auto* d = new TaskDialog (finished, deleted);
    d->showOnModalBaseWindow (&window);
    d->failOnce = true;

    d->button ("OK")->triggerClick();
    dispatchPendingMessages();
    ASSERT_TRUE (d->started.wait (defaultTimeoutMilliseconds));
    d->releaseTask();

    ASSERT_TRUE (runMessageLoopUntil ("the failed task to end", [&] { return d->getWorker() == nullptr; }));
    dispatchPendingMessages();
    EXPECT_FALSE (deleted.load());
    EXPECT_EQ (finished.load(), 0);
    EXPECT_EQ (d->getProgress(), 0.0);
    EXPECT_EQ (d->getStatusText(), "The archive is damaged");

    // A second OK starts a fresh worker, which finishes this time.
    d->release = true;
    d->button ("OK")->triggerClick();
    ASSERT_TRUE (runMessageLoopUntil ("the second try to finish", [&] { return deleted.load(); }));
    EXPECT_EQ (finished.load(), 1);
}

TEST (DialogWithBackgroundThread, CancelBeforeOkClosesWithoutFinishing)
{
    KOBU_SKIP_WITHOUT_DISPLAY();

    TaskWindow window;
    std::atomic<int> finished { 0 };
    std::atomic<bool> deleted { false };
    auto* d = new TaskDialog (finished, deleted);
    d->showOnModalBaseWindow (&window);

    d->button ("Cancel")->triggerClick();
    dispatchPendingMessages();
    EXPECT_TRUE (deleted.load());
    EXPECT_EQ (finished.load(), 0);
}

TEST (DialogWithBackgroundThread, CancelDuringTheTaskWaitsForTheWorkerAndClosesInTheClick)
{
    KOBU_SKIP_WITHOUT_DISPLAY();

    TaskWindow window;
    std::atomic<int> finished { 0 };
    std::atomic<bool> deleted { false };
    auto* d = new TaskDialog (finished, deleted);
    d->showOnModalBaseWindow (&window);
    EXPECT_EQ (d->getStopTimeout(), 6000);

    d->button ("OK")->triggerClick();
    dispatchPendingMessages();
    ASSERT_TRUE (d->started.wait (defaultTimeoutMilliseconds));

    // The worker sees its exit flag and returns within the time-out: the click deletes the
    // dialog before it returns, without the finish step.
    d->setStopTimeout (defaultTimeoutMilliseconds);
    d->buttonClicked (d->button ("Cancel"));
    EXPECT_TRUE (deleted.load());
    EXPECT_EQ (window.getModalComponent(), nullptr);
    dispatchPendingMessages();
    EXPECT_EQ (finished.load(), 0);
}

namespace dialogTestHelpers
{
    /** Runs until released, whatever it is asked (giving up only after the tests' time-out). */
    struct StubbornDialog : public TaskDialog
    {
        using TaskDialog::TaskDialog;

        void runTask() override
        {
            started.signal();
            const auto giveUpAt = juce::Time::getMillisecondCounter() + (juce::uint32) defaultTimeoutMilliseconds;

            while (! release.load() && juce::Time::getMillisecondCounter() < giveUpAt)
                juce::Thread::sleep (1);

            returned = true;
        }

        std::atomic<bool> returned { false };
    };
}

TEST (DialogWithBackgroundThread, ATaskThatIgnoresCancelPastTheTimeOutIsNotKilledAndTheDialogGoesWhenItReturns)
{
    KOBU_SKIP_WITHOUT_DISPLAY();

    TaskWindow window;
    std::atomic<int> finished { 0 };
    std::atomic<bool> deleted { false };
    auto* d = new StubbornDialog (finished, deleted);
    d->showOnModalBaseWindow (&window);
    d->setStopTimeout (20);

    d->button ("OK")->triggerClick();
    dispatchPendingMessages();
    ASSERT_TRUE (d->started.wait (defaultTimeoutMilliseconds));

    // The click gives up after the time-out: the dialog leaves the window, but is not freed
    // while its task runs.
    d->buttonClicked (d->button ("Cancel"));
    EXPECT_FALSE (d->returned.load());
    EXPECT_FALSE (deleted.load());
    EXPECT_EQ (window.getModalComponent(), nullptr);
    EXPECT_EQ (d->getParentComponent(), nullptr);
    EXPECT_FALSE (d->isVisible());

    d->release = true;
    ASSERT_TRUE (runMessageLoopUntil ("the cancelled dialog to be deleted after its task", [&] { return deleted.load(); }));
    EXPECT_EQ (finished.load(), 0);
}

TEST (DialogWithBackgroundThread, ClosingTheWindowWaitsForAStubbornTaskNoLongerThanTheStopTimeOut)
{
    KOBU_SKIP_WITHOUT_DISPLAY();

    // The ways a window lets go of a dialog whose task runs: it closes, its backdrop is
    // clicked, another dialog takes the place.
    enum class Close { windowDeleted, backdropClicked, replaced };

    for (const auto how : { Close::windowDeleted, Close::backdropClicked, Close::replaced })
    {
        SCOPED_TRACE ((int) how);
        std::atomic<int> finished { 0 };
        std::atomic<bool> deleted { false }, otherDeleted { false };
        StubbornDialog* d = nullptr;

        {
            TaskWindow window;
            d = new StubbornDialog (finished, deleted);
            d->useDarkBackdrop = true;
            d->closeOnBackdropClick = true;
            d->showOnModalBaseWindow (&window);
            d->setStopTimeout (20);
            d->startWorker();
            ASSERT_TRUE (d->started.wait (defaultTimeoutMilliseconds));

            if (how == Close::backdropClicked)
            {
                ASSERT_NE (window.getBackdrop(), nullptr);
                window.getBackdrop()->mouseDown (mouseEventAt (*window.getBackdrop(), { 5.0f, 5.0f }));
                ASSERT_TRUE (runMessageLoopUntil ("the backdrop click to close the dialog", [&] { return window.getModalComponent() == nullptr; }));
            }
            else if (how == Close::replaced)
            {
                auto* other = new TaskDialog (finished, otherDeleted);
                other->showOnModalBaseWindow (&window);
                EXPECT_EQ (window.getModalComponent(), other);
            }

            // Deleting the window here lets go of the dialog (or of the one that replaced it).
        }

        // The task still runs: the message thread did not wait for it, and the dialog lives on.
        EXPECT_FALSE (d->returned.load());
        EXPECT_FALSE (deleted.load());
        EXPECT_EQ (d->getParentComponent(), nullptr);

        d->release = true;
        ASSERT_TRUE (runMessageLoopUntil ("the dialog to be deleted after its task", [&] { return deleted.load(); }));
        EXPECT_EQ (finished.load(), 0);
    }
}

namespace dialogTestHelpers
{
    /** A window of an instance, as the plug-in's editor is. */
    struct InstanceWindow : public TaskWindow
    {
        explicit InstanceWindow (MainController& mc) : controller (mc)  {}
        MainController* getWindowMainController() const override        { return &controller; }
        MainController& controller;
    };
}

TEST (DialogWithBackgroundThread, ADialogThatOutlivedItsWindowDoesNotOutliveItsInstance)
{
    KOBU_SKIP_WITHOUT_DISPLAY();

    // The window lets go of the dialog (Cancel, or the editor closing) while its task ignores
    // the request to stop; then the instance goes, or the task returns first.
    enum class Close { cancel, windowDeleted };

    struct Case { Close close; bool taskReturnsFirst; };

    for (const auto c : { Case { Close::cancel, false }, Case { Close::windowDeleted, false }, Case { Close::windowDeleted, true } })
    {
        SCOPED_TRACE ("close " + std::to_string ((int) c.close) + (c.taskReturnsFirst ? ", the task returns first" : ""));
        auto mc = std::make_unique<MainController>();
        const auto registeredBefore = mc->getNumRegisteredControlledObjects();
        InstanceTaskTrace trace;

        {
            InstanceWindow window (*mc);
            auto* d = new InstanceTaskDialog (window, trace, [] (MainController& instance)
            {
                return instance.getNumRegisteredControlledObjects() >= 0;
            });
            d->showOnModalBaseWindow (&window);
            d->buttonClicked (d->button ("OK"));
            ASSERT_TRUE (trace.started.wait (defaultTimeoutMilliseconds));

            if (c.close == Close::cancel)
            {
                d->buttonClicked (d->button ("Cancel"));
                EXPECT_EQ (window.getModalComponent(), nullptr);
            }
        }

        // The close did not wait for the task: it runs on, and its dialog lives off the screen.
        EXPECT_FALSE (trace.returned.load());
        EXPECT_FALSE (trace.deleted.load());

        if (c.taskReturnsFirst)
        {
            trace.release = true;
            ASSERT_TRUE (runMessageLoopUntil ("the dialog to be deleted after its task", [&] { return trace.deleted.load(); }));
            EXPECT_EQ (mc->getNumRegisteredControlledObjects(), registeredBefore) << "the dialog left its instance";
        }

        mc.reset();

        // The task ended, and its dialog went, before the instance's destruction returned.
        EXPECT_TRUE (trace.returned.load());
        EXPECT_TRUE (trace.deleted.load());

        if (! c.taskReturnsFirst)
        {
            EXPECT_GT (trace.usesWhileTheInstanceWent.load(), 0) << "the task ran into the instance's teardown";
        }

        dispatchPendingMessages();
    }
}

TEST (DialogWithBackgroundThread, WithoutOkOnlyCancelAndTheSubclassStarts)
{
    KOBU_SKIP_WITHOUT_DISPLAY();

    TaskWindow window;
    std::atomic<int> finished { 0 };
    std::atomic<bool> deleted { false };
    auto* d = new TaskDialog (finished, deleted, false);
    d->showOnModalBaseWindow (&window);

    EXPECT_EQ (d->button ("OK"), nullptr);
    ASSERT_NE (d->button ("Cancel"), nullptr);
    EXPECT_EQ (d->getWorker(), nullptr);

    d->release = true;
    d->startWorker();
    ASSERT_TRUE (runMessageLoopUntil ("the started task to finish", [&] { return deleted.load(); }));
    EXPECT_EQ (finished.load(), 1);
}

TEST (DialogWithBackgroundThread, SynchronousModeRunsEverythingInTheClick)
{
    KOBU_SKIP_WITHOUT_DISPLAY();

    // A task that fails (requestReset) neither finishes nor closes the dialog, as with a
    // worker: the next OK runs it again.
    for (const bool failsFirst : { false, true })
    {
        SCOPED_TRACE (failsFirst ? "failing first" : "succeeding");

        TaskWindow window;
        std::atomic<int> finished { 0 };
        std::atomic<bool> deleted { false };
        auto* d = new TaskDialog (finished, deleted);
        d->showOnModalBaseWindow (&window);
        d->setSynchronous (true);
        d->release = true;
        d->failOnce = failsFirst;

        if (failsFirst)
        {
            d->buttonClicked (d->button ("OK"));
            dispatchPendingMessages();
            ASSERT_FALSE (deleted.load()) << "a failed task closed the dialog";
            EXPECT_EQ (finished.load(), 0);
            EXPECT_EQ (d->getProgress(), 0.0);
            EXPECT_NE (window.getModalComponent(), nullptr) << "still shown";
        }

        d->buttonClicked (d->button ("OK"));
        EXPECT_TRUE (deleted.load());
        EXPECT_EQ (finished.load(), 1);
    }
}

TEST (DialogWithBackgroundThread, StaysOpenWhenToldAndKeepsItsControlsStyled)
{
    KOBU_SKIP_WITHOUT_DISPLAY();

    TaskWindow window;
    std::atomic<int> finished { 0 };
    std::atomic<bool> deleted { false };
    auto* d = new TaskDialog (finished, deleted);
    d->showOnModalBaseWindow (&window);
    d->setDestroyWhenFinished (false);
    d->release = true;

    d->button ("OK")->triggerClick();
    ASSERT_TRUE (runMessageLoopUntil ("the task to finish", [&] { return finished.load() == 1; }));
    EXPECT_FALSE (deleted.load());

    // The status line cannot be edited; every control carries the five widget colours.
    auto* state = d->getTextEditor ("state");
    ASSERT_NE (state, nullptr);
    EXPECT_TRUE (state->isReadOnly());

    for (auto* c : { static_cast<juce::Component*> (state), static_cast<juce::Component*> (d->button ("Cancel")),
                     static_cast<juce::Component*> (&d->extra) })
    {
        EXPECT_EQ (c->findColour (0xff123532), juce::Colour (0x00000000));
        EXPECT_EQ (c->findColour (0xff123533), juce::Colour (0x66333333));
        EXPECT_EQ (c->findColour (0xff123536), juce::Colour (0xffffffff));
    }

    EXPECT_EQ (d->findColour (juce::AlertWindow::backgroundColourId), juce::Colour (0xff222222));
}

TEST (DialogWithBackgroundThread, ACopyOfTheStatusCallbackOutlivesTheDialog)
{
    KOBU_SKIP_WITHOUT_DISPLAY();

    TaskWindow window;
    std::atomic<int> finished { 0 };
    std::atomic<bool> deleted { false };
    auto* d = new TaskDialog (finished, deleted);
    d->showOnModalBaseWindow (&window);

    auto callback = d->getStatusCallback();
    callback ("Copying");
    EXPECT_EQ (d->getStatusText(), "Copying");

    window.closeModalComponent();
    ASSERT_TRUE (deleted.load());
    callback ("After the dialog");   // does nothing
}

} // namespace kobu::test
