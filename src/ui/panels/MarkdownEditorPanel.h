#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "markdown/ui/codeeditor/FullEditor.h"
#include "ui/tiles/FloatingTileContent.h"

namespace vesk { class MarkdownPreviewSyncer; }

namespace kobu
{

class MarkdownPreview;

/** The panel "Markdown Editor": a code editor of a documentation page, opened in a tab by the
    documentation preview.

    It edits either a page file (getFile()) or a text that belongs to no file. Bound to a
    preview, it hands its editor to the preview (MarkdownPreview::syncWithEditor()), whose
    syncer shows the edited text in the preview and keeps both scrolled to the same line; the
    preview is held weakly, so the tab lives on after it.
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

    /** Keeps the preview in step with this editor: the preview makes a syncer for it,
        replacing the one it kept for an earlier editor.
    */
    void setPreview (MarkdownPreview* previewToSync);

    const juce::File& getFile() const noexcept                      { return file; }
    MarkdownPreview* getPreview() const noexcept;
    vesk::FullEditor& getEditor() noexcept                          { return editor; }

    /** The preview's syncer while it keeps this editor in step; nullptr once the preview is
        gone or syncs another editor.
    */
    vesk::MarkdownPreviewSyncer* getSyncer() const;

    void resized() override;

private:
    juce::File file;
    vesk::FullEditor editor;
    juce::Component::SafePointer<juce::Component> preview;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MarkdownEditorPanel)
};

} // namespace kobu
