#pragma once

#include <juce_core/juce_core.h>

#include "update/threading/LockHelpers.h"
#include "update/threading/RecursivePriorityMutex.h"
#include "update/threading/TargetThread.h"

#include <atomic>
#include <cstdint>

namespace kobu
{

/** The engine's registered threads, its lock kinds and the record of who holds which kind.

    One object belongs to each engine (its main controller owns it). It knows:

    - the registered threads: every thread that ran an audio callback (at most 31, the offline
      renderer's thread included while it renders), the sample-loading thread and the scripting
      thread, by which it classifies any thread (classifyCurrentThread());
    - the mutexes of the lock kinds: the iterator lock and the audio lock, which it owns, and
      the sample lock and the script lock, which belong to the sample manager and the script
      thread pool and are provided by them (setSampleLock(), setScriptLock());
    - one holder record per lock kind, with the thread class and the very thread that holds it,
      which LockHelpers::ScopedLock keeps up to date.

    The registered ids and the records are read without locks from any thread, the audio
    thread included; everything here is allocation-free.

    @see LockHelpers
*/
class EngineLocks
{
public:
    using ThreadID = juce::Thread::ThreadID;
    using Type = LockHelpers::Type;

    /** The most audio threads that are registered; further ones are not recorded. */
    static constexpr int maxAudioThreads = 31;

    EngineLocks();
    ~EngineLocks();

    //==============================================================================
    /** Registers the sample-loading thread (null to forget it). */
    void setSampleLoadingThread (ThreadID id) noexcept  { sampleLoadingThread.store (id); }
    ThreadID getSampleLoadingThread() const noexcept    { return sampleLoadingThread.load(); }

    /** Registers the scripting thread (null to forget it). */
    void setScriptingThread (ThreadID id) noexcept      { scriptingThread.store (id); }
    ThreadID getScriptingThread() const noexcept        { return scriptingThread.load(); }

    /** Adds a thread to the audio-thread list unless it is there already. Returns true when the
        thread is in the list afterwards, false when the list is full.
    */
    bool addAudioThread (ThreadID id) noexcept;

    /** Removes every occurrence of the thread from the audio-thread list. */
    void removeAudioThread (ThreadID id) noexcept;

    /** Sets the offline renderer's thread (null when it stops rendering): the previous export
        thread leaves the audio-thread list and a new one joins it.
    */
    void setExportThread (ThreadID id) noexcept;
    ThreadID getExportThread() const noexcept           { return exportThread.load(); }

    /** Empties the audio-thread list. */
    void clearAudioThreads() noexcept;

    bool isAudioThread (ThreadID id) const noexcept;
    int getNumAudioThreads() const noexcept             { return numAudioThreads.load (std::memory_order_acquire); }

    //==============================================================================
    /** The class of a thread, tested in this order: audio-thread list, sample-loading thread,
        scripting thread, message thread; anything else is TargetThread::UnknownThread.
    */
    TargetThread classifyThread (ThreadID id) const noexcept;
    TargetThread classifyCurrentThread() const noexcept { return classifyThread (juce::Thread::getCurrentThreadId()); }

    /** True when the calling thread is the message thread that JUCE's message manager has at
        this moment (false without a message manager): inside a plug-in the wrappers hand it
        from thread to thread. Never locks: the audio thread asks it every block.
    */
    static bool isMessageThread() noexcept;

    /** True when the calling thread is not the message thread but holds the message manager's
        lock.
    */
    static bool holdsMessageManagerLockOffMessageThread() noexcept;

    //==============================================================================
    /** The class of the thread that holds the kind, or TargetThread::Free. */
    TargetThread getLockHolder (Type type) const noexcept;

    /** True when the calling thread itself holds the kind (two threads of one class are told
        apart). For the MessageLock: when the calling thread is the message thread or holds the
        message manager's lock.
    */
    bool currentThreadHoldsLock (Type type) const noexcept;

    //==============================================================================
    /** The iterator lock, taken while walking the module tree. */
    RecursivePriorityMutex& getIteratorLock() noexcept  { return iteratorLock; }

    /** The audio lock, which the audio callback tries every block. */
    RecursivePriorityMutex& getAudioLock() noexcept     { return audioLock; }

    /** Provided by the sample manager, which owns the mutex (null before it exists). */
    void setSampleLock (RecursivePriorityMutex* m) noexcept { sampleLock.store (m); }

    /** Provided by the script thread pool, which owns the mutex (null before it exists). */
    void setScriptLock (RecursivePriorityMutex* m) noexcept { scriptLock.store (m); }

    /** The mutex of a kind without any check: null for the MessageLock and for a kind whose
        owner has not provided it. Use LockHelpers::ScopedLock to take a kind.
    */
    RecursivePriorityMutex* getMutex (Type type) noexcept;

private:
    friend class LockHelpers::ScopedLock;
    friend class LockHelpers::ScopedTryLock;

    /** Marks the calling thread as the holder of the kind. */
    void setHolderToCurrentThread (Type type) noexcept;

    /** Marks the kind as free. */
    void clearHolder (Type type) noexcept;

    static int indexOf (Type type) noexcept;

    struct HolderRecord
    {
        std::atomic<int> threadClass { (int) TargetThread::Free };
        std::atomic<ThreadID> thread { nullptr };
    };

    HolderRecord holders[LockHelpers::numLockTypes];

    std::atomic<ThreadID> sampleLoadingThread { nullptr };
    std::atomic<ThreadID> scriptingThread { nullptr };
    std::atomic<ThreadID> exportThread { nullptr };

    // Readers scan the first numAudioThreads entries without a lock; writers (rare: a thread's
    // first audio callback, the start and end of an offline render) take the spin flag.
    std::atomic<ThreadID> audioThreads[maxAudioThreads + 1];

    // Beside each id, the number of the thread that entered it (0 for the export thread).
    std::atomic<std::uint64_t> audioThreadSerials[maxAudioThreads + 1];
    std::atomic<int> numAudioThreads { 0 };
    std::atomic<bool> audioThreadListFlag { false };

    RecursivePriorityMutex iteratorLock, audioLock;

    // Set while the holder of the iterator lock waits for the audio lock (see ScopedLock).
    std::atomic<bool> iteratorHolderWaitsForAudioLock { false };
    std::atomic<RecursivePriorityMutex*> sampleLock { nullptr };
    std::atomic<RecursivePriorityMutex*> scriptLock { nullptr };

    void lockAudioThreadList() noexcept;
    void unlockAudioThreadList() noexcept;
    void removeAudioThreadLocked (ThreadID id) noexcept;
    bool addAudioThreadLocked (ThreadID id, std::uint64_t serial) noexcept;

    JUCE_DECLARE_NON_COPYABLE (EngineLocks)
};

} // namespace kobu
