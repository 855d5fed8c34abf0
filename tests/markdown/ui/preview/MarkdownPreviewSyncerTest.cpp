// The editor-to-preview syncer: the debounced update of the preview and the scrolling of
// either side to the other's source line.

#include "markdown/ui/preview/MarkdownPreview.h"
#include "markdown/ui/preview/MarkdownPreviewSyncer.h"
#include "support/MessageLoop.h"
#include "support/TemporaryFolder.h"

#include "../DocumentationFolder.h"

#include <gtest/gtest.h>

namespace kobu::test
{

namespace previewSyncerTests
{
    juce::String longPage()
    {
        juce::String text ("# Long page\n\n");

        for (int i = 0; i < 60; ++i)
            text << "Paragraph " << i << " with some words in it.\n\n";

        return text;
    }

    /** A preview and an editor of the same page, side by side on a window. */
    struct SyncFixture : public ::testing::Test
    {
        void SetUp() override
        {
            makeDocFolder (docs.getFolder());
            holder = std::make_unique<TestDocHolder> (docs.getFolder(), juce::File());
            holder->rebuildDatabase();

            preview = std::make_unique<MarkdownPreview> (*holder);
            preview->setSize (900, 500);
            preview->setVisible (true);

            editor = std::make_unique<vesk::FullEditor>();
            editor->codeDocument.replaceAllContent (longPage());
            editor->setSize (500, 300);
            editor->setVisible (true);

            preview->internalComponent.setNewText (longPage(), true);
            preview->syncWithEditor (*editor);
            dispatchPendingMessages();   // the scroll requests of the new text
        }

        void TearDown() override
        {
            if (preview != nullptr && preview->isOnDesktop())
                preview->removeFromDesktop();
        }

        vesk::MarkdownPreviewSyncer& syncer() { return *preview->editorSyncer; }

        TemporaryFolder docs;
        std::unique_ptr<TestDocHolder> holder;
        std::unique_ptr<MarkdownPreview> preview;
        std::unique_ptr<vesk::FullEditor> editor;
    };
} // namespace previewSyncerTests

using namespace previewSyncerTests;

TEST_F (SyncFixture, KeystrokesRestartTheDelayAndTheTextArrivesOnce)
{
    preview->addToDesktop (0);
    ASSERT_TRUE (preview->isShowing());
    const auto before = preview->renderer.getMarkdownCode();

    for (int i = 0; i < 10; ++i)
    {
        editor->codeDocument.insertText (editor->codeDocument.getNumCharacters(), "x");
        EXPECT_TRUE (syncer().isTimerRunning());
        EXPECT_EQ (syncer().getTimerInterval(), vesk::MarkdownPreviewSyncer::updateDelayMilliseconds);
        EXPECT_EQ (preview->renderer.getMarkdownCode(), before) << "no update before the delay ran out";
    }

    editor->codeDocument.deleteSection (0, 2);
    EXPECT_TRUE (syncer().isTimerRunning());

    syncer().timerCallback();
    EXPECT_EQ (preview->renderer.getMarkdownCode(), editor->codeDocument.getAllContent());
    EXPECT_FALSE (syncer().isTimerRunning());
    EXPECT_FALSE (syncer().syncing);
    EXPECT_FALSE (preview->renderer.ignoreScrollRequests) << "the renderer's flag is restored";
}

TEST_F (SyncFixture, APreviewOffScreenKeepsItsText)
{
    ASSERT_FALSE (preview->isShowing());
    const auto before = preview->renderer.getMarkdownCode();
    editor->codeDocument.insertText (0, "changed ");
    syncer().timerCallback();
    EXPECT_EQ (preview->renderer.getMarkdownCode(), before);
    EXPECT_FALSE (syncer().isTimerRunning());
}

TEST_F (SyncFixture, ScrollingTheEditorScrollsThePreview)
{
    auto& e = editor->editor;
    e.scrollToRow (40);
    dispatchPendingMessages();   // the scroll bars tell their listeners after the move

    const auto expected = (int) preview->renderer.getYForLineNumber (e.getFirstRowOnScreen());
    ASSERT_GT (expected, 0);
    EXPECT_EQ (preview->viewport.getViewPositionY(),
               juce::jmin (expected, preview->internalComponent.getHeight() - preview->viewport.getHeight()));

    // The preview's own scroll-bar callback from that move did nothing: the editor stayed.
    dispatchPendingMessages();
    EXPECT_FLOAT_EQ (e.verticalOffset, -editor->document.getRowPosition (40));
}

TEST_F (SyncFixture, ScrollingThePreviewScrollsTheEditor)
{
    preview->viewport.setViewPosition (0, 600);
    dispatchPendingMessages();
    const auto line = preview->renderer.getLineNumberForY ((float) preview->viewport.getViewPositionY());
    ASSERT_GT (line, 0);
    EXPECT_FLOAT_EQ (editor->editor.verticalOffset,
                     juce::jmax (-editor->document.getRowPosition (line),
                                 (float) editor->editor.getHeight() - editor->document.contentBounds().getHeight()));

    // The editor's echo of that move leaves the preview where it was.
    dispatchPendingMessages();
    EXPECT_EQ (preview->viewport.getViewPositionY(), 600);
}

TEST_F (SyncFixture, ASideThatIsGoneMakesEverythingANoOp)
{
    editor.reset();
    syncer().timerCallback();
    syncer().synchronise (true);
    preview->viewport.setViewPosition (0, 300);
    SUCCEED();

    // A new editor replaces the syncer; the old one is deleted with its registrations.
    vesk::FullEditor other;
    other.setVisible (true);
    other.setSize (400, 300);
    preview->syncWithEditor (other);
    EXPECT_EQ (syncer().editor.get(), &other);
    preview.reset();
    other.codeDocument.insertText (0, "still fine");
}

} // namespace kobu::test
