#pragma once

#include <juce_events/juce_events.h>

#include "frontend/controller/ControlledObject.h"
#include "update/threading/RecursivePriorityMutex.h"
#include "resources/expansions/Expansion.h"
#include "resources/pools/SharedPool.h"

#include <functional>
#include <memory>
#include <type_traits>

namespace kobu
{

/**
    Finds, creates and keeps the expansions of one plug-in instance.

    Every sub-folder of the expansion folder ("Expansions" in the application data folder, or
    where its "LinkOSX" file points) that holds an info file becomes an expansion. Expansions
    that initialise and have an allowed type are kept in Name order; the others wait apart with
    their error text until a revalidation succeeds. The handler holds the current expansion,
    resolves "{EXP::Name}" references and tells its listeners about changes: list and current
    changes asynchronously (at once when a scan runs on the message thread), messages and
    install steps on the calling thread.

    The main controller owns it. Until setExpansionType() is called nothing is created.
*/
class ExpansionHandler : public ControlledObject
{
public:
    /** The type argument of setExpansionType() for a product without expansions. */
    struct Disabled {};

    /** Told about the expansions. The defaults do nothing (a list change counts as a change
        of the current expansion).
    */
    class Listener
    {
    public:
        virtual ~Listener();

        virtual void expansionListChanged (Expansion* currentExpansion)      { expansionPackLoaded (currentExpansion); }
        virtual void expansionPackLoaded (Expansion* currentExpansion)       { juce::ignoreUnused (currentExpansion); }
        virtual void installFinished (Expansion* installedExpansion)        { juce::ignoreUnused (installedExpansion); }
        virtual void installStarted (const juce::File& targetFolder, const juce::File& packageFile, const juce::File& sampleFolder)
        {
            juce::ignoreUnused (targetFolder, packageFile, sampleFolder);
        }
        virtual void expansionMessage (const juce::String& message, bool isCritical) { juce::ignoreUnused (message, isCritical); }

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    /** An expansion that failed, with its error text. */
    struct ErrorRecord
    {
        juce::WeakReference<Expansion> expansion;
        juce::String text;
    };

    explicit ExpansionHandler (MainController* mc);
    ~ExpansionHandler() override;

    //==============================================================================
    /** Expansion: folders become file-based expansions; Disabled: nothing is created and no
        reference resolves to an expansion.
    */
    template <typename ExpansionClass>
    void setExpansionType()
    {
        if constexpr (std::is_same_v<ExpansionClass, Disabled>)
        {
            enabled = false;
            expansionCreateFunction = [] (const juce::File&) -> Expansion* { return nullptr; };
        }
        else
        {
            static_assert (std::is_base_of_v<Expansion, ExpansionClass>, "not an expansion class");

            enabled = true;
            expansionCreateFunction = [this] (const juce::File& f) -> Expansion*
            {
                return new ExpansionClass (getMainController(), f);
            };
        }
    }

    bool isEnabled() const noexcept                         { return enabled; }

    /** The folder of all expansions (created when missing, redirected by its "LinkOSX"). */
    juce::File getExpansionFolder();

    /** The folder of an expansion of that name: the expansion folder's direct child, or an
        empty file when the name is no plain folder name. Names come from downloaded files.
    */
    juce::File getFolderForExpansionName (const juce::String& name);

    /** The folder that a package installs into: the expansion folder's child named by the
        "KxiName" of the package's metadata block, or an empty file when the package has no
        readable metadata or the name is no plain folder name (the name comes from a
        downloaded file, so "../x" or an absolute path never leaves the expansion folder).
    */
    juce::File getExpansionTargetFolder (const juce::File& packageFile);

    /** The parsed JSON of the metadata block at the start of a package: the flag 0, a
        zero-ended UTF-8 text of at most 1 MB and the flag 1. A void var when the block is
        missing, cut off, too long or not closed by its end flag.
    */
    static juce::var readPackageMetadata (juce::InputStream& packageStream);

    /** Installs a package (a sample archive with a metadata block naming the expansion): its
        samples go into the sample folder, its header becomes the expansion's info file and
        the handler picks up the new expansion. The work runs on the sample-loading thread
        with the voices killed (at once when no audio runs); the listeners are told
        installStarted(), the archive's messages and installFinished(). False, with nothing
        created and no listener called, when the package names no valid target folder or no
        sample folder is given.
    */
    bool installFromResourceFile (const juce::File& packageFile, const juce::File& sampleDirectory);

    /** Creates expansions for new folders; true when one was added. */
    bool scanForNewExpansions();

    /** Creates and initialises the expansion of a folder (failed ones wait apart). */
    Expansion* createExpansionForFile (const juce::File& folder);

    /** Fails the result when the expansion's type is not allowed. */
    void checkExpansionType (juce::Result& result, Expansion* e) const;

    void setAllowedExpansionTypes (const juce::Array<int>& types);

    /** The expansion types the handler accepts, in the order they were given (every type
        until setAllowedExpansionTypes() is called).
    */
    const juce::Array<int>& getAllowedExpansionTypes() const noexcept   { return allowedTypes; }

    /** Initialises every expansion again, moving them between the loaded and failed lists. */
    void revalidateExpansions();

    //==============================================================================
    /** The current expansion is the one whose content the instrument uses: its presets, and
        for full-instrument expansions its module tree. It counts as in use (its usage counter
        is raised while it is current, and lowered when another one or none replaces it), so
        that a preset saved meanwhile names it in its "RequiredExpansions".
    */
    void setCurrentExpansion (Expansion* e, juce::NotificationType n = juce::sendNotificationAsync);
    bool setCurrentExpansionByName (const juce::String& name);
    Expansion* getCurrentExpansion() const noexcept         { return currentExpansion.get(); }

    /** Takes a loaded expansion off the list; the object stays (references to it keep
        working) until the handler goes. When it was the current expansion, the current one is
        cleared (at once on the message thread, else asynchronously). The list's listeners are
        not told.
    */
    void unloadExpansion (Expansion* e);
    const juce::OwnedArray<Expansion>& getUnloadedExpansions() const noexcept       { return unloadedExpansions; }

    /** The loaded expansion that a "{EXP::Name}..." text names; none while disabled. */
    Expansion* getExpansionForWildcardReference (const juce::String& referenceText) const;

    /** Loads an image from the image pool of the expansion that the reference names, or of the
        project.
    */
    PooledImage loadImageReference (const PoolHelpers::Reference& ref, int mode = CacheWeak);

    static juce::var getExpansionNames (const juce::Array<Expansion*>& expansions);
    static juce::String getExpansionTypeName (int type);

    //==============================================================================
    const juce::OwnedArray<Expansion>& getExpansionList() const noexcept            { return expansionList; }
    const juce::OwnedArray<Expansion>& getUninitialisedExpansions() const noexcept  { return uninitialisedExpansions; }
    const juce::Array<ErrorRecord>& getInitialisationErrors() const noexcept        { return initialisationErrors; }

    int getNumExpansions() const noexcept                   { return expansionList.size(); }
    Expansion* getExpansion (int index) const noexcept      { return expansionList[index]; }

    //==============================================================================
    void addListener (Listener* l);
    void removeListener (Listener* l);

    /** Tell every live listener, on the calling thread, that an install starts or finished
        (the installer's own reports; installFromResourceFile() sends them).
    */
    void sendInstallStarted (const juce::File& targetFolder, const juce::File& packageFile, const juce::File& sampleDirectory);
    void sendInstallFinished (Expansion* installedExpansion);

    /** Calls expansionMessage() on every live listener, on the calling thread. */
    void sendExpansionMessage (const juce::String& message, bool isCritical);

    //==============================================================================
    /** The status texts of an archive extraction: into the sample manager's preload message
        and to the listeners.
    */
    void reportStatus (const juce::String& message);
    void reportVerbose (const juce::String& message)        { juce::ignoreUnused (message); }
    void reportCriticalError (const juce::String& message)  { sendExpansionMessage (message, true); }

    bool installFullDynamics = false;
    std::atomic<double> totalProgress { 0.0 };

private:
    /** Tells the listeners when the expansion was made with a newer framework than this one. */
    void warnIfMadeWithNewerFramework (Expansion* e);

    /** Replaces the current expansion without telling anyone, moving the use from the one
        that was current to the new one.
    */
    void replaceCurrentExpansion (Expansion* e);

    struct Notifier : private juce::AsyncUpdater
    {
        enum EventType
        {
            None = 0,
            CurrentChanged,
            ListChanged
        };

        explicit Notifier (ExpansionHandler& h) : parent (h) {}
        ~Notifier() override { cancelPendingUpdate(); }

        /** Records an event; a ListChanged is never downgraded. */
        void record (EventType e) noexcept;

        void trigger()              { triggerAsyncUpdate(); }
        void deliverNow()           { cancelPendingUpdate(); handleAsyncUpdate(); }

        void handleAsyncUpdate() override;

        ExpansionHandler& parent;
        std::atomic<int> pendingEvent { None };
    };

    juce::Array<juce::WeakReference<Listener>> getListenerCopy() const;

    /** The install task's work (see installFromResourceFile()). */
    void runInstall (const juce::File& targetFolder, const juce::File& packageFile, const juce::File& sampleDirectory);
    Expansion* findUninitialisedExpansion (const juce::File& folder) const;

    /** Initialises a failed expansion again; moves it to the loaded ones when it succeeds. */
    bool retryUninitialisedExpansion (Expansion* e);
    void sortExpansions();
    void addErrorRecordIfMissing (Expansion* e, const juce::String& text);

    juce::Array<ErrorRecord> initialisationErrors;

    juce::SpinLock folderLock;
    juce::File expansionFolder;

    juce::Array<int> allowedTypes;
    bool enabled = true;
    std::function<Expansion* (const juce::File&)> expansionCreateFunction;

    Notifier notifier { *this };

    RecursivePriorityMutex listenerLock;
    juce::Array<juce::WeakReference<Listener>> listeners;

    juce::OwnedArray<Expansion> expansionList;
    juce::OwnedArray<Expansion> uninitialisedExpansions;
    juce::OwnedArray<Expansion> unloadedExpansions;
    juce::WeakReference<Expansion> currentExpansion;

    /** With full-instrument expansions: keeps the module tree from before the first expansion
        became current (a FullInstrumentExpansion::DefaultHandler).
    */
    std::unique_ptr<Listener> defaultHandler;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ExpansionHandler)
    JUCE_DECLARE_NON_COPYABLE (ExpansionHandler)
};

} // namespace kobu
