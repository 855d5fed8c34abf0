#pragma once

#include <juce_core/juce_core.h>

#include "frontend/controller/SafeFunctionCall.h"
#include "update/Dispatchable.h"
#include "update/threading/LockHelpers.h"
#include "update/ReadWriteSpinLock.h"
#include "update/threading/TargetThread.h"

#include <atomic>
#include <cstdint>

namespace kobu
{

class MainController;
class Processor;

/** Keeps heavy work away from the audio thread.

    Work that must not overlap rendering (loading, changing voice counts, rebuilding the
    oversampler, restoring presets) registers a pending task, usually through a
    SuspendHelpers::ScopedTicket. At its next block the audio callback fades every voice out;
    once none sounds it renders silence for as long as any task is pending. The worker waits
    until the voices are killed (waitForKilledVoices()), does its work and ends its task; the
    callback then resets every voice and renders again.

    deferToThread() hands a module function to the sample-loading thread or the scripting
    thread, which run it with the voices killed. While no audio runs there is no voice to kill
    and the work runs at once on the calling thread.

    Audio counts as active while the callback runs: after its first block, outside a host state
    restore, before the engine has shut down, and as long as the host keeps calling it (a host
    that has not called the callback for audioStallTimeoutMs counts as not running; its
    voices cannot sound).

    Only the audio thread changes the state, except for ShuttingDown, which the front end sets
    when the instance is destroyed. The audio thread makes single non-waiting attempts at the
    task lock; workers take its write side.
*/
class KillStateHandler
{
public:
    using TargetThread = kobu::TargetThread;
    using ProcessorFunction = SafeFunctionCall::Function;

    /** The states; the values are part of the engine's interface. */
    enum State : int
    {
        Initialising = 0,   ///< no audio callback has run yet
        Running = 2,        ///< voices may play
        KillingVoices = 3,  ///< tasks are pending and the voices fade out
        VoicesKilled = 5,   ///< no voice sounds; the output stays silent while tasks are pending
        ShuttingDown = 7,   ///< the instance is being destroyed: voices die out, none is killed
        ShutDown = 8        ///< the audio thread shut the engine down: silence
    };

    /** The most pending tasks counted at a time. */
    static constexpr int maxNumTasks = 4095;

    /** How long the host may leave the audio callback uncalled before audio counts as stopped. */
    static constexpr juce::uint32 audioStallTimeoutMs = 1000;

    /** Whether a callback noted at the millisecond counter's reading lastCallback is less than
        audioStallTimeoutMs before the reading now. A lastCallback ahead of now (noted by the
        audio thread after another thread read the clock) counts as recent.
    */
    static bool hasCalledBackRecently (juce::uint32 now, juce::uint32 lastCallback) noexcept;

    explicit KillStateHandler (MainController& owner);
    ~KillStateHandler();

    //==============================================================================
    /** The per-block step of the audio callback: returns true when the block may be rendered,
        false when it must be silent. Audio thread only; never waits.

        The caller holds the audio lock (as its recorded holder): the step kills, queries and
        resets the voices of the module tree, whose lists other threads change under that lock.
    */
    bool handleKillState() noexcept;

    /** Records that the host called the audio callback, for a block that could not reach the
        per-block step (another thread held the audio lock): the host still runs audio.
    */
    void noteAudioCallback() noexcept;

    /** True when heavy work may run now on the calling thread. */
    bool voicesAreKilled() const;

    /** True while audio is active (see the class description). */
    bool isAudioRunning() const noexcept;

    /** True when a value that the calling thread sets for something the audio thread renders
        (a network's parameter) must wait for that thread to take it when it next renders:
        audio is active, or an offline block waits, and the caller is not a registered audio
        or export thread. Lock-free: any thread.
    */
    bool handsValuesToAudioThread() const noexcept;

    int getState() const noexcept                           { return state.load(); }

    /** True while an offline render (a host's bounce) fades out its voices for pending work:
        the notes that start meanwhile wait in the controller until the work is done, instead
        of starting voices that would keep the fade from ending. Audio thread only.
    */
    bool holdsNewNotes() const noexcept                     { return killingOffline && state.load() == KillingVoices; }

    /** Sets the state to ShuttingDown (the front end's destructor). */
    void setShuttingDown() noexcept                         { state.store (ShuttingDown); }

    /** Set by the front end while it restores the host's saved state: audio then counts as not
        active and the callback leaves the blocks untouched.
    */
    void setStateRestore (bool isRestoring) noexcept        { stateRestore.store (isRestoring); }
    bool isRestoringState() const noexcept                  { return stateRestore.load(); }

    //==============================================================================
    /** Registers a pending task and returns its id (never 0). */
    uint16_t addPendingTask();

    /** Ends a pending task. */
    void removePendingTask (uint16_t taskId);

    int getNumPendingTasks() const noexcept;

    /** Waits until the voices are killed. Only the sample-loading and the scripting thread may
        wait; any other thread gets false at once. With a time-out (milliseconds), it tries
        timeout / 20 + 10 times, otherwise 60 times, 20 ms apart. On success after waiting the
        waited time is written to the time-out.
    */
    bool waitForKilledVoices (int* timeoutMilliseconds = nullptr);

    /** Marks an offline block (a host's bounce) that waits for other threads' work before it
        renders, from beginOfflineBlockWait() until endOfflineBlockWait(): the host's callback
        is in progress however long the wait takes, past the stall time-out of
        isAudioRunning() too. A thread that hands work to that block's start (a network to
        take and fade in) may count on it meanwhile. Lock-free: any thread.
    */
    void beginOfflineBlockWait() noexcept                   { offlineBlocksWaiting.fetch_add (1); }

    /** How long an offline block waits for pending work before it renders without it. */
    static constexpr juce::uint32 offlineWorkTimeoutMs = 5000;
    void endOfflineBlockWait() noexcept                     { offlineBlocksWaiting.fetch_sub (1); }
    bool isOfflineBlockWaiting() const noexcept             { return offlineBlocksWaiting.load() > 0; }

    /** Runs the module function on a thread of the target class with the voices killed.

        Returns true when the function has been dealt with on the calling thread, false when it
        was handed to another thread (or, for a target other than the sample-loading or the
        scripting thread, dropped). When the caller is itself the target thread but the voices
        could not be killed in time, the work is handed to that thread's queue and false is
        returned: work is never dropped for a time-out.
    */
    bool deferToThread (Processor* p, const ProcessorFunction& f, TargetThread targetThread);

    //==============================================================================
    /** Registers the calling thread as an audio thread unless it is the message thread. */
    void initAudioThreadId() noexcept;

    /** Sets the offline renderer's thread (null when it stops). */
    void setExportThread (juce::Thread::ThreadID id) noexcept;

    /** The class of the calling thread. */
    TargetThread getCurrentThread() const noexcept;

    /** True when the calling thread itself holds the lock kind. */
    bool currentThreadHoldsLock (LockHelpers::Type type) const noexcept;

    //==============================================================================
    // The audio guard: reports of calls that are illegal on the audio thread.

    /** True when the root chain exists, is attached to the live tree and an audio thread is
        registered.
    */
    bool guardIsActive() const;

    /** The text of an illegal call (empty while the guard setting is off). */
    juce::String reportIllegalCall (int operationCode) const;

    /** The name of a guarded operation (7 to 13), empty for other codes. */
    static juce::String getOperationName (int operationCode);

    void setGuardEnabled (bool shouldBeEnabled) noexcept    { guardEnabled.store (shouldBeEnabled); }

private:
    /** The audio thread's shut-down step once no voice sounds. Returns false when it could not
        take the audio lock (it tries again at the next block).
    */
    bool quit() noexcept;

    bool hasPendingTasksForAudioThread() noexcept;

    /** True for a host's offline render (not the engine's own renderer, which keeps its own
        thread's blocks apart): no time passes while work runs, so only the voices are faded
        out for it, and the master effects ring on unchanged.
    */
    bool rendersOffline() const noexcept;

    /** Hands the call to the queue of the target thread; false when there is none. */
    bool handOver (Processor* p, const ProcessorFunction& f, TargetThread targetThread);

    MainController& owner;

    std::atomic<bool> guardEnabled { true };
    std::atomic<bool> audioRunning { false };
    std::atomic<bool> stateRestore { false };
    std::atomic<juce::uint32> lastCallbackTime { 0 };

    uint16_t taskIds[maxNumTasks + 1] = {};
    std::atomic<int> numTasks { 0 };
    std::atomic<int> offlineBlocksWaiting { 0 };
    uint16_t lastTaskId = 0;
    mutable ReadWriteSpinLock taskLock;

    std::atomic<int> state { Initialising };

    // The kill under way is an offline one (audio thread only).
    bool killingOffline = false;

    JUCE_DECLARE_NON_COPYABLE (KillStateHandler)
};

} // namespace kobu
