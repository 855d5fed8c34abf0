#include "frontend/controller/KillStateHandler.h"

#include "core/modules/Processor.h"
#include "core/synth/ModulatorSynth.h"
#include "frontend/controller/JavascriptThreadPool.h"
#include "frontend/controller/MainController.h"

#include <juce_events/juce_events.h>

#include <utility>

namespace kobu
{

KillStateHandler::KillStateHandler (MainController& o)
    : owner (o)
{
}

KillStateHandler::~KillStateHandler()
{
    owner.getEngineLocks().clearAudioThreads();
    numTasks.store (0);
}

//==============================================================================
bool KillStateHandler::isAudioRunning() const noexcept
{
    if (! audioRunning.load() || stateRestore.load() || state.load() == ShutDown)
        return false;

    // A host that stopped calling the callback does not render: its voices cannot sound, and
    // waiting for them to be killed would wait for nothing. The callback's time is read before
    // the clock: read after it, a callback noted in between lies ahead of the clock's reading.
    const auto lastCallback = lastCallbackTime.load();
    return hasCalledBackRecently (juce::Time::getMillisecondCounter(), lastCallback);
}

bool KillStateHandler::handsValuesToAudioThread() const noexcept
{
    const auto thread = owner.getEngineLocks().classifyCurrentThread();

    if (thread == TargetThread::AudioThread || thread == TargetThread::AudioExportThread)
        return false;

    return isAudioRunning() || isOfflineBlockWaiting();
}

bool KillStateHandler::hasCalledBackRecently (juce::uint32 now, juce::uint32 lastCallback) noexcept
{
    // The difference of the two counter readings as a signed number: a callback noted at a
    // reading ahead of 'now' (another thread's clock read a moment later) is as recent as one
    // can be, and the counter's wrap after 49 days changes nothing.
    const auto elapsed = (juce::int32) (now - lastCallback);
    return elapsed < (juce::int32) audioStallTimeoutMs;
}

bool KillStateHandler::hasPendingTasksForAudioThread() noexcept
{
    ReadWriteSpinLock::ScopedTryReadLock sl (taskLock);

    // A writer is changing the list: that counts as pending work.
    if (! sl.isLocked())
        return true;

    return numTasks.load() > 0;
}

void KillStateHandler::noteAudioCallback() noexcept
{
    lastCallbackTime.store (juce::Time::getMillisecondCounter());
}

bool KillStateHandler::handleKillState() noexcept
{
    noteAudioCallback();

    const bool firstBlock = ! audioRunning.exchange (true);
    const auto pending = hasPendingTasksForAudioThread();

    if (firstBlock)
    {
        // No voice has sounded before the first block: with work pending the voices count as
        // killed at once, and the module tree that the work may be changing is not touched.
        int expected = Initialising;

        if (pending && state.compare_exchange_strong (expected, VoicesKilled))
            return false;

        expected = Initialising;
        state.compare_exchange_strong (expected, Running);
    }

    auto* synth = owner.getMainSynth();

    // Only this thread changes the state, except for the front end, which may set
    // ShuttingDown at any time: every change is made only from the state read here, so that
    // ShuttingDown is never overwritten. A lost change is made again at the next block.
    auto moveTo = [this] (int from, int to)
    {
        return state.compare_exchange_strong (from, to);
    };

    switch (const auto current = state.load())
    {
        case Running:
        {
            if (! pending)
                return true;

            if (! moveTo (current, KillingVoices))
                return true;

            // Offline the voices' fade is all there is to wait for: the master effects' tails
            // are not cut by a silent gap, as the render waits for the work without rendering.
            killingOffline = rendersOffline();

            if (synth != nullptr)
            {
                if (killingOffline)
                    synth->killVoices();
                else
                    synth->killAllVoices();

                if (killingOffline ? synth->areVoicesSounding() : synth->areVoicesActive())
                    return true;
            }

            moveTo (KillingVoices, VoicesKilled);
            return false;
        }

        case KillingVoices:
        {
            if (synth != nullptr && (killingOffline ? synth->areVoicesSounding() : synth->areVoicesActive()))
                return true;

            moveTo (current, VoicesKilled);
            return false;
        }

        case VoicesKilled:
        {
            if (pending)
            {
                // The offline renderer renders while the host's own thread is held silent.
                const auto exportThread = owner.getEngineLocks().getExportThread();
                return exportThread != nullptr && exportThread == juce::Thread::getCurrentThreadId();
            }

            if (! moveTo (current, Running))
                return false;

            // After an offline kill the voices have faded out and the master effects ring on
            // where they were: resetting them would cut their tails in the middle of the render.
            if (synth != nullptr && ! std::exchange (killingOffline, false))
                synth->resetAllVoices();

            return true;
        }

        case ShuttingDown:
        {
            if (synth != nullptr && synth->areVoicesActive())
                return true;

            quit();
            return false;
        }

        case ShutDown:
        case Initialising:
        default:
            return false;
    }
}

bool KillStateHandler::rendersOffline() const noexcept
{
    return owner.getSampleManager().isNonRealtimeRequested() && owner.getEngineLocks().getExportThread() == nullptr;
}

bool KillStateHandler::quit() noexcept
{
    auto& audioLock = owner.getAudioLock();

    // Never wait on the audio thread: when another thread holds the lock, the next block tries
    // again.
    if (! audioLock.tryEnter())
        return false;

    if (auto* pool = owner.getJavascriptThreadPoolIfExists())
        pool->deactivate();

    if (auto* synth = owner.getMainSynth())
        synth->resetAllVoices();

    state.store (ShutDown);
    audioLock.exit();
    return true;
}

//==============================================================================
bool KillStateHandler::voicesAreKilled() const
{
    if (owner.isBeingDeleted())
        return true;

    if (owner.getSampleManager().isNonRealtimeRequested())
        return true;

    if (! isAudioRunning())
        return true;

    if (EngineLocks::isMessageThread() || juce::MessageManager::existsAndIsLockedByCurrentThread())
        return false;

    const auto s = state.load();

    if (s == VoicesKilled || s == ShuttingDown)
        return true;

    if (auto* pool = owner.getJavascriptThreadPoolIfExists())
        return pool->isSleeping();

    return false;
}

//==============================================================================
uint16_t KillStateHandler::addPendingTask()
{
    ReadWriteSpinLock::ScopedWriteLock sl (taskLock);

    auto id = (uint16_t) (lastTaskId + 1);

    if (id == 0)
        id = 1;

    lastTaskId = id;

    const auto n = numTasks.load();
    taskIds[n] = id;

    // A task beyond the capacity takes the spare entry and is not counted.
    if (n < maxNumTasks)
        numTasks.store (n + 1);

    return id;
}

void KillStateHandler::removePendingTask (uint16_t taskId)
{
    if (taskId == 0)
        return;

    ReadWriteSpinLock::ScopedWriteLock sl (taskLock);

    const auto n = numTasks.load();

    for (int i = 0; i < n; ++i)
    {
        if (taskIds[i] == taskId)
        {
            taskIds[i] = taskIds[n - 1];
            taskIds[n - 1] = 0;
            numTasks.store (n - 1);
            return;
        }
    }
}

int KillStateHandler::getNumPendingTasks() const noexcept
{
    return numTasks.load();
}

bool KillStateHandler::waitForKilledVoices (int* timeoutMilliseconds)
{
    const auto threadClass = getCurrentThread();

    if (threadClass != TargetThread::SampleLoadingThread && threadClass != TargetThread::ScriptingThread)
        return false;

    if (state.load() == VoicesKilled)
    {
        if (timeoutMilliseconds != nullptr)
            *timeoutMilliseconds = 0;

        return true;
    }

    int triesLeft = timeoutMilliseconds != nullptr ? *timeoutMilliseconds / 20 + 10 : 60;
    int waited = 0;

    auto stillKilling = [this]
    {
        const auto s = state.load();
        return isAudioRunning() && (s == Running || s == KillingVoices);
    };

    while (stillKilling() && triesLeft > 0)
    {
        juce::Thread::sleep (20);
        waited += 20;
        --triesLeft;
    }

    const auto s = state.load();
    const auto killed = ! isAudioRunning() || s == VoicesKilled || s == ShuttingDown;

    if (killed && timeoutMilliseconds != nullptr)
        *timeoutMilliseconds = waited;

    return killed;
}

//==============================================================================
bool KillStateHandler::deferToThread (Processor* p, const ProcessorFunction& f, TargetThread targetThread)
{
    // Deferred work is work on a module: without one there is nothing to run, and no reason to
    // stop the voices for it.
    if (! f || p == nullptr)
        return true;

    const SafeFunctionCall call (p, f);

    // Without audio no voice can sound; while the instance is destroyed work runs at once.
    if (! isAudioRunning() || owner.isBeingDeleted())
    {
        call.call();
        return true;
    }

    const auto threadClass = getCurrentThread();
    const auto s = state.load();

    if (threadClass == targetThread && (s == VoicesKilled || s == ShuttingDown))
    {
        call.call();
        return true;
    }

    const auto isWorker = threadClass == TargetThread::SampleLoadingThread
                           || threadClass == TargetThread::ScriptingThread;

    if (isWorker && threadClass == targetThread)
    {
        const auto taskId = addPendingTask();
        const auto killed = waitForKilledVoices();

        if (killed)
            call.call();

        removePendingTask (taskId);

        if (killed)
            return true;

        // The voices could not be killed in time: the work waits in the thread's own queue
        // instead of being dropped.
        handOver (p, f, targetThread);
        return false;
    }

    handOver (p, f, targetThread);
    return false;
}

bool KillStateHandler::handOver (Processor* p, const ProcessorFunction& f, TargetThread targetThread)
{
    if (targetThread == TargetThread::SampleLoadingThread)
    {
        owner.getSampleManager().addDeferredFunction (p, f);
        return true;
    }

    if (targetThread == TargetThread::ScriptingThread)
    {
        if (auto* pool = owner.getJavascriptThreadPoolIfExists())
        {
            pool->addTask (JavascriptThreadPool::TaskType::LowPriorityCallbackExecution, p, [f] (Processor* target)
            {
                return f (target) == SafeFunctionCall::aborted ? juce::Result::fail ("The deferred function failed")
                                                               : juce::Result::ok();
            });

            return true;
        }
    }

    return false;
}

//==============================================================================
void KillStateHandler::initAudioThreadId() noexcept
{
    if (EngineLocks::isMessageThread())
        return;

    owner.getEngineLocks().addAudioThread (juce::Thread::getCurrentThreadId());
}

void KillStateHandler::setExportThread (juce::Thread::ThreadID id) noexcept
{
    owner.getEngineLocks().setExportThread (id);
}

TargetThread KillStateHandler::getCurrentThread() const noexcept
{
    return owner.getEngineLocks().classifyCurrentThread();
}

bool KillStateHandler::currentThreadHoldsLock (LockHelpers::Type type) const noexcept
{
    // The holder records: nothing ever takes the MessageLock through them, so its record
    // stays free, also for the message thread itself.
    if (type == LockHelpers::Type::MessageLock)
        return false;

    return owner.getEngineLocks().currentThreadHoldsLock (type);
}

//==============================================================================
bool KillStateHandler::guardIsActive() const
{
    auto* root = owner.getMainSynthChain();
    return root != nullptr && root->isAttachedToTree() && owner.getEngineLocks().getNumAudioThreads() > 0;
}

juce::String KillStateHandler::reportIllegalCall (int operationCode) const
{
    if (! guardEnabled.load())
        return {};

    const auto text = "Illegal call in audio thread detected: \n" + getOperationName (operationCode);
    DBG (text);
    return text;
}

juce::String KillStateHandler::getOperationName (int operationCode)
{
    switch (operationCode)
    {
        case 7:  return "Processor insertion";
        case 8:  return "Processor destructor";
        case 9:  return "ValueTree operation";
        case 10: return "Sample creation";
        case 11: return "Sample deletion";
        case 12: return "Iterator creation";
        case 13: return "Script compilation";
        default: return {};
    }
}

//==============================================================================
SuspendHelpers::ScopedTicket::ScopedTicket (MainController* controller, bool evenWithoutAudio)
    : mc (controller)
{
    if (mc != nullptr && (evenWithoutAudio || mc->getKillStateHandler().isAudioRunning()))
        taskId = mc->getKillStateHandler().addPendingTask();
}

SuspendHelpers::ScopedTicket::~ScopedTicket()
{
    release();
}

SuspendHelpers::ScopedTicket::ScopedTicket (ScopedTicket&& other) noexcept
    : mc (std::exchange (other.mc, nullptr)),
      taskId (std::exchange (other.taskId, (uint16_t) 0))
{
}

SuspendHelpers::ScopedTicket& SuspendHelpers::ScopedTicket::operator= (ScopedTicket&& other) noexcept
{
    if (this != &other)
    {
        release();
        mc = std::exchange (other.mc, nullptr);
        taskId = std::exchange (other.taskId, (uint16_t) 0);
    }

    return *this;
}

void SuspendHelpers::ScopedTicket::release()
{
    // A registered task always ends, whatever the audio state is now: a task left behind
    // would keep the output silent for good.
    if (mc != nullptr && taskId != 0)
        mc->getKillStateHandler().removePendingTask (taskId);

    mc = nullptr;
    taskId = 0;
}

} // namespace kobu
