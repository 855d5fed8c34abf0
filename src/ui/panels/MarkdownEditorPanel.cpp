/*
 * Loads a page or a loose text into a code editor and ties that editor to a documentation preview.
 * Either load replaces the whole document together with its undo history. setPreview() hands the
 * editor over, and getSyncer() checks on each call that the preview still exists and still syncs
 * this editor.
 */
#include "ui/panels/MarkdownEditorPanel.h"

#include "markdown/ui/preview/MarkdownPreview.h"
#include "markdown/ui/preview/MarkdownPreviewSyncer.h"
#include "ui/tiles/FloatingTile.h"

namespace kobu
{

MarkdownEditorPanel::MarkdownEditorPanel (FloatingTile* parentTile)
    : FloatingTileContent (parentTile)
{
    addAndMakeVisible (editor);
}

MarkdownEditorPanel::~MarkdownEditorPanel() = default;

juce::Identifier MarkdownEditorPanel::getPanelId()
{
    static const juce::Identifier id ("Markdown Editor");
    return id;
}

void MarkdownEditorPanel::loadFile (const juce::File& fileToEdit)
{
    file = fileToEdit;
    editor.codeDocument.replaceAllContent (file.existsAsFile() ? file.loadFileAsString() : juce::String());
    // Without this, undo would bring back the text that was edited before the file was loaded.
    editor.codeDocument.clearUndoHistory();
}

void MarkdownEditorPanel::setText (const juce::String& text)
{
    // The empty file keeps getFile() from naming the page that was edited before.
    file = juce::File();
    editor.codeDocument.replaceAllContent (text);
    editor.codeDocument.clearUndoHistory();
}

void MarkdownEditorPanel::setPreview (MarkdownPreview* previewToSync)
{
    preview = previewToSync;

    if (previewToSync != nullptr)
        previewToSync->syncWithEditor (editor);
}

vesk::MarkdownPreviewSyncer* MarkdownEditorPanel::getSyncer() const
{
    if (auto* p = getPreview())
        if (auto* s = p->editorSyncer.get(); s != nullptr && s->editor.get() == &editor)
            return s;

    return nullptr;
}

MarkdownPreview* MarkdownEditorPanel::getPreview() const noexcept
{
    return dynamic_cast<MarkdownPreview*> (preview.getComponent());
}

void MarkdownEditorPanel::resized()
{
    if (auto* tile = getParentTile())
        editor.setBounds (tile->getContentBounds());
    else
        editor.setBounds (getLocalBounds());
}

} // namespace kobu
