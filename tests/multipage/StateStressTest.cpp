// The dialog state's value object shared by the message thread and the "Tasks" thread: jobs
// read, expand and write values while the message thread writes them undoably. Everything goes
// through the state lock, so the ThreadSanitizer build reports no race.

#include "multipage/State.h"
#include "multipage/UndoableVarAction.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace kobu::multipage::test
{

namespace
{
    /** Reads and writes the value object many times from the job thread. */
    struct ValueChurnJob : public State::Job
    {
        ValueChurnJob (State& s, int i) : State::Job (s, {}), index (i) {}

        juce::Result run() override
        {
            for (int i = 0; i < 400 && ! state.threadShouldExit(); ++i)
            {
                state.setGlobalProperty ("job" + juce::String (index), i);
                const auto text = factory::expandStateVariables ("$typed/$job" + juce::String (index), &state);

                if (text.isEmpty())
                    return juce::Result::fail ("empty expansion");

                progressSlot() = i / 400.0;
                state.getGlobalProperty ("typed");
            }

            return juce::Result::ok();
        }

        int index;
    };
}

TEST (MultipageStateStress, JobsAndMessageThreadShareTheValueObject)
{
    State::Ptr state (new State ({}));
    juce::UndoManager undo;
    std::atomic<int> finishedJobs { 0 };

    juce::ReferenceCountedArray<State::Job> jobs;

    for (int i = 0; i < 8; ++i)
    {
        jobs.add (new ValueChurnJob (*state, i));
        state->addJob (State::Job::Ptr (jobs.getLast()));
    }

    // The message thread types into the same object while the jobs run.
    for (int i = 0; i < 2000 && state->getNumPendingJobs() > 0; ++i)
    {
        undo.beginNewTransaction();
        undo.perform (new UndoableVarAction (state->globalState, "typed", "text" + juce::String (i), &state->getStateLock()));

        if (i % 3 == 0)
            undo.undo();

        if (i % 50 == 0)
            kobu::test::dispatchPendingMessages();
    }

    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("every job to finish", [&]
    {
        finishedJobs = 0;

        for (auto* j : jobs)
            finishedJobs += state->isFinished (j) ? 1 : 0;

        return finishedJobs.load() == jobs.size();
    }));

    for (int i = 0; i < 8; ++i)
        EXPECT_EQ ((int) state->getGlobalProperty ("job" + juce::String (i)), 399);

    state->shutDown();
}

TEST (MultipageStateStress, ShuttingDownWhileJobsRunLosesNothingAndKillsNothing)
{
    for (int round = 0; round < 5; ++round)
    {
        State::Ptr state (new State ({}));

        for (int i = 0; i < 4; ++i)
            state->addJob (State::Job::Ptr (new ValueChurnJob (*state, i)));

        state->shutDown();
        EXPECT_FALSE (state->isThreadRunning());
        EXPECT_EQ (state->getNumPendingJobs(), 0);
        EXPECT_EQ (state->getCurrentJob(), nullptr);
    }
}

TEST (MultipageStateStress, AFinishStepDeliveredWhileTheStateIsDestroyedElsewhereLeavesItAlone)
{
    // A queue that has run posts its finish step to the message thread. The last reference to
    // the state goes on another thread first, and the step is delivered while that thread is
    // inside the state's destructor (held there by an object of its script engine).
    struct QuickJob : public State::Job
    {
        explicit QuickJob (State& s) : State::Job (s, {}) {}
        juce::Result run() override { return juce::Result::ok(); }
    };

    // Relaxed on purpose: the two threads meet only where the state itself makes them meet.
    struct Handshake
    {
        std::atomic<bool> destroying { false }, delivered { false };
    };

    struct DestroyProbe : public juce::DynamicObject
    {
        explicit DestroyProbe (Handshake& h) : handshake (h) {}

        ~DestroyProbe() override
        {
            handshake.destroying.store (true, std::memory_order_relaxed);
            const auto giveUp = juce::Time::getMillisecondCounter() + 5000;

            while (! handshake.delivered.load (std::memory_order_relaxed) && juce::Time::getMillisecondCounter() < giveUp)
                std::this_thread::yield();
        }

        Handshake& handshake;
    };

    for (int round = 0; round < 20; ++round)
    {
        Handshake handshake;
        State::Ptr state (new State ({}));
        state->createJavascriptEngine().registerNativeObject ("probe", new DestroyProbe (handshake));

        State::Job::Ptr job (new QuickJob (*state));
        state->addJob (job);

        ASSERT_TRUE (kobu::test::waitUntil ("the job loop to end", [&] { return state->isFinished (job.get()) && ! state->isThreadRunning(); }))
            << "round " << round;

        job = nullptr;
        std::thread releaser ([s = std::move (state)]() mutable { s = nullptr; });

        const auto inDestructor = kobu::test::waitUntil ("the state's destructor", [&] { return handshake.destroying.load (std::memory_order_relaxed); });

        kobu::test::dispatchPendingMessages();
        handshake.delivered.store (true, std::memory_order_relaxed);
        releaser.join();
        kobu::test::dispatchPendingMessages();

        ASSERT_TRUE (inDestructor) << "round " << round;
    }
}

} // namespace kobu::multipage::test
