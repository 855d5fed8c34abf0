// The scripting thread's pool: the order and failure rules of a pass, which thread runs a task,
// the audio threads' lane (a wake-up that never waits, bounded, overflow reported), the other
// tries of tasks that it dropped, shutting down, and the breakpoint sleeper.

#include "ControllerTestHelpers.h"

#include "frontend/controller/JavascriptThreadPool.h"
#include "modules/effects/EmptyFX.h"
#include "scripting/processors/ScriptEffects.h"
#include "support/HostAudioThread.h"
#include "support/MessageLoop.h"
#include "support/RunningAudio.h"

#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace kobu::test
{

namespace threadPoolTest
{
    /** What a task does: succeed, fail, throw a text, or have no function at all. */
    enum class Outcome { ok, fail, throwText, noFunction };
}

namespace
{
    using Pool = JavascriptThreadPool;
    using TaskType = Pool::TaskType;
    using PassKind = Pool::PassKind;

    /** The names of the tasks that ran, in order, from any thread. */
    struct RunLog
    {
        void add (const std::string& name)
        {
            const std::lock_guard<std::mutex> sl (lock);
            names.push_back (name);
        }

        std::string joined()
        {
            const std::lock_guard<std::mutex> sl (lock);
            std::string s;

            for (const auto& n : names)
                s += (s.empty() ? "" : " ") + n;

            return s;
        }

        std::mutex lock;
        std::vector<std::string> names;
    };

    using threadPoolTest::Outcome;

    Pool::TaskFunction makeTask (RunLog& log, const std::string& name, Outcome outcome)
    {
        if (outcome == Outcome::noFunction)
            return {};

        return [&log, name, outcome] (Processor*) -> juce::Result
        {
            log.add (name);

            if (outcome == Outcome::throwText)
                throw juce::String ("thrown by " + name);

            return outcome == Outcome::fail ? juce::Result::fail ("failed " + name) : juce::Result::ok();
        };
    }

    /** Adds the task from a thread of its own, which the engine does not know. */
    void addFromOtherThread (Pool& pool, TaskType type, Pool::TaskFunction f, Processor* p = nullptr)
    {
        std::thread t ([&] { pool.addTask (type, p, std::move (f)); });
        t.join();
    }
}

//==============================================================================
// A pool without a controller and without its thread: tasks are queued, and the test runs the
// passes itself.

namespace passTable
{
    struct QueuedTaskCase
    {
        TaskType type;
        const char* name;
        Outcome outcome;
    };

    struct PassCase
    {
        const char* what;
        std::vector<QueuedTaskCase> tasks;
        PassKind kind;
        const char* expectedRun;
        const char* expectedError;      // empty: the pass succeeds
        const char* expectedNextPass;   // what a following full pass runs
    };

    constexpr auto C = TaskType::Compilation;
    constexpr auto H = TaskType::HighPriorityCallbackExecution;
    constexpr auto L = TaskType::LowPriorityCallbackExecution;
    constexpr auto ok = Outcome::ok;
    constexpr auto fail = Outcome::fail;

    const PassCase passCases[] = {
        { "stages run compilations, then high, then low priority",
          { { L, "l1", ok }, { H, "h1", ok }, { L, "l2", ok }, { H, "h2", ok } },
          PassKind::LowPriorityCallback, "h1 h2 l1 l2", "", "" },
        { "a compilation discards the callbacks queued before it",
          { { H, "h", ok }, { L, "l", ok }, { C, "c", ok } },
          PassKind::LowPriorityCallback, "c", "", "" },
        { "every compilation runs; the result is the last one's",
          { { C, "c1", fail }, { C, "c2", ok }, { H, "h", ok } },
          PassKind::LowPriorityCallback, "c1 c2", "", "" },
        { "a failing last compilation is the failure of the pass",
          { { C, "c1", ok }, { C, "c2", fail } },
          PassKind::LowPriorityCallback, "c1 c2", "failed c2", "" },
        { "a failing high-priority task keeps the rest queued and drops the low ones",
          { { H, "h1", ok }, { H, "h2", fail }, { H, "h3", ok }, { L, "l", ok } },
          PassKind::LowPriorityCallback, "h1 h2", "failed h2", "h3" },
        { "a failing low-priority task drops the rest",
          { { L, "l1", fail }, { L, "l2", ok } },
          PassKind::LowPriorityCallback, "l1", "failed l1", "" },
        { "a thrown text is the failure",
          { { H, "h1", Outcome::throwText }, { H, "h2", ok } },
          PassKind::LowPriorityCallback, "h1", "thrown by h1", "h2" },
        { "a queued task without a function is an invalid call",
          { { H, "h1", Outcome::noFunction }, { H, "h2", ok } },
          PassKind::LowPriorityCallback, "", "Invalid function call", "h2" },
        { "a compilation without a function is an invalid call too",
          { { C, "c", Outcome::noFunction }, { H, "h", ok } },
          PassKind::LowPriorityCallback, "", "Invalid function call", "" },
        { "a compilation-only pass leaves the callbacks queued",
          { { H, "h", ok }, { L, "l", ok } },
          PassKind::CompilationOnly, "", "", "h l" },
        { "a high-priority pass leaves the low-priority tasks queued",
          { { H, "h", ok }, { L, "l", ok } },
          PassKind::HighPriorityCallback, "h", "", "l" },
        { "the kind without a queue is dropped",
          { { (TaskType) 1, "one", ok }, { H, "h", ok } },
          PassKind::LowPriorityCallback, "h", "", "" },
    };
}

class JavascriptThreadPoolPassTest : public ::testing::TestWithParam<passTable::PassCase> {};

TEST_P (JavascriptThreadPoolPassTest, RunsWhatItsStagesAllow)
{
    const auto& c = GetParam();
    Pool pool (nullptr);
    RunLog log;

    for (const auto& t : c.tasks)
        pool.addTask (t.type, nullptr, makeTask (log, t.name, t.outcome));

    Pool::ProcessorList compiled;
    const auto result = pool.runPendingTasks (c.kind, compiled);

    EXPECT_EQ (log.joined(), c.expectedRun) << c.what;
    EXPECT_EQ (result.getErrorMessage(), juce::String (c.expectedError)) << c.what;

    log.names.clear();
    pool.runPendingTasks (PassKind::LowPriorityCallback, compiled);
    EXPECT_EQ (log.joined(), c.expectedNextPass) << c.what;
}

INSTANTIATE_TEST_SUITE_P (Table, JavascriptThreadPoolPassTest, ::testing::ValuesIn (passTable::passCases));

TEST (JavascriptThreadPool, APassListsEachCompiledProcessorOnceAndSkipsDeletedOnes)
{
    MainController mc;
    Pool pool (nullptr);
    RunLog log;

    auto kept = std::make_unique<RampSynth> (&mc);

    pool.addTask (TaskType::Compilation, kept.get(), makeTask (log, "c1", Outcome::ok));
    pool.addTask (TaskType::Compilation, kept.get(), makeTask (log, "c2", Outcome::fail));

    Pool::ProcessorList compiled;
    const auto result = pool.runPendingTasks (PassKind::LowPriorityCallback, compiled);

    EXPECT_EQ (log.joined(), "c1 c2");
    EXPECT_EQ (result.getErrorMessage(), "failed c2");
    ASSERT_EQ (compiled.size(), 1);
    EXPECT_EQ (compiled[0].get(), kept.get());

    // A task whose module went away while it waited does not run; it is no failure of the
    // other modules' tasks queued behind it, in either stage.
    for (const auto type : { TaskType::HighPriorityCallbackExecution, TaskType::LowPriorityCallbackExecution })
    {
        log.names.clear();
        auto gone = std::make_unique<RampSynth> (&mc);
        pool.addTask (type, gone.get(), makeTask (log, "gone", Outcome::ok));
        pool.addTask (type, kept.get(), makeTask (log, "kept", Outcome::ok));
        pool.addTask (TaskType::LowPriorityCallbackExecution, kept.get(), makeTask (log, "later", Outcome::ok));
        gone.reset();

        const auto next = pool.runPendingTasks (PassKind::LowPriorityCallback, compiled);
        EXPECT_TRUE (next.wasOk()) << next.getErrorMessage();
        EXPECT_EQ (log.joined(), "kept later");
    }
}

TEST (JavascriptThreadPool, AScriptModuleDeletedOnAnotherThreadWaitsForItsRunningTaskAndItsQueuedOnesNeverRun)
{
    MainController mc;
    Pool pool (nullptr);
    RunLog log;

    auto fx = std::make_unique<JavascriptMasterEffect> (&mc, "FX");
    JavascriptThreadPool::TaskTarget* target = fx.get();
    std::atomic<bool> deleted { false }, deletedWhileRunning { true };
    juce::WaitableEvent started, release;

    // A task of the module that holds the pass until the test lets it go, then looks whether
    // the module was deleted meanwhile; behind it another of the module and one of nobody.
    pool.addTask (TaskType::HighPriorityCallbackExecution, fx.get(), [&] (Processor* p)
    {
        started.signal();
        release.wait (30000);
        deletedWhileRunning = deleted.load();
        log.add (p->getId().toStdString());
        return juce::Result::ok();
    });

    pool.addTask (TaskType::LowPriorityCallbackExecution, fx.get(), makeTask (log, "queued", Outcome::ok));
    pool.addTask (TaskType::LowPriorityCallbackExecution, nullptr, makeTask (log, "other", Outcome::ok));

    auto result = juce::Result::fail ("no pass");
    std::thread pass ([&] { Pool::ProcessorList compiled; result = pool.runPendingTasks (PassKind::LowPriorityCallback, compiled); });
    ASSERT_TRUE (started.wait (30000)) << "the pass never ran the module's task";

    // The deletion starts by withdrawing the module from its tasks and then waits.
    std::thread deleter ([&] { fx.reset(); deleted = true; });
    ASSERT_TRUE (waitUntil ("the module to withdraw from its tasks", [target] { return target->isWithdrawnFromTasks(); }));
    release.signal();

    deleter.join();
    pass.join();

    EXPECT_FALSE (deletedWhileRunning.load()) << "the module was deleted while its task ran";
    EXPECT_EQ (log.joined(), "FX other") << "its queued task is passed over, the others run";
    EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
}

TEST (JavascriptThreadPool, StoppingDiscardsEveryQueuedTaskWithoutRunningIt)
{
    Pool pool (nullptr);
    RunLog log;

    pool.addTask (TaskType::HighPriorityCallbackExecution, nullptr, makeTask (log, "h", Outcome::ok));
    pool.addTask (TaskType::Compilation, nullptr, makeTask (log, "c", Outcome::ok));
    pool.addTask (TaskType::LowPriorityCallbackExecution, nullptr, makeTask (log, "l", Outcome::ok));

    pool.cancelAndStop();
    EXPECT_EQ (log.joined(), "");

    Pool::ProcessorList compiled;
    pool.runPendingTasks (PassKind::LowPriorityCallback, compiled);
    EXPECT_EQ (log.joined(), "") << "nothing is left queued";
}

TEST (JavascriptThreadPool, AQueuedCompilationHoldsAKillStateTicketThatShuttingDownGivesBack)
{
    MainController mc;
    auto& pool = mc.getJavascriptThreadPool();
    pool.cancelAndStop();

    // Tickets are taken while audio runs: there are voices to keep stopped.
    RunningAudio audio (mc);
    RunLog log;
    const auto ticketsBefore = mc.getKillStateHandler().getNumPendingTasks();

    addFromOtherThread (pool, TaskType::Compilation, makeTask (log, "c", Outcome::ok));
    addFromOtherThread (pool, TaskType::HighPriorityCallbackExecution, makeTask (log, "h", Outcome::ok));
    EXPECT_EQ (mc.getKillStateHandler().getNumPendingTasks(), ticketsBefore + 1) << "the voices stay stopped for the compile";

    pool.cancelAndStop();

    EXPECT_EQ (log.joined(), "") << "neither the callback nor the compile runs";
    EXPECT_EQ (mc.getKillStateHandler().getNumPendingTasks(), ticketsBefore);
}

//==============================================================================
// The controller's pool with its thread.

TEST (JavascriptThreadPool, StoppingAsksTheWorkerBeforeItWaitsSoThatATaskRunningThenEnds)
{
    MainController mc;
    auto& pool = mc.getJavascriptThreadPool();

    // A task that runs until the worker is asked to exit, as a long script runs until the stop
    // reaches it. The stop must ask before it waits for anything the task holds (the task runs
    // under the script lock), or the task never hears it and the thread is killed.
    juce::WaitableEvent started;
    std::atomic<bool> sawTheRequest { false };
    RunLog log;

    addFromOtherThread (pool, TaskType::LowPriorityCallbackExecution, [&] (Processor*)
    {
        started.signal();

        for (int i = 0; i < 30000 && ! pool.threadShouldExit(); ++i)
            juce::Thread::sleep (1);

        sawTheRequest = pool.threadShouldExit();
        return juce::Result::ok();
    });

    ASSERT_TRUE (started.wait (30000)) << "the scripting thread never ran the task";
    addFromOtherThread (pool, TaskType::LowPriorityCallbackExecution, makeTask (log, "queued", Outcome::ok));

    std::thread stopper ([&] { pool.cancelAndStop(); });
    stopper.join();

    EXPECT_TRUE (sawTheRequest.load()) << "the running task never heard the request to stop";
    EXPECT_FALSE (pool.isThreadRunning());
    EXPECT_EQ (log.joined(), "") << "the task queued behind it is discarded";
}

TEST (JavascriptThreadPool, TheCallingThreadDecidesWhereATaskRuns)
{
    MainController mc;
    auto& pool = mc.getJavascriptThreadPool();

    std::mutex lock;
    juce::String ranOn;
    juce::WaitableEvent ran;

    auto recordThread = [&] (Processor*)
    {
        const std::lock_guard<std::mutex> sl (lock);
        auto* t = juce::Thread::getCurrentThread();
        ranOn = t != nullptr ? t->getThreadName() : juce::String ("unnamed");
        ran.signal();
        return juce::Result::ok();
    };

    // Without audio the message thread runs a task at once.
    pool.addTask (TaskType::HighPriorityCallbackExecution, nullptr, recordThread);
    ASSERT_TRUE (ran.wait (0)) << "the message thread runs the task at once while no audio runs";
    EXPECT_EQ (ranOn, "unnamed");

    // Another thread queues it for the scripting thread.
    ran.reset();
    addFromOtherThread (pool, TaskType::LowPriorityCallbackExecution, recordThread);
    ASSERT_TRUE (ran.wait (10000)) << "the scripting thread never ran the task";
    EXPECT_EQ (ranOn, "Javascript Thread");

    // On the scripting thread a high-priority task inside another runs at once; a low-priority
    // one waits for the next stage.
    RunLog log;
    ran.reset();
    addFromOtherThread (pool, TaskType::HighPriorityCallbackExecution, [&] (Processor*)
    {
        pool.addTask (TaskType::HighPriorityCallbackExecution, nullptr, makeTask (log, "inner high", Outcome::ok));
        pool.addTask (TaskType::LowPriorityCallbackExecution, nullptr, [&] (Processor*) { log.add ("inner low"); ran.signal(); return juce::Result::ok(); });
        log.add ("outer");
        return juce::Result::ok();
    });

    ASSERT_TRUE (ran.wait (10000)) << "the queued low-priority task never ran";
    EXPECT_EQ (log.joined(), "inner high outer inner low");
}

// A failed task that the sample-loading thread runs at once goes to the console, which names
// the module only when it is a script module.
TEST (JavascriptThreadPool, ALoadingThreadsFailedTaskNamesOnlyAScriptModule)
{
    MainController mc;
    auto& pool = mc.getJavascriptThreadPool();
    JavascriptMasterEffect script (&mc, "Script");
    EmptyFX plain (&mc, "Plain");

    std::thread ([&]
    {
        mc.getEngineLocks().setSampleLoadingThread (juce::Thread::getCurrentThreadId());

        for (Processor* p : { (Processor*) &script, (Processor*) &plain })
            pool.addTask (TaskType::HighPriorityCallbackExecution, p, [] (Processor* q) { return juce::Result::fail ("failed in " + q->getId()); });

        mc.getEngineLocks().setSampleLoadingThread (nullptr);
    }).join();

    std::map<juce::String, Processor*> named;
    mc.getConsoleHandler().takeMessages ([&] (const MainController::CodeHandler::ConsoleMessage& m) { named[m.text] = m.processor.get(); });

    ASSERT_EQ (named.count ("failed in Script"), 1u);
    ASSERT_EQ (named.count ("failed in Plain"), 1u);
    EXPECT_EQ (named["failed in Script"], &script);
    EXPECT_EQ (named["failed in Plain"], nullptr) << "a module that is no script module is not named";
}

TEST (JavascriptThreadPool, AudioThreadsQueueWakeTheThreadAndReportAFullLane)
{
    MainController mc;
    auto& pool = mc.getJavascriptThreadPool();
    pool.cancelAndStop();

    // With the worker stopped nothing takes the thread's wake-up but this test; the one that
    // stopping the thread left behind goes first.
    pool.waitForWakeUp (0);
    std::atomic<int> numRun { 0 };
    auto count = [&numRun] (Processor*) { numRun.fetch_add (1); return juce::Result::ok(); };

    HostAudioThread audioThread;
    ASSERT_TRUE (audioThread.call ([&]
    {
        mc.getEngineLocks().addAudioThread (juce::Thread::getCurrentThreadId());

        for (int i = 0; i < Pool::audioThreadLaneCapacity + 3; ++i)
            pool.addTask (TaskType::HighPriorityCallbackExecution, nullptr, count);
    }));

    // The audio thread's tasks wake the thread at once (they used to wait for its next pass,
    // up to half a second), all of them together once.
    EXPECT_TRUE (pool.waitForWakeUp (0)) << "an audio thread's task must wake the scripting thread";
    EXPECT_FALSE (pool.waitForWakeUp (0)) << "the posts of one pass wake the thread once";
    EXPECT_EQ (pool.getNumDroppedAudioThreadTasks(), 3);

    addFromOtherThread (pool, TaskType::HighPriorityCallbackExecution, count);
    EXPECT_TRUE (pool.waitForWakeUp (0)) << "another thread's task must wake the scripting thread";

    const auto messagesBefore = mc.getConsoleHandler().getNumWaitingMessages();
    pool.startThread();

    ASSERT_TRUE (waitUntil ("the lane's tasks to run", [&] { return numRun.load() == Pool::audioThreadLaneCapacity + 1; }));
    EXPECT_EQ (pool.getNumDroppedAudioThreadTasks(), 0) << "the drop was reported and counted off";
    EXPECT_GT (mc.getConsoleHandler().getNumWaitingMessages(), messagesBefore) << "the drop reaches the console";
}

TEST (JavascriptThreadPool, TheBreakpointSleeperNeverHoldsAnAudioThread)
{
    MainController mc;
    auto& pool = mc.getJavascriptThreadPool();

    HostAudioThread audioThread;
    int slept = -1;
    bool sleepingInside = false;

    ASSERT_TRUE (audioThread.call ([&]
    {
        mc.getEngineLocks().addAudioThread (juce::Thread::getCurrentThreadId());
        Pool::ScopedSleeper sleeper (pool, [] { return false; });
        sleepingInside = pool.isSleeping();
        slept = sleeper.getMillisecondsSlept();
    })) << "the sleeper held the audio thread";

    EXPECT_TRUE (sleepingInside);
    EXPECT_EQ (slept, 0);
    EXPECT_FALSE (pool.isSleeping());
}

TEST (JavascriptThreadPool, TheBreakpointSleeperRunsCompilationsAndDropsCallbacks)
{
    Pool pool (nullptr);
    RunLog log;

    pool.addTask (TaskType::HighPriorityCallbackExecution, nullptr, makeTask (log, "h", Outcome::ok));

    int numChecks = 0;

    {
        Pool::ScopedSleeper sleeper (pool, [&]
        {
            // While the script waits, a compile request arrives; callbacks are refused.
            if (numChecks++ == 0)
            {
                pool.addTask (TaskType::Compilation, nullptr, makeTask (log, "c", Outcome::ok));
                pool.addTask (TaskType::LowPriorityCallbackExecution, nullptr, makeTask (log, "refused", Outcome::ok));
                return false;
            }

            return true;
        });

        EXPECT_GT (sleeper.getMillisecondsSlept(), 0);
    }

    // "c" discarded the queued "h"; nothing of the callbacks is left.
    EXPECT_EQ (log.joined(), "c");

    Pool::ProcessorList compiled;
    pool.runPendingTasks (PassKind::LowPriorityCallback, compiled);
    EXPECT_EQ (log.joined(), "c");

    // Without permission to sleep the sleeper returns at once.
    pool.setSleepAllowed (false);
    Pool::ScopedSleeper notAllowed (pool, [] { return false; });
    EXPECT_EQ (notAllowed.getMillisecondsSlept(), 0);
}


//==============================================================================
// The pending-repaint queue, on a pool without its thread: the test runs the passes.

namespace
{
    /** A panel that counts the repaints that the pool asks of it. */
    struct CountingRepaintPanel : public Pool::RepaintablePanel
    {
        void internalRepaint() override       { ++numRepaints; }
        int numRepaints = 0;
    };

    void runFullPass (Pool& pool)
    {
        Pool::ProcessorList compiled;
        pool.runPendingTasks (PassKind::LowPriorityCallback, compiled);
    }
}

TEST (JavascriptThreadPool, PendingPanelRepaintsWaitForAFullPassOncePerPanel)
{
    Pool pool (nullptr);
    CountingRepaintPanel first, second;
    auto gone = std::make_unique<CountingRepaintPanel>();

    for (auto* p : { (Pool::RepaintablePanel*) &first, (Pool::RepaintablePanel*) &first,
                     (Pool::RepaintablePanel*) &second, (Pool::RepaintablePanel*) gone.get() })
        EXPECT_TRUE (pool.addPendingPanelRepaint (p));

    EXPECT_EQ (pool.getNumPendingPanelRepaints(), 3) << "a panel that waits is not queued twice";
    EXPECT_TRUE (pool.waitForWakeUp (0)) << "a queued repaint must wake the scripting thread";
    gone.reset();

    Pool::ProcessorList compiled;

    for (auto kind : { PassKind::Compilation, PassKind::CompilationOnly, PassKind::HighPriorityCallback })
    {
        pool.runPendingTasks (kind, compiled);
        EXPECT_EQ (first.numRepaints + second.numRepaints, 0) << "only a full pass takes the panels";
    }

    runFullPass (pool);
    EXPECT_EQ (first.numRepaints, 1);
    EXPECT_EQ (second.numRepaints, 1);
    EXPECT_EQ (pool.getNumPendingPanelRepaints(), 0) << "the deleted panel was dropped";

    // Taken panels may queue again.
    EXPECT_TRUE (pool.addPendingPanelRepaint (&first));
    runFullPass (pool);
    EXPECT_EQ (first.numRepaints, 2);
}

TEST (JavascriptThreadPool, AFailedPassOrACancelDiscardsThePendingRepaints)
{
    RunLog log;

    // A failure anywhere in a full pass ends it before its panel stage: the panels waiting
    // then are discarded, not painted by the next pass.
    struct Case { const char* what; TaskType failing; bool cancel; };

    const Case cases[] = {
        { "a failing low-priority task", TaskType::LowPriorityCallbackExecution, false },
        { "a failing high-priority task", TaskType::HighPriorityCallbackExecution, false },
        { "a failing last compilation", TaskType::Compilation, false },
        { "cancelAndStop", TaskType::LowPriorityCallbackExecution, true },
    };

    for (const auto& c : cases)
    {
        Pool pool (nullptr);
        CountingRepaintPanel panel;
        pool.addPendingPanelRepaint (&panel);

        if (c.cancel)
        {
            pool.cancelAndStop();
        }
        else
        {
            pool.addTask (c.failing, nullptr, makeTask (log, "fails", Outcome::fail));
            runFullPass (pool);
        }

        EXPECT_EQ (panel.numRepaints, 0) << c.what;
        EXPECT_EQ (pool.getNumPendingPanelRepaints(), 0) << c.what;

        // A later request of the same panel still arrives.
        EXPECT_TRUE (pool.addPendingPanelRepaint (&panel)) << c.what;
        runFullPass (pool);
        EXPECT_EQ (panel.numRepaints, 1) << c.what;
    }
}

TEST (JavascriptThreadPool, AFullRepaintQueueDropsCountsAndReportsOnce)
{
    MainController mc;
    auto& own = mc.getJavascriptThreadPool();
    own.cancelAndStop();        // the test runs the passes

    std::vector<std::unique_ptr<CountingRepaintPanel>> panels;

    for (int i = 0; i < Pool::pendingPanelRepaintCapacity + 2; ++i)
        panels.push_back (std::make_unique<CountingRepaintPanel>());

    int numAccepted = 0;

    std::thread producer ([&]
    {
        for (auto& p : panels)
            numAccepted += own.addPendingPanelRepaint (p.get()) ? 1 : 0;
    });

    producer.join();

    EXPECT_EQ (numAccepted, Pool::pendingPanelRepaintCapacity);
    EXPECT_EQ (own.getNumDroppedPanelRepaints(), 2);

    const auto messagesBefore = mc.getConsoleHandler().getNumWaitingMessages();
    runFullPass (own);

    EXPECT_EQ (own.getNumDroppedPanelRepaints(), 0) << "the drop is reported and counted off";
    EXPECT_EQ (mc.getConsoleHandler().getNumWaitingMessages(), messagesBefore + 1) << "one report for the drops";
    EXPECT_EQ (panels.front()->numRepaints, 1);
    EXPECT_EQ (panels.back()->numRepaints, 0);

    // A dropped panel is not marked as waiting: its next request arrives.
    EXPECT_TRUE (own.addPendingPanelRepaint (panels.back().get()));
    runFullPass (own);
    EXPECT_EQ (panels.back()->numRepaints, 1);
    EXPECT_EQ (mc.getConsoleHandler().getNumWaitingMessages(), messagesBefore + 1);
}

namespace
{
    /** Counts its tries; a try may hand the task to a pool that drops it again. */
    struct CountingRetry : public Pool::DroppedTaskRetry
    {
        void retryDroppedTask() override
        {
            ++numTries;

            if (dropAgain != nullptr)
                dropAgain->addRetryOfDroppedTask (this);
        }

        int numTries = 0;
        Pool* dropAgain = nullptr;
    };
}

TEST (JavascriptThreadPool, ADroppedTaskIsTriedAgainByTheNextFullPassOncePerSender)
{
    Pool pool (nullptr);
    const juce::ReferenceCountedObjectPtr<CountingRetry> first (new CountingRetry()), second (new CountingRetry());

    EXPECT_TRUE (pool.addRetryOfDroppedTask (first.get()));
    EXPECT_TRUE (pool.addRetryOfDroppedTask (first.get()));
    EXPECT_TRUE (pool.addRetryOfDroppedTask (second.get()));
    EXPECT_EQ (pool.getNumWaitingRetries(), 2) << "a sender that waits is not queued twice";
    EXPECT_EQ (first->getReferenceCount(), 2) << "the pool keeps the sender while it waits";

    Pool::ProcessorList compiled;

    for (auto kind : { PassKind::Compilation, PassKind::CompilationOnly, PassKind::HighPriorityCallback })
    {
        pool.runPendingTasks (kind, compiled);
        EXPECT_EQ (first->numTries + second->numTries, 0) << "only a full pass tries again";
    }

    // A try that the pool drops once more waits for the next pass rather than being tried
    // again and again within this one.
    first->dropAgain = &pool;
    runFullPass (pool);
    EXPECT_EQ (first->numTries, 1);
    EXPECT_EQ (second->numTries, 1);
    EXPECT_EQ (second->getReferenceCount(), 1) << "a sender that was tried is let go";
    EXPECT_EQ (pool.getNumWaitingRetries(), 1);

    first->dropAgain = nullptr;
    runFullPass (pool);
    EXPECT_EQ (first->numTries, 2);
    EXPECT_EQ (pool.getNumWaitingRetries(), 0);

    // Stopping lets the waiting senders go without trying them; a stopped pool takes none.
    EXPECT_TRUE (pool.addRetryOfDroppedTask (second.get()));
    pool.cancelAndStop();
    EXPECT_EQ (pool.getNumWaitingRetries(), 0);
    EXPECT_EQ (second->numTries, 1);
    EXPECT_EQ (second->getReferenceCount(), 1);

    pool.deactivate();
    EXPECT_FALSE (pool.addRetryOfDroppedTask (second.get()));
}

TEST (JavascriptThreadPool, AFullRetryQueueRefusesCountsAndReportsOnce)
{
    MainController mc;
    auto& own = mc.getJavascriptThreadPool();
    own.cancelAndStop();        // the test runs the passes

    std::vector<juce::ReferenceCountedObjectPtr<CountingRetry>> senders;

    for (int i = 0; i < Pool::droppedTaskRetryCapacity + 2; ++i)
        senders.push_back (new CountingRetry());

    int numAccepted = 0;

    HostAudioThread audioThread;
    ASSERT_TRUE (audioThread.call ([&]
    {
        for (auto& r : senders)
            numAccepted += own.addRetryOfDroppedTask (r.get()) ? 1 : 0;
    }));

    EXPECT_EQ (numAccepted, Pool::droppedTaskRetryCapacity);
    EXPECT_EQ (senders.back()->getReferenceCount(), 1) << "a refused sender is not kept";

    const auto messagesBefore = mc.getConsoleHandler().getNumWaitingMessages();
    runFullPass (own);

    EXPECT_EQ (mc.getConsoleHandler().getNumWaitingMessages(), messagesBefore + 1) << "one report for the refusals";
    EXPECT_EQ (senders.front()->numTries, 1);
    EXPECT_EQ (senders.back()->numTries, 0);

    // A refused sender is not marked as waiting: its next drop waits for a try.
    EXPECT_TRUE (own.addRetryOfDroppedTask (senders.back().get()));
    runFullPass (own);
    EXPECT_EQ (senders.back()->numTries, 1);
    EXPECT_EQ (mc.getConsoleHandler().getNumWaitingMessages(), messagesBefore + 1);
}

} // namespace kobu::test
