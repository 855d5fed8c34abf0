#pragma once

#include "markdown/ui/codeeditor/FullEditor.h"

namespace kobu { class MarkdownPreview; }

namespace vesk
{

/** Keeps a documentation page being edited and its preview in step.

    Half a second after the last change of the editor's text the preview shows the edited
    text; whenever either side scrolls, the other one scrolls to the same source line (every
    markdown element knows the line it came from). Both sides are held weakly: once one of
    them is gone every callback does nothing.
*/
class MarkdownPreviewSyncer : public juce::Timer,
                              public juce::CodeDocument::Listener,
                              public juce::ScrollBar::Listener
{
public:
    MarkdownPreviewSyncer (kobu::MarkdownPreview& previewToUse, FullEditor& editorToUse);
    ~MarkdownPreviewSyncer() override;

    void timerCallback() override;
    void scrollBarMoved (juce::ScrollBar* bar, double newRangeStart) override;
    void codeDocumentTextInserted (const juce::String& newText, int insertIndex) override;
    void codeDocumentTextDeleted (int startIndex, int endIndex) override;

    /** Scrolls the side that did not move to the source line of the one that did. */
    void synchronise (bool editorMoved);

    /** The time from the last change of the text to the update of the preview. */
    static constexpr int updateDelayMilliseconds = 500;

    bool syncing = false;

    /** The scroll-bar positions that the last synchronisation caused. A scroll bar tells its
        listeners after the current message, when syncing is over: the echo of our own move
        is recognised by its position and not mirrored back.
    */
    double previewEcho = -1.0, editorEcho = -1.0;

    juce::WeakReference<juce::Component> preview;
    juce::WeakReference<juce::Component> editor;

private:
    kobu::MarkdownPreview* getPreview() const;
    FullEditor* getEditor() const;

    JUCE_DECLARE_NON_COPYABLE (MarkdownPreviewSyncer)
};

} // namespace vesk
