#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include "frontend/controller/ControlledObject.h"
#include "frontend/controller/DebugLogger.h"
#include "frontend/controller/Dispatchable.h"
#include "frontend/controller/MultithreadedQueue.h"
#include "frontend/controller/TempoListener.h"
#include "frontend/controller/threading/EngineLocks.h"
#include "ui/update/PooledUIUpdater.h"
#include "ui/update/dispatch/Dispatch.h"

#include <atomic>
#include <functional>

namespace kobu
{

class Processor;
class FrontendHandler;
class ExpansionHandler;

/** The owner of every engine service of one plug-in instance; every module holds a plain
    pointer to it.

    What it provides so far is what the module tree needs:

    - the engine's locks and thread registry (getEngineLocks(), getAudioLock());
    - the pooled UI updater that refreshes the interface, and the dispatch system's root and
      module source manager, with which every module registers its dispatch source;
    - the lock-free dispatcher that runs short jobs on the message thread, and the
      asynchronous module handler that deletes removed modules there (removeAsync());
    - the root of the module tree (getMainSynthChain());
    - the console, which collects messages for the developer;
    - the sample manager's list of preload listeners;
    - the debug logger's switch (off);
    - the registered controlled objects.

    The controller is built and destroyed on the message thread. Its audio callback, threads,
    preparation and kill state are added by the front end's work on top of this class.
*/
class MainController
{
public:
    MainController();
    virtual ~MainController();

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

        explicit LockFreeDispatcher (MainController& owner);
        ~LockFreeDispatcher() override;

        /** Runs the job at once on the message thread, or queues it; never waits. */
        void callOnMessageThread (Dispatchable* target, const Dispatchable::Function& f);

        /** One pass over the queue (the timer's callback, on the message thread). */
        void timerCallback() override;

        /** Empties the queue without running any job. */
        void clearQueueWithoutCalling();

        /** True when jobs may run now. Until the engine renders audio this is always so. */
        bool canRunJobs() const noexcept            { return true; }

    private:
        struct Job
        {
            Dispatchable::Status status = Dispatchable::Status::notRun;
            juce::WeakReference<Dispatchable> target;
            Dispatchable::Function function;
        };

        MainController& owner;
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
            then hands the module to the deferred deletion. The module must not be owned by
            anything else afterwards.
        */
        void removeAsync (Processor* p, const ProcessorFunction& removeFunction);

        /** Runs the add function, then posts the rebuild message of the module's parent. */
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

        explicit CodeHandler (MainController& owner);
        ~CodeHandler() override;

        /** Adds a message; any thread, no lock. The module may be null. */
        void addConsoleMessage (const juce::String& text, int level, const Processor* p);

        /** Takes every waiting message out of the queue and hands it to the function, in the
            order each thread added them. Message thread only.
        */
        void takeMessages (const std::function<void (const ConsoleMessage&)>& f);

    private:
        MainController& owner;
        MultithreadedQueue<ConsoleMessage> messages { 8192 };

        JUCE_DECLARE_NON_COPYABLE (CodeHandler)
    };

    //==============================================================================
    /** The sample manager: the project's file handler, the preloading state and the list of
        listeners that follow it.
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

        /** Builds the project's file handler (and with it the project's pools). */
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
        juce::CriticalSection listenerLock;
        juce::Array<juce::WeakReference<PreloadListener>> preloadListeners;

        std::unique_ptr<FrontendHandler> projectHandler;
        juce::CriticalSection preloadMessageLock;
        juce::String preloadMessage;
        double preloadProgress = 0.0;
        std::atomic<bool> preloadPending { false };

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
    SampleManager& getSampleManager() noexcept                      { return sampleManager; }
    DebugLogger& getDebugLogger() noexcept                          { return debugLogger; }

    /** The manager of the expansions; null only while the controller is being built. */
    ExpansionHandler* getExpansionHandler() noexcept                { return expansionHandler.get(); }
    const DebugLogger& getDebugLogger() const noexcept              { return debugLogger; }

    //==============================================================================
    /** The root of the module tree, from which walks over the tree start; null while no tree
        exists.
    */
    Processor* getMainSynthChain() noexcept                         { return mainSynthChain.load(); }
    const Processor* getMainSynthChain() const noexcept             { return mainSynthChain.load(); }

    /** Installs the root of the module tree (null to forget it). The caller keeps ownership. */
    void setMainSynthChain (Processor* root) noexcept               { mainSynthChain.store (root); }

    /** True while the instance is being destroyed: removed modules are then deleted at once. */
    bool isBeingDeleted() const noexcept                            { return beingDeleted.load(); }

    //==============================================================================
    /** Adds a controlled object to the registered ones (by weak reference) and marks it. */
    void registerControlledObject (ControlledObject* object);

    /** Removes every registration of the object and prunes registrations whose objects are
        gone; with null, only prunes.
    */
    void unregisterControlledObject (ControlledObject* object);

    int getNumRegisteredControlledObjects() const;

    //==============================================================================
    // Services of the modulation system: deferred jobs with the voices killed, the request
    // that ends every voice, the suspension of processing while a chain changes, the undo
    // manager of control changes and the tempo listeners.

    /** Keeps work that must not overlap rendering away from the audio thread: the work runs
        on a target thread once every voice is killed.

        Until the engine renders audio no voice can sound, so for now the work runs at once on
        the calling thread; the front end's audio callback completes the handler.
    */
    class KillStateHandler
    {
    public:
        using ProcessorFunction = std::function<SafeFunctionCall::Status (Processor*)>;

        explicit KillStateHandler (MainController& owner);

        /** Runs the function for the module on the target thread with the voices killed.
            Returns true when the function was dealt with on the calling thread. Nothing is
            called for a null module or one pending deletion.
        */
        bool deferToThread (Processor* p, const ProcessorFunction& f, TargetThread targetThread);

    private:
        MainController& owner;

        JUCE_DECLARE_NON_COPYABLE (KillStateHandler)
    };

    KillStateHandler& getKillStateHandler() noexcept                { return killStateHandler; }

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

    /** The undo manager of control changes; complex-data objects get it when they are made. */
    juce::UndoManager* getControlUndoManager() noexcept             { return &controlUndoManager; }

    /** Registers a tempo listener (by weak reference, once) under the audio lock. */
    void addTempoListener (TempoListener* listener);

    /** Removes every reference to the listener (and every dead one) under the audio lock. */
    void removeTempoListener (TempoListener* listener);

    int getNumTempoListeners() const noexcept                       { return tempoListeners.size(); }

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
    bool voicesTakeNoteEvents() const noexcept                      { return ! isProcessingSuspended(); }

    /** True while the engine renders faster than real time (an offline export). */
    bool isNonRealtime() const noexcept                             { return nonRealtime.load (std::memory_order_relaxed); }
    void setNonRealtime (bool isNonRealtime) noexcept               { nonRealtime.store (isNonRealtime, std::memory_order_relaxed); }

    /** The buffer that the root chain renders every block into. Its sample count is the
        master buffer size: -1 (and no samples) until the controller is prepared.
    */
    juce::AudioBuffer<float>& getMasterBuffer() noexcept            { return masterBuffer; }
    int getMasterBufferSize() const noexcept                        { return masterBufferSize.load(); }

    /** Sizes the master buffer (the preparation's side); keeps the storage where it can. */
    void setMasterBufferSize (int numChannels, int numSamples)
    {
        masterBuffer.setSize (juce::jmax (1, numChannels), juce::jmax (0, numSamples), true, true, true);
        masterBufferSize.store (numSamples);
    }

    /** Prepares the audio graph again with the current settings. Nothing to do until the
        front end's preparation is in place.
    */
    void refreshOversampling()                                      {}

    /** A factor that every oscillator's pitch is multiplied by (1: concert pitch). */
    double getGlobalPitchFactor() const noexcept                    { return globalPitchFactor.load (std::memory_order_relaxed); }
    void setGlobalPitchFactor (double newFactor) noexcept           { globalPitchFactor.store (newFactor, std::memory_order_relaxed); }

    /** Whether MPE is switched on: voices then retrigger by note only, on any channel. */
    bool isMpeEnabled() const noexcept                              { return mpeEnabled.load (std::memory_order_relaxed); }
    void setMpeEnabled (bool shouldBeEnabled) noexcept              { mpeEnabled.store (shouldBeEnabled, std::memory_order_relaxed); }

    /** The setting "VoiceAmountMultiplier" (1, 2, 4 or 8): large voice limits are divided by it. */
    int getVoiceAmountMultiplier() const noexcept                   { return voiceAmountMultiplier.load (std::memory_order_relaxed); }
    void setVoiceAmountMultiplier (int newMultiplier) noexcept      { voiceAmountMultiplier.store (newMultiplier, std::memory_order_relaxed); }

protected:
    /** Call first in the destructor of a derived controller: from now on removed modules are
        deleted at once, queued deletions are carried out, and the registered objects are told
        that the controller shuts down.
    */
    void shutdown();

private:
    EngineLocks engineLocks;
    PooledUIUpdater globalUIUpdater;
    dispatch::RootObject rootDispatcher { &globalUIUpdater };
    dispatch::library::ProcessorHandler processorHandler { rootDispatcher };

    DebugLogger debugLogger;

    // Declared before the sample manager: the project's pools ask for it (still null then)
    // while the sample manager builds them. It is created in the constructor's body and
    // destroyed first in the destructor.
    std::unique_ptr<ExpansionHandler> expansionHandler;
    SampleManager sampleManager { *this };
    CodeHandler console { *this };
    LockFreeDispatcher lockFreeDispatcher { *this };
    GlobalAsyncModuleHandler asyncModuleHandler { *this };

    // Modulation services (see the public section).
    KillStateHandler killStateHandler { *this };
    std::atomic<bool> allNotesOffRequested { false };
    std::atomic<int> processingSuspensions { 0 };
    juce::UndoManager controlUndoManager;
    juce::Array<juce::WeakReference<TempoListener>> tempoListeners;

    // Sound-generator services (see the public section).
    std::atomic<double> uptime { 0.0 };
    std::atomic<double> hostBpm { 0.0 };
    std::atomic<bool> hostPlaying { false };
    std::atomic<double> hostPpqPosition { 0.0 };
    std::atomic<bool> nonRealtime { false };
    juce::AudioBuffer<float> masterBuffer { 2, 0 };
    std::atomic<int> masterBufferSize { -1 };
    std::atomic<double> globalPitchFactor { 1.0 };
    std::atomic<bool> mpeEnabled { false };
    std::atomic<int> voiceAmountMultiplier { 1 };

    std::atomic<Processor*> mainSynthChain { nullptr };
    std::atomic<bool> beingDeleted { false };
    bool isShutDown = false;

    juce::CriticalSection controlledObjectLock;
    juce::Array<juce::WeakReference<ControlledObject>> registeredObjects;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MainController)
    JUCE_DECLARE_NON_COPYABLE (MainController)
};

} // namespace kobu
