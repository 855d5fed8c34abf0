/*
 * Builds a documentation tree from a cached file or from generators, and passes news of it and of
 * server updates to weakly held objects. rebuildDatabase() runs the whole chain: pick the root
 * folder, fill the tree, renew the processors' resolvers, then notify. Before registered objects
 * are called, their list is copied under listLock and the lock is released, so their code runs
 * without it. News that arises off the message thread goes through two async notifiers, which take
 * their copies only when they run.
 */
#include "markdown/ui/MarkdownDatabaseHolder.h"

#include "markdown/MarkdownDataFile.h"
#include "markdown/ui/MarkdownContentProcessor.h"

namespace kobu
{

MarkdownDatabaseHolder::MarkdownDatabaseHolder() = default;

MarkdownDatabaseHolder::~MarkdownDatabaseHolder()
{
    // Both notifiers hold a reference to this object, so a callback still queued must be cancelled
    // before the members go.
    listenerNotifier.cancelPendingUpdate();
    serverUpdateNotifier.cancelPendingUpdate();
    masterReference.clear();
}

void MarkdownDatabaseHolder::setForceCachedDatabase (bool shouldBeForced)
{
    if (forceCachedDatabase == shouldBeForced)
        return;

    forceCachedDatabase = shouldBeForced;
    rebuildDatabase();
}

bool MarkdownDatabaseHolder::shouldStop()
{
    // On the message thread a rebuild is never cut short. Elsewhere the answer is the exit flag of
    // the current juce::Thread; a thread that JUCE did not start has no such object and counts as
    // not stopping.
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();

    if (mm != nullptr && mm->isThisTheMessageThread())
        return false;

    auto* thread = juce::Thread::getCurrentThread();
    return thread != nullptr && thread->threadShouldExit();
}

// Works in place on db: each early return leaves it cleared or partly filled and sends no
// notification. A caller that stops the thread therefore has to rebuild again before relying on
// the tree.
void MarkdownDatabaseHolder::rebuildDatabase()
{
    contentFileMissing = false;

    if (progress != nullptr)
        progress->store (0.0);

    db.clear();

    const auto cached = useCachedDatabase();
    db.rootDirectory = cached ? getCacheFolder() : getSourceFolder();

    if (shouldStop())
        return;

    // The generators are created even when the cached file will be used, because a file that turns
    // out to be unreadable makes the code below fall back on them.
    addItemGenerators();

    if (shouldStop())
        return;

    db.progress = progress;
    db.rootItem = MarkdownDataBase::Item();
    db.rootItem.url = MarkdownLink (db.rootDirectory, "/");

    auto restored = false;
    // With no root folder set, contentFile stays an empty File, for which existsAsFile() is false,
    // so the cache is skipped.
    const auto contentFile = db.rootDirectory == juce::File() ? juce::File() : db.rootDirectory.getChildFile ("content.dat");

    if (cached && contentFile.existsAsFile())
    {
        const auto tree = MarkdownDataFile::read (contentFile);

        // The type check keeps a valid tree of another kind from replacing the root item; restored
        // then stays false and the generators run.
        if (tree.isValid() && tree.hasType ("Item"))
        {
            MarkdownDataBase::Item root;
            root.loadFromValueTree (tree);
            db.rootItem = root;
            restored = true;
        }
    }

    if (! restored)
    {
        const auto numGenerators = db.itemGenerators.size();

        for (int i = 0; i < numGenerators; ++i)
        {
            if (progress != nullptr)
                progress->store ((double) i / (double) numGenerators);

            if (shouldStop())
                return;

            auto* generator = db.itemGenerators.getUnchecked (i);

            if (generator == nullptr)
                continue;

            auto item = generator->createRootItem (db);
            item.setBaseWeight (db.rootItem.getWeight() - 10);

            // A root item whose link type is still unresolved takes over the type of the database
            // root; other types are kept.
            if (item.url.getType() == MarkdownLink::UnresolvedPage)
                item.url = item.url.withType (db.rootItem.url.getType());

            db.rootItem.addChild (item);
        }

        db.rootItem.sortChildren();
    }

    if (shouldStop())
        return;

    // The processors share the second half of the range equally: with 4 live ones the value goes
    // from 0.5 through 0.625, 0.75 and 0.875 to 1.
    if (progress != nullptr)
        progress->store (0.5);

    juce::Array<juce::WeakReference<MarkdownContentProcessor>> processors;

    {
        const juce::ScopedLock sl (listLock);
        processors = contentProcessors;
    }

    const auto numProcessors = processors.size();

    for (int i = 0; i < numProcessors; ++i)
    {
        auto* p = processors[i].get();

        if (p == nullptr)
            continue;

        if (shouldStop())
            return;

        // The old resolvers go first, so that setupContentProcessor() does not add to those of the
        // previous rebuild. resolversUpdated() comes last, when the new set is complete.
        p->clearResolvers();

        if (progress != nullptr)
            progress->store (progress->load() + 0.5 / (double) numProcessors);

        setupContentProcessor (*p);
        p->resolversUpdated();
    }

    // Concerns only a file that is absent. One that exists but cannot be read leaves the flag
    // false, although the generators were used.
    if (useCachedDatabase() && ! contentFile.existsAsFile())
        contentFileMissing = true;

    if (! shouldStop())
        sendRebuildNotification();
}

void MarkdownDatabaseHolder::sendRebuildNotification()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();

    // Listeners are interface objects: they hear of a rebuild on the message thread only.
    if (mm != nullptr && mm->isThisTheMessageThread())
    {
        // Drops a notification still queued by an earlier rebuild on another thread; the direct
        // call covers it, and the listeners would otherwise be told twice.
        listenerNotifier.cancelPendingUpdate();
        notifyDatabaseListeners();
    }
    else
    {
        // Requests made before the message thread gets round to them merge into one, so two quick
        // rebuilds may cause a single callback.
        listenerNotifier.triggerAsyncUpdate();
    }
}

void MarkdownDatabaseHolder::notifyDatabaseListeners()
{
    juce::Array<juce::WeakReference<DatabaseListener>> listeners;

    {
        const juce::ScopedLock sl (listLock);
        listeners = databaseListeners;
    }

    // A listener may remove others (or itself) while it is told: each reference is checked
    // again before the call.
    for (auto& ref : listeners)
        if (auto* l = ref.get())
            l->databaseWasRebuild();
}

// There is no check for duplicates: a processor added twice has two entries, and
// removeContentProcessor() takes out both.
void MarkdownDatabaseHolder::addContentProcessor (MarkdownContentProcessor* processor)
{
    if (processor == nullptr)
        return;

    {
        const juce::ScopedLock sl (listLock);
        contentProcessors.add (processor);
    }

    processor->clearResolvers();
    setupContentProcessor (*processor);
}

void MarkdownDatabaseHolder::removeContentProcessor (MarkdownContentProcessor* processor)
{
    const juce::ScopedLock sl (listLock);

    // Runs backwards because remove() shifts the later entries down; going forwards would skip the
    // one after each removal.
    for (int i = contentProcessors.size(); --i >= 0;)
    {
        auto* p = contentProcessors[i].get();

        if (processor == nullptr ? p == nullptr : p == processor)
            contentProcessors.remove (i);
    }
}

void MarkdownDatabaseHolder::addDatabaseListener (DatabaseListener* listener)
{
    if (listener == nullptr)
        return;

    // The search and the add share one lock, so two threads cannot both find the listener absent
    // and add it twice.
    const juce::ScopedLock sl (listLock);

    for (const auto& l : databaseListeners)
        if (l.get() == listener)
            return;

    databaseListeners.add (listener);
}

void MarkdownDatabaseHolder::removeDatabaseListener (DatabaseListener* listener)
{
    const juce::ScopedLock sl (listLock);

    for (int i = databaseListeners.size(); --i >= 0;)
    {
        auto* l = databaseListeners[i].get();

        // Entries whose listener has been deleted are cleared out along the way; a null argument
        // does only that.
        if (l == nullptr || l == listener)
            databaseListeners.remove (i);
    }
}

//==============================================================================
void MarkdownDatabaseHolder::addServerUpdateListener (ServerUpdateListener* listener)
{
    if (listener == nullptr)
        return;

    const juce::ScopedLock sl (listLock);

    for (const auto& l : serverUpdateListeners)
        if (l.get() == listener)
            return;

    serverUpdateListeners.add (listener);
}

void MarkdownDatabaseHolder::removeServerUpdateListener (ServerUpdateListener* listener)
{
    const juce::ScopedLock sl (listLock);

    for (int i = serverUpdateListeners.size(); --i >= 0;)
    {
        auto* l = serverUpdateListeners[i].get();

        if (l == nullptr || l == listener)
            serverUpdateListeners.remove (i);
    }
}

void MarkdownDatabaseHolder::sendServerUpdateMessage (bool started, bool successful)
{
    {
        const juce::ScopedLock sl (listLock);
        // A start carries no result, so success is stored as false for it whatever the caller
        // passed.
        pendingServerUpdateMessages.add ({ started, started ? false : successful });
    }

    // The updater sends from its worker thread: the messages wait in the list, so that none
    // overtakes another, until the message thread delivers them.
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();

    if (mm != nullptr && mm->isThisTheMessageThread())
    {
        // The direct call delivers the whole queue, including what a worker posted earlier, so the
        // queued callback has nothing left to do.
        serverUpdateNotifier.cancelPendingUpdate();
        notifyServerUpdateListeners();
    }
    else
    {
        serverUpdateNotifier.triggerAsyncUpdate();
    }
}

void MarkdownDatabaseHolder::notifyServerUpdateListeners()
{
    juce::Array<ServerUpdateMessage> messages;
    juce::Array<juce::WeakReference<ServerUpdateListener>> listeners;

    {
        const juce::ScopedLock sl (listLock);
        // The swap takes the messages and empties the queue in one step under the lock, so no
        // message is delivered twice or lost to a sender on another thread.
        messages.swapWith (pendingServerUpdateMessages);
        listeners = serverUpdateListeners;
    }

    // Messages form the outer loop: every live listener hears of the start before any hears of the
    // finish that follows it.
    for (const auto& m : messages)
    {
        for (auto& ref : listeners)
        {
            if (auto* l = ref.get())
            {
                if (m.started)
                    l->serverUpdateStateStarted();
                else
                    l->serverUpdateFinished (m.successful);
            }
        }
    }
}

} // namespace kobu
