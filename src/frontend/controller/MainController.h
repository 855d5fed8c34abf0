#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_dsp/juce_dsp.h>
#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include "core/events/KobuEventBuffer.h"
#include "frontend/controller/BlockRasterAdapter.h"
#include "frontend/controller/ControlledObject.h"
#include "frontend/controller/DebugLogger.h"
#include "frontend/controller/Dispatchable.h"
#include "frontend/controller/EventIdHandler.h"
#include "frontend/controller/KillStateHandler.h"
#include "frontend/controller/MasterClock.h"
#include "frontend/controller/MidiInputQueue.h"
#include "frontend/controller/PluginBypassHandler.h"
#include "frontend/controller/ProcessorChangeHandler.h"
#include "frontend/util/AutoSaver.h"
#include "frontend/controller/MultithreadedQueue.h"
#include "frontend/controller/RLottieManager.h"
#include "frontend/controller/SampleThreadPool.h"
#include "frontend/controller/SuspendHelpers.h"
#include "frontend/controller/TempoListener.h"
#include "frontend/controller/GlobalScriptCompileBroadcaster.h"
#include "frontend/controller/NodePropertyRegistry.h"
#include "frontend/util/CustomKeyboardState.h"
#include "ui/complexdata/MultiChannelAudioBuffer.h"
#include "frontend/controller/threading/EngineLocks.h"
#include "frontend/controller/threading/LambdaBroadcaster.h"
#include "ui/update/PooledUIUpdater.h"
#include "ui/update/dispatch/Dispatch.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace juce
{
    class AudioProcessor;
    class ApplicationCommandManager;
}

namespace kobu
{

class Processor;
class ModulatorSynth;
class FrontendHandler;
class ExpansionHandler;
class MidiControllerAutomationHandler;
class ModuleStateManager;
class MacroControlBroadcaster;
class JavascriptThreadPool;

/** Told when a buffer preview starts (true) or stops (false), on the thread that started or
    stopped it, or on the audio thread when a preview ends by itself.
*/
class BufferPreviewListener
{
public:
    virtual ~BufferPreviewListener()                                { masterReference.clear(); }

    virtual void previewStateChanged (bool isPlaying, const juce::AudioBuffer<float>& currentPreview) = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (BufferPreviewListener)
};

/** The owner of every engine service of one plug-in instance; every module holds a plain
    pointer to it. It provides:

    - the engine's locks and thread registry (getEngineLocks(), getAudioLock()) and the
      kill-state handler that keeps heavy work away from the audio thread;
    - the two worker threads: the "Sample Loading Thread" (with the sample manager) and the
      "Javascript Thread" (the script thread pool);
    - the pooled UI updater that refreshes the interface, and the dispatch system's root and
      module source manager, with which every module registers its dispatch source;
    - the lock-free dispatcher that runs short jobs on the message thread, and the
      asynchronous module handler that deletes removed modules there (removeAsync());
    - the root of the module tree (getMainSynthChain());
    - the preparation with the host's rate and block size (with oversampling), the block
      raster adapter and the per-block audio callback (processAudioBlock());
    - the master clock, the host's tempo and transport, the event ids, the keyboard state and
      the buffer preview;
    - the console, the debug logger and the registered controlled objects;
    - what the scripts and interfaces of the instance share: the script compile broadcaster
      (its base class), the keyboard state with its key colours, the shared globals, the pool
      of loaded samples of multi-sample providers and the node-property registry.

    The controller is built and destroyed on the message thread. The front-end processor
    derives from it and supplies the root of the module tree.
*/
class MainController : public GlobalScriptCompileBroadcaster,
                       private juce::Timer
{
public:
    MainController();
    ~MainController() override;

    //==============================================================================
    /** Runs short jobs on the message thread, from any thread.

        A job is a target object and a function of it. Called on the message thread, the job
        runs at once (and is queued again for the next pass when it reports anything but
        done); from any other thread it is pushed into a lock-free queue that a 30 ms timer on
        the message thread works through. A job whose target has been deleted meanwhile is
        dropped without running.
    */
    class LockFreeDispatcher : private juce::Timer
    {
    public:
        /** A job function may throw this to end the current pass over the queue. */
        struct AbortSignal {};

        /** Told on the message thread after a module tree has been loaded. Held by weak
            reference.
        */
        class PresetLoadListener
        {
        public:
            virtual ~PresetLoadListener()               { masterReference.clear(); }

            /** A new module tree is in place. */
            virtual void newKobuPresetLoaded() = 0;

        private:
            JUCE_DECLARE_WEAK_REFERENCEABLE (PresetLoadListener)
        };

        explicit LockFreeDispatcher (MainController& owner);
        ~LockFreeDispatcher() override;

        /** Runs the job at once on the message thread, or queues it; never waits. */
        void callOnMessageThread (Dispatchable* target, const Dispatchable::Function& f);

        /** One pass over the queue (the timer's callback, on the message thread). */
        void timerCallback() override;

        /** Empties the queue without running any job. */
        void clearQueueWithoutCalling();

        /** True when jobs may run now: always, except while audio is active and the voices
            are held killed for background work, or the instance is shutting down.
        */
        bool canRunJobs() const noexcept;

        /** Keeps a reference-counted object until the end of the next pass over the queue, so
            that its last reference goes on the message thread. Any thread.
        */
        void releaseOnMessageThread (juce::var objectToRelease);

        //==============================================================================
        /** Registers a listener once and calls its notification at once. Message thread. */
        void addPresetLoadListener (PresetLoadListener* listener);

        /** Removes every entry of the listener; with null, every entry whose listener is
            gone. Message thread.
        */
        void removePresetLoadListener (PresetLoadListener* listener);

        /** Calls every live preset-load listener, in the order of registration. */
        void sendPresetLoadNotifications();

        int getNumPresetLoadListeners() const noexcept  { return presetLoadListeners.size(); }

    private:
        struct Job
        {
            Dispatchable::Status status = Dispatchable::Status::notRun;
            juce::WeakReference<Dispatchable> target;
            Dispatchable::Function function;
        };

        MainController& owner;

        juce::SpinLock deferredReleaseLock;
        juce::var deferredRelease;
        juce::Array<juce::WeakReference<PresetLoadListener>> presetLoadListeners;
        MultithreadedQueue<Job> pendingJobs { 1024 };

        JUCE_DECLARE_WEAK_REFERENCEABLE (LockFreeDispatcher)
        JUCE_DECLARE_NON_COPYABLE (LockFreeDispatcher)
    };

    //==============================================================================
    /** Finishes the insertion and removal of modules.

        A removed module is never deleted where it was taken out of its chain: removeAsync()
        marks it and its subtree as pending deletion and posts a job to the message thread
        that tells the module's delete listeners, sends its parent a rebuild message and then
        deletes it. Until that job has run the module's memory stays valid. While the main
        controller is being destroyed, all of that happens at once.
    */
    class GlobalAsyncModuleHandler
    {
    public:
        /** The two kinds of pending interface job. */
        enum class What
        {
            ProcessorAdded,
            ProcessorDeleted
        };

        /** A function that changes the module tree for one module. */
        using ProcessorFunction = std::function<SafeFunctionCall::Status (Processor*)>;

        explicit GlobalAsyncModuleHandler (MainController& owner);

        /** Runs the remove function (when given), which detaches the module from the tree, and
            then hands the module to the deferred deletion; the module must not be owned by
            anything else afterwards. A remove function that reports aborted leaves the module
            where it is.

            The remove function runs with the voices killed: at once while no audio runs (or
            while the instance is being destroyed), otherwise on the sample-loading thread.
        */
        void removeAsync (Processor* p, const ProcessorFunction& removeFunction);

        /** Runs the add function, then posts the rebuild message of the module's parent. It
            runs at once on the scripting thread, otherwise as removeAsync() does.
        */
        void addAsync (Processor* p, const ProcessorFunction& addFunction);

        /** Posts the interface side of an addition or a deletion to the message thread. */
        void addPendingUIJob (Processor* p, What what);

    private:
        MainController& owner;

        JUCE_DECLARE_NON_COPYABLE (GlobalAsyncModuleHandler)
    };

    //==============================================================================
    /** The console: messages for the developer, with their level and the module they
        concern.

        Any thread may add a message; it is pushed into a lock-free queue. The messages wait
        there until a consumer on the message thread takes them (the console view; tests).
        While nobody takes them, the queue keeps the newest maxNumMessages messages: each
        message beyond that drops an old one, so adding never fails or waits.
    */
    class CodeHandler : public Dispatchable
    {
    public:
        /** One console message. */
        struct ConsoleMessage
        {
            int level = 0;                              ///< 0 information, 1 error
            juce::WeakReference<Processor> processor;   ///< the module it concerns, if any
            juce::String text;
        };

        enum WarningLevel
        {
            Message = 0,
            Error = 1
        };

        /** The most messages that wait in the queue. */
        static constexpr int maxNumMessages = 8192;

        explicit CodeHandler (MainController& owner);
        ~CodeHandler() override;

        /** Adds a message; any thread, no lock. The module may be null. */
        void addConsoleMessage (const juce::String& text, int level, const Processor* p);

        /** Takes every waiting message out of the queue and hands it to the function, in the
            order each thread added them. Message thread only.
        */
        void takeMessages (const std::function<void (const ConsoleMessage&)>& f);

        /** The number of waiting messages (approximate while other threads add). */
        int getNumWaitingMessages() const noexcept      { return juce::jmax (0, numMessages.load()); }

    private:
        MainController& owner;
        MultithreadedQueue<ConsoleMessage> messages { (size_t) maxNumMessages };
        std::atomic<int> numMessages { 0 };

        JUCE_DECLARE_NON_COPYABLE (CodeHandler)
    };

    //==============================================================================
    /** The sample manager: the project's file handler, the sample-loading thread with its
        preload job, the calls deferred to that thread, the preloading state and the list of
        listeners that follow it, and the host's offline switch.
    */
    class SampleManager
    {
    public:
        /** Follows the sample manager's preloading state for its whole lifetime. */
        class PreloadListener
        {
        public:
            /** Registers with the sample manager. */
            explicit PreloadListener (SampleManager& manager);

            /** Unregisters when the sample manager still exists. */
            virtual ~PreloadListener();

            /** Called when preloading starts (true) or ends (false). */
            virtual void preloadStateUpdated (bool isPreloading) = 0;

        private:
            juce::WeakReference<SampleManager> manager;

            JUCE_DECLARE_WEAK_REFERENCEABLE (PreloadListener)
            JUCE_DECLARE_NON_COPYABLE (PreloadListener)
        };

        /** The job of the sample-loading thread that runs the deferred calls ("Internal
            Preloading"): it takes the calls one by one, waits until the voices are killed
            and runs each; the ticket of a call ends when the next one is taken.
        */
        class PreloadJob : public SampleThreadPool::Job
        {
        public:
            explicit PreloadJob (MainController& owner);
            JobStatus run() override;

        private:
            MainController& mc;

            JUCE_DECLARE_NON_COPYABLE (PreloadJob)
        };

        /** Builds the project's file handler (and with it the project's pools) and starts the
            sample-loading thread.
        */
        explicit SampleManager (MainController& owner);
        ~SampleManager();

        //==============================================================================
        // Project files and preloading

        /** The product's own file handler; never null. */
        FrontendHandler* getProjectHandler() const noexcept     { return projectHandler.get(); }

        /** The text that describes what is being loaded (an archive's status, for example). */
        void setPreloadMessage (const juce::String& message);
        juce::String getPreloadMessage() const;

        /** The progress of the current loading job, 0 to 1. */
        double& getPreloadProgress() noexcept                   { return preloadProgress; }

        /** Marks that samples wait to be preloaded once they are found. */
        void setPreloadPending (bool shouldBePending) noexcept  { preloadPending.store (shouldBePending); }
        bool isPreloadPending() const noexcept                  { return preloadPending.load(); }

        /** Starts preloading the samples of every sampler that waits for it, when a preload is
            pending, and clears the pending flag. (Samplers join the tree with the sampler
            module; until then there is nothing to preload.)
        */
        void preloadEverything();

        /** The disk mode of the general settings: mode 1 streams with larger preload buffers
            (the flag is set), any other mode clears the flag. A change asks the next audio
            block to end every note. (Samplers apply the preload sizes of the mode when they
            join the tree with the sampler module.)
        */
        void setDiskMode (int mode);
        bool isUsingDiskMode() const noexcept                   { return diskMode.load(); }

        //==============================================================================
        // Calls deferred to the sample-loading thread

        /** Queues a call of the function for the module on the sample-loading thread, with a
            ticket that keeps the voices killed until it has run, and makes sure the preload
            job is going to run. Any thread but the audio thread.
        */
        void addDeferredFunction (Processor* p, const SafeFunctionCall::Function& f);

        /** True while a deferred call for the module waits or runs. */
        bool hasPendingFunction (Processor* p) const;

        /** The number of deferred calls that wait or run. */
        int getNumPendingFunctions() const noexcept             { return numPendingCalls.load(); }

        /** True while deferred calls (or other long operations) are loading. */
        bool isPreloading() const noexcept                      { return preloadActive.load(); }

        /** Raises or lowers the loading state; the listeners learn it at the next tick. */
        void setCurrentlyLoading (bool isLoading) noexcept;

        SampleThreadPool& getGlobalSampleThreadPool() noexcept  { return threadPool; }
        PreloadJob& getPreloadJob() noexcept                    { return preloadJob; }

        /** Asks the preload job to stop and stops the sample-loading thread. */
        void stopLoadingThread (int timeoutMilliseconds);

        /** The mutex of the SampleLock. */
        RecursivePriorityMutex& getSampleLock() noexcept        { return sampleLock; }

        //==============================================================================
        // The host's offline switch

        /** Stores the host's request (true: the host renders faster than real time). */
        void setNonRealtimeRequest (bool shouldBeNonRealtime) noexcept { nonRealtimeRequest.store (shouldBeNonRealtime); }
        bool isNonRealtimeRequested() const noexcept            { return nonRealtimeRequest.load(); }

        /** True once the engine's modules have been told about offline rendering. */
        bool isNonRealtime() const noexcept                     { return nonRealtimeApplied.load(); }

        /** Tells every module that cares about a changed request, under the IteratorLock and
            the AudioLock, and sends the non-realtime broadcaster. Does nothing while the
            request is applied already.
        */
        void applyNonRealtimeMode();

        //==============================================================================

        /** Adds a listener unless it is registered already. */
        void addPreloadListener (PreloadListener* l);

        /** Removes every reference to the listener; with null, every reference whose listener
            is gone.
        */
        void removePreloadListener (PreloadListener* l);

        /** Tells every live listener the preloading state. */
        void sendPreloadStateUpdate (bool isPreloading);

        int getNumPreloadListeners() const;

    private:
        /** Tells the listeners the loading state on the message thread when it changed. */
        struct PreloadListenerUpdater : private juce::Timer
        {
            explicit PreloadListenerUpdater (SampleManager& m) : manager (m) { startTimer (30); }
            ~PreloadListenerUpdater() override                   { stopTimer(); }

            void timerCallback() override;

            SampleManager& manager;
            std::atomic<bool> pending { false };
        };

        /** Runs the calls of the queue (the preload job's work). */
        void runDeferredCalls (PreloadJob& job);

        void removePendingProcessor (const SafeFunctionCall& call);

        MainController& mc;

        std::atomic<bool> nonRealtimeRequest { false };
        std::atomic<bool> nonRealtimeApplied { false };

        juce::CriticalSection listenerLock;
        juce::Array<juce::WeakReference<PreloadListener>> preloadListeners;
        PreloadListenerUpdater listenerUpdater { *this };

        std::unique_ptr<FrontendHandler> projectHandler;
        juce::ValueTree clipboard { "clipboard" };
        juce::CriticalSection preloadMessageLock;
        juce::String preloadMessage;
        double preloadProgress = 0.0;
        std::atomic<bool> preloadPending { false };
        std::atomic<bool> preloadActive { false };
        std::atomic<bool> diskMode { false };

        RecursivePriorityMutex sampleLock;
        MultithreadedQueue<SuspendHelpers::Suspended> pendingCalls { 512 };
        std::atomic<int> numPendingCalls { 0 };
        std::atomic<bool> preloadJobScheduled { false };
        juce::CriticalSection pendingProcessorLock;
        juce::Array<juce::WeakReference<Processor>> pendingProcessors;

        SampleThreadPool threadPool;
        PreloadJob preloadJob { mc };

        JUCE_DECLARE_WEAK_REFERENCEABLE (SampleManager)
        JUCE_DECLARE_NON_COPYABLE (SampleManager)
    };

    //==============================================================================
    EngineLocks& getEngineLocks() noexcept                          { return engineLocks; }

    /** The lock that the audio callback holds while it renders a block. */
    RecursivePriorityMutex& getAudioLock() noexcept                 { return engineLocks.getAudioLock(); }

    /** The pooled timer that refreshes the interface (started at 30 ms). */
    PooledUIUpdater* getGlobalUIUpdater() noexcept                  { return &globalUIUpdater; }

    dispatch::RootObject& getRootDispatcher() noexcept              { return rootDispatcher; }
    dispatch::library::ProcessorHandler& getProcessorDispatchHandler() noexcept { return processorHandler; }

    LockFreeDispatcher& getLockFreeDispatcher() noexcept            { return lockFreeDispatcher; }
    GlobalAsyncModuleHandler& getGlobalAsyncModuleHandler() noexcept { return asyncModuleHandler; }
    CodeHandler& getConsoleHandler() noexcept                       { return console; }
    SampleManager& getSampleManager() noexcept                      { return *sampleManager; }
    DebugLogger& getDebugLogger() noexcept                          { return debugLogger; }

    /** The manager of the expansions; null only while the controller is being built. */
    ExpansionHandler* getExpansionHandler() noexcept                { return expansionHandler.get(); }
    const DebugLogger& getDebugLogger() const noexcept              { return debugLogger; }

    /** The scripting thread and its task queue. */
    JavascriptThreadPool& getJavascriptThreadPool() noexcept        { return *javascriptThreadPool; }

    /** The scripting thread pool; null only while the controller is built or destroyed. */
    JavascriptThreadPool* getJavascriptThreadPoolIfExists() noexcept { return javascriptThreadPool.get(); }

    //==============================================================================
    /** The root of the module tree, from which walks over the tree start; null while no tree
        exists.
    */
    Processor* getMainSynthChain() noexcept                         { return mainSynthChain.load(); }
    const Processor* getMainSynthChain() const noexcept             { return mainSynthChain.load(); }

    /** The root of the module tree as the sound generator that the audio callback renders;
        null while no tree exists (or when the root is not a sound generator).
    */
    ModulatorSynth* getMainSynth() noexcept                         { return mainSynth.load(); }
    const ModulatorSynth* getMainSynth() const noexcept             { return mainSynth.load(); }

    /** Installs the root of the module tree (null to forget it). The caller keeps ownership. */
    void setMainSynthChain (Processor* root) noexcept;

    /** True while the instance is being destroyed: removed modules are then deleted at once. */
    bool isBeingDeleted() const noexcept                            { return beingDeleted.load(); }

    //==============================================================================
    // Resets of the module tree, tree-change messages, the host's bypass and the end of all
    // notes

    using ProcessorChangeHandler = kobu::ProcessorChangeHandler;
    using PluginBypassHandler = kobu::PluginBypassHandler;

    /** Tells panels on the message thread that the module tree was rebuilt or cleared. */
    ProcessorChangeHandler& getProcessorChangeHandler() noexcept    { return processorChangeHandler; }

    /** Notices that the host stopped calling the audio callback, and that it resumed. */
    PluginBypassHandler& getPluginBypassHandler() noexcept          { return pluginBypassHandler; }

    /** The periodic saver of module states; the plug-in never starts it. */
    AutoSaver& getAutoSaver() noexcept                              { return autoSaver; }

    /** The soft-bypass switch: on, except while a ScopedSoftBypassDisabler lives. */
    bool isSoftBypassEnabled() const noexcept                       { return softBypassEnabled.load(); }
    void setSoftBypassEnabled (bool shouldBeEnabled) noexcept       { softBypassEnabled.store (shouldBeEnabled); }

    /** Brings every sound generator of the tree back to a clean state after the tree changed
        (the master effects return to their own bypass state with no tail pending, and each
        generator's soft bypass follows its bypass state), then asks the next block to end
        every note.

        With deferToLoadingThread the work runs with the voices killed, on the sample-loading
        thread (at once while no audio runs); without it, at once on the calling thread, for a
        caller that has killed the voices itself.
    */
    void allNotesOff (bool deferToLoadingThread = true);

    /** Empties the module tree before a new one is loaded (and when the instance goes):
        disconnects what the modules connected, tells panels that the tree was cleared and
        hands resetMainController() to the kill-state handler (at once while the instance is
        being destroyed). The notification type is not used: a clear never sends the
        preset-load message.
    */
    void clearPreset (juce::NotificationType notification);

    /** The reset: removes every module below the root chain, returns the root chain, the
        clock and the undo history to their initial state, prepares the engine again with the
        host's rate and block size, and announces the rebuilt tree. Runs with the voices
        killed; returns succeeded.
    */
    SafeFunctionCall::Status resetMainController (juce::NotificationType notification);

    /** Announces a loaded module tree to the preset-load listeners. Products without the
        full-instrument expansion type send nothing; with it the message is delivered at once
        for sendNotificationSync, otherwise through the lock-free dispatcher.
    */
    void sendKobuPresetLoadMessage (juce::NotificationType notification);

    /** The delivery of the preset-load message: the loading status, the root chain's rebuild
        message (unless one is on its way) and the preset-load listeners. Message thread.
    */
    Dispatchable::Status deliverPresetLoadMessage();

    /** Appends the modules of the subtree that render differently offline (NonRealtimeProcessor),
        depth first, every module before its children.
    */
    static void collectNonRealtimeProcessors (juce::Array<juce::WeakReference<Processor>>& list, Processor* root);

    /** Tells every live tempo listener that the transport started or stopped at the position,
        under the audio lock (the transport of an offline render).
    */
    void sendTransportChangeToTempoListeners (bool isPlaying, double ppqPosition);

    //==============================================================================
    /** Adds a controlled object to the registered ones (by weak reference) and marks it. */
    void registerControlledObject (ControlledObject* object);

    /** Removes every registration of the object and prunes registrations whose objects are
        gone; with null, only prunes.
    */
    void unregisterControlledObject (ControlledObject* object);

    int getNumRegisteredControlledObjects() const;

    //==============================================================================
    // The kill state, deferred work, the request that ends every voice, the suspension of
    // processing while a chain changes, the undo manager of control changes and the tempo
    // listeners.

    using KillStateHandler = kobu::KillStateHandler;

    KillStateHandler& getKillStateHandler() noexcept                { return killStateHandler; }
    const KillStateHandler& getKillStateHandler() const noexcept    { return killStateHandler; }

    /** Asks the next audio block to end every voice. Any thread. */
    void requestAllNotesOff() noexcept                              { allNotesOffRequested.store (true); }
    bool isAllNotesOffRequested() const noexcept                    { return allNotesOffRequested.load(); }

    /** Clears the request and tells whether it was raised (the audio callback's side). */
    bool takeAllNotesOffRequest() noexcept                          { return allNotesOffRequested.exchange (false); }

    /** Suspends processing (counted: every suspension is resumed once). While suspended,
        the audio callback renders silence.
    */
    void setProcessingSuspended (bool shouldBeSuspended) noexcept;
    bool isProcessingSuspended() const noexcept                     { return processingSuspensions.load() > 0; }

    /** The undo manager of control changes; complex-data objects get it when they are made.
        Changes made within one 500 ms tick of the controller's timer form one undo step.
    */
    juce::UndoManager* getControlUndoManager() noexcept             { return &controlUndoManager; }

    /** Registers a tempo listener (by weak reference, once) under the audio lock. Then, on the
        calling thread and whether or not it was registered already, tells it the tempo (120
        while none is known), the time signature and the host's transport state.
    */
    void addTempoListener (TempoListener* listener);

    /** Removes every reference to the listener (and every dead one) under the audio lock. */
    void removeTempoListener (TempoListener* listener);

    int getNumTempoListeners() const noexcept                       { return tempoListeners.size(); }

    /** Registers a listener for the beat and grid callbacks of the transport step (by weak
        reference, once) under the audio lock. The listener is not called now.
    */
    void addBeatListener (TempoListener* listener);

    /** Removes every reference to the listener (and every dead one) under the audio lock. */
    void removeBeatListener (TempoListener* listener);

    int getNumBeatListeners() const noexcept                        { return beatListeners.size(); }

    //==============================================================================
    // Preparation and oversampling

    /** Prepares the engine for the host's sample rate and largest block size: works out the
        processing rate and block size (with the oversampling factor), sizes the processing
        buffer, prepares the module tree and marks it live. A rate or block size of 0 or below
        changes nothing. Any thread; it takes its own locks.

        The engine renders multiples of 8 samples, so the block size the tree sees is the
        smaller of the host's size and the maximum block size, rounded up to a multiple of 8.
    */
    void prepareToPlay (double sampleRate, int blockSize);

    /** Works out the oversampling factor for the minimum sample rate and, when the factor or
        the oversampler's channel count must change, hands the rebuild to the kill-state
        handler. Returns whether a rebuild was handed off. Until a host rate is known the
        factor stays 1.
    */
    bool refreshOversampling();

    /** The rate the module tree should at least run at (clamped to 1 ... 384000); returns the
        result of refreshOversampling().
    */
    bool setMinimumSampleRate (double newMinimumRate);

    /** The largest block the module tree renders: rounded down to a multiple of 8 and clamped
        to 16 ... 512; a change prepares the engine again when it has been prepared.
    */
    void setMaximumBlockSize (int newBlockSize);

    /** The rate and block size every module sees; -1 until the first preparation. */
    double getProcessingSampleRate() const noexcept                 { return processingSampleRate.load(); }
    int getProcessingBlockSize() const noexcept                     { return processingBlockSize.load(); }

    /** The host's values of the last preparation; 0 until then. */
    double getOriginalSampleRate() const noexcept                   { return hostSampleRate.load(); }
    int getOriginalBlockSize() const noexcept                       { return hostBlockSize.load(); }

    int getMaximumBlockSize() const noexcept                        { return maximumBlockSize.load(); }
    double getMinimumSampleRate() const noexcept                    { return minimumSampleRate.load(); }
    int getOversamplingFactor() const noexcept                      { return oversamplingFactor.load(); }

    /** Receives (processing sample rate, processing block size) after every preparation. */
    LambdaBroadcaster<double, int>& getProcessingSpecsBroadcaster() noexcept { return processingSpecsBroadcaster; }

    /** Receives the length of the rendered blocks when it changes, on the audio thread. */
    LambdaBroadcaster<int>& getBlockLengthBroadcaster() noexcept    { return blockLengthBroadcaster; }

    /** Receives the applied offline switch of the host. */
    LambdaBroadcaster<bool>& getNonRealtimeBroadcaster() noexcept   { return nonRealtimeBroadcaster; }

    //==============================================================================
    // The audio callback

    using BlockRasterAdapter = kobu::BlockRasterAdapter;

    /** Adapts host blocks to the engine's 8-sample raster and renders them. */
    BlockRasterAdapter& getBlockRasterAdapter() noexcept            { return blockRasterAdapter; }

    /** Renders one block that is not longer than the prepared block size: turns the MIDI into
        the block's events, follows the host's tempo and transport, renders the module tree and
        writes it over the buffer. Leaves the block's MIDI output in the MIDI buffer. Audio
        thread; never allocates or waits.

        It only tries the audio lock, and holds it for the whole block (the kill-state step
        included); while another thread holds it, the block is silent. The MIDI output is
        written into the caller's list, which must have BlockRasterAdapter::midiRoomBytes of
        room (MidiBuffer::ensureSize); output beyond that is dropped. The block raster adapter
        sees to that for the host's lists.
    */
    void processAudioBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) KOBU_NONBLOCKING;

    /** The events of the block being rendered (valid during the render). */
    KobuEventBuffer& getMasterEventBuffer() noexcept                { return masterEventBuffer; }

    EventIdHandler& getEventIdHandler() noexcept                    { return eventIdHandler; }
    MasterClock& getMasterClock() noexcept                          { return masterClock; }

    /** The keyboard state that the callback feeds with the host's notes and that injects the
        notes played on the interface keyboard.
    */
    CustomKeyboardState& getKeyboardState() noexcept                { return keyboardState; }

    /** Queues an event for the host's MIDI output; it leaves with the block its timestamp falls
        into. Any thread; never waits for the audio thread.
    */
    void addOutgoingMidiEvent (const KobuEvent& e) noexcept;

    /** The position of the current chunk inside a split host block (0 outside a split).
        Audio thread.
    */
    int getChunkOffset() const noexcept                             { return chunkOffset; }

    /** The samples of a delayed block that reach the host (0 when the block is not delayed).
        Audio thread.
    */
    int getValidLength() const noexcept                             { return validLength; }

    /** The length of the blocks rendered last. */
    int getCurrentBlockLength() const noexcept                      { return currentBlockLength.load(); }

    /** The load of the audio callback in percent of the block's duration (falls slowly). */
    float getCpuUsage() const noexcept                              { return cpuUsage.load(); }

    /** True when MIDI arrived since the last call. */
    bool checkAndResetMidiInputFlag() noexcept                      { return midiInputFlag.exchange (false); }

    /** MIDI made outside the audio callback, which the next block takes as incoming MIDI. */
    MidiInputQueue& getMidiInputQueue() noexcept                    { return midiInputQueue; }

    /** True on the thread that is inside the audio callback. */
    bool isInsideAudioRendering() const noexcept;

    /** The tempo the engine runs at: the host's, the override's, or 120. */
    double getCurrentBpm() const noexcept                           { return currentBpm.load(); }

    /** A tempo that replaces the host's (0 or below: none). */
    void setBpmOverride (double newBpm) noexcept                    { bpmOverride.store (newBpm); }
    double getBpmOverride() const noexcept                          { return bpmOverride.load(); }

    /** The host's position information of the last block. Audio thread, or while no audio
        runs.
    */
    juce::AudioPlayHead::PositionInfo getLastPositionInfo() const noexcept { return lastPosition; }

    //==============================================================================
    // The buffer preview: a buffer that the audio callback plays on top of the output.

    /** Starts playing a copy of the buffer, recorded at the sample rate. The function is kept
        with the preview until the preview is stopped or replaced; nothing calls it yet.

        A buffer of more than 400,000 samples is copied here and swapped in later on the
        sample-loading thread, with the voices stopped.
    */
    void setBufferToPlay (const juce::AudioBuffer<float>& buffer, double sampleRate,
                          std::function<void (int)> previewCallback = {});

    /** Fades the preview out (or tells the listeners at once when no fade can run). */
    void stopBufferToPlay();

    bool isPreviewPlaying() const noexcept                          { return previewPosition.load() != -1.0; }

    void addPreviewListener (BufferPreviewListener* l);
    void removePreviewListener (BufferPreviewListener* l);

    //==============================================================================
    // Services of the sound generators: the audio clock, the host's tempo and transport, the
    // state in which voices take notes, the master buffer and the settings that voices read.
    // The audio callback keeps the clock and the host values up to date; the audio thread
    // reads all of them without a lock.

    /** Seconds of audio rendered since the start; voices take their start times from it and
        the sound generators' timers count by it.
    */
    double getUptime() const noexcept                               { return uptime.load (std::memory_order_relaxed); }

    /** Moves the clock on by the length of a rendered block. */
    void advanceUptime (double seconds) noexcept                    { uptime.store (getUptime() + seconds, std::memory_order_relaxed); }

    /** The host tempo in beats per minute; 0 or less when the host gives none. */
    double getBpm() const noexcept                                  { return hostBpm.load (std::memory_order_relaxed); }
    void setHostBpm (double newBpm) noexcept                        { hostBpm.store (newBpm, std::memory_order_relaxed); }

    /** The host transport's "isPlaying" and "ppqPosition" (quarter notes at the block start). */
    bool isHostPlaying() const noexcept                             { return hostPlaying.load (std::memory_order_relaxed); }
    double getHostPpqPosition() const noexcept                      { return hostPpqPosition.load (std::memory_order_relaxed); }

    void setHostTransport (bool isPlaying, double ppqPosition) noexcept
    {
        hostPpqPosition.store (ppqPosition, std::memory_order_relaxed);
        hostPlaying.store (isPlaying, std::memory_order_relaxed);
    }

    /** True while voices take note events; otherwise sound generators only handle
        "AllNotesOff" (voices are being killed, or processing is suspended).
    */
    bool voicesTakeNoteEvents() const noexcept;

    /** True while the engine renders faster than real time (the host's offline switch). */
    bool isNonRealtime() const noexcept                             { return sampleManager != nullptr && sampleManager->isNonRealtime(); }

    /** Switches offline rendering on or off and tells the modules at once (the host's switch
        reaches the engine through the front end's processor).
    */
    void setNonRealtime (bool shouldBeNonRealtime);

    /** The buffer that the root chain renders every block into (the processing buffer). Its
        sample count is the master buffer size: -1 (and no samples) until the controller is
        prepared.
    */
    juce::AudioBuffer<float>& getMasterBuffer() noexcept            { return processingBuffer; }
    int getMasterBufferSize() const noexcept                        { return processingBlockSize.load(); }

    /** Sizes the master buffer (the preparation's side, and the root chain's when its channel
        count changes; both under the audio lock); keeps the storage where it can.
    */
    void setMasterBufferSize (int numChannels, int numSamples);

    /** A factor that every oscillator's pitch is multiplied by (1: concert pitch). */
    double getGlobalPitchFactor() const noexcept                    { return globalPitchFactor.load (std::memory_order_relaxed); }
    void setGlobalPitchFactor (double newFactor) noexcept           { globalPitchFactor.store (newFactor, std::memory_order_relaxed); }

    /** Whether MPE is switched on: voices then retrigger by note only, on any channel. */
    bool isMpeEnabled() const noexcept                              { return mpeEnabled.load (std::memory_order_relaxed); }
    void setMpeEnabled (bool shouldBeEnabled) noexcept              { mpeEnabled.store (shouldBeEnabled, std::memory_order_relaxed); }

    /** The setting "VoiceAmountMultiplier" (1, 2, 4 or 8): large voice limits are divided by it. */
    int getVoiceAmountMultiplier() const noexcept                   { return voiceAmountMultiplier.load (std::memory_order_relaxed); }
    void setVoiceAmountMultiplier (int newMultiplier) noexcept      { voiceAmountMultiplier.store (newMultiplier, std::memory_order_relaxed); }

    //==============================================================================
    // Fonts and the Lottie manager

    /** A registered font: the typeface, the name it was registered under (may be empty) and
        the advance width at height 1 of each character code 0 to 127 (only 32 to 126 are
        measured; the others stay 0).
    */
    struct FontEntry
    {
        /** Keeps the typeface and measures its printable characters (a null typeface
            measures 0).
        */
        FontEntry (juce::Typeface::Ptr typeface, const juce::Identifier& id);

        /** The name the entry is found by: its id, or the typeface's own name without one. */
        juce::String getKey() const;

        /** True when the name is the key or the typeface's own name. */
        bool matches (const juce::String& name) const;

        juce::Typeface::Ptr typeface;
        juce::Identifier id;
        float widths[128];
    };

    /** Adds a font to the registry (after the ones registered before) and clears JUCE's
        typeface cache, so that fonts of that name are looked up again.
    */
    void addCustomTypeface (juce::Typeface::Ptr typeface, const juce::Identifier& id);

    /** Replaces the custom-font tree and registers its fonts: for each child in order, a
        "Data" property that is not a memory block ends the walk, an empty block is skipped,
        and any other block becomes a typeface registered under "FontId" (or the empty id).
    */
    void restoreCustomFonts (const juce::ValueTree& customFontTree);

    /** The tree of the embedded font files (type "CustomFonts"). */
    juce::ValueTree getCustomFontTree() const                       { return customFontTree; }

    /** A copy of the registered fonts, in registration order. */
    std::vector<FontEntry> getCustomTypefaces() const;

    /** The entry that measures text when no registered font matches ("Oxygen"). */
    const FontEntry& getDefaultFontEntry() const noexcept           { return defaultFontEntry; }

    /** The typeface of the first entry whose key is the name, or null. */
    static juce::Typeface::Ptr findCustomTypeface (const std::vector<FontEntry>& fonts, const juce::String& name);
    juce::Typeface::Ptr findCustomTypeface (const juce::String& name) const;

    /** The width of the text in the font (the registered font whose key or typeface name is
        the font name, else the default entry) at the size, with the spacing added once per
        character in units of the font height. Measures from the width tables only.
    */
    float getStringWidth (const juce::String& text, const juce::String& fontName, float fontSize, float spacing = 0.0f) const;

    /** The font of a name at the size: "Default" is the global font; a registered id is its
        font; otherwise " Bold" and " Italic" are taken off the name as styles and the rest is
        a registered key or a family name.
    */
    juce::Font getFontFromString (const juce::String& fontName, float fontSize) const;

    /** The registered typeface for a JUCE font: an entry whose key or typeface name is the
        font's typeface name, preferring one of the font's style; null when none matches.
        Look-and-feels answer JUCE's typeface look-up with it (see CustomFontLookAndFeel).
    */
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) const;

    /** The font built-in widgets use; "Default" in getFontFromString(). */
    juce::Font getGlobalFont() const;
    void setGlobalFont (const juce::Font& newGlobalFont);

    /** The manager of Lottie animations, created on the first call. */
    juce::WeakReference<RLottieManager> getRLottieManager();

private:
    /** The default entry ("Oxygen") and the global font, made from the framework's regular
        typeface (the font at height 13).
    */
    static FontEntry createDefaultFontEntry();
    static juce::Font createDefaultGlobalFont();

public:
    //==============================================================================
    // User presets, automation and module states
    //
    // The user preset handler, the MIDI controller automation (with the MPE data), the module
    // state manager and the dispatch sources of the custom automation slots; their classes
    // live in core/presets/. Also the switches that the automation sources share and the load
    // of a stored module tree.

    class UserPresetHandler;

    UserPresetHandler& getUserPresetHandler() noexcept;
    MidiControllerAutomationHandler& getMidiControllerAutomationHandler() noexcept;
    ModuleStateManager& getModuleStateManager() noexcept;
    dispatch::library::CustomAutomationSourceManager& getCustomAutomationSourceManager() noexcept;

    /** The macro controls of the root chain; null while there is no root chain. */
    MacroControlBroadcaster* getMacroManager() noexcept;

    /** While false, no host parameter passes a value change on to the host: MIDI automation
        and macros clear it while they apply values, host parameters while they call the host.
    */
    bool areHostNotificationsEnabled() const noexcept               { return hostNotificationsEnabled.load(); }
    void setHostNotificationsEnabled (bool shouldBeEnabled) noexcept { hostNotificationsEnabled.store (shouldBeEnabled); }

    /** Set while a script component's control callback runs: host parameters then defer
        every notification to the message thread.
    */
    bool isControlCallbackActive() const noexcept                   { return controlCallbackActive.load(); }
    void setControlCallbackActive (bool isActive) noexcept          { controlCallbackActive.store (isActive); }

    /** Set while the interface names the macros: a macro restore then keeps their names. */
    bool areFrontendMacrosEnabled() const noexcept                  { return frontendMacrosEnabled.load(); }
    void setFrontendMacrosEnabled (bool shouldBeEnabled) noexcept   { frontendMacrosEnabled.store (shouldBeEnabled); }

    /** While set, a macro keeps only its first target when another one is added. */
    bool isExclusiveMacroMode() const noexcept                      { return exclusiveMacroMode.load(); }
    void setExclusiveMacroMode (bool shouldBeExclusive) noexcept    { exclusiveMacroMode.store (shouldBeExclusive); }

    /** Whether the product uses macro controls: only then do presets carry them. */
    bool areMacroControlsEnabled() const noexcept                   { return macroControlsEnabled.load(); }
    void setMacroControlsEnabled (bool shouldBeEnabled) noexcept    { macroControlsEnabled.store (shouldBeEnabled); }

    /** True while a stored module tree is being built (see loadPresetInternal()). */
    bool isBuildingModuleTree() const noexcept                      { return buildingModuleTree.load(); }

    /** Whether the product compiles its scripts; while false, compiling all scripts does
        nothing.
    */
    bool isScriptCompilationEnabled() const noexcept                { return scriptCompilationEnabled.load(); }
    void setScriptCompilationEnabled (bool shouldCompile) noexcept  { scriptCompilationEnabled.store (shouldCompile); }

    /** Replaces the module tree with a stored one: a "Processor" tree of the root chain, or a
        tree whose first "Processor" child is one. The load runs with the voices killed on the
        sample-loading thread (at once while no audio runs); returns before it ran.
    */
    void loadPresetInternal (const juce::ValueTree& storedTree);

    /** The status texts of a module-tree load, in order ("Closing...", "Building modules...",
        "Compiling scripts...", "Initialising audio..."), on the loading thread.
    */
    LambdaBroadcaster<juce::String>& getLoadingStatusBroadcaster() noexcept { return loadingStatusBroadcaster; }

    /** Compiles every script processor again from a clean start: the script globals are
        emptied, the scripts compiled and the default user preset loaded again.
    */
    void recompileAllScriptProcessors();

    //==============================================================================
    // Services that scripts and interfaces share
    //
    // The script compile broadcaster is a base class of the controller
    // (GlobalScriptCompileBroadcaster); the keyboard state is with the audio callback.

    /** The controller constructed last in this process (null once it is destroyed); dialogs and
        popups use it to find the look-and-feel of the instance. Message thread.
    */
    static MainController* getCurrentMainController() noexcept;

    /** The object that every script engine of the instance shares as "Globals". */
    juce::DynamicObject* getGlobalVariableObject() noexcept         { return globalsObject.get(); }

    /** The object whose properties hold the host's transport values for scripts. */
    juce::DynamicObject* getPlayHeadObject() noexcept               { return playHeadObject.get(); }

    /** The cache of samples that multi-sample providers share. */
    MultiChannelAudioBuffer::XYZPool* getXYZPool() noexcept         { return xyzPool.get(); }

    /** The undo manager of the instance (preset loads, matrix connections); cleared by the
        reset. 30000 units, at least 30 transactions.
    */
    juce::UndoManager* getUndoManager() noexcept                    { return &undoManager; }

    /** The application command manager of the instance's interface, made on the first call.
        Message thread.
    */
    juce::ApplicationCommandManager* getCommandManager();

    /** A broadcaster of float values for the interface; it starts without listeners. */
    LambdaBroadcaster<float>& getFloatBroadcaster() noexcept        { return floatBroadcaster; }

protected:
    /** Call first in the destructor of a derived controller: tells the registered objects that
        the controller shuts down, puts the kill state into shutting down, from now on deletes
        removed modules at once (queued deletions are carried out) and stops the worker
        threads. Calling it again does nothing.
    */
    void shutdown();

    /** The host processor side of the controller, when it has one (the front end). */
    virtual juce::AudioProcessor* getHostProcessor() noexcept       { return nullptr; }

private:
    friend class kobu::BlockRasterAdapter;

    /** Closes the control undo manager's transaction (every 500 ms). */
    void timerCallback() override;

    /** Rebuilds the oversampler for the factor (the deferred side of refreshOversampling). */
    SafeFunctionCall::Status rebuildOversampler (int newFactor);

    /** The per-block steps of processAudioBlock(). */
    void fillMasterEventBuffer (const juce::MidiBuffer& midiMessages, int numSamples) noexcept;
    void handleSilentBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages, int numSamples) noexcept;
    juce::AudioPlayHead::PositionInfo updatePositionInfo (int numSamples) noexcept;
    void updateClockAndTransport (juce::AudioPlayHead::PositionInfo& info, int numSamples) noexcept;
    void updateTempo (const juce::AudioPlayHead::PositionInfo& info, double hostTempo, bool hostTempoKnown) noexcept;
    void notifyTransportListeners (const juce::AudioPlayHead::PositionInfo& info, const MasterClock::GridInfo& gridInfo) noexcept;
    void notifyBeatListeners (const juce::AudioPlayHead::PositionInfo& info, const MasterClock::GridInfo& gridInfo) noexcept;
    void mixPreview (juce::AudioBuffer<float>& view, int numSamples) noexcept;
    void flushMidiOutput (juce::MidiBuffer& midiMessages, int numSamples) noexcept;

    EngineLocks engineLocks;
    PooledUIUpdater globalUIUpdater;
    dispatch::RootObject rootDispatcher { &globalUIUpdater };
    dispatch::library::ProcessorHandler processorHandler { rootDispatcher };

    DebugLogger debugLogger;

    LambdaBroadcaster<double, int> processingSpecsBroadcaster;
    LambdaBroadcaster<int> blockLengthBroadcaster;
    LambdaBroadcaster<bool> nonRealtimeBroadcaster;

    // The kill-state handler outlives the worker threads and the sample manager, whose
    // deferred calls end their tickets with it.
    KillStateHandler killStateHandler { *this };

    // Declared before the sample manager: the project's pools ask for it (still null then)
    // while the sample manager builds them. It is created in the constructor's body and
    // destroyed first in the destructor.
    std::unique_ptr<ExpansionHandler> expansionHandler;
    std::unique_ptr<SampleManager> sampleManager;
    std::unique_ptr<JavascriptThreadPool> javascriptThreadPool;
    CodeHandler console { *this };
    LockFreeDispatcher lockFreeDispatcher { *this };
    GlobalAsyncModuleHandler asyncModuleHandler { *this };

    // Modulation services (see the public section).
    std::atomic<bool> allNotesOffRequested { false };
    std::atomic<int> processingSuspensions { 0 };
    juce::UndoManager controlUndoManager { 30000, 30 };
    juce::Array<juce::WeakReference<TempoListener>> tempoListeners;

    // Preparation (see the public section).
    std::atomic<double> hostSampleRate { 0.0 };
    std::atomic<int> hostBlockSize { 0 };
    std::atomic<int> maximumBlockSize { 512 };
    std::atomic<int> oversamplingFactor { 1 };
    std::atomic<double> minimumSampleRate { 0.0 };
    std::atomic<double> processingSampleRate { -1.0 };
    std::atomic<int> processingBlockSize { -1 };
    juce::AudioBuffer<float> processingBuffer { 2, 0 };
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler;
    double lastLoggedSampleRate = -1.0;
    int lastLoggedBlockSize = -1;

    // The audio callback's state (see the public section).
    BlockRasterAdapter blockRasterAdapter { *this };
    KobuEventBuffer masterEventBuffer;
    KobuEventBuffer suspendedNoteOffs;
    KobuEventBuffer outgoingMidi;
    ReadWriteSpinLock outgoingMidiLock;
    EventIdHandler eventIdHandler;
    MasterClock masterClock;
    CustomKeyboardState keyboardState;
    int chunkOffset = 0;
    int validLength = 0;
    std::atomic<int> currentBlockLength { 0 };
    std::atomic<float> cpuUsage { 0.0f };
    std::atomic<bool> midiInputFlag { false };
    std::atomic<juce::Thread::ThreadID> renderingThread { nullptr };
    juce::AudioPlayHead::PositionInfo lastPosition;
    std::atomic<double> currentBpm { 120.0 };
    std::atomic<double> bpmOverride { -1.0 };

    // The buffer preview (see the public section).
    juce::AudioBuffer<float> previewBuffer;
    std::atomic<double> previewPosition { -1.0 };
    double previewSpeed = 1.0;
    float previewFadeGain = 1.0f;
    bool previewFadingOut = false;
    juce::CriticalSection previewListenerLock;
    juce::Array<juce::WeakReference<BufferPreviewListener>> previewListeners;

    // Fonts, the Lottie manager, the beat listeners and the preview callback (see the public
    // sections).
    juce::Array<juce::WeakReference<TempoListener>> beatListeners;
    std::function<void (int)> previewCallback;
    juce::ReadWriteLock fontLock;
    std::vector<FontEntry> customTypefaces;
    FontEntry defaultFontEntry = createDefaultFontEntry();
    juce::Font globalFont = createDefaultGlobalFont();
    juce::ValueTree customFontTree { "CustomFonts" };
    std::unique_ptr<RLottieManager> lottieManager;

    // Sound-generator services (see the public section).
    std::atomic<double> uptime { 0.0 };
    std::atomic<double> hostBpm { 0.0 };
    std::atomic<bool> hostPlaying { false };
    std::atomic<double> hostPpqPosition { 0.0 };
    std::atomic<double> globalPitchFactor { 1.0 };
    std::atomic<bool> mpeEnabled { false };
    std::atomic<int> voiceAmountMultiplier { 1 };

    std::atomic<Processor*> mainSynthChain { nullptr };
    std::atomic<ModulatorSynth*> mainSynth { nullptr };
    std::atomic<bool> beingDeleted { false };
    bool isShutDown = false;

    juce::CriticalSection controlledObjectLock;
    juce::Array<juce::WeakReference<ControlledObject>> registeredObjects;

    // The audio callback's own copy of a block's MIDI, reserved by the preparation: the
    // keyboard's injected notes and the automation's filtering work on it, never on the
    // caller's list.
    juce::MidiBuffer blockMidi;
    MidiInputQueue midiInputQueue;

    // Services that scripts and interfaces share (see the public section).
    void setAsCurrentMainController() noexcept;
    void clearCurrentMainController() noexcept;
    void resetSharedScriptServices();

    vantra::NodePropertyRegistry::ScopedReference nodePropertyRegistryReference;
    MultiChannelAudioBuffer::XYZPool::Ptr xyzPool { new MultiChannelAudioBuffer::XYZPool() };
    juce::DynamicObject::Ptr globalsObject { new juce::DynamicObject() };
    juce::DynamicObject::Ptr playHeadObject { new juce::DynamicObject() };
    juce::UndoManager undoManager { 30000, 30 };
    LambdaBroadcaster<float> floatBroadcaster;
    std::unique_ptr<juce::ApplicationCommandManager> commandManager;

    // Resets, tree-change messages, the host's bypass (see the public section).
    std::atomic<bool> softBypassEnabled { true };
    ProcessorChangeHandler processorChangeHandler { *this };
    PluginBypassHandler pluginBypassHandler { this };
    AutoSaver autoSaver { this };

    // User presets, automation and module states (see the public section). Declared last:
    // these services go first, while everything they unregister from still exists.
    struct PresetServices;
    struct PresetServicesDeleter { void operator() (PresetServices*) const; };

    void createPresetServices();
    SafeFunctionCall::Status loadModuleTree (const juce::ValueTree& storedTree);
    void setLoadingStatus (const juce::String& text);

    std::atomic<bool> hostNotificationsEnabled { true };
    std::atomic<bool> controlCallbackActive { false };
    std::atomic<bool> frontendMacrosEnabled { false };
    std::atomic<bool> exclusiveMacroMode { false };
    std::atomic<bool> macroControlsEnabled { false };
    std::atomic<bool> buildingModuleTree { false };
    std::atomic<bool> scriptCompilationEnabled { true };
    LambdaBroadcaster<juce::String> loadingStatusBroadcaster;
    std::unique_ptr<PresetServices, PresetServicesDeleter> presetServices;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MainController)
    JUCE_DECLARE_NON_COPYABLE (MainController)
};

} // namespace kobu
