// Stress test of the dialog with a background task (it also runs under ThreadSanitizer):
// Cancel is pressed while the worker keeps sending status texts and progress. The worker is
// asked to exit and waited for, and the dialog closes in the click, without its finish step;
// the texts still on their way find no dialog. A worker that ignores the request outlives the
// window that closed, and its dialog goes only when it has returned, or when its instance goes,
// which waits for it.

#include "frontend/controller/MainController.h"
#include "ui/widgets/DialogWindowWithBackgroundThread.h"
#include "ui/widgets/ModalBaseWindow.h"

#include "support/Display.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>

namespace kobu::test
{

namespace dialogStressHelpers
{
    struct StressWindow : public juce::Component,
                    public ModalBaseWindow
    {
        StressWindow()                                        { setSize (800, 600); }
        ~StressWindow() override                              { closeModalComponent(); }
        juce::Component* getModalParent() override      { return this; }
    };

    struct ChattyDialog : public DialogWindowWithBackgroundThread
    {
        ChattyDialog (std::atomic<bool>& gone, std::atomic<int>& finishedCount, MainController* mc = nullptr)
            : DialogWindowWithBackgroundThread ("Chatty", mc), deleted (gone), finished (finishedCount)
        {
            addStatusAndButtons (true);
        }

        ~ChattyDialog() override
        {
            stopWorker();
            deleted = true;
        }

        void runTask() override
        {
            for (int i = 0; ! juce::Thread::currentThreadShouldExit(); ++i)
            {
                showStatusMessage ("Extracting file " + juce::String (i));
                setProgress ((double) (i % 100) / 100.0);
                sent.fetch_add (1);
            }
        }

        void taskFinished() override    { ++finished; }

        std::atomic<bool>& deleted;
        std::atomic<int>& finished;
        std::atomic<int> sent { 0 };
    };
}

using namespace dialogStressHelpers;

TEST (DialogWindowStress, CancelWhileTheWorkerSendsStatus)
{
    KOBU_SKIP_WITHOUT_DISPLAY();

    for (int round = 0; round < 20; ++round)
    {
        StressWindow window;
        std::atomic<bool> deleted { false };
        std::atomic<int> finished { 0 };

        auto* d = new ChattyDialog (deleted, finished);
        d->showOnModalBaseWindow (&window);
        d->startWorker();

        // Let the worker get going, with the message thread delivering its texts.
        const auto target = 50 + round * 10;
        ASSERT_TRUE (runMessageLoopUntil ("the worker to send status texts", [&] { return d->sent.load() >= target; }));

        for (auto* c : d->getChildren())
            if (auto* b = dynamic_cast<juce::TextButton*> (c); b != nullptr && b->getName() == "Cancel")
                d->buttonClicked (b);

        EXPECT_TRUE (deleted.load()) << "the cancelled dialog is still open";
        EXPECT_EQ (finished.load(), 0);

        // Texts that were on their way are dropped.
        dispatchPendingMessages();
    }
}

TEST (DialogWindowStress, TheWindowClosesWhileTheWorkerSendsStatus)
{
    KOBU_SKIP_WITHOUT_DISPLAY();

    for (int round = 0; round < 10; ++round)
    {
        std::atomic<bool> deleted { false };
        std::atomic<int> finished { 0 };

        {
            StressWindow window;
            auto* d = new ChattyDialog (deleted, finished);
            d->showOnModalBaseWindow (&window);
            d->startWorker();
            ASSERT_TRUE (runMessageLoopUntil ("the worker to send status texts", [&] { return d->sent.load() >= 20; }));
        }

        EXPECT_TRUE (deleted.load());
        EXPECT_EQ (finished.load(), 0);
        dispatchPendingMessages();
    }
}

TEST (DialogWindowStress, TheWindowClosesWhileAWorkerThatIgnoresTheRequestSendsStatus)
{
    KOBU_SKIP_WITHOUT_DISPLAY();

    /** Sends status texts until it is released, whatever it is asked. */
    struct StubbornDialog : public ChattyDialog
    {
        using ChattyDialog::ChattyDialog;

        void runTask() override
        {
            for (int i = 0; ! release.load(); ++i)
            {
                showStatusMessage ("Extracting file " + juce::String (i));
                setProgress ((double) (i % 100) / 100.0);
                sent.fetch_add (1);
            }
        }

        std::atomic<bool> release { false };
    };

    for (int round = 0; round < 10; ++round)
    {
        std::atomic<bool> deleted { false };
        std::atomic<int> finished { 0 };
        StubbornDialog* d = nullptr;

        {
            StressWindow window;
            d = new StubbornDialog (deleted, finished);
            d->setStopTimeout (5);
            d->showOnModalBaseWindow (&window);
            d->startWorker();
            ASSERT_TRUE (runMessageLoopUntil ("the worker to send status texts", [&] { return d->sent.load() >= 20; }));
        }

        // Off the window, alive while its worker runs on; deleted once it has returned.
        EXPECT_FALSE (deleted.load());
        const auto sentAfterClosing = d->sent.load();
        ASSERT_TRUE (runMessageLoopUntil ("the worker to go on after the window closed", [&] { return d->sent.load() > sentAfterClosing + 20; }));

        d->release = true;
        ASSERT_TRUE (runMessageLoopUntil ("the dialog to be deleted after its task", [&] { return deleted.load(); }));
        EXPECT_EQ (finished.load(), 0);
        dispatchPendingMessages();
    }
}

TEST (DialogWindowStress, TheInstanceGoesWhileTheTaskOfAClosedDialogUsesIt)
{
    KOBU_SKIP_WITHOUT_DISPLAY();

    /** A window of an instance, as the plug-in's editor is. */
    struct InstanceWindow : public StressWindow
    {
        explicit InstanceWindow (MainController& mc) : controller (mc)  {}
        MainController* getWindowMainController() const override        { return &controller; }
        MainController& controller;
    };

    /** Sends status texts and uses its instance, whatever it is asked, until a while after the
        instance began to go (giving up after the tests' time-out).
    */
    struct InstanceDialog : public ChattyDialog
    {
        InstanceDialog (MainController& mc, std::atomic<bool>& gone, std::atomic<int>& finishedCount, std::atomic<bool>& hasReturned)
            : ChattyDialog (gone, finishedCount, &mc), instance (mc), returned (hasReturned)
        {
        }

        void runTask() override
        {
            const auto giveUpAt = juce::Time::getMillisecondCounter() + (juce::uint32) defaultTimeoutMilliseconds;

            for (int i = 0, afterTheInstanceWent = 0; afterTheInstanceWent < 20 && juce::Time::getMillisecondCounter() < giveUpAt; ++i)
            {
                showStatusMessage ("Extracting file " + juce::String (i));
                setProgress ((double) (i % 100) / 100.0);
                instance.getConsoleHandler();

                if (instance.isBeingDeleted())
                    ++afterTheInstanceWent;

                sent.fetch_add (1);
            }

            returned = true;
        }

        MainController& instance;
        std::atomic<bool>& returned;
    };

    for (int round = 0; round < 10; ++round)
    {
        std::atomic<bool> deleted { false }, returned { false };
        std::atomic<int> finished { 0 };
        auto mc = std::make_unique<MainController>();
        InstanceDialog* d = nullptr;

        {
            InstanceWindow window (*mc);
            d = new InstanceDialog (*mc, deleted, finished, returned);
            d->setStopTimeout (5);
            d->showOnModalBaseWindow (&window);
            d->startWorker();
            ASSERT_TRUE (runMessageLoopUntil ("the worker to send status texts", [&] { return d->sent.load() >= 20 + round * 5; }));
        }

        ASSERT_FALSE (deleted.load());
        const auto sentAfterClosing = d->sent.load();
        ASSERT_TRUE (runMessageLoopUntil ("the worker to go on after the window closed", [&] { return d->sent.load() > sentAfterClosing + 20; }));

        // The instance waits for the task and deletes the dialog before it is gone.
        mc.reset();
        EXPECT_TRUE (returned.load());
        EXPECT_TRUE (deleted.load());
        EXPECT_EQ (finished.load(), 0);
        dispatchPendingMessages();
    }
}

} // namespace kobu::test
