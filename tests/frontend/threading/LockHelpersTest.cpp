/*
 * Drives the engine's lock bookkeeping with real threads and checks which requests are granted,
 * refused or made to wait. Most tests use a fixture that registers a new thread under a chosen
 * class, runs a function on it, unregisters it and joins. Requests go through scoped lock objects,
 * and the outcome is read both from the object (held, refused, reason) and from the per-kind
 * holder record in the shared locks object. Tests that need two threads inside their locks at once
 * start plain threads and order them with atomic flags. The last tests cover thread
 * classification, the audio thread list, the name texts and the recursive mutex on its own.
 */
#include <gtest/gtest.h>

#include "update/threading/EngineLocks.h"
#include "support/MessageLoop.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

using kobu::EngineLocks;
using kobu::LockHelpers;
using kobu::TargetThread;

using LockType = LockHelpers::Type;
using Reason = LockHelpers::BadLockException::Reason;

namespace kobu
{
    // Readable failure messages for thread classes.
    static void PrintTo (TargetThread threadClass, std::ostream* os)
    {
        *os << getTargetThreadName (threadClass) << " (" << (int) threadClass << ")";
    }
}

namespace engine_locks_test
{

/** An engine's locks with a sample lock and a script lock provided, as their owners would. */
struct EngineLocksFixture : public ::testing::Test
{
    // Only the sample and script mutexes are handed in. The tests also take the iterator and audio
    // kinds, which work here without any such call.
    EngineLocksFixture()
    {
        locks.setSampleLock (&sampleLock);
        locks.setScriptLock (&scriptLock);
    }

    /** Runs the function on a new thread registered as the given class, and waits for it. */
    void runOnThread (TargetThread threadClass, const std::function<void()>& f)
    {
        // The lambda captures by reference, including the caller's function. That holds because
        // the thread is joined before this method returns, which also lets callers read results
        // the function wrote to plain variables.
        std::thread t ([&]
        {
            // Must be read on the new thread itself, since registration and the later clean-up
            // both go by this id.
            const auto id = juce::Thread::getCurrentThreadId();

            // Any class not listed here, such as UnknownThread, registers nothing, so the thread
            // is then classified as unknown.
            switch (threadClass)
            {
                case TargetThread::AudioThread:          locks.addAudioThread (id); break;
                case TargetThread::SampleLoadingThread:  locks.setSampleLoadingThread (id); break;
                case TargetThread::ScriptingThread:      locks.setScriptingThread (id); break;
                default: break;
            }

            // A fatal gtest assertion inside the function returns from that function only, so the
            // unregistering below still runs.
            f();

            // Thread ids are reused once a thread has ended: forget this one.
            locks.removeAudioThread (id);

            // The slot is cleared only if it still names this thread, so a registration that the
            // function made for another thread survives.
            if (locks.getSampleLoadingThread() == id)
                locks.setSampleLoadingThread (nullptr);

            if (locks.getScriptingThread() == id)
                locks.setScriptingThread (nullptr);
        });

        t.join();
    }

    /** Takes the kinds in order, then asks for the requested one; answers the refusal, if any,
        and whether the requested kind was held afterwards.
    */
    struct Attempt
    {
        // Empty when the request was not refused.
        std::optional<LockHelpers::BadLockException> refusal;
        bool requestedKindWasRecorded = false;
    };

    // The held kinds must themselves be grantable in the given order, because a refusal among them
    // is not reported. The requested lock is declared after the outer ones and so is released
    // before them.
    Attempt tryLocks (const std::vector<LockType>& held, LockType requested)
    {
        Attempt result;
        std::vector<std::unique_ptr<LockHelpers::ScopedLock>> outer;

        for (auto type : held)
            outer.push_back (std::make_unique<LockHelpers::ScopedLock> (locks, type));

        // A refused scoped lock throws nothing: it holds nothing and says why.
        const LockHelpers::ScopedLock sl (locks, requested);
        // Has to be asked while the scoped lock still exists. It answers for the thread and the
        // kind, not for this one object, so it is also true when an outer lock already holds the
        // kind.
        result.requestedKindWasRecorded = locks.currentThreadHoldsLock (requested);

        if (sl.isRefused())
        {
            result.refusal = sl.getRefusal();
            // Refused and holding are mutually exclusive: a refused object has nothing to unlock
            // when it leaves its scope.
            EXPECT_FALSE (sl.holdsLock());
        }

        return result;
    }

    // Declared before the locks object, which is given their addresses: members are destroyed in
    // reverse order, so the mutexes outlive the object that refers to them.
    kobu::RecursivePriorityMutex sampleLock, scriptLock;
    EngineLocks locks;
};

// One row of the lock order table: a thread of the given class takes the held kinds from left to
// right, then asks for the requested one. An empty expected refusal means that the request must be
// granted.
struct OrderCase
{
    const char* description;
    TargetThread thread;
    std::vector<LockType> held;
    LockType requested;
    std::optional<Reason> expectedRefusal;
};

} // namespace engine_locks_test

using EngineLocksTest = engine_locks_test::EngineLocksFixture;
using engine_locks_test::OrderCase;

//==============================================================================
TEST_F (EngineLocksTest, LockOrderIsEnforcedAcrossRealThreads)
{
    // Together the rows describe the order: script outermost, then sample or iterator, then audio.
    // Sample and iterator exclude each other, with a different reason for each direction: iterator
    // requested under sample gives SampleLockWhileIterating, sample requested under iterator gives
    // PossibleDeadlock. Iterator inside audio is the one granted step that goes against the order.
    const std::vector<OrderCase> cases =
    {
        { "script thread holding the audio lock asks for the script lock",
          TargetThread::ScriptingThread, { LockType::AudioLock }, LockType::ScriptLock, Reason::PossibleDeadlock },
        { "sample thread holding the sample lock asks for the iterator lock",
          TargetThread::SampleLoadingThread, { LockType::SampleLock }, LockType::IteratorLock, Reason::SampleLockWhileIterating },
        { "a thread holding the iterator lock asks for the sample lock",
          TargetThread::UnknownThread, { LockType::IteratorLock }, LockType::SampleLock, Reason::PossibleDeadlock },
        { "a thread holding the audio lock asks for the sample lock",
          TargetThread::AudioThread, { LockType::AudioLock }, LockType::SampleLock, Reason::PossibleDeadlock },
        { "a worker asks for the message lock",
          TargetThread::UnknownThread, {}, LockType::MessageLock, Reason::WhyULockMessageThread },
        { "a thread holding the audio lock may take the iterator lock",
          TargetThread::AudioThread, { LockType::AudioLock }, LockType::IteratorLock, std::nullopt },
        { "script, sample and audio lock, outermost first",
          TargetThread::ScriptingThread, { LockType::ScriptLock, LockType::SampleLock }, LockType::AudioLock, std::nullopt },
        { "script, iterator and audio lock, outermost first",
          TargetThread::ScriptingThread, { LockType::ScriptLock, LockType::IteratorLock }, LockType::AudioLock, std::nullopt },
        { "a thread holding the script and sample locks asks for the iterator lock",
          TargetThread::UnknownThread, { LockType::ScriptLock, LockType::SampleLock }, LockType::IteratorLock, Reason::SampleLockWhileIterating },
        { "a kind may be skipped",
          TargetThread::SampleLoadingThread, { LockType::SampleLock }, LockType::AudioLock, std::nullopt },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);

        Attempt attempt;
        // For the first row this starts a thread registered as the scripting thread, which takes
        // the audio lock, asks for the script lock and brings back PossibleDeadlock. The
        // assignment is complete once the call returns, since the thread has been joined.
        runOnThread (c.thread, [&] { attempt = tryLocks (c.held, c.requested); });

        if (c.expectedRefusal.has_value())
        {
            // Fatal because the next lines dereference the optional. A failure here ends the whole
            // test, so later rows are not run.
            ASSERT_TRUE (attempt.refusal.has_value());
            EXPECT_EQ (attempt.refusal->type, c.requested);
            EXPECT_EQ (attempt.refusal->reason, *c.expectedRefusal);
            EXPECT_FALSE (attempt.requestedKindWasRecorded);
        }
        else
        {
            EXPECT_FALSE (attempt.refusal.has_value());
            EXPECT_TRUE (attempt.requestedKindWasRecorded);
        }

        // Whatever happened, every kind is free again once the thread has left its locks.
        for (int k = 0; k < LockHelpers::numLockTypes; ++k)
            EXPECT_EQ (locks.getLockHolder ((LockType) k), TargetThread::Free) << LockHelpers::getLockName ((LockType) k);
    }
}

TEST_F (EngineLocksTest, RefusedRequestLeavesTheMutexFree)
{
    std::atomic<bool> refused { false };

    runOnThread (TargetThread::ScriptingThread, [&]
    {
        // Stays held until the end of the lambda, so the script request below breaks the order and
        // is refused with nobody else competing for that mutex.
        LockHelpers::ScopedLock audio (locks, LockType::AudioLock);

        {
            const LockHelpers::ScopedLock script (locks, LockType::ScriptLock);
            refused = script.isRefused() && ! script.holdsLock();
        }

        // Another thread can take the script lock at once: the refused request locked nothing.
        std::thread other ([&] { EXPECT_TRUE (scriptLock.tryEnter()); scriptLock.exit(); });
        // Joined inside the lambda, so the other thread makes its attempt while this one still
        // holds the audio lock.
        other.join();
    });

    EXPECT_TRUE (refused.load());
}

TEST_F (EngineLocksTest, MessageLockIsNeverGrantedOnTheMessageThread)
{
    // The rest depends on the test running on the message thread. A worker asking for the same
    // kind gets another reason, WhyULockMessageThread.
    ASSERT_TRUE (EngineLocks::isMessageThread());

    // Nothing is held beforehand, so the refusal comes from the kind and the calling thread alone
    // and not from the lock order.
    const auto attempt = tryLocks ({}, LockType::MessageLock);

    ASSERT_TRUE (attempt.refusal.has_value());
    EXPECT_EQ (attempt.refusal->reason, Reason::LockedBySameThread);
    EXPECT_EQ (locks.getLockHolder (LockType::MessageLock), TargetThread::Free);
}

TEST_F (EngineLocksTest, ThreadHoldingTheMessageManagerLockIsRefused)
{
    std::atomic<bool> finished { false };
    // A plain optional is enough: the worker writes it and the test reads it only after the join.
    std::optional<LockHelpers::BadLockException> refusal;

    std::thread worker ([&]
    {
        {
            // Blocks until the message thread lets the worker in, and holds the message thread up
            // until the scope ends. The flag is set after that scope, when the lock has been given
            // back.
            const juce::MessageManagerLock mml;
            // An unregistered thread may otherwise take a free audio lock, so the message manager
            // lock is the only ground for this refusal.
            const LockHelpers::ScopedLock sl (locks, LockType::AudioLock);

            if (sl.isRefused())
                refusal = sl.getRefusal();

            EXPECT_FALSE (sl.holdsLock());
        }

        finished = true;
    });

    // The worker's message manager lock needs the message thread to answer it.
    EXPECT_TRUE (kobu::test::runMessageLoopUntil ("the worker to finish", [&] { return finished.load(); }));
    // Must come after the message loop has run. Joining first would block the message thread that
    // the worker is waiting for, and neither would go on.
    worker.join();

    ASSERT_TRUE (refusal.has_value());
    EXPECT_EQ (refusal->reason, Reason::MessageThreadIsLocked);
    EXPECT_EQ (refusal->getErrorMessage(), "Error at acquiring AudioLock: MessageThreadIsLocked");
}

TEST_F (EngineLocksTest, AThreadThatTakesTheMessageManagerOverIsTheMessageThreadForTheLocks)
{
    // Inside a plug-in the wrappers hand the message manager to the host's interface thread
    // after the engine was made (the VST3 editor's attach, the LV2 interface): that thread is
    // the message thread from then on and may take every kind; the former one is not.
    std::atomic<bool> handedOver { false }, checked { false };
    // These results are written by the host thread and read after its join, so only the two
    // hand-over flags need to be atomic.
    bool hostIsMessageThread = false;
    TargetThread hostClass = TargetThread::Free;
    Attempt hostAttempt;

    std::thread hostInterfaceThread ([&]
    {
        // Changes the process-wide message manager, not just something in this fixture, which is
        // why the test takes the role back after the join.
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        hostIsMessageThread = EngineLocks::isMessageThread();
        hostClass = locks.classifyCurrentThread();
        hostAttempt = tryLocks ({}, LockType::IteratorLock);
        handedOver = true;

        // Keeps the host thread alive, and with it the message thread role, until the test's
        // thread has classified itself as the former one.
        EXPECT_TRUE (kobu::test::waitUntil ("the test's thread to look", [&] { return checked.load(); }));
    });

    EXPECT_TRUE (kobu::test::waitUntil ("the message manager to be handed over", [&] { return handedOver.load(); }));
    // Stored first and checked further down, so that the host thread is let go and the role
    // restored whatever the values are.
    const auto formerIsMessageThread = EngineLocks::isMessageThread();
    const auto formerClass = locks.classifyCurrentThread();
    checked = true;
    hostInterfaceThread.join();
    // Other tests expect to run on the message thread, so the role has to be back before this one
    // ends.
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();

    EXPECT_TRUE (hostIsMessageThread);
    EXPECT_EQ (hostClass, TargetThread::MessageThread);
    // The streamed message is evaluated only when the expectation fails, which is exactly when the
    // optional has a value to dereference.
    EXPECT_FALSE (hostAttempt.refusal.has_value()) << hostAttempt.refusal->getErrorMessage();
    EXPECT_TRUE (hostAttempt.requestedKindWasRecorded);

    EXPECT_FALSE (formerIsMessageThread);
    EXPECT_EQ (formerClass, TargetThread::UnknownThread);
    EXPECT_TRUE (EngineLocks::isMessageThread()) << "the test's thread again";
}

TEST_F (EngineLocksTest, NestedLockOfAHeldKindLocksNothingAndOuterFreesIt)
{
    runOnThread (TargetThread::SampleLoadingThread, [&]
    {
        {
            LockHelpers::ScopedLock outer (locks, LockType::SampleLock);
            EXPECT_TRUE (outer.holdsLock());

            {
                LockHelpers::ScopedLock inner (locks, LockType::SampleLock);
                // holdsLock tells whether this object did the locking and must undo it, not
                // whether the thread has the kind. The inner object is therefore false although
                // the thread holds the sample lock through the outer one.
                EXPECT_FALSE (inner.holdsLock());
            }

            // Asked after the inner object is gone: its destructor must neither unlock the mutex
            // nor clear the outer object's record.
            EXPECT_EQ (locks.getLockHolder (LockType::SampleLock), TargetThread::SampleLoadingThread);
            EXPECT_TRUE (locks.currentThreadHoldsLock (LockType::SampleLock));
        }

        EXPECT_EQ (locks.getLockHolder (LockType::SampleLock), TargetThread::Free);
        EXPECT_FALSE (locks.currentThreadHoldsLock (LockType::SampleLock));
    });
}

TEST_F (EngineLocksTest, DisabledScopedLockTakesNothing)
{
    // The third argument switches the lock off. The kind is free and would be granted here, so
    // nothing but that argument keeps it from being taken.
    LockHelpers::ScopedLock sl (locks, LockType::AudioLock, false);

    EXPECT_FALSE (sl.holdsLock());
    EXPECT_EQ (locks.getLockHolder (LockType::AudioLock), TargetThread::Free);
}

TEST_F (EngineLocksTest, KindWhoseOwnerProvidedNoMutexLocksNothing)
{
    // A fresh object without the fixture's mutexes. The fixture's own locks object would grant the
    // sample lock.
    EngineLocks bare;
    LockHelpers::ScopedLock sl (bare, LockType::SampleLock);

    EXPECT_FALSE (sl.holdsLock());
    EXPECT_EQ (bare.getLockHolder (LockType::SampleLock), TargetThread::Free);
}

// The single attempt of the audio thread: it never waits and never throws, it fails where a
// scoped lock would wait or be refused, and when it locks it is the recorded holder, so that
// nested scoped locks of the kind re-enter.
TEST_F (EngineLocksTest, TryLockNeverWaitsAndRecordsItsHolder)
{
    struct Case
    {
        const char* description;
        std::vector<LockType> held;
        LockType requested;
        // Says whether the attempt reports locked. A re-entered kind counts as locked here,
        // although a nested scoped lock of a held kind reports that it holds nothing.
        bool expectLocked;
    };

    const std::vector<Case> cases =
    {
        { "free kind",                           {},                      LockType::AudioLock,    true },
        { "held kind re-enters",                 { LockType::AudioLock }, LockType::AudioLock,    true },
        { "iterator lock inside the audio lock", { LockType::AudioLock }, LockType::IteratorLock, true },
        { "kind below a held one",               { LockType::AudioLock }, LockType::SampleLock,   false },
        { "iterator lock under the sample lock", { LockType::SampleLock }, LockType::IteratorLock, false },
        { "message lock",                        {},                      LockType::MessageLock,  false },
    };

    for (const auto& c : cases)
    {
        runOnThread (TargetThread::AudioThread, [&]
        {
            std::vector<std::unique_ptr<LockHelpers::ScopedLock>> outer;

            for (auto type : c.held)
                outer.push_back (std::make_unique<LockHelpers::ScopedLock> (locks, type));

            // Declared after the outer locks, so it is released before them. In the row with the
            // audio lock held and the sample lock requested it must fail although the sample mutex
            // is free: the order alone decides.
            LockHelpers::ScopedTryLock attempt (locks, c.requested);
            EXPECT_EQ (attempt.isLocked(), c.expectLocked) << c.description;

            if (c.expectLocked)
            {
                EXPECT_TRUE (locks.currentThreadHoldsLock (c.requested)) << c.description;

                // The kind is already recorded for this thread, by the attempt or by an outer
                // lock, so this object finds it held and does no locking of its own.
                LockHelpers::ScopedLock nested (locks, c.requested);
                EXPECT_FALSE (nested.holdsLock()) << c.description << ": a nested lock re-enters";
            }
        });

        for (auto type : { LockType::SampleLock, LockType::IteratorLock, LockType::AudioLock })
            EXPECT_EQ (locks.getLockHolder (type), TargetThread::Free) << c.description;
    }

    // Held by another thread: the attempt fails at once and leaves the holder's record alone.
    std::atomic<bool> holding { false }, release { false };

    // Not registered under any class, so the holder record shows UnknownThread. That keeps it
    // apart from the audio thread which makes the attempt.
    std::thread holder ([&]
    {
        LockHelpers::ScopedLock sl (locks, LockType::AudioLock);
        holding = true;

        // Keeps the lock held until the main thread has made its checks. Until the flag is set,
        // the join below could not return.
        while (! release.load())
            std::this_thread::yield();
    });

    EXPECT_TRUE (kobu::test::waitUntil ("the other thread to hold the audio lock", [&] { return holding.load(); }));

    runOnThread (TargetThread::AudioThread, [&]
    {
        LockHelpers::ScopedTryLock attempt (locks, LockType::AudioLock);
        EXPECT_FALSE (attempt.isLocked());
        EXPECT_FALSE (attempt.holdsLock());
        EXPECT_FALSE (locks.currentThreadHoldsLock (LockType::AudioLock));
    });

    // Would read AudioThread if the failed attempt had written itself into the record, or Free if
    // it had cleared it.
    EXPECT_EQ (locks.getLockHolder (LockType::AudioLock), TargetThread::UnknownThread);

    release = true;
    holder.join();
    EXPECT_EQ (locks.getLockHolder (LockType::AudioLock), TargetThread::Free);
}

// Two threads of one class are one holder to the class records; the second must still wait
// for the first instead of passing as if it already held the lock.
TEST_F (EngineLocksTest, SecondThreadOfTheSameClassWaitsForTheHolder)
{
    std::atomic<bool> secondIsAsking { false }, firstReleased { false };
    std::atomic<bool> secondSawFirstReleased { false };

    // Neither this thread nor the second is registered, so both are classified as UnknownThread
    // and look alike in the class records.
    std::thread first ([&]
    {
        LockHelpers::ScopedLock sl (locks, LockType::AudioLock);
        EXPECT_TRUE (kobu::test::waitUntil ("the second thread to ask for the lock", [&] { return secondIsAsking.load(); }));

        // A moment for the second thread to get from its flag into the lock: a lock that let
        // it pass would let it see the flag below unset. On a slow machine the check is weaker,
        // never wrong.
        std::this_thread::sleep_for (std::chrono::milliseconds (30));
        // Set while the lock is still held, since the scoped lock is released only at the end of
        // the lambda. A second thread that really waited must therefore find it true.
        firstReleased = true;
    });

    std::thread second ([&]
    {
        // Without this wait the second thread could take the lock first, and the test would say
        // nothing about waiting.
        EXPECT_TRUE (kobu::test::waitUntil ("the first thread to hold the lock",
                                            [&] { return locks.getLockHolder (LockType::AudioLock) != TargetThread::Free; }));

        secondIsAsking = true;
        LockHelpers::ScopedLock sl (locks, LockType::AudioLock);
        // Read straight after the lock is obtained. False would mean that the second thread got
        // through while the first still held the mutex.
        secondSawFirstReleased = firstReleased.load();
        // Shows that the second thread locked for itself and was not treated as a nested request
        // of the same holder.
        EXPECT_TRUE (sl.holdsLock());
    });

    first.join();
    second.join();

    EXPECT_TRUE (secondSawFirstReleased.load());
}

// The IteratorLock and the AudioLock may be taken in either order. When one thread holds the
// iterator lock and waits for the audio lock while another holds the audio lock and asks for
// the iterator lock, the second is refused instead of both waiting forever.
TEST_F (EngineLocksTest, CrossedIteratorAndAudioLocksAreRefusedInsteadOfDeadlocking)
{
    std::atomic<bool> iteratorHeld { false }, audioHeld { false };
    std::atomic<bool> firstGotAudio { false }, secondFinished { false };
    std::optional<LockHelpers::BadLockException> refusal;

    std::thread first ([&]
    {
        LockHelpers::ScopedLock iterator (locks, LockType::IteratorLock);
        iteratorHeld = true;
        // Each thread waits here until the other has its first lock, so both locks are held before
        // either thread asks for its second one.
        EXPECT_TRUE (kobu::test::waitUntil ("the other thread to hold the audio lock", [&] { return audioHeld.load(); }));

        // Can be granted only after the second thread has given up the audio lock, which it does
        // once its iterator request has been refused and its scope ends.
        LockHelpers::ScopedLock audio (locks, LockType::AudioLock);
        firstGotAudio = true;
    });

    std::thread second ([&]
    {
        {
            LockHelpers::ScopedLock audio (locks, LockType::AudioLock);
            audioHeld = true;
            EXPECT_TRUE (kobu::test::waitUntil ("the other thread to hold the iterator lock", [&] { return iteratorHeld.load(); }));

            // The refusal is what breaks the cycle. Waiting here would keep the audio lock held
            // while the first thread waits for it with the iterator lock in hand.
            const LockHelpers::ScopedLock iterator (locks, LockType::IteratorLock);

            if (iterator.isRefused())
                refusal = iterator.getRefusal();
        }

        // Set outside the scope, so the audio lock has already been released when this thread
        // reports that it is done.
        secondFinished = true;
    });

    if (const auto result = kobu::test::waitUntil ("both threads to finish", [&] { return firstGotAudio.load() && secondFinished.load(); }); ! result)
    {
        // Deadlocked: the threads can neither be joined nor stopped.
        first.detach();
        // Destroying a std::thread that is still joinable ends the process, so both have to be
        // detached before the early return that FAIL makes.
        second.detach();
        FAIL() << "the crossed locks deadlocked: " << result.message();
    }

    first.join();
    second.join();

    ASSERT_TRUE (refusal.has_value());
    EXPECT_EQ (refusal->type, LockType::IteratorLock);
    EXPECT_EQ (refusal->reason, Reason::PossibleDeadlock);
}

//==============================================================================
TEST_F (EngineLocksTest, ThreadsAreClassifiedByRegistration)
{
    // Nothing was registered for this thread: the message thread is recognised without an entry in
    // the locks object.
    EXPECT_EQ (locks.classifyCurrentThread(), TargetThread::MessageThread);

    runOnThread (TargetThread::UnknownThread, [&] { EXPECT_EQ (locks.classifyCurrentThread(), TargetThread::UnknownThread); });
    runOnThread (TargetThread::SampleLoadingThread, [&] { EXPECT_EQ (locks.classifyCurrentThread(), TargetThread::SampleLoadingThread); });
    runOnThread (TargetThread::ScriptingThread, [&] { EXPECT_EQ (locks.classifyCurrentThread(), TargetThread::ScriptingThread); });

    // The audio-thread list is tested first, so a registered export thread classifies as an
    // audio thread whatever else it is.
    runOnThread (TargetThread::ScriptingThread, [&]
    {
        // The thread is now registered twice, as the scripting thread by the helper and as the
        // export thread here, and the audio class wins.
        locks.setExportThread (juce::Thread::getCurrentThreadId());
        EXPECT_EQ (locks.classifyCurrentThread(), TargetThread::AudioThread);

        // Passing null takes the export thread out of the audio list. The scripting registration
        // was never touched, so it decides the class again.
        locks.setExportThread (nullptr);
        EXPECT_EQ (locks.classifyCurrentThread(), TargetThread::ScriptingThread);
    });
}

TEST_F (EngineLocksTest, AudioThreadListHoldsAtMost31AndReplacesTheExportThread)
{
    // Builds distinct non-null ids that belong to no running thread, spaced 16 apart: index 3
    // gives 0x1000 + 48 = 0x1030. They serve purely as values to store and compare.
    auto fakeId = [] (int i) { return (juce::Thread::ThreadID) (juce::pointer_sized_int) (0x1000 + 16 * i); };

    for (int i = 0; i < EngineLocks::maxAudioThreads; ++i)
        EXPECT_TRUE (locks.addAudioThread (fakeId (i)));

    // The list is full by now, yet an id that is already in it is accepted without taking a second
    // place. Only a new id fails, as the next line shows.
    EXPECT_TRUE (locks.addAudioThread (fakeId (3)));  // already there
    EXPECT_FALSE (locks.addAudioThread (fakeId (40)));
    EXPECT_EQ (locks.getNumAudioThreads(), 31);
    EXPECT_FALSE (locks.isAudioThread (fakeId (40)));

    locks.removeAudioThread (fakeId (0));
    EXPECT_EQ (locks.getNumAudioThreads(), 30);

    // Removing the first entry must not lose any other: indices 1 to 30 are all still found.
    for (int i = 1; i < EngineLocks::maxAudioThreads; ++i)
        EXPECT_TRUE (locks.isAudioThread (fakeId (i))) << i;

    // Takes the place that was just freed, which brings the count from 30 back to 31.
    locks.setExportThread (fakeId (50));
    EXPECT_TRUE (locks.isAudioThread (fakeId (50)));

    // The list is full again, but the former export thread leaves as the new one enters, so the
    // change succeeds and the count stays at 31.
    locks.setExportThread (fakeId (51));
    EXPECT_FALSE (locks.isAudioThread (fakeId (50)));
    EXPECT_TRUE (locks.isAudioThread (fakeId (51)));
    EXPECT_EQ (locks.getNumAudioThreads(), 31);
}

TEST (LockNames, KindsReasonsAndThreadClassesUseTheSystemsTexts)
{
    EXPECT_STREQ (LockHelpers::getLockName (LockType::MessageLock), "MessageLock");
    EXPECT_STREQ (LockHelpers::getLockName (LockType::IteratorLock), "IteratorLock");

    const LockHelpers::BadLockException e (LockType::ScriptLock, Reason::PossibleDeadlock);
    EXPECT_EQ (e.getErrorMessage(), "Error at acquiring ScriptLock: PossibleDeadlock");
    EXPECT_STREQ (LockHelpers::BadLockException::getReasonName (Reason::WhyULockMessageThread), "WhyULockMessageThread");

    // The names are not unique: the audio and export classes share one text, and the
    // numTargetThreads end marker reads like an unknown thread. A class can therefore not be told
    // from its name alone.
    const std::pair<TargetThread, const char*> names[] =
    {
        { TargetThread::MessageThread,       "Message Thread" },
        { TargetThread::SampleLoadingThread, "Sample Thread" },
        { TargetThread::AudioThread,         "Audio Thread" },
        { TargetThread::AudioExportThread,   "Audio Thread" },
        { TargetThread::ScriptingThread,     "Scripting Thread" },
        { TargetThread::numTargetThreads,    "Unknown Thread" },
        { TargetThread::UnknownThread,       "Unknown Thread" },
        { TargetThread::Free,                "Free (unlocked)" },
    };

    for (const auto& [threadClass, name] : names)
        EXPECT_STREQ (kobu::getTargetThreadName (threadClass), name);

    static_assert (sizeof (LockHelpers::BadLockException) == 8, "two 32-bit values");
}

TEST (RecursivePriorityMutex, IsRecursiveAndExcludesOtherThreads)
{
    kobu::RecursivePriorityMutex m;

    m.enter();
    // The owner gets in a second time, so the mutex is now entered twice and needs two exits.
    EXPECT_TRUE (m.tryEnter());

    // Has to run on another thread, because a further attempt by the owner would simply succeed.
    std::thread other ([&] { EXPECT_FALSE (m.tryEnter()); });
    other.join();

    // One exit for the enter and one for the successful tryEnter. With only one of them the mutex
    // would still belong to this thread, and the next thread's attempt would fail.
    m.exit();
    m.exit();

    std::thread again ([&] { EXPECT_TRUE (m.tryEnter()); m.exit(); });
    again.join();
}
