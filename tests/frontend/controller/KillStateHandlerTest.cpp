// The kill-state handler: pending tasks fade the voices out and keep the output silent; work
// deferred to the sample-loading thread runs there with the voices killed.

#include "ControllerTestHelpers.h"

#include <condition_variable>
#include <mutex>
#include <stdexcept>

namespace kobu::test
{

using KillState = ControllerTest;

namespace
{
    bool isSilent (const juce::AudioBuffer<float>& b)   { return b.getMagnitude (0, b.getNumSamples()) == 0.0f; }
}

TEST_F (KillState, TaskFadesTheVoicesOutThenSilencesUntilItEnds)
{
    auto& ks = mc.getKillStateHandler();
    renderEngineBlock();
    synth->sounding = true;

    auto ticket = std::make_unique<SuspendHelpers::ScopedTicket> (&mc);
    ASSERT_NE (ticket->getTaskId(), 0);

    // The two blocks of the fade-out are heard.
    EXPECT_FALSE (isSilent (renderEngineBlock()));
    EXPECT_EQ (ks.getState(), KillStateHandler::KillingVoices);
    EXPECT_EQ (synth->numKills.load(), 1);
    EXPECT_FALSE (isSilent (renderEngineBlock()));

    // Then silence while the task is pending; notes are not taken.
    EXPECT_TRUE (isSilent (renderEngineBlock()));
    EXPECT_EQ (ks.getState(), KillStateHandler::VoicesKilled);
    EXPECT_FALSE (mc.voicesTakeNoteEvents());
    EXPECT_TRUE (isSilent (renderEngineBlock()));

    // The block after the task ends resets the voices and renders.
    ticket.reset();
    EXPECT_FALSE (isSilent (renderEngineBlock()));
    EXPECT_EQ (ks.getState(), KillStateHandler::Running);
    EXPECT_EQ (synth->numResets.load(), 1);
    EXPECT_TRUE (mc.voicesTakeNoteEvents());
}

TEST_F (KillState, TaskWithoutSoundingVoicesSilencesAtOnce)
{
    renderEngineBlock();
    SuspendHelpers::ScopedTicket ticket (&mc);

    EXPECT_TRUE (isSilent (renderEngineBlock()));
    EXPECT_EQ (mc.getKillStateHandler().getState(), KillStateHandler::VoicesKilled);
}

TEST_F (KillState, WithoutAudioNothingIsRegisteredAndWorkRunsAtOnce)
{
    auto& ks = mc.getKillStateHandler();

    SuspendHelpers::ScopedTicket ticket (&mc);
    EXPECT_EQ (ticket.getTaskId(), 0);
    EXPECT_EQ (ks.getNumPendingTasks(), 0);

    bool ran = false;
    EXPECT_TRUE (ks.deferToThread (synth.get(), [&ran] (Processor*) { ran = true; return SafeFunctionCall::succeeded; },
                                   TargetThread::SampleLoadingThread));
    EXPECT_TRUE (ran);

    // Work made without a module has nothing to run on: it is dealt with by not running.
    bool ranWithoutModule = false;
    EXPECT_TRUE (ks.deferToThread (nullptr, [&ranWithoutModule] (Processor*) { ranWithoutModule = true; return SafeFunctionCall::succeeded; },
                                   TargetThread::SampleLoadingThread));
    EXPECT_FALSE (ranWithoutModule);
}

TEST_F (KillState, TicketEndsItsTaskAlsoWhenDestroyedDuringAStateRestore)
{
    auto& ks = mc.getKillStateHandler();
    renderEngineBlock();

    auto ticket = std::make_unique<SuspendHelpers::ScopedTicket> (&mc);
    ASSERT_EQ (ks.getNumPendingTasks(), 1);

    ks.setStateRestore (true);
    ticket.reset();
    ks.setStateRestore (false);

    EXPECT_EQ (ks.getNumPendingTasks(), 0);
    renderEngineBlock();
    EXPECT_FALSE (isSilent (renderEngineBlock()));
}

TEST_F (KillState, StateRestoreLeavesTheTreeAlone)
{
    renderEngineBlock();
    const auto calls = synth->numRenderCalls.load();
    mc.getKillStateHandler().setStateRestore (true);

    juce::AudioBuffer<float> buffer (2, 64);
    buffer.setSample (0, 3, 0.7f);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    mc.processAudioBlock (buffer, midi);

    // The block goes back as the host passed it.
    EXPECT_EQ (synth->numRenderCalls.load(), calls);
    EXPECT_EQ (buffer.getSample (0, 3), 0.7f);
    EXPECT_EQ (midi.getNumEvents(), 1);
    mc.getKillStateHandler().setStateRestore (false);
}

TEST (KillStateClock, AudioCountsAsRunningUntilTheHostHasLeftTheCallbackUncalledForTheTimeout)
{
    // The audio thread notes each callback's reading of the millisecond counter; another thread
    // compares it with its own reading, which may come a moment before the note.
    constexpr auto timeout = KillStateHandler::audioStallTimeoutMs;

    struct Case { const char* name; juce::uint32 now, lastCallback; bool running; };
    const Case cases[] = {
        { "called back in the same millisecond",               5000, 5000, true },
        { "called back just inside the timeout",               5000 + timeout - 1, 5000, true },
        { "the timeout has passed",                            5000 + timeout, 5000, false },
        { "a host that stopped long ago",                      900000, 5000, false },
        { "the callback noted after the other thread's read",  5000, 5001, true },
        { "noted a few milliseconds ahead",                    5000, 5003, true },
        { "across the counter's wrap, recent",                 3, 0xfffffffeu, true },
        { "across the counter's wrap, stalled",                timeout + 10, 0xfffffff0u, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (KillStateHandler::hasCalledBackRecently (c.now, c.lastCallback), c.running) << c.name;
}

TEST_F (KillState, TaskIdsSkipZeroWhenTheyWrap)
{
    auto& ks = mc.getKillStateHandler();
    uint16_t last = 0;

    for (int i = 0; i < 65535; ++i)
    {
        last = ks.addPendingTask();
        ks.removePendingTask (last);
    }

    EXPECT_EQ (last, 65535);
    EXPECT_EQ (ks.addPendingTask(), 1);
    ks.removePendingTask (1);
    EXPECT_EQ (ks.getNumPendingTasks(), 0);
}

TEST_F (KillState, TasksBeyondTheCapacityAreNotCounted)
{
    auto& ks = mc.getKillStateHandler();
    std::vector<uint16_t> ids;

    for (int i = 0; i <= KillStateHandler::maxNumTasks; ++i)
        ids.push_back (ks.addPendingTask());

    EXPECT_EQ (ks.getNumPendingTasks(), 4095);

    // The one past the capacity was never counted: ending it ends nothing.
    ks.removePendingTask (ids.back());
    EXPECT_EQ (ks.getNumPendingTasks(), 4095);

    for (size_t i = 0; i + 1 < ids.size(); ++i)
        ks.removePendingTask (ids[i]);

    EXPECT_EQ (ks.getNumPendingTasks(), 0);
}

TEST_F (KillState, MessageThreadNeverWaitsForKilledVoices)
{
    // No further block comes: a wait of the message thread would outlast the stall time-out,
    // after which the voices count as killed (no audio runs). Its answer would then be true.
    static_assert (KillStateHandler::audioStallTimeoutMs <= 1000);

    renderEngineBlock();
    int timeout = 1000;

    EXPECT_FALSE (mc.getKillStateHandler().waitForKilledVoices (&timeout));
    EXPECT_EQ (timeout, 1000);

    renderEngineBlock();
    EXPECT_FALSE (mc.getKillStateHandler().voicesAreKilled());
}

TEST_F (KillState, DeferredWorkRunsOnTheLoadingThreadWithTheVoicesKilled)
{
    auto& ks = mc.getKillStateHandler();
    AudioThread audio (mc);
    ASSERT_TRUE (audio.waitForBlocks (2));
    synth->sounding = true;

    std::atomic<int> numRun { 0 };
    std::atomic<bool> rightThread { true }, voicesWereKilled { true };

    for (int i = 0; i < 3; ++i)
    {
        const auto handledHere = ks.deferToThread (synth.get(), [&, i] (Processor* p)
        {
            rightThread = rightThread && mc.getEngineLocks().classifyCurrentThread() == TargetThread::SampleLoadingThread;
            voicesWereKilled = voicesWereKilled && ks.getState() == KillStateHandler::VoicesKilled && ! synth->areVoicesActive();

            // The calls run in the order they were deferred.
            if (numRun.load() != i || p != synth.get())
                rightThread = false;

            numRun.fetch_add (1);
            return SafeFunctionCall::succeeded;
        }, TargetThread::SampleLoadingThread);

        EXPECT_FALSE (handledHere);
    }

    ASSERT_TRUE (waitUntil ("the three deferred calls to run", [&] { return numRun.load() == 3; }));
    EXPECT_TRUE (rightThread);
    EXPECT_TRUE (voicesWereKilled);
    EXPECT_GE (synth->numKills.load(), 1);

    // Once the last ticket has ended the voices are reset and the audio comes back.
    ASSERT_TRUE (waitUntil ("the audio to run again", [&] { return ks.getState() == KillStateHandler::Running; }));
    EXPECT_EQ (ks.getNumPendingTasks(), 0);
    EXPECT_FALSE (mc.getSampleManager().hasPendingFunction (synth.get()));
    audio.stop();
}

TEST_F (KillState, CallsForDeletedMissingOrFailingModulesDoNotStrandTheOthers)
{
    auto& ks = mc.getKillStateHandler();
    auto doomed = std::make_unique<RampSynth> (&mc);

    AudioThread audio (mc);
    ASSERT_TRUE (audio.waitForBlocks (2));

    // Holds the loading thread, so that the calls below wait in the queue together.
    LoadingThreadGate gate (mc);

    std::vector<int> order;
    std::vector<bool> loadingShown;
    std::mutex orderLock;
    auto record = [&] (int index, SafeFunctionCall::Status result)
    {
        return [&, index, result] (Processor*)
        {
            const std::lock_guard<std::mutex> sl (orderLock);
            order.push_back (index);
            loadingShown.push_back (mc.getSampleManager().isPreloading());
            return result;
        };
    };

    ASSERT_TRUE (gate.close());

    EXPECT_FALSE (ks.deferToThread (doomed.get(), record (0, SafeFunctionCall::succeeded), TargetThread::SampleLoadingThread));
    EXPECT_FALSE (ks.deferToThread (synth.get(), record (1, SafeFunctionCall::aborted), TargetThread::SampleLoadingThread));
    EXPECT_FALSE (ks.deferToThread (synth.get(), record (2, SafeFunctionCall::succeeded), TargetThread::SampleLoadingThread));
    EXPECT_TRUE (ks.deferToThread (nullptr, record (3, SafeFunctionCall::succeeded), TargetThread::SampleLoadingThread));

    EXPECT_TRUE (mc.getSampleManager().hasPendingFunction (doomed.get()));
    doomed.reset();
    gate.open();

    // The call for the deleted module and the one made without a module are dropped; the one
    // behind the failing call still runs, and the audio comes back.
    ASSERT_TRUE (waitUntil ("the audio to run again", [&] { return ks.getNumPendingTasks() == 0 && ks.getState() == KillStateHandler::Running; }));
    audio.stop();

    EXPECT_EQ (order, (std::vector<int> { 1, 2 }));
    EXPECT_EQ (loadingShown, (std::vector<bool> { true, true })) << "the interface shows the loading until the last call has run";
    EXPECT_EQ (mc.getSampleManager().getNumPendingFunctions(), 0);
    EXPECT_FALSE (mc.getSampleManager().hasPendingFunction (nullptr));
}

TEST_F (KillState, ACallThatThrowsIsReportedAndDoesNotStrandTheCallsDeferredAfterIt)
{
    auto& ks = mc.getKillStateHandler();
    auto& samples = mc.getSampleManager();
    AudioThread audio (mc);
    ASSERT_TRUE (audio.waitForBlocks (2));

    std::atomic<bool> thrown { false }, laterRan { false };

    EXPECT_FALSE (ks.deferToThread (synth.get(), [&] (Processor*) -> SafeFunctionCall::Status
    {
        thrown = true;
        throw std::runtime_error ("no memory for the samples");
    }, TargetThread::SampleLoadingThread));

    ASSERT_TRUE (waitUntil ("the throwing call to run", [&] { return thrown.load(); }));
    ASSERT_TRUE (waitUntil ("the preload state to end after the failed call", [&] { return ! samples.isPreloading(); }));
    EXPECT_EQ (samples.getNumPendingFunctions(), 0);
    EXPECT_FALSE (samples.hasPendingFunction (synth.get()));

    bool reported = false;

    mc.getConsoleHandler().takeMessages ([&reported] (const CodeHandler::ConsoleMessage& m)
    {
        reported = reported || (m.level == CodeHandler::Error && m.text.contains ("no memory for the samples"));
    });

    EXPECT_TRUE (reported);

    // Work deferred later still runs, and the audio comes back.
    EXPECT_FALSE (ks.deferToThread (synth.get(), [&] (Processor*)
    {
        laterRan = true;
        return SafeFunctionCall::succeeded;
    }, TargetThread::SampleLoadingThread));

    ASSERT_TRUE (waitUntil ("the call deferred after the failure to run", [&] { return laterRan.load(); }));
    ASSERT_TRUE (waitUntil ("the audio to run again", [&] { return ks.getNumPendingTasks() == 0 && ks.getState() == KillStateHandler::Running; }));
    EXPECT_FALSE (samples.isPreloading());
    audio.stop();
}

// A call that fails with a lock-order refusal is reported with the lock and the reason, not as
// an unknown exception (an error text is the call's own abort, see SafeFunctionCall).
TEST_F (KillState, ALockRefusalThatACallThrowsIsReportedWithItsLockAndReason)
{
    auto& ks = mc.getKillStateHandler();
    AudioThread audio (mc);
    ASSERT_TRUE (audio.waitForBlocks (2));

    ks.deferToThread (synth.get(), [] (Processor*) -> SafeFunctionCall::Status
    {
        throw LockHelpers::BadLockException (LockHelpers::Type::SampleLock, LockHelpers::BadLockException::Reason::PossibleDeadlock);
    }, TargetThread::SampleLoadingThread);

    juce::StringArray texts;
    bool failed = false;

    const auto reported = waitUntil ("the failure of the call in the console", [&]
    {
        mc.getConsoleHandler().takeMessages ([&] (const CodeHandler::ConsoleMessage& m)
        {
            texts.add (m.text);
            failed = failed || m.text.startsWith ("A loading task failed");
        });

        return failed;
    });

    ASSERT_TRUE (reported) << texts.joinIntoString (" | ");
    EXPECT_TRUE (texts.joinIntoString ("\n").contains ("A loading task failed: Error at acquiring SampleLock: PossibleDeadlock")) << texts.joinIntoString (" | ");
    ASSERT_TRUE (waitUntil ("the audio to run again", [&] { return ks.getNumPendingTasks() == 0 && ks.getState() == KillStateHandler::Running; }));
    audio.stop();
}

TEST_F (KillState, ACallWithoutAModuleNeitherRunsNorStopsTheVoicesOnAnyThread)
{
    auto& ks = mc.getKillStateHandler();
    AudioThread audio (mc);
    ASSERT_TRUE (audio.waitForBlocks (2));

    std::atomic<int> ran { 0 };
    auto work = [&ran] (Processor*) { ran.fetch_add (1); return SafeFunctionCall::succeeded; };

    for (auto target : { TargetThread::SampleLoadingThread, TargetThread::ScriptingThread })
        EXPECT_TRUE (ks.deferToThread (nullptr, work, target));

    // The voices keep sounding: nothing asked for them to be stopped.
    ASSERT_TRUE (audio.waitForBlocks (4));
    audio.stop();

    EXPECT_EQ (ran.load(), 0);
    EXPECT_EQ (ks.getState(), KillStateHandler::Running);
    EXPECT_EQ (ks.getNumPendingTasks(), 0);
    EXPECT_EQ (synth->numKills.load(), 0);
}

TEST_F (KillState, LoadingThreadThatCannotKillTheVoicesKeepsTheWork)
{
    auto& ks = mc.getKillStateHandler();
    AudioThread audio (mc);
    ASSERT_TRUE (audio.waitForBlocks (2));

    // Voices that do not stop: the loading thread's own wait for killed voices times out.
    synth->stuck = true;

    std::atomic<int> deferResult { -1 };
    std::atomic<bool> workRan { false }, ranWithVoicesKilled { false };

    struct DeferringJob : public SampleThreadPool::Job
    {
        DeferringJob (std::function<void()> f) : Job ("Deferring"), work (std::move (f)) {}
        JobStatus run() override { work(); return jobHasFinished; }
        std::function<void()> work;
    } job ([&]
    {
        deferResult = ks.deferToThread (synth.get(), [&] (Processor*)
        {
            ranWithVoicesKilled = ! synth->areVoicesActive();
            workRan = true;
            return SafeFunctionCall::succeeded;
        }, TargetThread::SampleLoadingThread) ? 1 : 0;
    });

    mc.getSampleManager().getGlobalSampleThreadPool().addJob (&job);

    // The time-out does not count as success, and the work is not dropped.
    ASSERT_TRUE (waitUntil ("the loading thread's deferral to return", [&] { return deferResult.load() != -1; }));
    EXPECT_EQ (deferResult.load(), 0);
    EXPECT_FALSE (workRan.load());

    synth->stuck = false;
    ASSERT_TRUE (waitUntil ("the kept work to run", [&] { return workRan.load(); }));
    EXPECT_TRUE (ranWithVoicesKilled.load());
    audio.stop();
}

TEST_F (KillState, AThreadThatGetsTheIdOfAnEndedAudioThreadIsNoAudioThreadUntilItsOwnCallback)
{
    auto& locks = mc.getEngineLocks();
    juce::Thread::ThreadID ended = nullptr;

    std::thread ([&]
    {
        renderEngineBlock();
        ended = juce::Thread::getCurrentThreadId();
        EXPECT_EQ (locks.classifyCurrentThread(), TargetThread::AudioThread);
    }).join();

    ASSERT_TRUE (locks.isAudioThread (ended)) << "the host's thread stays listed";

    // A thread started later may get the same id (glibc hands out the ended one's at once).
    bool reused = false;

    for (int attempt = 0; attempt < 64 && ! reused; ++attempt)
    {
        std::thread ([&]
        {
            if (juce::Thread::getCurrentThreadId() != ended)
                return;

            reused = true;
            EXPECT_EQ (locks.classifyCurrentThread(), TargetThread::UnknownThread) << "a worker with an old id";

            renderEngineBlock();
            EXPECT_EQ (locks.classifyCurrentThread(), TargetThread::AudioThread) << "its own callback makes it one";
        }).join();
    }

    if (! reused)
        GTEST_SKIP() << "no later thread got the id of the ended one";
}

namespace
{
    /** One engine that a host made: a main controller rendering a ramp generator. */
    struct RampEngine
    {
        RampEngine()
        {
            mc.setMainSynthChain (&synth);
            mc.prepareToPlay (44100.0, 512);
        }

        ~RampEngine()                  { mc.setMainSynthChain (nullptr); }

        /** One block through the callback, then the class the engine gives the calling thread. */
        TargetThread renderAndClassify()
        {
            juce::AudioBuffer<float> buffer (2, 512);
            juce::MidiBuffer midi;
            midi.ensureSize ((size_t) BlockRasterAdapter::midiRoomBytes);
            buffer.clear();
            mc.processAudioBlock (buffer, midi);
            return mc.getEngineLocks().classifyCurrentThread();
        }

        MainController mc;
        RampSynth synth { &mc };
    };

    /** A host's audio thread that lives on between the calls the test hands it, each of which
        it runs while the test waits.
    */
    class LongLivedHostThread
    {
    public:
        ~LongLivedHostThread()
        {
            run ([this] { stopping = true; });
            thread.join();
        }

        /** Runs the function on the host's thread and waits until it has returned. */
        void run (std::function<void()> f)
        {
            std::unique_lock<std::mutex> lock (mutex);
            job = std::move (f);
            changed.notify_all();
            changed.wait (lock, [this] { return job == nullptr; });
        }

    private:
        void loop()
        {
            std::unique_lock<std::mutex> lock (mutex);

            while (! stopping)
            {
                changed.wait (lock, [this] { return job != nullptr; });
                job();
                job = nullptr;
                changed.notify_all();
            }
        }

        std::mutex mutex;
        std::condition_variable changed;
        std::function<void()> job;
        bool stopping = false;
        std::thread thread { [this] { loop(); } };
    };
}

TEST (KillStateHostThread, TheHostsAudioThreadIsTheAudioThreadOfEveryEngineItRenders)
{
    // A large session: more instances on the host's one audio thread than any fixed count of
    // registrations that a thread could keep for itself.
    constexpr int numEngines = 40;
    LongLivedHostThread host;
    std::vector<std::unique_ptr<RampEngine>> engines;

    for (int i = 0; i < numEngines; ++i)
        engines.push_back (std::make_unique<RampEngine>());

    for (int i = 0; i < numEngines; ++i)
    {
        auto thread = TargetThread::UnknownThread;
        host.run ([&] { thread = engines[(size_t) i]->renderAndClassify(); });
        EXPECT_EQ (thread, TargetThread::AudioThread) << "engine " << i;
    }

    // Each engine still knows the thread after the others rendered on it.
    auto first = TargetThread::UnknownThread;
    host.run ([&] { first = engines.front()->renderAndClassify(); });
    EXPECT_EQ (first, TargetThread::AudioThread);
}

TEST_F (KillState, HostThatStopsCallingCountsAsNotRunning)
{
    auto& ks = mc.getKillStateHandler();
    renderEngineBlock();
    EXPECT_TRUE (ks.isAudioRunning());

    juce::Thread::sleep ((int) KillStateHandler::audioStallTimeoutMs + 100);
    EXPECT_FALSE (ks.isAudioRunning());

    bool ran = false;
    EXPECT_TRUE (ks.deferToThread (synth.get(), [&ran] (Processor*) { ran = true; return SafeFunctionCall::succeeded; },
                                   TargetThread::SampleLoadingThread));
    EXPECT_TRUE (ran);

    renderEngineBlock();
    EXPECT_TRUE (ks.isAudioRunning());
}

TEST_F (KillState, WorkForOtherThreadsIsDroppedWhileAudioRuns)
{
    renderEngineBlock();
    bool ran = false;

    EXPECT_FALSE (mc.getKillStateHandler().deferToThread (synth.get(), [&ran] (Processor*) { ran = true; return SafeFunctionCall::succeeded; },
                                                          TargetThread::AudioThread));
    EXPECT_FALSE (ran);
    EXPECT_EQ (mc.getKillStateHandler().getNumPendingTasks(), 0);
}

TEST_F (KillState, ShuttingDownLetsTheVoicesDieOutThenShutsTheEngineDown)
{
    auto& ks = mc.getKillStateHandler();
    renderEngineBlock();
    synth->sounding = true;
    synth->fadeBlocksLeft = 0;

    ks.setShuttingDown();
    EXPECT_FALSE (isSilent (renderEngineBlock()));
    EXPECT_EQ (synth->numKills.load(), 0);

    synth->sounding = false;
    EXPECT_TRUE (isSilent (renderEngineBlock()));
    EXPECT_EQ (ks.getState(), KillStateHandler::ShutDown);
    EXPECT_FALSE (mc.getJavascriptThreadPool().isActive());
    EXPECT_TRUE (isSilent (renderEngineBlock()));
}

TEST (KillStateHandlerNames, OperationNames)
{
    struct Case { int code; const char* name; };

    for (const auto& c : { Case { 7, "Processor insertion" }, Case { 8, "Processor destructor" }, Case { 9, "ValueTree operation" },
                           Case { 10, "Sample creation" }, Case { 11, "Sample deletion" }, Case { 12, "Iterator creation" },
                           Case { 13, "Script compilation" }, Case { 6, "" }, Case { 14, "" } })
        EXPECT_EQ (KillStateHandler::getOperationName (c.code), juce::String (c.name)) << c.code;
}

} // namespace kobu::test
