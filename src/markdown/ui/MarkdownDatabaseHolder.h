#pragma once

#include "markdown/ui/MarkdownDataBase.h"

namespace kobu
{

class MarkdownContentProcessor;

/** Owns a documentation database and says where its pages live and how it is built.

    A rebuild fills the database either from the compressed "content.dat" of getCacheFolder()
    (when useCachedDatabase() answers true and the file can be read) or from the item
    generators that addItemGenerators() creates, then gives every registered content
    processor fresh link resolvers and image providers and tells the database listeners.
    Processors and listeners are held by weak references.

    A rebuild may run on a background thread; it then stops early when that thread is asked
    to exit. The progress value is atomic, so a display may read it while a rebuild runs.
    The lists of processors and listeners are guarded by a lock, and the listeners are always
    told on the message thread: a rebuild on another thread posts the notification.
*/
class MarkdownDatabaseHolder
{
public:
    /** Told after every rebuild. */
    class DatabaseListener
    {
    public:
        virtual ~DatabaseListener()                         { masterReference.clear(); }
        virtual void databaseWasRebuild() = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (DatabaseListener)
    };

    MarkdownDatabaseHolder();
    virtual ~MarkdownDatabaseHolder();

    virtual bool optionFlag() const                         { return false; }

    /** The documentation web site's base address. */
    virtual juce::URL getDocumentationBaseUrl() const       { return juce::URL ("https://docs.quillmere.app/"); }

    /** Gives a processor the link resolvers and image providers that suit this holder. */
    virtual void setupContentProcessor (MarkdownContentProcessor& processor) = 0;

    /** Fills the database's item generators. */
    virtual void addItemGenerators() = 0;

    virtual juce::File getCacheFolder() const = 0;
    virtual juce::File getSourceFolder() const = 0;

    /** True when forced, or when the source folder is not an existing folder. */
    virtual bool useCachedDatabase() const                  { return forceCachedDatabase || ! sourceFolderExists(); }

    bool sourceFolderExists() const                         { return getSourceFolder().isDirectory(); }

    /** Changes forceCachedDatabase and rebuilds the database when the value changed. */
    void setForceCachedDatabase (bool shouldBeForced);

    /** Rebuilds the database, then updates the processors and listeners. */
    void rebuildDatabase();

    /** Registers a processor (held weakly) and gives it its resolvers and providers. */
    void addContentProcessor (MarkdownContentProcessor* processor);

    /** Removes every entry of the processor; with null, the entries whose processor is gone. */
    void removeContentProcessor (MarkdownContentProcessor* processor);

    void addDatabaseListener (DatabaseListener* listener);
    void removeDatabaseListener (DatabaseListener* listener);

    MarkdownDataBase& getDatabase() noexcept                { return db; }
    const MarkdownDataBase& getDatabase() const noexcept    { return db; }

    /** Set at the end of a rebuild that wanted the cached file and found none. */
    bool contentFileMissing = false;

    /** Forces the cached database whatever the source folder. */
    bool forceCachedDatabase = false;

    /** The progress of a rebuild, 0 to 1; may be null. */
    std::atomic<double>* progress = nullptr;

protected:
    MarkdownDataBase db;

private:
    static bool shouldStop();
    void sendRebuildNotification();
    void notifyDatabaseListeners();

    struct ListenerNotifier : public juce::AsyncUpdater
    {
        explicit ListenerNotifier (MarkdownDatabaseHolder& h) : holder (h) {}
        void handleAsyncUpdate() override                   { holder.notifyDatabaseListeners(); }
        MarkdownDatabaseHolder& holder;
    };

    juce::CriticalSection listLock;
    ListenerNotifier listenerNotifier { *this };

    juce::Array<juce::WeakReference<MarkdownContentProcessor>> contentProcessors;
    juce::Array<juce::WeakReference<DatabaseListener>> databaseListeners;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MarkdownDatabaseHolder)
    JUCE_DECLARE_NON_COPYABLE (MarkdownDatabaseHolder)
};

} // namespace kobu
