// The product's editor closes while one of its dialogs runs a task that ignores the request to
// stop: the close waits no longer than the dialog's stop time-out, and the dialog lives on off
// the screen until its task returns. The task reads the instance's module tree; when the host
// then deletes the instance, the deletion asks the task again, waits for it and deletes the
// dialog before it returns, so nothing of the instance is read after it is gone and no thread
// of the plug-in outlives it.

#include "plugin/FrontendProcessor.h"
#include "plugin/ui/FrontendProcessorEditor.h"
#include "core/modules/Processor.h"
#include "ProductHomeTest.h"
#include "support/MessageLoop.h"
#include "ui/widgets/DialogWindowWithBackgroundThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace kobu::test
{

class ProductEditorClosedDialog : public ProductHomeTest
{
protected:
    /** What the task leaves behind; it outlives the dialog and the instance. */
    struct Trace
    {
        juce::WaitableEvent started;
        std::atomic<bool> returned { false }, deleted { false };
        std::atomic<int> reads { 0 }, readsWhileTheInstanceWent { 0 };
    };

    /** Reads the instance's module tree over and over, whatever it is asked, until a while
        after the instance began to go.
    */
    struct TreeReadingDialog : public DialogWindowWithBackgroundThread
    {
        TreeReadingDialog (FrontendProcessorEditor& editor, Trace& t)
            : DialogWindowWithBackgroundThread ("Reading", editor.getWindowMainController()),
              instance (*editor.getWindowMainController()),
              trace (t)
        {
            addStatusAndButtons (false);
            setStopTimeout (20);
        }

        ~TreeReadingDialog() override
        {
            stopWorker();
            trace.deleted = true;
        }

        void run() override
        {
            trace.started.signal();
            const auto giveUpAt = juce::Time::getMillisecondCounter() + (juce::uint32) defaultTimeoutMilliseconds;

            while (trace.readsWhileTheInstanceWent.load() < 20 && juce::Time::getMillisecondCounter() < giveUpAt)
            {
                if (auto* root = instance.getMainSynthChain(); root != nullptr && root->getId().isNotEmpty())
                    trace.reads.fetch_add (1);

                if (instance.isBeingDeleted())
                    trace.readsWhileTheInstanceWent.fetch_add (1);

                juce::Thread::sleep (1);
            }

            trace.returned = true;
        }

        void onWorkerFinished() override {}

        MainController& instance;
        Trace& trace;
    };
};

TEST_F (ProductEditorClosedDialog, DeletingTheInstanceEndsTheTaskOfADialogThatOutlivedItsEditor)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no display: run under Xvfb (xvfb-run) to make editors";

    auto fp = createProduct();
    ASSERT_NE (fp, nullptr);
    Trace trace;

    {
        std::unique_ptr<juce::AudioProcessorEditor> created (fp->createEditor());
        auto* editor = dynamic_cast<FrontendProcessorEditor*> (created.get());
        ASSERT_NE (editor, nullptr);

        auto* dialog = new TreeReadingDialog (*editor, trace);
        dialog->showOnModalBaseWindow (editor);
        ASSERT_EQ (editor->getModalComponent(), dialog);
        dialog->startWorker();
        ASSERT_TRUE (trace.started.wait (defaultTimeoutMilliseconds));
        ASSERT_TRUE (runMessageLoopUntil ("the task to read the module tree", [&] { return trace.reads.load() > 0; }));

        // The host closes the editor here.
    }

    // The close did not wait for the task: it still reads the tree, its dialog lives on.
    EXPECT_FALSE (trace.returned.load());
    EXPECT_FALSE (trace.deleted.load());

    fp.reset();

    EXPECT_TRUE (trace.returned.load()) << "the task ended before the instance's deletion returned";
    EXPECT_TRUE (trace.deleted.load()) << "the dialog went with its instance";
    EXPECT_GT (trace.readsWhileTheInstanceWent.load(), 0) << "the task ran into the instance's deletion";
}

} // namespace kobu::test
