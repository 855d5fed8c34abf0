#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include "update/Dispatchable.h"
#include "frontend/controller/MultithreadedQueue.h"
#include "streaming/loader/SampleThreadPool.h"
#include "frontend/controller/SuspendHelpers.h"
#include "update/threading/RecursivePriorityMutex.h"

#include <atomic>
#include <memory>

namespace kobu
{

class MainController;
class Processor;
class FrontendHandler;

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

    /** A module that keeps preload buffers (a sampler): it registers itself for its whole
        lifetime and is told when the disk mode changes and when a pending preload is due.
    */
    class PreloadTarget
    {
    public:
        /** Registers with the sample manager. */
        explicit PreloadTarget (SampleManager& manager);

        /** Unregisters when the sample manager still exists. */
        virtual ~PreloadTarget();

        /** The disk mode changed: preload buffers are twice as long in disk mode. */
        virtual void diskModeChanged (bool useDiskMode) = 0;

        /** Preloads now what had to wait while the sample manager was busy. */
        virtual void preloadIfPending() = 0;

    private:
        juce::WeakReference<SampleManager> manager;

        JUCE_DECLARE_WEAK_REFERENCEABLE (PreloadTarget)
        JUCE_DECLARE_NON_COPYABLE (PreloadTarget)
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

    /** The progress of the current loading job, 0 to 1. The sample-loading and script threads
        and an archive extraction write it while scripts and the interface read it.
    */
    double getPreloadProgress() const noexcept              { return preloadProgress.load(); }
    void setPreloadProgress (double newProgress) noexcept   { preloadProgress.store (newProgress); }

    /** The value itself, for a job that is handed where to write its progress. */
    std::atomic<double>& getPreloadProgressValue() noexcept { return preloadProgress; }

    /** The skip-preloading flag: while it is set (a preset loads, or the instance is created
        and its samples are not checked yet) the samplers postpone the refresh of their preload
        buffers and mark it pending; preloadEverything() clears it and runs what waited.
    */
    void setPreloadPending (bool shouldBePending) noexcept  { preloadPending.store (shouldBePending); }
    bool isPreloadPending() const noexcept                  { return preloadPending.load(); }

    /** When a preload is pending, clears the flag and lets every registered preload target
        (every sampler) preload what waited.
    */
    void preloadEverything();

    /** The disk mode of the general settings: mode 1 streams with larger preload buffers
        (the flag is set), any other mode clears the flag. A change asks the next audio
        block to end every note and tells every registered preload target.
    */
    void setDiskMode (int mode);

    int getNumPreloadTargets() const;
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

    /** Keeps the deferred calls and a host call apart while it exists: it waits for a call
        that is running to end, and the loading thread starts none until the hold is gone.

        A host call on a thread that the lock order refuses the engine's locks (a plug-in
        wrapper's own thread that holds the message manager's lock) defers what needs them,
        and then goes on with the module tree: restoring the rest of it, preparing it. Holding
        the deferred calls for the whole host call lets them run after everything it did, in
        the order it queued them, instead of rebuilding voices and sounds under its hands.
        Should a running call not end within the time-out, the hold gives up waiting (and
        holds nothing) rather than keep the host waiting for ever.
    */
    class ScopedDeferredCallHold
    {
    public:
        /** Holds the calls back unless enabled is false. */
        explicit ScopedDeferredCallHold (SampleManager& manager, bool enabled = true);
        ~ScopedDeferredCallHold();

        /** False when the hold was not asked for or gave up waiting. */
        bool isHolding() const noexcept     { return manager != nullptr; }

    private:
        SampleManager* manager = nullptr;

        JUCE_DECLARE_NON_COPYABLE (ScopedDeferredCallHold)
    };

    /** The number of deferred calls that wait or run. */
    int getNumPendingFunctions() const noexcept             { return numPendingCalls.load(); }

    /** True while deferred calls (or other long operations) are loading. */
    bool isPreloading() const noexcept                      { return preloadActive.load(); }

    /** Raises or lowers the loading state; the listeners learn it at the next tick. */
    void setCurrentlyLoading (bool isLoading) noexcept;

    /** True while a preset (a whole module tree) is being loaded, a narrower state than
        isPreloading(): while it lasts the sounds come and go, and the sound pool reports no
        memory.
    */
    bool isLoadingPreset() const noexcept                   { return presetLoadActive.load(); }

    /** Raises the preset-loading state for its lifetime (the job that loads a module tree). */
    class ScopedPresetLoad
    {
    public:
        explicit ScopedPresetLoad (SampleManager& m) noexcept : manager (m), wasLoading (m.presetLoadActive.exchange (true)) {}
        ~ScopedPresetLoad()                                 { manager.presetLoadActive.store (wasLoading); }

    private:
        SampleManager& manager;
        const bool wasLoading;

        JUCE_DECLARE_NON_COPYABLE (ScopedPresetLoad)
    };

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

    /** Runs one call; one that throws counts as aborted and its failure goes to the console. */
    SafeFunctionCall::Status callReportingFailures (const SafeFunctionCall& call);

    void removePendingProcessor (const Processor* p);

    MainController& mc;

    std::atomic<bool> nonRealtimeRequest { false };
    std::atomic<bool> nonRealtimeApplied { false };

    /** The live preload targets, copied under the lock. */
    juce::Array<PreloadTarget*> getPreloadTargets() const;

    juce::CriticalSection targetLock;
    juce::Array<juce::WeakReference<PreloadTarget>> preloadTargets;

    juce::CriticalSection listenerLock;
    juce::Array<juce::WeakReference<PreloadListener>> preloadListeners;
    PreloadListenerUpdater listenerUpdater { *this };

    std::unique_ptr<FrontendHandler> projectHandler;
    juce::ValueTree clipboard { "clipboard" };
    juce::CriticalSection preloadMessageLock;
    juce::String preloadMessage;
    std::atomic<double> preloadProgress { 0.0 };
    std::atomic<bool> preloadPending { false };
    std::atomic<bool> preloadActive { false };
    std::atomic<bool> presetLoadActive { false };
    std::atomic<bool> diskMode { false };

    RecursivePriorityMutex sampleLock;
    MultithreadedQueue<SuspendHelpers::Suspended> pendingCalls { 512 };
    std::atomic<int> numPendingCalls { 0 };
    std::atomic<bool> preloadJobScheduled { false };
    juce::CriticalSection deferredCallLock;
    juce::CriticalSection pendingProcessorLock;
    juce::Array<const Processor*> pendingProcessors;   // identities of the modules with calls in the queue

    SampleThreadPool threadPool;
    PreloadJob preloadJob { mc };

    JUCE_DECLARE_WEAK_REFERENCEABLE (SampleManager)
    JUCE_DECLARE_NON_COPYABLE (SampleManager)
};

} // namespace kobu
