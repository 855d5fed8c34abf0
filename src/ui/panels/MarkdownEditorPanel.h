#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "markdown/ui/codeeditor/FullEditor.h"
#include "ui/tiles/FloatingTileContent.h"

#include <memory>

namespace vesk { class MarkdownPreviewSyncer; }

namespace kobu
{

class MarkdownPreview;

/** The panel "Markdown Editor": a code editor of a documentation page, opened in a tab by the
    documentation preview.

    It edits either a page file (getFile()) or a text that belongs to no file. Bound to a
    preview, it owns the syncer that shows the edited text in the preview and keeps both
    scrolled to the same line; the preview is held weakly, so the tab lives on after it.
*/
class MarkdownEditorPanel : public FloatingTileContent,
                            public juce::Component
{
public:
    explicit MarkdownEditorPanel (FloatingTile* parentTile);
    ~MarkdownEditorPanel() override;

    static juce::Identifier getPanelId();

    juce::Identifier getTypeId() const override                     { return getPanelId(); }

    /** Edits the file's whole text (a missing file: an empty text). */
    void loadFile (const juce::File& fileToEdit);

    /** Edits a text that belongs to no file. */
    void setText (const juce::String& text);

    /** Keeps the preview in step with this editor (replacing an earlier syncer). */
    void setPreview (MarkdownPreview* previewToSync);

    const juce::File& getFile() const noexcept                      { return file; }
    MarkdownPreview* getPreview() const noexcept;
    vesk::FullEditor& getEditor() noexcept                          { return editor; }
    vesk::MarkdownPreviewSyncer* getSyncer() const noexcept         { return syncer.get(); }

    void resized() override;

private:
    juce::File file;
    vesk::FullEditor editor;
    juce::Component::SafePointer<juce::Component> preview;

    // Declared after the editor: it goes first and unregisters from it.
    std::unique_ptr<vesk::MarkdownPreviewSyncer> syncer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MarkdownEditorPanel)
};

} // namespace kobu
