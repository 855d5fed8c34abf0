/*
 * Tells a script which engine thread it runs on and what the engine is doing, and hands script
 * functions to the sample-loading thread with the voices killed. The constructor binds script
 * names to captureless lambdas, which mostly cast the object back and call the C++ methods. The
 * kill-state handler's TargetThread values are translated into the script constants by
 * fromTargetThread, and the same constants serve as lock types. No thread state is stored: queries
 * about the live engine fetch the main controller when called and have a fallback for null, while
 * getLockerThread and toString work on their argument alone.
 */
#include "scripting/api/ScriptingApiThreads.h"

#include "frontend/controller/MainController.h"
#include "scripting/api/WeakCallbackHolder.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

#include <memory>

namespace kobu::ScriptingApi
{

namespace
{
    using V = const juce::var&;

    // The cast is unchecked, so lambdas that use it must be registered on a Threads object, as the
    // constructor does.
    Threads& asThreads (ApiClass* o)     { return static_cast<Threads&> (*o); }
} // namespace

// Iterator (3) gets no script constant, although toString has a name for it; a script can still
// pass the plain number.
Threads::Threads (ProcessorWithScriptingContent* processor)
    : ConstScriptingObject (processor, 6)
{
    addConstant ("Audio", (int) Audio);
    addConstant ("Scripting", (int) Scripting);
    addConstant ("Loading", (int) Loading);
    addConstant ("UI", (int) UI);
    addConstant ("Unknown", (int) Unknown);
    addConstant ("Free", (int) Free);

    registerMethod0 ("getCurrentThread", [] (ApiClass* o) { return juce::var (asThreads (o).getCurrentThread()); });
    registerMethod0 ("isAudioRunning", [] (ApiClass* o) { return juce::var (asThreads (o).isAudioRunning()); });
    registerMethod0 ("isCurrentlyExporting", [] (ApiClass* o) { return juce::var (asThreads (o).isCurrentlyExporting()); });
    // The conversion to int turns an undefined argument into 0, which is UI, so the call then asks
    // about that lock.
    registerMethod1 ("isLockedByCurrentThread", [] (ApiClass* o, V l) { return juce::var (asThreads (o).isLockedByCurrentThread ((int) l)); });
    registerMethod1 ("getLockerThread", [] (ApiClass*, V t) { return juce::var (getLockerThread ((int) t)); });
    // No lock is queried: the argument is mapped and compared with Free, so 6 gives false, while 3
    // maps to 5 and gives true.
    registerMethod1 ("isLocked", [] (ApiClass*, V t) { return juce::var (getLockerThread ((int) t) != Free); });
    registerMethod1 ("killVoicesAndCall", [] (ApiClass* o, V f) { return juce::var (asThreads (o).killVoicesAndCall (f)); });
    registerMethod1 ("toString", [] (ApiClass*, V t) { return juce::var (toString ((int) t)); });
    registerMethod0 ("getCurrentThreadName", [] (ApiClass* o) { return juce::var (asThreads (o).getCurrentThreadName()); });

    // Profiling is not built into the product.
    registerMethod2 ("startProfiling", [] (ApiClass* o, V, V)
    {
        asThreads (o).reportSilently ("Profiling is not enabled");
        return juce::var::undefined();
    });
}

Threads::~Threads() = default;

juce::Identifier Threads::getObjectName() const
{
    static const juce::Identifier id ("Threads");
    return id;
}

MainController* Threads::getMainController() const
{
    // Looked up for each call instead of being kept; the result can be null, so callers test it
    // before use.
    return ProcessorWithScriptingContent::getMainControllerOf (getScriptProcessor());
}

//==============================================================================
int Threads::fromTargetThread (int threadClass) noexcept
{
    // Mapped case by case, so the constants that scripts see do not depend on the order of
    // TargetThread.
    switch ((TargetThread) threadClass)
    {
        case TargetThread::MessageThread:       return UI;
        case TargetThread::SampleLoadingThread: return Loading;
        case TargetThread::AudioThread:
        case TargetThread::AudioExportThread:   return Audio;
        case TargetThread::ScriptingThread:     return Scripting;
        case TargetThread::Free:                return Free;
        case TargetThread::UnknownThread:
        case TargetThread::numTargetThreads:
        default:                                return Unknown;
    }
}

int Threads::getCurrentThread() const
{
    auto* mc = getMainController();
    return mc != nullptr ? fromTargetThread ((int) mc->getKillStateHandler().getCurrentThread()) : (int) Unknown;
}

juce::String Threads::getCurrentThreadName() const
{
    // Free can arrive here too and falls to the default, whereas toString (6) gives "Free
    // (unlocked)".
    switch (getCurrentThread())
    {
        case UI:        return "Message Thread";
        case Loading:   return "Sample Thread";
        case Audio:     return "Audio Thread";
        case Scripting: return "Scripting Thread";
        default:        return "Unknown Thread";
    }
}

bool Threads::isAudioRunning() const
{
    auto* mc = getMainController();

    if (mc == nullptr)
        return false;

    // The callbacks may still come while the voices are killed or the engine shuts down: that
    // is no audio for a script.
    const auto& killState = mc->getKillStateHandler();
    // The comparison relies on the order of the handler's states: VoicesKilled and those after it
    // count as not running, even if the first test is true.
    return killState.isAudioRunning() && killState.getState() < KillStateHandler::VoicesKilled;
}

bool Threads::isCurrentlyExporting() const
{
    auto* mc = getMainController();
    return mc != nullptr && mc->getEngineLocks().getExportThread() != nullptr;
}

bool Threads::isLockedByCurrentThread (int lockType) const
{
    // The handler keeps one holder record per lock type: other values hold nothing.
    if (! juce::isPositiveAndBelow (lockType, LockHelpers::numLockTypes))
        return false;

    auto* mc = getMainController();
    return mc != nullptr && mc->getKillStateHandler().currentThreadHoldsLock ((LockHelpers::Type) lockType);
}

int Threads::getLockerThread (int thread) noexcept
{
    switch (thread)
    {
        case UI: case Scripting: case Loading: case Audio: case Unknown: case Free:
            return thread;

        default:
            return Unknown;
    }
}

juce::String Threads::toString (int thread)
{
    switch (thread)
    {
        case UI:        return "Message Thread";
        case Scripting: return "Scripting Thread";
        case Loading:   return "Sample Thread";
        case Iterator:  return "Iterator Thread (never used)";
        case Audio:     return "Audio Thread";
        case Free:      return "Free (unlocked)";
        case Unknown:
        default:        return "Unknown Thread";
    }
}

//==============================================================================
bool Threads::killVoicesAndCall (const juce::var& function)
{
    return killVoicesAndCall (getScriptProcessor(), this, function);
}

// Works in two phases: the calling thread checks and packs up the function, then the task checks
// again when it runs, because the script may have gone in between.
bool Threads::killVoicesAndCall (ProcessorWithScriptingContent* p, ApiClass* thisObject, const juce::var& function)
{
    auto* mc = ProcessorWithScriptingContent::getMainControllerOf (p);
    // Shared, so that the holder outlives this call for as long as a copy of the task exists.
    auto holder = std::make_shared<WeakCallbackHolder> (p, thisObject, function, 0);

    // This false looks the same to the caller as that of a function handed on for later, so false
    // alone does not mean that the function will not run.
    if (mc == nullptr || ! holder->isValid())
        return false;

    // Held only weakly, an inline function that nothing else refers to could vanish before a
    // deferred task runs.
    holder->holdFunctionStrongly();

    auto task = [holder, mc] (Processor*) -> SafeFunctionCall::Status
    {
        // A function whose script has gone is not called.
        if (holder->getEngine() == nullptr || ! holder->isValid())
            return SafeFunctionCall::skipped;

        {
            const LockHelpers::ScopedLock sl (mc->getEngineLocks(), LockHelpers::Type::ScriptLock);

            // Without the ScriptLock the function must not run, so a refused lock ends the task
            // before the call.
            if (sl.isRefused())
                return SafeFunctionCall::aborted;

            // The call is synchronous, so the function has finished before the scope releases the
            // lock.
            holder->callSync (nullptr, 0);
        }

        // Reached only after the call and outside the lock's scope; the early returns leave the
        // holder to go with the last copy of the task.
        holder->clear();
        return SafeFunctionCall::succeeded;
    };

    // The task ignores the Processor it is given and works from the captured holder and
    // controller.
    return mc->getKillStateHandler().deferToThread (dynamic_cast<Processor*> (p), task, TargetThread::SampleLoadingThread);
}

} // namespace kobu::ScriptingApi
