// The main controller's services for the module tree: the dispatcher that runs jobs on the
// message thread, the console, the preload listeners, the controlled objects and the grouping
// of control changes into undo steps.

#include "frontend/controller/MainController.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace kobu::test
{

// A bare dispatch target. A job is posted together with such an object and gets it back as its
// argument, so a test can check which target a job ran for.
struct Target : public Dispatchable
{
    // Clears the references while the object is still a whole Target: a derived destructor's body
    // runs before the base class is destroyed. A job still queued for a deleted target is then
    // skipped.
    ~Target() override { clearDispatchableReferences(); }
};

using Status = Dispatchable::Status;

// The test body runs on the message thread, so nothing is queued: the count is 1 as soon as the
// call returns, and a later pass must not raise it.
TEST (LockFreeDispatcher, JobOnTheMessageThreadRunsInsideTheCall)
{
    MainController mc;
    Target target;
    int runs = 0;

    mc.getLockFreeDispatcher().callOnMessageThread (&target, [&] (Dispatchable* d)
    {
        EXPECT_EQ (d, &target);
        ++runs;
        return Status::done;
    });

    EXPECT_EQ (runs, 1);
    mc.getLockFreeDispatcher().timerCallback();
    EXPECT_EQ (runs, 1);
}

// Counts 1 run inside the call, 1 in the first pass and 0 in the second, so 2 in all. The job
// answers notRun each time, yet the retry happens only once.
TEST (LockFreeDispatcher, JobThatIsNotDoneRunsOnceMoreOnTheNextPass)
{
    MainController mc;
    Target target;
    int runs = 0;

    mc.getLockFreeDispatcher().callOnMessageThread (&target, [&] (Dispatchable*) { ++runs; return Status::notRun; });
    EXPECT_EQ (runs, 1);

    mc.getLockFreeDispatcher().timerCallback();
    mc.getLockFreeDispatcher().timerCallback();
    EXPECT_EQ (runs, 2);
}

TEST (LockFreeDispatcher, JobFromAWorkerRunsOnceOnTheMessageThread)
{
    MainController mc;
    Target target;
    std::atomic<int> runs { 0 };
    std::atomic<bool> onMessageThread { false };

    // The worker is joined at once, so the job is surely posted before the count is read. It must
    // still be 0, because this thread has not run its message loop since.
    std::thread ([&]
    {
        mc.getLockFreeDispatcher().callOnMessageThread (&target, [&] (Dispatchable*)
        {
            onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
            ++runs;
            return Status::done;
        });
    }).join();

    EXPECT_EQ (runs.load(), 0);
    ASSERT_TRUE (runMessageLoopUntil ("the job to run", [&] { return runs.load() > 0; }));
    // Keeps the loop going after the first run, so that a second run of the same job would show in
    // the count.
    runMessageLoopFor (70);

    EXPECT_EQ (runs.load(), 1);
    EXPECT_TRUE (onMessageThread.load());
}

TEST (LockFreeDispatcher, AbortStopsThePassAndDeadTargetsAreSkipped)
{
    MainController mc;
    Target target;
    auto dying = std::make_unique<Target>();
    std::vector<int> order;

    // Posting from another thread puts the jobs in the queue; from this thread they would run
    // inside the call. The join also makes the unguarded vector usable here, as only the passes
    // below run the jobs.
    std::thread ([&]
    {
        auto& d = mc.getLockFreeDispatcher();
        d.callOnMessageThread (dying.get(), [&] (Dispatchable*) { order.push_back (0); return Status::done; });
        d.callOnMessageThread (&target, [&] (Dispatchable*) { order.push_back (1); return Status::done; });
        // The throw ends the pass after 2 has been recorded. The return behind it is never
        // reached, but it gives the lambda the Status return type that a job needs.
        d.callOnMessageThread (&target, [&] (Dispatchable*) { order.push_back (2); throw MainController::LockFreeDispatcher::AbortSignal(); return Status::done; });
        d.callOnMessageThread (&target, [&] (Dispatchable*) { order.push_back (3); return Status::done; });
    }).join();

    // The first job now sits in the queue with a dead target, so 0 must never appear in the order.
    dying.reset();

    mc.getLockFreeDispatcher().timerCallback();
    EXPECT_EQ (order, (std::vector<int> { 1, 2 }));

    // The next pass goes on behind the job that aborted: 3 is added, and 2 is not run again.
    mc.getLockFreeDispatcher().timerCallback();
    EXPECT_EQ (order, (std::vector<int> { 1, 2, 3 }));
}

TEST (LockFreeDispatcher, ClearingTheQueueRunsNothing)
{
    MainController mc;
    Target target;
    int runs = 0;

    // Posted from a worker so that the job is still waiting when the queue is cleared.
    std::thread ([&] { mc.getLockFreeDispatcher().callOnMessageThread (&target, [&] (Dispatchable*) { ++runs; return Status::done; }); }).join();

    mc.getLockFreeDispatcher().clearQueueWithoutCalling();
    mc.getLockFreeDispatcher().timerCallback();
    EXPECT_EQ (runs, 0);
}

TEST (MainControllerConsole, MessagesFromAnyThreadKeepTheirOrderPerThread)
{
    MainController mc;

    std::thread ([&]
    {
        for (int i = 0; i < 3; ++i)
            mc.getConsoleHandler().addConsoleMessage ("worker " + juce::String (i), MainController::CodeHandler::Error, nullptr);
    }).join();

    std::vector<std::string> texts;
    mc.getConsoleHandler().takeMessages ([&] (const MainController::CodeHandler::ConsoleMessage& m)
    {
        texts.push_back (m.text.toStdString());
        EXPECT_EQ (m.level, 1);
        EXPECT_EQ (m.processor.get(), nullptr);
    });

    EXPECT_EQ (texts, (std::vector<std::string> { "worker 0", "worker 1", "worker 2" }));

    // Taking the messages also removes them, so a second take right after the first gets none.
    int remaining = 0;
    mc.getConsoleHandler().takeMessages ([&] (const auto&) { ++remaining; });
    EXPECT_EQ (remaining, 0);
}

struct RecordingPreloadListener : public MainController::SampleManager::PreloadListener
{
    using PreloadListener::PreloadListener;
    void preloadStateUpdated (bool isPreloading) override { states.push_back (isPreloading); }
    std::vector<bool> states;
};

TEST (SampleManagerPreloadListener, RegistersForItsLifetime)
{
    MainController mc;
    auto& manager = mc.getSampleManager();

    {
        // Declared in an inner scope: the listener's destructor alone must bring the count back to
        // 0, as nothing here removes it.
        RecordingPreloadListener listener (manager);
        manager.addPreloadListener (&listener);
        EXPECT_EQ (manager.getNumPreloadListeners(), 1);

        // Both updates are delivered inside the call on this thread, so the recorded states can be
        // compared without running the message loop.
        manager.sendPreloadStateUpdate (true);
        manager.sendPreloadStateUpdate (false);
        EXPECT_EQ (listener.states, (std::vector<bool> { true, false }));
    }

    EXPECT_EQ (manager.getNumPreloadListeners(), 0);

    // A listener that outlives its manager does nothing when it goes.
    std::unique_ptr<RecordingPreloadListener> survivor;

    {
        MainController other;
        // The manager belongs to a controller that dies at the end of this block, while the
        // listener lives on outside it.
        survivor = std::make_unique<RecordingPreloadListener> (other.getSampleManager());
    }

    survivor.reset();
}

struct Controlled : public ControlledObject
{
    using ControlledObject::ControlledObject;
    void controllerClosing() override    { ++shutdowns; }
    int shutdowns = 0;
};

TEST (ControlledObjects, RegisteredObjectsLeaveOnDestructionAndHearOfTheShutdown)
{
    // Has no controller at all, so the shutdown further down must not reach it.
    Controlled kept (nullptr);

    {
        auto mc = std::make_unique<MainController>();
        auto registered = std::make_unique<Controlled> (mc.get(), true);
        // Leaves out the second argument and is therefore not registered: the count below is 1,
        // not 2.
        Controlled unregistered (mc.get(), false);

        EXPECT_TRUE (registered->isRegisteredWithMainController());
        EXPECT_EQ (mc->getNumRegisteredControlledObjects(), 1);

        registered.reset();
        EXPECT_EQ (mc->getNumRegisteredControlledObjects(), 0);

        auto second = std::make_unique<Controlled> (mc.get(), true);
        // The controller goes first, while two objects made with it are alive. The registered one
        // is told once and counts as unregistered afterwards, and both are destroyed later without
        // a controller.
        mc.reset();
        EXPECT_EQ (second->shutdowns, 1);
        EXPECT_FALSE (second->isRegisteredWithMainController());
        EXPECT_EQ (unregistered.shutdowns, 0);
    }

    EXPECT_EQ (kept.shutdowns, 0);
}

/** Lets go of its weak references before it unregisters, as an object may in its destructor. */
struct EarlyReleasingControlled : public Controlled
{
    using Controlled::Controlled;
    // Runs before the base destructors, so the registry's weak reference is already null by the
    // time the object unregisters and its entry can't be found by comparing pointers.
    ~EarlyReleasingControlled() override    { clearControlledObjectReferences(); }
};

TEST (ControlledObjects, AnEntryWhoseObjectIsGoneIsPrunedWhenAnObjectUnregisters)
{
    MainController mc;
    auto early = std::make_unique<EarlyReleasingControlled> (&mc, true);
    auto other = std::make_unique<Controlled> (&mc, true);
    ASSERT_EQ (mc.getNumRegisteredControlledObjects(), 2);

    early.reset();
    EXPECT_EQ (mc.getNumRegisteredControlledObjects(), 1) << "the entry whose object is gone is pruned";

    other.reset();
    EXPECT_EQ (mc.getNumRegisteredControlledObjects(), 0);
}

//==============================================================================
// Control changes made while the controller's timer does not tick are one undo step; its next
// tick closes the step. No tick can come between changes made without running the message
// loop, and the test waits for the tick with a time-out, so it does not depend on the speed
// of the machine.
TEST (ControlUndoGrouping, ChangesBetweenTwoTicksAreOneUndoStep)
{
    MainController mc;
    auto* um = mc.getControlUndoManager();
    juce::ValueTree control ("Control");

    const auto waitForTick = [um]
    {
        // A closed step shows as 0 actions in the current transaction. This is only a useful
        // signal after a change has been made, since the count is 0 before that too.
        return runMessageLoopUntil ("the controller's timer to close the undo step",
                                    [um] { return um->getNumActionsInCurrentTransaction() == 0; });
    };

    control.setProperty ("a", 1, um);
    control.setProperty ("b", 2, um);
    EXPECT_EQ (um->getNumActionsInCurrentTransaction(), 2);
    ASSERT_TRUE (waitForTick());

    control.setProperty ("a", 3, um);
    ASSERT_TRUE (waitForTick());

    // Takes back only the second step, so a goes from 3 to 1 and b keeps its 2.
    ASSERT_TRUE (um->undo());
    EXPECT_EQ ((int) control["a"], 1) << "the change after the tick is a step of its own";
    EXPECT_EQ ((int) control["b"], 2);

    ASSERT_TRUE (um->undo());
    EXPECT_FALSE (control.hasProperty ("a")) << "the two changes between the ticks go back together";
    EXPECT_FALSE (control.hasProperty ("b"));
}

} // namespace kobu::test
