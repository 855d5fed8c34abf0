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
#include "support/InstanceTaskDialog.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <memory>

namespace kobu::test
{

class ProductEditorClosedDialog : public ProductHomeTest
{
};

TEST_F (ProductEditorClosedDialog, DeletingTheInstanceEndsTheTaskOfADialogThatOutlivedItsEditor)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no display: run under Xvfb (xvfb-run) to make editors";

    auto fp = createProduct();
    ASSERT_NE (fp, nullptr);
    InstanceTaskTrace trace;

    {
        std::unique_ptr<juce::AudioProcessorEditor> created (fp->createEditor());
        auto* editor = dynamic_cast<FrontendProcessorEditor*> (created.get());
        ASSERT_NE (editor, nullptr);

        auto* dialog = new InstanceTaskDialog (*editor, trace, [] (MainController& instance)
        {
            auto* root = instance.getMainSynthChain();
            return root != nullptr && root->getId().isNotEmpty();
        });

        dialog->showOnModalBaseWindow (editor);
        ASSERT_EQ (editor->getModalComponent(), dialog);
        dialog->startWorker();
        ASSERT_TRUE (trace.started.wait (defaultTimeoutMilliseconds));
        ASSERT_TRUE (runMessageLoopUntil ("the task to read the module tree", [&] { return trace.uses.load() > 0; }));

        // The host closes the editor here.
    }

    // The close did not wait for the task: it still reads the tree, its dialog lives on.
    EXPECT_FALSE (trace.returned.load());
    EXPECT_FALSE (trace.deleted.load());

    fp.reset();

    EXPECT_TRUE (trace.returned.load()) << "the task ended before the instance's deletion returned";
    EXPECT_TRUE (trace.deleted.load()) << "the dialog went with its instance";
    EXPECT_GT (trace.usesWhileTheInstanceWent.load(), 0) << "the task ran into the instance's deletion";
}

} // namespace kobu::test
