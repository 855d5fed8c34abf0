#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "markdown/ui/preview/MarkdownPreview.h"

#include <functional>

namespace kobu
{

class DocUpdater;

/** The documentation preview of the product's panels, with editing of the pages it shows.

    It can open the page under a link, or the text it shows, in a new "Markdown Editor" tab of
    the interface (a page that is missing is made from a template first, when the user agrees),
    and it switches an editing mode that shows the editing tiles next to the preview.

    Questions and messages go through the replaceable askQuestion and showMessage, which show
    asynchronous message boxes by default.
*/
class KobuMarkdownPreview : public MarkdownPreview
{
public:
    explicit KobuMarkdownPreview (MarkdownDatabaseHolder& holderToUse);
    ~KobuMarkdownPreview() override;

    /** Opens the link's page (with showCurrentText: the text shown now) in a new editor tab. */
    void editCurrentPage (const MarkdownLink& link, bool showCurrentText) override;

    /** Switches the editing mode: the title of the preview's tile, the editing tiles and a
        documentation updater (at once when switched on; switched off, after asking whether to
        rebuild the cache from the edited files).
    */
    void enableEditing (bool shouldBeEnabled) override;

    /** The file behind a link: resolved against the database root folder. */
    juce::File resolvePageFile (const MarkdownLink& link) const;

    /** The keyword of a new page: its file name, or, for a "readme" page, its folder's name
        with dashes as spaces and every word capitalised.
    */
    static juce::String getKeywordForNewPage (const juce::File& file);

    /** The text of a new page of that keyword, dated with the given day. */
    static juce::String createPageTemplate (const juce::String& keyword, juce::Time date);

    /** Writes a new page for the file (its name with ".md") unless one exists; the page file. */
    static juce::File createMissingPage (const juce::File& file);

    /** Opens a new editor tab with a file (or, without one, a text) and a title; false when the
        interface has no tab container.
    */
    bool openInEditorTab (const juce::File& file, const juce::String& text, const juce::String& tabTitle);

    bool isEditing() const noexcept                             { return editing; }

    /** The last updater made while the preview sits in no editor window (there it shows
        itself over the editor and deletes itself when closed); null otherwise.
    */
    DocUpdater* getUnshownUpdater() const noexcept              { return unshownUpdater.get(); }

    using QuestionCallback = std::function<void (bool)>;

    /** Asks a yes/no question and calls back with the answer. */
    std::function<void (const juce::String& title, const juce::String& text, QuestionCallback)> askQuestion;

    /** Shows a message. */
    std::function<void (const juce::String& title, const juce::String& text)> showMessage;

    /** The author of new pages. */
    static constexpr const char* templateAuthor = "Quillmere Team";

private:
    void openPage (const MarkdownLink& link, const juce::File& file);
    void applyEditingLayout();
    void showUpdater (bool fastMode);

    bool editing = false;
    std::unique_ptr<DocUpdater> unshownUpdater;

    JUCE_DECLARE_NON_COPYABLE (KobuMarkdownPreview)
};

} // namespace kobu
