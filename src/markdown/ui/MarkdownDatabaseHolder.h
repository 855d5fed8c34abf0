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

    /** Told when an update of the cached documentation from the documentation server starts
        and when it ends, always on the message thread and in the order the updater sent them.
    */
    class ServerUpdateListener
    {
    public:
        virtual ~ServerUpdateListener()                     { masterReference.clear(); }
        virtual void serverUpdateStateStarted() = 0;
        virtual void serverUpdateFinished (bool successful) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (ServerUpdateListener)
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

    /** Whether the markdown sources are there; a holder may answer from elsewhere. */
    virtual bool sourceFolderExists() const                 { return getSourceFolder().isDirectory(); }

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

    /** Registers an update listener (held weakly) unless it is registered already. */
    void addServerUpdateListener (ServerUpdateListener* listener);

    /** Removes every entry of the listener; with null, the entries whose listener is gone. */
    void removeServerUpdateListener (ServerUpdateListener* listener);

    /** Tells the update listeners that an update started (started true) or that it finished
        with the success. Any thread: from another one the message is posted, and the messages
        arrive in the order they were sent.
    */
    void sendServerUpdateMessage (bool started, bool successful);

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

    void notifyServerUpdateListeners();

    struct ServerUpdateNotifier : public juce::AsyncUpdater
    {
        explicit ServerUpdateNotifier (MarkdownDatabaseHolder& h) : holder (h) {}
        void handleAsyncUpdate() override                   { holder.notifyServerUpdateListeners(); }
        MarkdownDatabaseHolder& holder;
    };

    struct ServerUpdateMessage
    {
        bool started = false;
        bool successful = false;
    };

    juce::CriticalSection listLock;
    ListenerNotifier listenerNotifier { *this };
    ServerUpdateNotifier serverUpdateNotifier { *this };
    juce::Array<ServerUpdateMessage> pendingServerUpdateMessages;
    juce::Array<juce::WeakReference<ServerUpdateListener>> serverUpdateListeners;

    juce::Array<juce::WeakReference<MarkdownContentProcessor>> contentProcessors;
    juce::Array<juce::WeakReference<DatabaseListener>> databaseListeners;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MarkdownDatabaseHolder)
    JUCE_DECLARE_NON_COPYABLE (MarkdownDatabaseHolder)
};

} // namespace kobu
