#include "markdown/ui/preview/MarkdownPreviewSyncer.h"

#include "markdown/ui/preview/MarkdownPreview.h"

namespace vesk
{

MarkdownPreviewSyncer::MarkdownPreviewSyncer (kobu::MarkdownPreview& previewToUse, FullEditor& editorToUse)
    : preview (&previewToUse), editor (&editorToUse)
{
    editorToUse.codeDocument.addListener (this);
    previewToUse.viewport.getVerticalScrollBar().addListener (this);
    editorToUse.editor.verticalScrollBar.addListener (this);
}

MarkdownPreviewSyncer::~MarkdownPreviewSyncer()
{
    auto* p = getPreview();
    auto* e = getEditor();

    // Each side that is still there forgets the syncer, also when the other one is gone: the
    // preview outlives an editor tab that was closed and makes a new syncer for the next one.
    if (p != nullptr)
        p->viewport.getVerticalScrollBar().removeListener (this);

    if (e != nullptr)
    {
        e->editor.verticalScrollBar.removeListener (this);
        e->codeDocument.removeListener (this);
    }

    preview = nullptr;
    editor = nullptr;
    stopTimer();
}

kobu::MarkdownPreview* MarkdownPreviewSyncer::getPreview() const
{
    return dynamic_cast<kobu::MarkdownPreview*> (preview.get());
}

FullEditor* MarkdownPreviewSyncer::getEditor() const
{
    return dynamic_cast<FullEditor*> (editor.get());
}

void MarkdownPreviewSyncer::codeDocumentTextInserted (const juce::String&, int)
{
    startTimer (updateDelayMilliseconds);
}

void MarkdownPreviewSyncer::codeDocumentTextDeleted (int, int)
{
    startTimer (updateDelayMilliseconds);
}

void MarkdownPreviewSyncer::timerCallback()
{
    auto* p = getPreview();
    auto* e = getEditor();

    if (p == nullptr || e == nullptr)
        return;

    {
        const juce::ScopedValueSetter<bool> ignoreScrolls (p->renderer.ignoreScrollRequests, true);
        const juce::ScopedValueSetter<bool> scope (syncing, true);

        if (p->isShowing())
            p->internalComponent.setNewText (e->codeDocument.getAllContent(), false);

        stopTimer();
    }

    synchronise (true);
}

void MarkdownPreviewSyncer::synchronise (bool editorMoved)
{
    auto* p = getPreview();
    auto* e = getEditor();

    if (syncing || p == nullptr || e == nullptr || ! p->isVisible() || ! e->isVisible())
        return;

    const juce::ScopedValueSetter<bool> scope (syncing, true);

    if (editorMoved)
    {
        const auto row = e->editor.getFirstRowOnScreen();
        const auto y = p->renderer.getYForLineNumber (row);
        const auto inRange = y >= (float) std::numeric_limits<int>::min() && y <= (float) std::numeric_limits<int>::max();
        p->viewport.setViewPosition (0, inRange ? (int) y : std::numeric_limits<int>::min());
        previewEcho = p->viewport.getVerticalScrollBar().getCurrentRangeStart();
    }
    else
    {
        const auto line = p->renderer.getLineNumberForY ((float) p->viewport.getViewPositionY());
        e->editor.scrollToRow (line);
        editorEcho = e->editor.verticalScrollBar.getCurrentRangeStart();
    }
}

void MarkdownPreviewSyncer::scrollBarMoved (juce::ScrollBar* bar, double newRangeStart)
{
    auto* p = getPreview();
    auto* e = getEditor();

    if (p == nullptr || e == nullptr)
        return;

    const auto editorMoved = bar == &e->editor.verticalScrollBar;
    auto& echo = editorMoved ? editorEcho : previewEcho;

    if (! syncing && echo == newRangeStart)
    {
        echo = -1.0;
        return;
    }

    echo = -1.0;
    synchronise (editorMoved);
}

} // namespace vesk
