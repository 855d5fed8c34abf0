// The modulation output's target swap against the audio thread: a swap that arrives while a
// value is being sent waits until that send has returned, and the new target never sees a
// send to the old one still running; a send that arrives during a swap never waits for it,
// and its value reaches the new target.

#include "nodegraph/parameter/dynamic_base_holder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace vantra
{

namespace holderstress
{
    bool waitFor (const std::atomic<bool>& flag)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (10);

        while (! flag.load())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;

            std::this_thread::yield();
        }

        return true;
    }

    /** Holds the sending thread inside call() until it is released. */
    struct SlowTarget : public parameter::dynamic_base
    {
        void call (double v) noexcept override
        {
            if (holdNextCall.exchange (false))
            {
                inside = true;
                waitFor (release);
                returned = true;
            }

            dynamic_base::call (v);
        }

        std::atomic<bool> holdNextCall { false }, inside { false }, release { false }, returned { false };
    };

    /** Records whether the old target's send had returned when it got its first value. */
    struct NextTarget : public parameter::dynamic_base
    {
        explicit NextTarget (SlowTarget& o) : old (o) {}

        void call (double v) noexcept override
        {
            if (! called.exchange (true))
                oldHadReturned = old.returned.load();

            dynamic_base::call (v);
        }

        SlowTarget& old;
        std::atomic<bool> called { false }, oldHadReturned { false };
    };

    /** Holds the swapping thread inside the swap (which reads the old target's display value
        under the holder's write side) until it is released.
    */
    struct HoldingTarget : public parameter::dynamic_base
    {
        double getDisplayValue() const noexcept override
        {
            if (holdNextRead.exchange (false))
            {
                inside = true;
                waitFor (release);
            }

            return dynamic_base::getDisplayValue();
        }

        mutable std::atomic<bool> holdNextRead { false }, inside { false };
        std::atomic<bool> release { false };
    };
} // namespace holderstress

using namespace holderstress;

TEST (DynamicBaseHolderStress, SwapWaitsForTheSendInProgress)
{
    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE (round);

        parameter::dynamic_base_holder holder;
        parameter::dynamic_base::Ptr oldTarget = new SlowTarget();
        auto& slow = static_cast<SlowTarget&> (*oldTarget);
        holder.setParameter (oldTarget.get());

        parameter::dynamic_base::Ptr newTarget = new NextTarget (slow);
        auto& next = static_cast<NextTarget&> (*newTarget);

        slow.holdNextCall = true;
        std::thread audio ([&] { holder.call (0.75); });
        ASSERT_TRUE (waitFor (slow.inside)) << "the send never started";

        std::atomic<bool> swapStarted { false }, swapDone { false };
        std::thread message ([&]
        {
            swapStarted = true;
            holder.setParameter (newTarget.get());
            swapDone = true;
        });

        ASSERT_TRUE (waitFor (swapStarted));

        // While the send is held the swap cannot have finished.
        for (int i = 0; i < 100; ++i)
            std::this_thread::yield();

        EXPECT_FALSE (swapDone.load());
        slow.release = true;

        audio.join();
        message.join();

        EXPECT_TRUE (next.called.load());
        EXPECT_TRUE (next.oldHadReturned.load());
        EXPECT_EQ (holder.getTarget(), newTarget.get());
        EXPECT_DOUBLE_EQ (next.getDisplayValue(), 0.75);
    }
}

// The audio thread sends while the message thread is inside a swap: the send returns at once,
// without reaching a target, and the swap hands its value (not the old target's) to the new
// target.
TEST (DynamicBaseHolderStress, ASendDuringASwapNeverWaitsAndReachesTheNewTarget)
{
    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE (round);

        parameter::dynamic_base_holder holder;
        parameter::dynamic_base::Ptr oldTarget = new HoldingTarget();
        auto& holding = static_cast<HoldingTarget&> (*oldTarget);
        holder.setParameter (oldTarget.get());
        holder.call (0.25);

        parameter::dynamic_base::Ptr newTarget = new parameter::dynamic_base();

        holding.holdNextRead = true;
        std::thread message ([&] { holder.setParameter (newTarget.get()); });
        ASSERT_TRUE (waitFor (holding.inside)) << "the swap never started";

        std::atomic<bool> sent { false };
        std::thread audio ([&] { holder.call (0.9); sent = true; });

        const auto sentDuringSwap = waitFor (sent);
        holding.release = true;

        audio.join();
        message.join();

        EXPECT_TRUE (sentDuringSwap) << "the send waited for the swap";
        EXPECT_DOUBLE_EQ (holding.getDisplayValue(), 0.25);
        EXPECT_EQ (holder.getTarget(), newTarget.get());
        EXPECT_DOUBLE_EQ (newTarget->getDisplayValue(), 0.9);
    }
}

} // namespace vantra
