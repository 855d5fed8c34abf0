// The message-thread side of the main controller: the lock-free dispatcher holding its jobs
// back while background work keeps the voices killed, the release of objects on the message
// thread, the preset-load listeners, and the asynchronous module handler that changes the tree
// with the voices killed and deletes removed modules on the message thread.

#include "DispatcherTestHelpers.h"

#include "core/synth/ModulatorSynthChain.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <set>

namespace kobu::test
{

namespace dispatcherTest
{
    using Status = Dispatchable::Status;

    /** Records the threads on which its instances die. */
    struct Releasable : public juce::ReferenceCountedObject
    {
        explicit Releasable (std::atomic<int>& releasedOnMessageThread) : counter (releasedOnMessageThread) {}

        // A death on any other thread leaves the counter alone, so an expected total of one fails
        // both when the object leaks and when it dies on the wrong thread.
        ~Releasable() override
        {
            if (juce::MessageManager::getInstance()->isThisTheMessageThread())
                counter.fetch_add (1);
        }

        // Refers to the counter of the test, which has to outlive the object. It is atomic because
        // the last reference can be dropped on whichever thread holds it.
        std::atomic<int>& counter;
    };

    struct PresetListener : public MainController::LockFreeDispatcher::PresetLoadListener
    {
        void newKobuPresetLoaded() override { ++calls; }
        int calls = 0;
    };

    // Keeps the last deletion only, while rebuild requests add up whatever their flag says.
    struct DeleteRecorder : public Processor::DeleteListener
    {
        void processorDeleted (Processor* p) override
        {
            // The thread has to be asked for inside the callback; the test body, which reads the
            // answer later, could not tell any more.
            deletedOnMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
            // Kept as an address to compare with. The module is being destroyed, so the tests
            // never look through this pointer.
            deleted = p;
        }

        void rebuildRequested (bool) override { ++rebuilds; }

        Processor* deleted = nullptr;
        bool deletedOnMessageThread = false;
        int rebuilds = 0;
    };

    /** A controller whose shut-down (the start of the instance's destruction) a test can
        begin.
    */
    struct ClosingController : public MainController
    {
        using MainController::shutdown;
    };
}


//==============================================================================
TEST_F (ControllerTest, DispatcherHoldsJobsBackWhileTheVoicesAreKilledForBackgroundWork)
{
    auto& dispatcher = mc.getLockFreeDispatcher();
    auto& ks = mc.getKillStateHandler();
    dispatcherTest::Target target;
    std::vector<int> order;

    AudioThread audio (mc);
    // Audio has to be running before the ticket is taken, so that the kill is carried out against
    // live processing.
    ASSERT_TRUE (audio.waitForBlocks (2));

    {
        // The inner scope sets how long the voices stay killed: the ticket is given back at its
        // closing brace, and only then can the state return to Running.
        SuspendHelpers::ScopedTicket ticket (&mc);
        // Taking the ticket does not mean that the voices are already dead, so the test waits for
        // the state before it relies on it.
        ASSERT_TRUE (waitUntil ("the voices to be killed", [&] { return ks.getState() == KillStateHandler::VoicesKilled; }));
        EXPECT_FALSE (dispatcher.canRunJobs());

        // The join below ensures that jobs 1 to 3 are queued before job 4 is posted, and that the
        // vector is never touched by two threads at once.
        std::thread ([&]
        {
            dispatcher.callOnMessageThread (&target, [&] (Dispatchable*) { order.push_back (1); return Dispatchable::Status::done; });
            // The abort ends the pass but still finishes this job: 3 waits for the next pass, and
            // 2 does not run again.
            dispatcher.callOnMessageThread (&target, [&] (Dispatchable*) { order.push_back (2); return Dispatchable::Status::abortDispatch; });
            dispatcher.callOnMessageThread (&target, [&] (Dispatchable*) { order.push_back (3); return Dispatchable::Status::done; });
        }).join();

        // Not even a job posted on the message thread runs now.
        dispatcher.callOnMessageThread (&target, [&] (Dispatchable*) { order.push_back (4); return Dispatchable::Status::done; });
        // Calling the timer callback by hand makes one dispatcher pass at a known point, without a
        // running message loop.
        dispatcher.timerCallback();
        EXPECT_TRUE (order.empty());
    }

    ASSERT_TRUE (waitUntil ("the audio to run again", [&] { return ks.getState() == KillStateHandler::Running; }));
    EXPECT_TRUE (dispatcher.canRunJobs());

    // The jobs of the worker keep their order; the pass stops after the job that aborted it.
    dispatcher.timerCallback();
    // The exact comparison also shows that job 4 was not reached, so an abort ends the whole pass
    // and not just the jobs of the thread that posted the aborting one.
    EXPECT_EQ (order, (std::vector<int> { 1, 2 }));

    // Jobs of different threads have no order between them.
    dispatcher.timerCallback();
    // Fatal on failure, because the iterators of the next check start two elements in and need at
    // least that many.
    ASSERT_EQ (order.size(), 4u);
    EXPECT_EQ (std::set<int> (order.begin() + 2, order.end()), (std::set<int> { 3, 4 }));

    // A further pass finds nothing to do, which shows that finished jobs have left the queue.
    dispatcher.timerCallback();
    EXPECT_EQ (order.size(), 4u);
    audio.stop();
}

TEST_F (ControllerTest, DispatcherRunsJobsAtOnceDuringAStateRestore)
{
    auto& ks = mc.getKillStateHandler();
    dispatcherTest::Target target;
    int runs = 0;

    AudioThread audio (mc);
    ASSERT_TRUE (audio.waitForBlocks (2));
    SuspendHelpers::ScopedTicket ticket (&mc);
    ASSERT_TRUE (waitUntil ("the voices to be killed", [&] { return ks.getState() == KillStateHandler::VoicesKilled; }));

    // The restore leaves the tree alone on the audio thread; audio does not count as active.
    ks.setStateRestore (true);
    // No dispatcher pass follows in this test, so the job can only be counted if it runs inside
    // this very call. With the same killed voices but without the restore flag it would be held
    // back.
    mc.getLockFreeDispatcher().callOnMessageThread (&target, [&] (Dispatchable*) { ++runs; return Dispatchable::Status::done; });
    ks.setStateRestore (false);

    EXPECT_EQ (runs, 1);
    // Given back by hand, since the end of the scope would release the ticket only after the audio
    // thread had been stopped.
    ticket.release();
    audio.stop();
}

TEST (LockFreeDispatcherRelease, ObjectHandedOverIsReleasedOnTheMessageThreadAfterThePass)
{
    MainController mc;
    std::atomic<int> releasedOnMessageThread { 0 };

    std::thread ([&]
    {
        // The local var drops its reference when the worker's lambda ends. The dispatcher has to
        // hold one of its own by then, or the object would die here on the worker and never be
        // counted.
        juce::var object (new dispatcherTest::Releasable (releasedOnMessageThread));
        mc.getLockFreeDispatcher().releaseOnMessageThread (object);
    }).join();

    EXPECT_EQ (releasedOnMessageThread.load(), 0);
    mc.getLockFreeDispatcher().timerCallback();
    EXPECT_EQ (releasedOnMessageThread.load(), 1);
}

TEST (LockFreeDispatcherPresetListeners, RegisterOnceAndAreToldAtOnce)
{
    MainController mc;
    auto& dispatcher = mc.getLockFreeDispatcher();

    dispatcherTest::PresetListener kept;
    // Lives on the heap so that it can be destroyed in mid-test while it is still registered.
    auto dying = std::make_unique<dispatcherTest::PresetListener>();

    dispatcher.addPresetLoadListener (&kept);
    // A repeated add makes no second entry but does notify again: the listener has two calls by
    // now, while the dispatcher lists two listeners, this one and the dying one.
    dispatcher.addPresetLoadListener (&kept);
    dispatcher.addPresetLoadListener (dying.get());

    EXPECT_EQ (kept.calls, 2);
    EXPECT_EQ (dispatcher.getNumPresetLoadListeners(), 2);

    dispatcher.sendPresetLoadNotifications();
    // Two calls from the adds and one from this round; the dying listener has one of each.
    EXPECT_EQ (kept.calls, 3);
    EXPECT_EQ (dying->calls, 2);

    // Null removes only the entries of listeners that are gone.
    dying.reset();
    dispatcher.removePresetLoadListener (nullptr);
    EXPECT_EQ (dispatcher.getNumPresetLoadListeners(), 1);

    dispatcher.removePresetLoadListener (&kept);
    EXPECT_EQ (dispatcher.getNumPresetLoadListeners(), 0);
}

//==============================================================================
/** The two-synth tree with a delete listener on the root. */
class AsyncModuleHandlerTest : public TwoSynthTest
{
protected:
    // The base set-up has to come first, as the listener is attached to the root that it provides.
    void SetUp() override
    {
        TwoSynthTest::SetUp();
        root->addDeleteListener (&rootListener);
    }

    // Jobs that a test left queued run now, while the tree they may refer to still exists.
    void TearDown() override
    {
        mc.getLockFreeDispatcher().timerCallback();
        TwoSynthTest::TearDown();
    }

    // Builds the function that the handler calls with the module. The flag is captured by
    // reference and written later on another thread, so it has to outlive the call. The result
    // decides whether the tree is touched at all: with aborted, the module stays where it is.
    MainController::GlobalAsyncModuleHandler::ProcessorFunction removeFromRoot (std::atomic<bool>& ranWithVoicesKilled,
                                                                                SafeFunctionCall::Status result = SafeFunctionCall::succeeded)
    {
        return [this, &ranWithVoicesKilled, result] (Processor* p)
        {
            // One flag stands for two conditions, killed voices and the sample loading thread; it
            // stays false if either is missing.
            ranWithVoicesKilled = mc.getKillStateHandler().voicesAreKilled()
                                   && mc.getEngineLocks().classifyCurrentThread() == TargetThread::SampleLoadingThread;

            if (result == SafeFunctionCall::succeeded)
                root->getHandler()->remove (p, false);

            return result;
        };
    }

    dispatcherTest::DeleteRecorder rootListener;
};

TEST_F (AsyncModuleHandlerTest, RemovalWhileAudioRunsChangesTheTreeWithTheVoicesKilledAndDeletesOnTheMessageThread)
{
    AudioThread audio (mc);
    ASSERT_TRUE (audio.waitForBlocks (2));

    Processor* doomed = &child (0);
    // Turns null when the module is deleted, so the test can poll for the deletion without
    // touching the raw pointer.
    const juce::WeakReference<Processor> weakDoomed (doomed);
    dispatcherTest::DeleteRecorder listener;
    doomed->addDeleteListener (&listener);

    std::atomic<bool> ranWithVoicesKilled { false };
    mc.getGlobalAsyncModuleHandler().removeAsync (doomed, removeFromRoot (ranWithVoicesKilled));

    // The message loop has to run during this wait, because the deletion happens on the message
    // thread, which is the one waiting.
    ASSERT_TRUE (runMessageLoopUntil ("the removed module to be deleted", [&] { return weakDoomed.get() == nullptr; }));
    audio.stop();

    EXPECT_TRUE (ranWithVoicesKilled.load());
    EXPECT_EQ (root->getNumChildSynths(), 1);
    EXPECT_EQ (listener.deleted, doomed);
    EXPECT_TRUE (listener.deletedOnMessageThread);

    // The rebuild may arrive later than the deletion, so it gets a wait of its own.
    ASSERT_TRUE (runMessageLoopUntil ("the root to be rebuilt", [&] { return rootListener.rebuilds > 0; }));
    EXPECT_EQ (rootListener.rebuilds, 1);
}

TEST_F (AsyncModuleHandlerTest, RemoveFunctionThatFailsLeavesTheModuleInTheTree)
{
    Processor* kept = &child (1);
    std::atomic<bool> ran { false };

    mc.getGlobalAsyncModuleHandler().removeAsync (kept, removeFromRoot (ran, SafeFunctionCall::aborted));

    // Whatever the removal left for the message thread has run.
    dispatchPendingMessages();
    mc.getLockFreeDispatcher().timerCallback();

    EXPECT_EQ (root->getNumChildSynths(), 2);
    EXPECT_EQ (root->getChildSynth (1), kept);
    // A failed removal must not leave the module marked for deletion either, or it would sit in
    // the tree as if it were about to go.
    EXPECT_FALSE (kept->isPendingDeletion());
}

TEST_F (AsyncModuleHandlerTest, AdditionRunsWithTheVoicesKilledAndRebuildsTheParent)
{
    AudioThread audio (mc);
    ASSERT_TRUE (audio.waitForBlocks (2));

    auto newChild = std::make_unique<RampSynth> (&mc);
    std::atomic<bool> ranWithVoicesKilled { false };

    mc.getGlobalAsyncModuleHandler().addAsync (newChild.get(), [&] (Processor* p)
    {
        ranWithVoicesKilled = mc.getKillStateHandler().voicesAreKilled();
        root->getHandler()->add (p, nullptr);
        return SafeFunctionCall::succeeded;
    });

    // The tree takes over the synth through the add in the function above. Without this release
    // the unique_ptr would delete it a second time.
    newChild.release();

    ASSERT_TRUE (runMessageLoopUntil ("the root to be rebuilt", [&] { return rootListener.rebuilds > 0; }));
    audio.stop();

    EXPECT_TRUE (ranWithVoicesKilled.load());
    EXPECT_EQ (root->getNumChildSynths(), 3);
}

TEST (AsyncModuleHandlerShutdown, RemovalDuringDestructionDeletesBeforeReturning)
{
    dispatcherTest::ClosingController mc;
    // Declared after the controller, so it is destroyed first, while the controller it points to
    // still exists.
    ModulatorSynthChain root (&mc, "Master Chain", 256);
    auto* p = new RampSynth (&mc);
    root.getHandler()->add (p, nullptr);

    const juce::WeakReference<Processor> weak (p);
    dispatcherTest::DeleteRecorder listener;
    p->addDeleteListener (&listener);

    // From here on the handler may not put work off; the removal below has to be complete when it
    // returns.
    mc.shutdown();
    mc.getGlobalAsyncModuleHandler().removeAsync (p, [&] (Processor* processor)
    {
        root.getHandler()->remove (processor, false);
        return SafeFunctionCall::succeeded;
    });

    // Neither the message loop nor a dispatcher pass has run since the call, so the module must
    // have been deleted within it.
    EXPECT_EQ (weak.get(), nullptr);
    EXPECT_EQ (listener.deleted, p);
    EXPECT_EQ (root.getNumChildSynths(), 0);
}

} // namespace kobu::test
