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

        Editing needs the documentation's source folder. While the holder has none, switching
        on first offers to set up the documentation repository: a folder that holds the
        sub-folder "kobu-modules" becomes the "DocRepository" setting and editing goes on; a
        cancelled choice goes on too; a refusal, or a folder that is no repository ("Invalid
        folder"), switches the top bar's edit button off again and leaves editing off.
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

    /** Lets go of an updater that no window holds as a window would (deleteWhenClosed()): a
        running task is waited for no longer than the dialog's stop time-out, and an updater
        whose task goes on deletes itself once the task has ended.
    */
    struct UpdaterCloser
    {
        void operator() (DocUpdater* updater) const;
    };

    using OwnedUpdater = std::unique_ptr<DocUpdater, UpdaterCloser>;

    /** Takes an updater that no window will show: its owner, not the end of its task, lets go
        of it (a dialog outside a window deletes itself once its task has ended).
    */
    static OwnedUpdater keepOutsideWindow (std::unique_ptr<DocUpdater> updater);

    using QuestionCallback = std::function<void (bool)>;

    /** Asks a yes/no question and calls back with the answer. */
    std::function<void (const juce::String& title, const juce::String& text, QuestionCallback)> askQuestion;

    /** Shows a message. */
    std::function<void (const juce::String& title, const juce::String& text)> showMessage;

    using FolderCallback = std::function<void (const juce::File&)>;

    /** Asks for a folder and calls back with it (an empty file when the user cancels). */
    std::function<void (const juce::String& title, FolderCallback)> chooseFolder;

    /** The sub-folder that tells a documentation repository's root folder. */
    static constexpr const char* repositoryMarkerFolder = "kobu-modules";

    /** The author of new pages. */
    static constexpr const char* templateAuthor = "Quillmere Team";

private:
    void openPage (const MarkdownLink& link, const juce::File& file);

    /** The questions and the folder choice of a missing repository, then switchEditing(). */
    void setUpRepositoryAndEdit();

    /** Stores the repository folder in the global settings (and their file, when the
        category has one).
    */
    void storeRepositoryFolder (const juce::File& folder);

    /** Switches the mode without further questions (see enableEditing()). */
    void switchEditing (bool shouldBeEnabled);
    void applyEditingLayout();
    void showUpdater (bool fastMode);

    bool editing = false;
    OwnedUpdater unshownUpdater;
    std::unique_ptr<juce::FileChooser> folderChooser;

    JUCE_DECLARE_NON_COPYABLE (KobuMarkdownPreview)
};

} // namespace kobu
