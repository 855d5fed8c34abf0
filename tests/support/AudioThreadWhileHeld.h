#pragma once

// An audio thread that meets a lock that another thread holds for a change (a network load, a
// merge, a list change), for the tests that show that the audio path never waits for it.

#include "frontend/controller/MainController.h"
#include "support/AllocationCounter.h"
#include "support/MessageLoop.h"
#include "update/RealtimeContext.h"
#include "update/ReadWriteSpinLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

namespace kobu::test
{

/** Runs the work on an audio thread of the controller (registered with its engine locks, in a
    real-time context, its heap calls counted) while the calling thread holds the write side of
    the lock; then, once the calling thread has let the lock go, the follow-up (when given) on
    the same audio thread, in a real-time context too.

    The result is a success when the work returned while the lock was held, and made no heap
    call; a work that waits for the lock times out, after which the lock is let go all the same.

    @code
    ASSERT_TRUE (runOnAudioThreadWhileHeld (mc, fx.getNetworkLock(), [&] { tail = fx.hasTail(); }));
    @endcode
*/
[[nodiscard]] inline ::testing::AssertionResult runOnAudioThreadWhileHeld (MainController& mc, ReadWriteSpinLock& lock,
                                                                            const std::function<void()>& work,
                                                                            const std::function<void()>& afterRelease = {})
{
    std::optional<ReadWriteSpinLock::ScopedWriteLock> held;
    held.emplace (lock);

    std::atomic<bool> returned { false }, released { false };
    std::atomic<int> numHeapCalls { -1 };

    std::thread audio ([&]
    {
        const auto id = juce::Thread::getCurrentThreadId();
        mc.getEngineLocks().addAudioThread (id);

        {
            ScopedAllocationCounter allocations;

            {
                ScopedRealtimeContext realtime;
                work();
            }

            numHeapCalls.store (allocations.getCount());
        }

        returned.store (true);

        if (afterRelease)
        {
            while (! released.load())
                std::this_thread::yield();

            ScopedRealtimeContext realtime;
            afterRelease();
        }

        mc.getEngineLocks().removeAudioThread (id);
    });

    auto result = waitUntil ("the audio thread to return while the lock is held", [&] { return returned.load(); });
    held.reset();
    released.store (true);
    audio.join();

    if (! result)
        return result;

    if (ScopedAllocationCounter::canCount() && numHeapCalls.load() != 0)
        return ::testing::AssertionFailure() << "the audio thread made " << numHeapCalls.load() << " heap calls while the lock was held";

    return ::testing::AssertionSuccess();
}

} // namespace kobu::test
