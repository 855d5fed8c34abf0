#pragma once

#include "update/LambdaBroadcaster.h"
#include "tools/debug/ApiProviderBase.h"
#include "streaming/codec/MavoArchiver.h"
#include "multipage/Asset.h"
#include "multipage/MessageType.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace juce
{
class Component;
}

namespace kobu::multipage
{

/** The model and worker of a multi-page dialog.

    A State holds the dialog's value object (globalState: the values that pages read and write
    under their "ID"), its assets, the event log through which every part of the dialog reports
    what it does, the callbacks that the embedding code binds by name, and a queue of jobs that
    it runs one after the other on its own thread, "Tasks".

    One state can be shown by several dialogs at once; it outlives them and holds them weakly
    through the DialogHandle interface, which the dialog component implements.

    Threads: everything but run() and the jobs is called on the message thread (the jobs
    repaint the dialogs from their own thread, through SafeAsyncCall::repaint()). The value
    object is shared with the jobs: whoever reads or writes its properties while jobs may run
    does so under getStateLock() (getGlobalProperty() and setGlobalProperty() do). Scripts
    reach the same object as "state", so the script engine is used under that very lock too
    (getJavascriptLock() gives it): one lock, taken in no order against another. A job that
    runs long checks threadShouldExit(); stopping waits for the running job to return and never
    kills it.

    The state is the listener of the sample-archive extractions that its jobs run: the
    archiver's notifications become MavoArchive lines of the event log. As a holder of script
    values for the debug tools it holds none: its provider stays empty.

    @code
    State::Ptr state (new State (description));
    Dialog dialog (description, *state);
    dialog.refreshCurrentPage();
    @endcode
*/
class State : public juce::Thread,
              public ApiProviderBase::Holder,
              public juce::ReferenceCountedObject,
              public mavo::MavoArchiver::Listener
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<State>;

    /** What the state asks of a dialog that shows it. The dialog adds itself with addDialog()
        and removes itself with removeDialog(); the state calls these on the message thread.
    */
    class DialogHandle
    {
    public:
        virtual ~DialogHandle() = default;

        /** Jobs start: the dialog drops its error marking and disables "Next" and "Previous". */
        virtual void jobsStarted() = 0;

        /** The queue has run: re-enables the buttons and, with navigate, moves on. */
        virtual void jobsFinished (bool navigate) = 0;

        /** The dialog's component, which the jobs repaint (its progress bars and task elements)
            through SafeAsyncCall::repaint(). It made its first weak reference on the message
            thread.
        */
        virtual juce::Component& getDialogComponent() = 0;

        /** The state shuts down: the dialog calls its finish callback once. Always called on
            the message thread (posted there when the state shuts down elsewhere).
        */
        virtual void onStateDestroy() = 0;

        /** The dialog's description as it is now (for the monolith export). */
        virtual juce::var exportAsJSON() const = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (DialogHandle)
    };

    /** One unit of work of the queue. */
    class Job : public juce::ReferenceCountedObject
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<Job>;

        Job (State& state, const juce::var& infoObject);
        ~Job() override;

        /** Logs the text as a status line and repaints the dialogs (nothing when the job does
            not report to the state).
        */
        virtual void setStatusMessage (const juce::String& text);

        /** The work; fails with a message, or throws a juce::Result. Checks
            state.threadShouldExit() when it runs long.
        */
        virtual juce::Result run() = 0;

        /** The progress value that writes go to: the visible one, or a hidden one when the job
            does not report to the state. The job thread writes it while the message thread's
            progress bars read it.
        */
        std::atomic<double>& progressSlot() noexcept  { return reportsToState ? progress : hiddenProgress; }

        /** The last status text that the job reported (any thread). */
        juce::String getStatusMessage() const;

        bool reportsToState = true;
        State& state;
        std::atomic<double> progress { 0.0 };
        std::atomic<double> hiddenProgress { 0.0 };
        juce::var infoObject;

    private:
        // Written by the job thread, read by the dialogs' painting.
        mutable juce::SpinLock messageLock;
        juce::String message;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Job)
    };

    using CustomCallback = std::function<juce::var (const juce::var::NativeFunctionArgs&)>;

    explicit State (const juce::var& description);
    ~State() override;

    /** Stops the jobs, sends a Clear line, shuts down and reads the description's
        "GlobalState" (a deep copy) and "Assets" again.
    */
    void reset (const juce::var& description);

    /** Queues a job (first or last) and starts the thread when it is not running; a job that
        once succeeded is not queued again.
    */
    void addJob (Job::Ptr job, bool addFirst = false);

    /** Stops the thread (waiting for the running job), drops the jobs, calls "onFinish" with
        false, tells the dialogs and drops callbacks, dialogs and temporary files.
    */
    void shutDown();

    /** Runs the callback bound under the name; an unbound name is logged and gives false. */
    bool callCustomCallback (const juce::String& name, const juce::var::NativeFunctionArgs& args,
                             juce::var* returnValue = nullptr);

    /** A component of the content type from placeholderComponentCreator (owned by the caller),
        or nullptr when no creator is set or it makes none.
    */
    juce::Component* createPlaceholderComponent (const juce::String& contentType) const;

    /** True when a callback is bound under the name. */
    bool hasCustomCallback (const juce::String& name) const;

    /** Binds a callback by name (replacing one of the same name). */
    void bindCallback (const juce::String& name, CustomCallback f);

    /** Makes every event-log line also go to the file; an empty file stops that. */
    void setLogFile (const juce::File& f);

    //==========================================================================================
    /** The font, image or text of an asset reference "${id}". */
    juce::Font loadFont (const juce::String& url) const;
    juce::Image loadImage (const juce::String& url) const;
    juce::String loadText (const juce::String& url, bool reloadFromDisk = false) const;

    //==========================================================================================
    /** A property of globalState, read under the state lock. */
    juce::var getGlobalProperty (const juce::Identifier& id) const;

    /** Sets (or, with a void value, removes) a property of globalState under the state lock. */
    void setGlobalProperty (const juce::Identifier& id, const juce::var& value);

    /** A deep copy of globalState, taken under the state lock. */
    juce::var getGlobalStateCopy() const;

    /** Guards the properties of globalState between the message thread and the jobs, and the
        script engine, whose scripts change them. It is recursive: a script may call code that
        takes it again.
    */
    juce::CriticalSection& getStateLock() const noexcept      { return stateLock; }

    //==========================================================================================
    void addDialog (DialogHandle& d);
    void removeDialog (DialogHandle& d);
    int getNumDialogs() const;
    DialogHandle* getFirstDialog() const;

    /** Calls the function for every dialog that shows the state (message thread). */
    void forEachDialog (const std::function<void (DialogHandle&)>& f) const;

    /** The first queued or finished job that the predicate accepts, or null. */
    Job::Ptr findJob (const std::function<bool (const Job&)>& predicate) const;

    /** Stops the job thread, waiting for the running job to return; the queue stays. */
    void stopJobs()                                            { stopJobThread(); }

    /** The job that run() executes, or null. */
    Job::Ptr getCurrentJob() const;
    int getNumPendingJobs() const;
    bool isFinished (const Job* job) const;

    /** The dialog's script engine, made on first use and kept until the state is destroyed.
        The message thread and the jobs share it: hold getJavascriptLock() for every use of it,
        the call of this function included.

        A new engine logs "Prepare Javascript execution...", gets the objects of the installer
        (see setScriptObjectInstaller()) and the value object as "state".
    */
    juce::JavascriptEngine& createJavascriptEngine();

    /** Adds the global objects that reach the dialogs ("Console", "document") to a new engine.
        The dialog side installs it, as the state itself knows no components.
    */
    using ScriptObjectInstaller = void (*) (State&, juce::JavascriptEngine&);
    static void setScriptObjectInstaller (ScriptObjectInstaller installer) noexcept;

    /** Serialises the use of the script engine between the message thread and the jobs. It is
        the state lock: a script writes the value object's properties, which others read under
        that lock, so a second lock for the engine would let the two meet on the object.
    */
    juce::CriticalSection& getJavascriptLock() const noexcept  { return stateLock; }

    /** Sends a line to the event log, from any thread (asynchronous off the message thread). */
    void log (MessageType type, const juce::String& text);

    //==========================================================================================
    /** The state holds no script values for the debug tools: no provider. */
    ApiProviderBase* getProviderBase() override                 { return provider; }

    /** The archiver's notifications (on the job thread that extracts): MavoArchive lines. */
    void statusMessage (const juce::String& message) override   { log (MessageType::MavoArchive, message); }
    void detailMessage (const juce::String& message) override   { log (MessageType::MavoArchive, message); }
    void errorMessage (const juce::String& message) override    { log (MessageType::MavoArchive, message); }

    /** A sandboxed state's dialogs change nothing outside it: they make no folders and
        download nothing (for descriptions that are only being checked). Off by default.
    */
    void setSandboxed (bool shouldBeSandboxed) noexcept;
    bool isSandboxed() const noexcept;

    //==========================================================================================
    std::function<juce::Component* (const juce::String&)> placeholderComponentCreator;
    juce::File logFile;
    juce::File rootDirectory;

    std::atomic<bool> navigateWhenDone { false };
    juce::var globalState;
    int currentPageIndex = 0;
    LambdaBroadcaster<MessageType, juce::String> eventBroadcaster;
    juce::ReferenceCountedArray<Asset> assets;
    std::map<juce::String, CustomCallback> customCallbacks;

    /** The global listeners of dialog scripts by group ("document.addEventListener"): pairs
        of event type and function, in the order added. Used under getJavascriptLock().
    */
    using ListenerList = juce::Array<std::pair<juce::String, juce::var>>;
    std::map<juce::String, ListenerList> eventListeners;
    juce::String currentListenerGroup;
    juce::OwnedArray<juce::TemporaryFile> tempFiles;

    /** The event consoles that show this state's log. Lines meant only for a reader of the
        console (each entry of an archive) are not made when none is shown: the file log does
        not count.
    */
    std::atomic<int> numEventConsoles { 0 };

    /** The depth to which "$" references inside values are expanded. */
    static constexpr int maxExpansionDepth = 16;

private:
    void run() override;
    void finishJobs();
    void repaintDialogs();
    void stopJobThread();

    /** The dialogs as they are registered now, copied under the dialog lock: a shut-down on
        another thread clears the list while the message thread walks it.
    */
    juce::Array<juce::WeakReference<DialogHandle>> getDialogs() const;

    mutable juce::CriticalSection stateLock;
    std::unique_ptr<juce::JavascriptEngine> jsEngine;
    ApiProviderBase* provider = nullptr;
    juce::CriticalSection jobLock;
    juce::ReferenceCountedArray<Job> jobs, finishedJobs;
    Job::Ptr currentJob;
    bool loopRunning = false;
    bool sandboxed = false;
    juce::Array<juce::WeakReference<DialogHandle>> dialogs;

    // Guards the dialog list: the job thread walks it to repaint the dialogs, and a state
    // that shuts down on another thread clears it, while the message thread changes and walks
    // it. A dialog unregisters under it before its component goes.
    mutable juce::CriticalSection dialogLock;

    JUCE_DECLARE_WEAK_REFERENCEABLE (State)

    /** What a posted finish step reaches the state through: the state closes it first thing
        in its destructor, under its lock, so that a step running on the message thread ends
        before the state is torn down and a later one finds nothing.
    */
    struct FinishGate;

    // Made in the constructor, so that the job thread only ever copies an existing pointer.
    std::shared_ptr<FinishGate> finishGate;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (State)
};

namespace factory
{
/** Replaces every "$" followed by a property name (letters, digits and "_") by that property
    of the state's value object, expanding values that hold references in turn up to
    State::maxExpansionDepth levels (deeper references stay as they are written).
*/
juce::String expandStateVariables (const juce::String& text, const State* state);

/** Expands a path as expandStateVariables() does, but refuses a path that names a value the
    state does not hold (or holds empty): such a name would vanish and turn "$dir/Samples" into
    "/Samples". On failure, expanded is left empty and the result names the unknown values.
*/
juce::Result expandStatePath (const juce::String& text, const State* state, juce::String& expanded);
} // namespace factory

} // namespace kobu::multipage
