#include "frontend/controller/JavascriptThreadPool.h"

#include "core/modules/Processor.h"
#include "frontend/controller/MainController.h"
#include "frontend/controller/ScopedEngineLock.h"

namespace kobu
{

JavascriptThreadPool::JavascriptThreadPool (MainController* mc)
    : juce::Thread ("Javascript Thread"),
      ControlledObject (mc)
{
    for (auto& n : numTasksRun)
        n.store (0);

    if (mc != nullptr)
        mc->getEngineLocks().setScriptLock (&scriptLock);
}

JavascriptThreadPool::~JavascriptThreadPool()
{
    shutdown();

    if (auto* mc = getMainController())
        mc->getEngineLocks().setScriptLock (nullptr);
}

int JavascriptThreadPool::getNumTasksRun (TaskType type) const noexcept
{
    const auto index = (int) type;
    return juce::isPositiveAndBelow (index, numTaskTypes) ? numTasksRun[index].load() : 0;
}

//==============================================================================
void JavascriptThreadPool::addTask (TaskType type, Processor* p, const TaskFunction& f)
{
    if (! f || ! juce::isPositiveAndBelow ((int) type, numTaskTypes))
        return;

    Task t;
    t.type = type;
    t.processor = p;
    t.madeWithProcessor = p != nullptr;
    t.function = f;

    auto* mc = getMainController();
    const auto onLoadingThread = mc != nullptr
                                  && mc->getEngineLocks().classifyCurrentThread() == TargetThread::SampleLoadingThread;

    if (onLoadingThread && type != TaskType::DeferredPanelRepaintJob)
    {
        runTask (t);
        return;
    }

    queues[(int) type].push (std::move (t));
    notify();
}

void JavascriptThreadPool::runTask (Task& t)
{
    if (! runFlag.load())
        return;

    auto* p = t.processor.get();

    if (t.madeWithProcessor && (p == nullptr || p->isPendingDeletion()))
        return;

    const auto result = t.function (p);
    numTasksRun[(int) t.type].fetch_add (1);

    if (result.failed())
        if (auto* mc = getMainController())
            mc->getConsoleHandler().addConsoleMessage (result.getErrorMessage(), MainController::CodeHandler::Error, p);
}

void JavascriptThreadPool::runPendingTasks (bool stopWhenThreadExits)
{
    for (auto& queue : queues)
    {
        queue.callForEachElement ([this, stopWhenThreadExits] (Task& t)
        {
            runTask (t);
            return (stopWhenThreadExits && threadShouldExit()) ? MultithreadedQueueHelpers::ReturnStatus::abortProcessing
                                                               : MultithreadedQueueHelpers::ReturnStatus::ok;
        });
    }
}

void JavascriptThreadPool::run()
{
    while (! threadShouldExit())
    {
        runPendingTasks (true);
        wait (500);
    }
}

void JavascriptThreadPool::shutdown()
{
    auto* mc = getMainController();

    if (mc == nullptr)
    {
        stopThread (1000);
        return;
    }

    try
    {
        ScopedEngineLock sl (mc->getEngineLocks(), LockHelpers::Type::ScriptLock);
        stopThread (1000);
    }
    catch (const LockHelpers::BadLockException&)
    {
        // The calling thread may not take the ScriptLock now: the thread stops all the same.
        stopThread (1000);
    }

    // What is still queued runs here, with the voices kept killed.
    SuspendHelpers::ScopedTicket ticket (mc);
    runPendingTasks (false);
}

//==============================================================================
JavascriptThreadPool::ScopedSleeper::ScopedSleeper (JavascriptThreadPool& p) noexcept
    : pool (p),
      wasSleeping (p.sleeping.exchange (true))
{
}

JavascriptThreadPool::ScopedSleeper::~ScopedSleeper() noexcept
{
    pool.sleeping.store (wasSleeping);
}

} // namespace kobu
