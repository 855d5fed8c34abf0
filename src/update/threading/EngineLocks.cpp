#include "update/threading/EngineLocks.h"
#include "update/ReadWriteSpinLock.h"

#include <juce_events/juce_events.h>

namespace kobu
{

namespace
{
    /** The message thread as JUCE's message manager holds it now, read without the mutex that
        JUCE's own question (isThisTheMessageThread()) takes: the audio thread asks every block.

        It is read every time, never kept: inside a plug-in the message thread changes while
        the engine runs. On Linux the wrappers start a message thread of their own and hand the
        message manager to the host's thread when the host drives the plug-in's interface (the
        VST3 wrapper once the host attaches its run loop to the editor, the LV2 wrapper while
        its interface is open), and back to a new thread of their own afterwards. A thread
        kept from an earlier moment takes the host's interface thread, which is the message
        thread then and so holds the message manager's lock, for a stranger that has locked
        the message thread, and every lock kind is refused to it.
    */
    juce::Thread::ThreadID getMessageThreadId() noexcept
    {
        if (auto* mm = juce::MessageManager::getInstanceWithoutCreating())
            return mm->getCurrentMessageThread();

        return nullptr;
    }

    /** A number that names the calling thread for as long as the process runs, never given to
        another thread (1 for the first thread that asks, and so on).

        A thread id names a thread only while that thread runs: a thread started later may get
        the id of one that has ended. An engine's list keeps, beside each thread id, the number
        of the thread that entered it, so that a worker that took over the id of a host's old
        audio thread is not taken for one, and an audio thread stays one for every engine it
        renders, however many. Trivial, so that the first use on a thread allocates nothing.
    */
    std::atomic<std::uint64_t> lastThreadSerial { 0 };
    thread_local std::uint64_t serialOfThisThread = 0;

    std::uint64_t getCurrentThreadSerial() noexcept
    {
        if (serialOfThisThread == 0)
            serialOfThisThread = lastThreadSerial.fetch_add (1, std::memory_order_relaxed) + 1;

        return serialOfThisThread;
    }
}

EngineLocks::EngineLocks()
{
    for (auto& entry : audioThreads)
        entry.store (nullptr, std::memory_order_relaxed);

    for (auto& serial : audioThreadSerials)
        serial.store (0, std::memory_order_relaxed);
}

EngineLocks::~EngineLocks()
{
    clearAudioThreads();
}

//==============================================================================
void EngineLocks::lockAudioThreadList() noexcept
{
    while (audioThreadListFlag.exchange (true, std::memory_order_acquire))
        ReadWriteSpinLock::pause();
}

void EngineLocks::unlockAudioThreadList() noexcept
{
    audioThreadListFlag.store (false, std::memory_order_release);
}

bool EngineLocks::isAudioThread (ThreadID id) const noexcept
{
    if (id == nullptr)
        return false;

    const auto isCurrentThread = id == juce::Thread::getCurrentThreadId();
    const auto num = numAudioThreads.load (std::memory_order_acquire);

    for (int i = 0; i < num; ++i)
    {
        if (audioThreads[i].load (std::memory_order_acquire) != id)
            continue;

        // The calling thread itself: only the thread that entered its id (see above).
        return ! isCurrentThread
            || audioThreadSerials[i].load (std::memory_order_acquire) == getCurrentThreadSerial()
            || id == exportThread.load();
    }

    return false;
}

bool EngineLocks::addAudioThreadLocked (ThreadID id, std::uint64_t serial) noexcept
{
    const auto num = numAudioThreads.load (std::memory_order_relaxed);

    for (int i = 0; i < num; ++i)
    {
        if (audioThreads[i].load (std::memory_order_relaxed) == id)
        {
            // A new thread that found the id of an ended one becomes the thread of the entry.
            if (serial != 0)
                audioThreadSerials[i].store (serial, std::memory_order_release);

            return true;
        }
    }

    if (num >= maxAudioThreads)
        return false;

    // The number before the id, so that a reader who finds the id finds its number.
    audioThreadSerials[num].store (serial, std::memory_order_release);
    audioThreads[num].store (id, std::memory_order_release);
    numAudioThreads.store (num + 1, std::memory_order_release);
    return true;
}

void EngineLocks::removeAudioThreadLocked (ThreadID id) noexcept
{
    auto num = numAudioThreads.load (std::memory_order_relaxed);

    for (int i = 0; i < num;)
    {
        if (audioThreads[i].load (std::memory_order_relaxed) != id)
        {
            ++i;
            continue;
        }

        // The last entry takes the freed place before the count drops, so that a reader
        // always finds every thread that stays registered.
        const auto last = num - 1;
        audioThreadSerials[i].store (audioThreadSerials[last].load (std::memory_order_relaxed), std::memory_order_release);
        audioThreads[i].store (audioThreads[last].load (std::memory_order_relaxed), std::memory_order_release);
        numAudioThreads.store (last, std::memory_order_release);
        audioThreads[last].store (nullptr, std::memory_order_release);
        num = last;
    }
}

bool EngineLocks::addAudioThread (ThreadID id) noexcept
{
    if (id == nullptr)
        return false;

    const auto serial = id == juce::Thread::getCurrentThreadId() ? getCurrentThreadSerial() : std::uint64_t (0);
    const auto num = numAudioThreads.load (std::memory_order_acquire);

    // Every callback comes here: the list is changed only for a thread that is not in it yet,
    // or one that found the id of an ended thread there.
    for (int i = 0; i < num; ++i)
        if (audioThreads[i].load (std::memory_order_acquire) == id)
            if (serial == 0 || audioThreadSerials[i].load (std::memory_order_acquire) == serial)
                return true;

    lockAudioThreadList();
    const auto added = addAudioThreadLocked (id, serial);
    unlockAudioThreadList();
    return added;
}

void EngineLocks::removeAudioThread (ThreadID id) noexcept
{
    if (id == nullptr)
        return;

    lockAudioThreadList();
    removeAudioThreadLocked (id);
    unlockAudioThreadList();
}

void EngineLocks::setExportThread (ThreadID id) noexcept
{
    lockAudioThreadList();

    if (auto previous = exportThread.load(); previous != nullptr)
        removeAudioThreadLocked (previous);

    exportThread.store (id);

    if (id != nullptr)
        addAudioThreadLocked (id, 0);

    unlockAudioThreadList();
}

void EngineLocks::clearAudioThreads() noexcept
{
    lockAudioThreadList();
    numAudioThreads.store (0, std::memory_order_release);

    for (auto& entry : audioThreads)
        entry.store (nullptr, std::memory_order_release);

    for (auto& serial : audioThreadSerials)
        serial.store (0, std::memory_order_release);

    unlockAudioThreadList();
}

//==============================================================================
bool EngineLocks::isMessageThread() noexcept
{
    const auto id = getMessageThreadId();
    return id != nullptr && id == juce::Thread::getCurrentThreadId();
}

bool EngineLocks::holdsMessageManagerLockOffMessageThread() noexcept
{
    if (auto* mm = juce::MessageManager::getInstanceWithoutCreating())
        return ! isMessageThread() && mm->currentThreadHasLockedMessageManager();

    return false;
}

TargetThread EngineLocks::classifyThread (ThreadID id) const noexcept
{
    if (id == nullptr)
        return TargetThread::UnknownThread;

    if (isAudioThread (id))
        return TargetThread::AudioThread;

    if (id == sampleLoadingThread.load())
        return TargetThread::SampleLoadingThread;

    if (id == scriptingThread.load())
        return TargetThread::ScriptingThread;

    if (getMessageThreadId() == id)
        return TargetThread::MessageThread;

    return TargetThread::UnknownThread;
}

//==============================================================================
int EngineLocks::indexOf (Type type) noexcept
{
    const auto index = (int) type;
    jassert (index >= 0 && index < LockHelpers::numLockTypes);
    return juce::jlimit (0, LockHelpers::numLockTypes - 1, index);
}

TargetThread EngineLocks::getLockHolder (Type type) const noexcept
{
    return (TargetThread) holders[indexOf (type)].threadClass.load();
}

bool EngineLocks::currentThreadHoldsLock (Type type) const noexcept
{
    if (type == Type::MessageLock)
        return juce::MessageManager::existsAndIsLockedByCurrentThread();

    return holders[indexOf (type)].thread.load() == juce::Thread::getCurrentThreadId();
}

void EngineLocks::setHolderToCurrentThread (Type type) noexcept
{
    auto& record = holders[indexOf (type)];
    record.thread.exchange (juce::Thread::getCurrentThreadId());
    record.threadClass.exchange ((int) classifyCurrentThread());
}

void EngineLocks::clearHolder (Type type) noexcept
{
    auto& record = holders[indexOf (type)];
    record.threadClass.exchange ((int) TargetThread::Free);
    record.thread.exchange (nullptr);
}

RecursivePriorityMutex* EngineLocks::getMutex (Type type) noexcept
{
    switch (type)
    {
        case Type::ScriptLock:    return scriptLock.load();
        case Type::SampleLock:    return sampleLock.load();
        case Type::IteratorLock:  return &iteratorLock;
        case Type::AudioLock:     return &audioLock;
        case Type::MessageLock:
        case Type::numLockTypes:
        default:                  return nullptr;
    }
}

} // namespace kobu
