/*
 * Keeps a plug-in's expansions in three owning lists (loaded, failed, unloaded) and moves objects
 * between them without deleting them. A scan turns folders into expansions and a revalidation
 * initialises them again; a successful install extracts a package and then runs both. The current
 * expansion is a weak pointer to one of these objects, and its usage counter is raised and lowered
 * as the pointer moves. List and current changes are recorded in the notifier before delivery,
 * while messages and install steps go straight to a copy of the listener array. setExpansionType()
 * has to come first, because a scan creates nothing without its create function.
 */
#include "resources/expansions/ExpansionHandler.h"
#include "complexdata/VersionNumber.h"
#include "update/JSONReader.h"
#include "update/WeakListenerArray.h"

#include "frontend/controller/MainController.h"
#include "identifiers/SharedIdentifiers.h"
#include "resources/handlers/FrontendHandler.h"
#include "resources/pools/PoolCollection.h"
#include "streaming/codec/MavoArchiver.h"
#include "frontend/controller/JavascriptThreadPool.h"
#include "frontend/controller/KillStateHandler.h"
#include "frontend/controller/SafeFunctionCall.h"
#include "frontend/controller/SampleManager.h"
#include "resources/expansions/FullInstrumentExpansion.h"

#include <cstdio>
#include <utility>

#include <kobu_product_settings.h>

namespace kobu
{

namespace ExpansionHandlerHelpers
{
    /** The framework version that expansions are compared with. */
    const char* const frameworkVersion = KOBU_FRAMEWORK_VERSION;

    /** Orders expansions by Name, code point by code point. */
    struct NameComparator
    {
        // The signature that juce::OwnedArray::sort() expects: negative, zero or positive for
        // before, equal or after.
        static int compareElements (const Expansion* a, const Expansion* b)
        {
            return a->getName().compare (b->getName());
        }
    };

    /** The name in "{EXP::" + name + "}": the text up to the last "}" of the first line. */
    bool getNameOfWildcard (const juce::String& text, juce::String& name)
    {
        // Six characters long, so in "{EXP::Foo}bar.png" the name starts at index 6, the last "}"
        // is at 9 and substring (6, 9) gives "Foo". Because the last brace counts, "{EXP::A}b}c"
        // gives "A}b".
        const juce::String prefix ("{EXP::");

        if (! text.startsWith (prefix))
            return false;

        // Cutting at the first line break of any of these four kinds keeps a brace on a later line
        // from stretching the name.
        auto firstLine = text.upToFirstOccurrenceOf ("\n", false, false)
                             .upToFirstOccurrenceOf ("\r", false, false)
                             .upToFirstOccurrenceOf (juce::String::charToString ((juce::juce_wchar) 0x2028), false, false)
                             .upToFirstOccurrenceOf (juce::String::charToString ((juce::juce_wchar) 0x2029), false, false);

        const auto closing = firstLine.lastIndexOfChar ('}');

        // The prefix holds no "}", so this is true just when there is no closing brace and the
        // index is -1. "{EXP::}" passes with an empty name.
        if (closing < prefix.length())
            return false;

        name = firstLine.substring (prefix.length(), closing);
        return true;
    }

    /** The most bytes of metadata text read from a package before it counts as damaged. */
    constexpr int maxPackageMetadataBytes = 1024 * 1024;

    /** Reads a little-endian int32 flag; -1 when the stream ends. */
    int readPackageFlag (juce::InputStream& in)
    {
        char bytes[4];
        // A stream with fewer than four bytes left gives -1, which differs from both the begin and
        // the end flag, so a cut-off package fails the caller's comparison.
        return in.read (bytes, 4) == 4 ? (int) juce::ByteOrder::littleEndianInt (bytes) : -1;
    }

    /** Metadata nested deeper than this is damage: juce::JSON::parse() recurses once per level,
        so a downloaded text of a million "[" would overflow the stack.
    */
    constexpr int maxPackageMetadataNesting = 64;

    /** Passes an archive extraction's texts on to the handler's listeners. */
    struct ExpansionArchiveListener : public mavo::MavoArchiver::Listener
    {
        explicit ExpansionArchiveListener (ExpansionHandler& h) : handler (h) {}

        void statusMessage (const juce::String& m) override  { handler.reportStatus (m); }
        void detailMessage (const juce::String& m) override  { handler.reportVerbose (m); }
        void errorMessage (const juce::String& m) override
        {
            // Lets runInstall() see that the listeners were already given a reason, so it adds no
            // general message of its own.
            failed = true;
            handler.reportCriticalError (m);
        }

        ExpansionHandler& handler;
        bool failed = false;
    };
} // namespace ExpansionHandlerHelpers

//==============================================================================
juce::var ExpansionHandler::readPackageMetadata (juce::InputStream& in)
{
    using namespace ExpansionHandlerHelpers;

    // The stream is read strictly in order: begin flag, text, end flag. Each failed step returns a
    // void var, which callers detect with isObject().
    if (readPackageFlag (in) != mavo::MavoArchiver::BeginMetadata)
        return {};

    juce::String text;

    if (! mavo::MavoArchiver::readZeroTerminatedText (in, text, maxPackageMetadataBytes))
        return {};

    // Has to come before the parse, since the parse itself is what recurses.
    if (JSONReader::getNestingDepth (text) > ExpansionHandlerHelpers::maxPackageMetadataNesting)
        return {};

    // Text that is no valid JSON gives a void var here, the same result as a damaged block.
    auto parsed = juce::JSON::parse (text);

    if (readPackageFlag (in) != mavo::MavoArchiver::EndMetadata)
        return {};

    return parsed;
}

//==============================================================================
ExpansionHandler::Listener::~Listener()
{
    // Weak references to this listener read null from here on, so the notifier and the send
    // methods skip it even if it was never removed.
    masterReference.clear();
}

// Raises the pending event to the higher of the old and new values without a lock, so any thread
// may call it. With ListChanged (2) pending, recording CurrentChanged (1) leaves 2; with None (0)
// pending it becomes 1. A failed exchange reloads the current value, and the loop compares again.
void ExpansionHandler::Notifier::record (EventType e) noexcept
{
    auto current = pendingEvent.load();

    while (current < (int) e && ! pendingEvent.compare_exchange_weak (current, (int) e))
    {
    }
}

void ExpansionHandler::Notifier::handleAsyncUpdate()
{
    // Read once before the walk, so that a change recorded by a callback cannot make later
    // listeners get a different callback from earlier ones.
    const bool currentChanged = pendingEvent.load() == CurrentChanged;

    // The size is tested anew in each round instead of being fixed at the start, because callbacks
    // may change the listener array.
    for (int i = 0;; ++i)
    {
        juce::WeakReference<Listener> entry;

        {
            // Held just while one entry is fetched. The callback below runs without the lock, so a
            // listener may add or remove listeners and other threads are not held up by slow
            // callbacks.
            const RecursivePriorityMutex::ScopedLockType sl (parent.listenerLock);

            if (i >= parent.listeners.size())
                break;

            entry = parent.listeners.getReference (i);
        }

        // Null when the listener was deleted without being removed.
        if (auto* l = entry.get())
        {
            if (currentChanged)
                l->expansionPackLoaded (parent.getCurrentExpansion());
            else
                l->expansionListChanged (parent.getCurrentExpansion());
        }
    }

    pendingEvent.store (None);
}

//==============================================================================
ExpansionHandler::ExpansionHandler (MainController* mc)
    : ControlledObject (mc, false)
{
    // Accepts the types 0 to numExpansionTypes - 1 until setAllowedExpansionTypes() narrows them.
    for (int i = 0; i < Expansion::numExpansionTypes; ++i)
        allowedTypes.add (i);
}

ExpansionHandler::~ExpansionHandler()
{
    // The kept handler goes while the lists and the listener array still exist.
    defaultHandler.reset();
    // Has to run before the lists delete their objects: afterwards the weak pointer would be null
    // and the usage counter would not be lowered.
    replaceCurrentExpansion (nullptr);

    uninitialisedExpansions.clear();
    expansionList.clear();
    unloadedExpansions.clear();

    {
        const RecursivePriorityMutex::ScopedLockType sl (listenerLock);
        listeners.clear();
    }

    // An install task that is still queued holds a weak reference; once this is cleared it finds
    // null and does nothing.
    masterReference.clear();
}

//==============================================================================
juce::File ExpansionHandler::getExpansionFolder()
{
    juce::File cached;

    {
        // The spin lock covers just the copy. The file system calls below can be slow and stay
        // outside it, so two threads may both resolve the folder, and the later one stores its
        // result.
        const juce::SpinLock::ScopedLockType sl (folderLock);
        cached = expansionFolder;
    }

    // A cached folder that has since disappeared is resolved again. While it exists, the link file
    // is not read, so an edited link has no effect until then.
    if (cached != juce::File() && cached.isDirectory())
        return cached;

    auto folder = FrontendHandler::getAppDataDirectory().getChildFile ("Expansions");

    if (! folder.isDirectory())
        folder.createDirectory();

    auto link = folder.getChildFile (FileHandlerBase::linkFileName);

    if (link.exists() && ! link.isDirectory())
    {
        // A redirect that names no absolute path is not followed.
        auto target = FileHandlerBase::getLinkTarget (link.loadFileAsString());

        if (target != juce::File())
            folder = target;
    }

    {
        const juce::SpinLock::ScopedLockType sl (folderLock);
        // The target of a link is stored without being created. If it does not exist, the
        // directory test at the top fails on the next call and the link is read again.
        expansionFolder = folder;
    }

    return folder;
}

juce::File ExpansionHandler::getFolderForExpansionName (const juce::String& name)
{
    return FileHandlerBase::getDirectChildSafely (getExpansionFolder(), name);
}

juce::File ExpansionHandler::getExpansionTargetFolder (const juce::File& packageFile)
{
    juce::FileInputStream in (packageFile);

    if (in.failedToOpen())
        return {};

    const auto metadata = readPackageMetadata (in);

    if (! metadata.isObject())
        return {};

    const auto name = metadata.getProperty ("KxiName", {});

    // A number or a missing property is refused instead of being turned into text, so only a real
    // JSON string can name a folder.
    if (! name.isString() || name.toString().isEmpty())
        return {};

    return getFolderForExpansionName (name.toString());
}

bool ExpansionHandler::installFromResourceFile (const juce::File& packageFile, const juce::File& sampleDirectory)
{
    const auto target = getExpansionTargetFolder (packageFile);

    // Without a sample folder the samples would go to the file system's root.
    if (target == juce::File() || sampleDirectory == juce::File())
        return false;

    auto* mc = getMainController();

    if (mc == nullptr)
        return false;

    // The task may run long after this call returns, when the handler may be gone. The weak
    // reference covers that, and the files are captured by value for the same reason.
    juce::WeakReference<ExpansionHandler> weakThis (this);

    auto task = [weakThis, target, packageFile, sampleDirectory] (Processor*)
    {
        if (auto* h = weakThis.get())
            h->runInstall (target, packageFile, sampleDirectory);

        // Returned even when the handler is gone or the extraction failed; the outcome reaches the
        // listeners through installFinished() and expansionMessage().
        return SafeFunctionCall::succeeded;
    };

    // Without a module tree no voice can sound, and a deferred call needs a module to run on.
    if (auto* chain = mc->getMainSynthChain())
        mc->getKillStateHandler().deferToThread (chain, task, TargetThread::SampleLoadingThread);
    else
        task (nullptr);

    // Means that the install was handed over, not that it succeeded.
    return true;
}

// Runs the install in a fixed order: folders and link, extraction, info file, scan, revalidation,
// report. Both ways out call installFinished() once, so a listener can pair it with
// installStarted().
void ExpansionHandler::runInstall (const juce::File& target, const juce::File& packageFile, const juce::File& sampleDirectory)
{
    auto* mc = getMainController();

    target.createDirectory();
    const auto samples = target.getChildFile ("Samples");
    samples.createDirectory();

    juce::File productSamples;

    if (mc != nullptr)
        if (auto* project = mc->getSampleManager().getProjectHandler())
            productSamples = project->getSubDirectory (FileHandlerBase::Samples);

    // Samples outside the expansion folder and the product's own sample folder are found through a
    // link file in "Samples". In the other two cases a link left by an earlier install is deleted,
    // as it would still point to the old place. Without a project productSamples is an empty file,
    // which never equals the given directory, since installFromResourceFile() refuses an empty
    // one.
    if (sampleDirectory != getExpansionFolder() && sampleDirectory != productSamples)
        FileHandlerBase::writeLinkFile (samples, sampleDirectory);
    else
        samples.getChildFile (FileHandlerBase::linkFileName).deleteFile();

    sendInstallStarted (target, packageFile, sampleDirectory);

    // The archiver stops early when the thread that runs the task is asked to exit.
    juce::Thread* thread = juce::Thread::getCurrentThread();

    // Null when the task runs on a thread that JUCE did not start, such as a direct call from the
    // host's thread.
    if (thread == nullptr && mc != nullptr)
        thread = mc->getJavascriptThreadPoolIfExists();

    ExpansionHandlerHelpers::ExpansionArchiveListener archiveListener (*this);
    mavo::MavoArchiver archiver (thread);
    archiver.setListener (&archiveListener);

    // The options hold just a pointer to this local, so it has to outlive the extractSampleData()
    // call.
    std::atomic<double> partProgress { 0.0 };
    mavo::ExtractionOptions options;
    options.overwriteMode = mavo::ExtractionOptions::forceOverwrite;
    options.fullDynamics = installFullDynamics;
    options.sourceFile = packageFile;
    options.targetFolder = sampleDirectory;
    options.progress = mc != nullptr ? &mc->getSampleManager().getPreloadProgressValue() : nullptr;
    options.partProgress = &partProgress;
    options.totalProgress = &totalProgress;
    options.checkOnly = false;

    // A failed extraction leaves whatever the folder held before: the old info file stays,
    // and no expansion is reported as installed.
    const bool extracted = archiver.extractSampleData (options);

    if (! extracted)
    {
        // The archiver's own error text was already passed on as critical; this one is for a
        // failure that came without any.
        if (! archiveListener.failed)
            sendExpansionMessage ("The sample archive could not be extracted", true);

        revalidateExpansions();

        sendInstallFinished (nullptr);

        return;
    }

    // The archiver's target is the sample folder, so the header is looked for there and then moved
    // to the expansion's folder as its info file.
    const auto header = sampleDirectory.getChildFile ("header.dat");
    const auto info = target.getChildFile (Expansion::packedInfoFileName);

    // rename() replaces the old info file in one step, so an install whose header cannot be
    // moved keeps the expansion's previous info file.
    const bool moved = header.existsAsFile()
                        && std::rename (header.getFullPathName().toRawUTF8(), info.getFullPathName().toRawUTF8()) == 0;

    // The scan depends on the move: a folder is accepted only if isValidExpansion() agrees, and
    // the info file has to be in place for that.
    if (moved)
        scanForNewExpansions();
    else
        sendExpansionMessage ("Can't override expansion metadata file", false);

    // The scan skips folders that are already loaded, so for an update of an existing expansion it
    // is this call that initialises it again with the new info file.
    revalidateExpansions();

    // Stays null when the expansion failed to initialise or has a type that is not allowed, as it
    // is then in the failed list, and installFinished() gets null.
    Expansion* installed = nullptr;

    for (auto* e : expansionList)
    {
        if (e->getRootFolder() == target)
        {
            installed = e;
            break;
        }
    }

    if (installed != nullptr && moved)
        installed->initialise();

    sendInstallFinished (installed);
}

void ExpansionHandler::sendInstallStarted (const juce::File& targetFolder, const juce::File& packageFile, const juce::File& sampleDirectory)
{
    for (auto& l : getListenerCopy())
        if (auto* listener = l.get())
            listener->installStarted (targetFolder, packageFile, sampleDirectory);
}

void ExpansionHandler::sendInstallFinished (Expansion* installedExpansion)
{
    for (auto& l : getListenerCopy())
        if (auto* listener = l.get())
            listener->installFinished (installedExpansion);
}

bool ExpansionHandler::scanForNewExpansions()
{
    auto folder = getExpansionFolder();

    if (! folder.isDirectory())
        return false;

    bool changed = false;

    // Not recursive: only direct children of the expansion folder can become expansions.
    for (const auto& sub : folder.findChildFiles (juce::File::findDirectories, false, "*"))
    {
        bool known = false;

        for (auto* e : expansionList)
            known |= (e->getRootFolder() == sub);

        if (known || ! Expansion::isValidExpansion (sub))
            continue;

        // A folder whose expansion failed before is tried again with the same object, so
        // that repeated scans never make two expansions of one folder.
        if (auto* failed = findUninitialisedExpansion (sub))
        {
            // A success has already moved the object to the loaded list, so nothing is added here;
            // only the sorting and the notification remain.
            if (retryUninitialisedExpansion (failed))
                changed = true;

            continue;
        }

        auto* e = createExpansionForFile (sub);

        // createExpansionForFile() also returns an expansion that failed, after handing it to the
        // failed list. Adding that one to the loaded list too would give it two owners and delete
        // it twice.
        if (e == nullptr || uninitialisedExpansions.contains (e))
            continue;

        expansionList.add (e);
        changed = true;
    }

    if (changed)
    {
        // Sorted before anyone is told, so listeners read the list in its final order.
        sortExpansions();
        notifier.record (Notifier::ListChanged);

        // On the message thread the listeners have been called by the time the scan returns. On
        // other threads, or without a message manager, the call is left to the async updater.
        if (juce::MessageManager::existsAndIsCurrentThread())
            notifier.deliverNow();
        else
            notifier.trigger();
    }

    return changed;
}

// Ownership depends on the outcome: after a success the caller has to take the object, after a
// failure uninitialisedExpansions owns it. A non-null result therefore does not mean success. Null
// comes back when no create function is set or when it creates nothing.
Expansion* ExpansionHandler::createExpansionForFile (const juce::File& folder)
{
    if (! expansionCreateFunction)
        return nullptr;

    auto* e = expansionCreateFunction (folder);

    if (e == nullptr)
        return nullptr;

    auto result = e->initialise();
    checkExpansionType (result, e);

    if (result.failed())
    {
        addErrorRecordIfMissing (e, result.getErrorMessage());
        uninitialisedExpansions.add (e);
        sendExpansionMessage (result.getErrorMessage(), false);
    }

    return e;
}

Expansion* ExpansionHandler::findUninitialisedExpansion (const juce::File& folder) const
{
    for (auto* e : uninitialisedExpansions)
        if (e->getRootFolder() == folder)
            return e;

    return nullptr;
}

// The caller has to sort and notify after a success, as the expansion is just appended to the
// loaded list. After a failure the object stays where it is and its error record gets the newest
// text.
bool ExpansionHandler::retryUninitialisedExpansion (Expansion* e)
{
    auto result = e->initialise();
    checkExpansionType (result, e);

    if (result.failed())
    {
        for (auto& r : initialisationErrors)
            if (r.expansion.get() == e)
                r.text = result.getErrorMessage();

        sendExpansionMessage (result.getErrorMessage(), false);
        return false;
    }

    // Runs backwards because remove() shifts the later records down by one.
    for (int r = initialisationErrors.size(); --r >= 0;)
        if (initialisationErrors.getReference (r).expansion.get() == e)
            initialisationErrors.remove (r);

    // The false releases the object without deleting it, so that the loaded list can take
    // ownership on the next line.
    uninitialisedExpansions.removeObject (e, false);
    expansionList.add (e);
    return true;
}

void ExpansionHandler::checkExpansionType (juce::Result& result, Expansion* e) const
{
    // An earlier failure is kept, so the text of a failed initialise() is not replaced by one
    // about the type.
    if (result.failed() || e == nullptr)
        return;

    if (! allowedTypes.contains (e->getExpansionType()))
        result = juce::Result::fail ("Trying to load a " + getExpansionTypeName (e->getExpansionType()) + " expansion");
}

void ExpansionHandler::setAllowedExpansionTypes (const juce::Array<int>& types)
{
    allowedTypes = types;
    // Applies the new types at once in both directions: loaded expansions of a type no longer
    // allowed move to the failed list, and failed ones whose type is now allowed can come back.
    revalidateExpansions();
}

// Keeps at most one record per expansion. Existing text is left alone here;
// retryUninitialisedExpansion() is what updates it.
void ExpansionHandler::addErrorRecordIfMissing (Expansion* e, const juce::String& text)
{
    for (const auto& r : initialisationErrors)
        if (r.expansion.get() == e)
            return;

    initialisationErrors.add ({ e, text });
}

void ExpansionHandler::revalidateExpansions()
{
    bool removedSome = false;
    bool addedSome = false;

    // The index advances only past expansions that stay. With A, B, C loaded and B failing at
    // index 1, C moves down to index 1 and is checked next.
    for (int i = 0; i < expansionList.size();)
    {
        auto* e = expansionList.getUnchecked (i);
        auto result = e->initialise();
        checkExpansionType (result, e);

        if (result.failed())
        {
            // Released, not deleted: the failed list becomes the owner two lines further down.
            expansionList.remove (i, false);
            addErrorRecordIfMissing (e, result.getErrorMessage());
            uninitialisedExpansions.add (e);
            removedSome = true;
        }
        else
        {
            ++i;
        }
    }

    // Also covers the expansions that failed in the loop above, so these get a second attempt in
    // the same pass. A success takes the entry out of the array, hence the index moves on only
    // after a failure.
    for (int i = 0; i < uninitialisedExpansions.size();)
    {
        if (retryUninitialisedExpansion (uninitialisedExpansions.getUnchecked (i)))
            addedSome = true;
        else
            ++i;
    }

    if (addedSome)
    {
        sortExpansions();
        notifier.record (Notifier::ListChanged);
        notifier.trigger();
    }

    // Any move between the lists clears the current expansion, even if that one was not affected.
    // When a ListChanged is still pending, it outranks the CurrentChanged recorded here, and the
    // listeners get a single list callback.
    if (addedSome || removedSome)
        setCurrentExpansion (nullptr, juce::sendNotificationAsync);
}

void ExpansionHandler::sortExpansions()
{
    ExpansionHandlerHelpers::NameComparator comparator;
    // The true keeps expansions with equal names in their previous relative order; lookups by name
    // take the first of them.
    expansionList.sort (comparator, true);
}

//==============================================================================
void ExpansionHandler::warnIfMadeWithNewerFramework (Expansion* e)
{
    // Null is normal here, as setCurrentExpansion() also passes it on when the current expansion
    // is cleared.
    if (e == nullptr)
        return;

    const auto versionText = e->getProperty (ExpansionInfoIds::KobuVersion).toString();

    // Equal and older versions stay silent; it is only a message and does not stop the expansion
    // from becoming current.
    if (VersionNumber::parse (versionText) > VersionNumber::parse (ExpansionHandlerHelpers::frameworkVersion))
    {
        sendExpansionMessage ("The expansion " + e->getName() + " was made with KOBU version " + versionText
                                + " but the player was compiled with the KOBU version "
                                + ExpansionHandlerHelpers::frameworkVersion
                                + ". Please upgrade the player to ensure full compatibility.",
                              false);
    }
}

void ExpansionHandler::replaceCurrentExpansion (Expansion* e)
{
    auto* previous = currentExpansion.get();

    // Without this early return nothing would be miscounted, but the counter would briefly drop to
    // a lower value while the expansion stays in use.
    if (previous == e)
        return;

    // The current expansion is held weakly, so an object deleted meanwhile reads as null and is
    // not touched.
    if (previous != nullptr)
        previous->decrementUsageCount();

    if (e != nullptr)
        e->incrementUsageCount();

    currentExpansion = e;
}

void ExpansionHandler::setCurrentExpansion (Expansion* e, juce::NotificationType n)
{
    if (e == currentExpansion.get())
        return;

    warnIfMadeWithNewerFramework (e);

    // The product's own instrument is kept before the first expansion's replaces it.
    if (e != nullptr && currentExpansion == nullptr && FullInstrumentExpansion::isFullExpansionType())
    {
        // Taken only while no expansion is current, since later the module tree could already be
        // an expansion's. An invalid tree leaves the earlier handler in place.
        if (auto tree = getMainController() != nullptr ? getMainController()->storeModuleTree() : juce::ValueTree(); tree.isValid())
        {
            auto kept = std::make_unique<FullInstrumentExpansion::DefaultHandler> (getMainController(), tree);
            // Registered before the change is recorded below, so the new handler hears of this
            // very change.
            addListener (kept.get());
            // The member already points to the new handler when the previous one is destroyed on
            // the next line.
            auto previousHandler = std::exchange (defaultHandler, std::move (kept));
            previousHandler.reset();
        }
    }

    replaceCurrentExpansion (e);
    notifier.record (Notifier::CurrentChanged);

    // With any other notification type the event stays recorded without being triggered, and the
    // next delivery picks it up.
    if (n == juce::sendNotificationSync)
        notifier.deliverNow();
    else if (n == juce::sendNotificationAsync)
        notifier.trigger();
}

void ExpansionHandler::unloadExpansion (Expansion* e)
{
    const auto index = expansionList.indexOf (e);

    if (e == nullptr || index < 0)
        return;

    // Ownership moves to the unloaded list, which is what keeps pointers to the expansion valid
    // until the handler is destroyed.
    unloadedExpansions.add (expansionList.removeAndReturn (index));

    if (e == currentExpansion.get())
        setCurrentExpansion (nullptr, juce::MessageManager::getInstanceWithoutCreating() != nullptr
                                          && juce::MessageManager::getInstance()->isThisTheMessageThread()
                                        ? juce::sendNotificationSync
                                        : juce::sendNotificationAsync);
}

bool ExpansionHandler::setCurrentExpansionByName (const juce::String& name)
{
    auto* previous = currentExpansion.get();

    // An empty name means "none" and counts as success. If nothing is current, it goes through the
    // search like any other name.
    if (previous != nullptr && name.isEmpty())
    {
        replaceCurrentExpansion (nullptr);
        notifier.record (Notifier::CurrentChanged);
        notifier.trigger();
        return true;
    }

    for (auto* e : expansionList)
    {
        if (e->getName() == name)
        {
            if (e == previous)
            {
                // The same one again is checked and announced again, as any expansion that
                // becomes current is.
                warnIfMadeWithNewerFramework (e);
                // setCurrentExpansion() returns early for the expansion that is already current,
                // so the event is recorded and triggered here.
                notifier.record (Notifier::CurrentChanged);
                notifier.trigger();
            }
            else
            {
                setCurrentExpansion (e, juce::sendNotificationAsync);
            }

            return true;
        }
    }

    // An unknown name also clears the current expansion; the false result tells this apart from a
    // clear that was asked for.
    replaceCurrentExpansion (nullptr);

    // The current expansion was cleared: the listeners must hear of it.
    if (previous != nullptr)
    {
        notifier.record (Notifier::CurrentChanged);
        notifier.trigger();
    }

    return false;
}

Expansion* ExpansionHandler::getExpansionForWildcardReference (const juce::String& referenceText) const
{
    if (! enabled)
        return nullptr;

    juce::String name;

    if (! ExpansionHandlerHelpers::getNameOfWildcard (referenceText, name))
        return nullptr;

    for (auto* e : expansionList)
        if (e->getName() == name)
            return e;

    return nullptr;
}

PooledImage ExpansionHandler::loadImageReference (const PoolHelpers::Reference& ref, int mode)
{
    PoolCollection* collection = nullptr;

    // A reference that names no loaded expansion, whether it is a plain project reference, an
    // unknown name or the handler is disabled, falls through to the project's pool.
    if (auto* e = getExpansionForWildcardReference (ref.getReferenceString()))
        collection = e->getPoolCollection();
    else if (auto* mc = getMainController())
        if (auto* project = mc->getSampleManager().getProjectHandler())
            collection = project->getPoolCollection();

    if (collection == nullptr)
        return {};

    return collection->getImagePool().loadFromReference (ref, mode);
}

juce::var ExpansionHandler::getExpansionNames (const juce::Array<Expansion*>& expansions)
{
    juce::Array<juce::var> names;

    // Null entries are left out, so the result can be shorter than the input and its indexes need
    // not match.
    for (auto* e : expansions)
        if (e != nullptr)
            names.add (e->getName());

    return names;
}

juce::String ExpansionHandler::getExpansionTypeName (int type)
{
    // Types other than FileBased give an empty text.
    return type == Expansion::FileBased ? "FileBased" : juce::String();
}

//==============================================================================
void ExpansionHandler::addListener (Listener* l)
{
    const RecursivePriorityMutex::ScopedLockType sl (listenerLock);
    weakListeners::addOnce (listeners, l);
}

void ExpansionHandler::removeListener (Listener* l)
{
    const RecursivePriorityMutex::ScopedLockType sl (listenerLock);

    weakListeners::remove (listeners, l);
}

// Copies the array under the lock so that the send methods can call listeners without holding it.
// The entries are weak, so a listener deleted after the copy was made is still skipped.
juce::Array<juce::WeakReference<ExpansionHandler::Listener>> ExpansionHandler::getListenerCopy() const
{
    const RecursivePriorityMutex::ScopedLockType sl (listenerLock);
    return listeners;
}

void ExpansionHandler::sendExpansionMessage (const juce::String& message, bool isCritical)
{
    for (auto& l : getListenerCopy())
        if (auto* listener = l.get())
            listener->expansionMessage (message, isCritical);
}

void ExpansionHandler::reportStatus (const juce::String& message)
{
    // The preload message is set before the listeners are called, so a listener that reads it
    // finds the new text.
    if (auto* mc = getMainController())
        mc->getSampleManager().setPreloadMessage (message);

    sendExpansionMessage (message, false);
}

} // namespace kobu
