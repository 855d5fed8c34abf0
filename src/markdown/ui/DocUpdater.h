#pragma once

#include "markdown/ui/DatabaseCrawler.h"
#include "markdown/ui/MarkdownContentProcessor.h"
#include "markdown/ui/MarkdownHelpButton.h"
#include "ui/widgets/DialogWindowWithBackgroundThread.h"

#include <atomic>
#include <memory>

namespace kobu
{

class MainController;

/** The "Update documentation" dialog: keeps the cache files of a documentation holder up to
    date and offers the maintenance tasks around them.

    In silent mode nothing is shown and the task starts at once: it checks that the
    documentation server can be reached, compares the server's "cache/hash.json" with the local
    "hash.json", downloads the cache files whose hash changed (or that are missing) and rebuilds
    the database. Interactively, the "action" box chooses between rebuilding the cache in
    memory, the same refresh from the server, an offline HTML export and nothing.

    A download goes to "temp.dat" beside the cache files and replaces a cache file only when it
    expands to a readable value tree; the local "hash.json" then records the server's hash of
    each file that is in place, so a damaged download is tried again on the next check.

    The downloads, the holder's rebuilds and the crawlers' passes move the dialog's progress
    bar. The HTML export goes by default into the "html_build" folder beside the holder's source
    folder and renders in the bright markdown style.

    @code
    auto* updater = new DocUpdater (holder, true, false);   // silent refresh, starts at once
    @endcode
*/
class DocUpdater : public DialogWindowWithBackgroundThread,
                   public MarkdownContentProcessor,
                   public DatabaseCrawler::Logger,
                   public juce::URL::DownloadTaskListener,
                   public juce::ComboBox::Listener
{
public:
    /** The bits of getResult(). */
    enum ResultBits
    {
        imageCacheUpdated   = 1,
        contentCacheUpdated = 2,
        serverReached       = 4,
        failed              = 8,
        abortedByUser       = 16
    };

    /** The actions of the "action" box, by item index. */
    enum Action
    {
        updateLocalCache = 0,
        updateFromServer,
        createHtmlFiles,
        createSnippetFiles
    };

    /** With no connection-check addresses, the silent check probes the holder's documentation
        server; otherwise it probes the given addresses in turn.
    */
    DocUpdater (MarkdownDatabaseHolder& holderToUpdate, bool shouldStartAtOnce, bool wasEditing,
                juce::Array<juce::URL> connectionCheckURLs = {}, MainController* mainController = nullptr);
    ~DocUpdater() override;

    void runTask() override;
    void taskFinished() override;

    /** Reads the chosen action and the export settings (message thread). */
    bool canStartTask() override;

    void comboBoxChanged (juce::ComboBox* box) override;
    void logMessage (const juce::String& message) override;

    void finished (juce::URL::DownloadTask*, bool) override     {}
    void progress (juce::URL::DownloadTask*, juce::int64 bytesDownloaded, juce::int64 totalLength) override;

    int getResult() const noexcept                              { return result.load(); }

    /** The text that the end of the task reports for a result (empty for no message). */
    static juce::String getMessageForResult (int resultBits);

    /** The text that the last task reported (also in silent mode, where nothing is shown). */
    juce::String getFinalMessage() const                        { return finalMessage; }

    bool isSilent() const noexcept                              { return fastMode; }

    /** Reads a hash object ("hash.json", from the server or the cache folder): an invalid var
        for a text that is no JSON object, larger than maxHashTextSize or nested deeper than
        maxHashNesting (a hostile server could otherwise exhaust the stack).
    */
    static juce::var parseHashObject (const juce::String& text);

    /** A hash of the object as a 64-bit integer; 0 for a missing key or an object that is none. */
    static juce::int64 readHash (const juce::var& hashObject, const juce::Identifier& key);

    /** The local hash object after a refresh: the server's values, except that the hash of a
        file that is not in place keeps its local value (absent when it had none).
    */
    static juce::var mergeHashObjects (const juce::var& remote, const juce::var& local,
                                       bool contentInPlace, bool imagesInPlace);

    /** How long the connection check and the read of the server's hash wait for the server
        (to connect, and while it sends less than 100 bytes a second).
    */
    static constexpr int serverTimeoutMs = 2000;

    static constexpr int maxHashTextSize = 64 * 1024;
    static constexpr int maxHashNesting = 32;

private:
    bool isOnline() const;
    /** True when the cache is up to date with the server afterwards (nothing failed). */
    bool refreshFromServer();
    bool downloadCacheFile (const juce::String& fileName);
    void rebuildLocalCache();
    void createLocalHtmlFiles();
    /** Writes the table of contents ("template/scripts/toc.json", as the script line
        "var rootDb = ...;") and the search index ("template/scripts/search.json") of the
        content tree into the export's target folder.
    */
    static void writeHtmlIndexes (const juce::ValueTree& contentTree, const juce::File& target);
    bool writeHtmlImages (DatabaseCrawler& source, const juce::File& target);
    void setStatus (const juce::String& text);

    /** Points the holder's progress and its database's at the value (null: none). */
    void setHolderProgress (std::atomic<double>* target);

    std::unique_ptr<MarkdownHelpButton> actionHelp, baseUrlHelp;
    const bool fastMode;
    const bool editingShown;
    const juce::Array<juce::URL> connectionChecks;
    std::unique_ptr<juce::FilenameComponent> repositoryChooser, htmlTargetChooser;
    std::unique_ptr<DatabaseCrawler> crawler;
    std::atomic<int> result { 0 };
    std::unique_ptr<juce::URL::DownloadTask> currentDownload;
    juce::File htmlTarget;
    juce::String baseURLText;
    int selectedAction = -1;
    juce::String finalMessage;

    JUCE_DECLARE_NON_COPYABLE (DocUpdater)
};

} // namespace kobu
