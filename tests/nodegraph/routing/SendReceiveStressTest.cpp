// A receive that the audio thread keeps processing while the message thread connects it to
// new sends and destroys them: the receive is pointed back at its own empty cable before a
// send's cable goes, and a read of the old cable under way ends first, so the audio thread
// never reads freed memory and its output stays the input plus what a live send wrote. Run
// under ThreadSanitizer in the stress leg.

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/routing/receive.h"
#include "nodegraph/routing/send.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace vantra::routing_tests::stress
{

template <int NV>
void runSendsDestroyedBesideProcessing()
{
    using Send = routing::send<NV, cable::dynamic_cable<NV>>;
    using Receive = routing::receive<NV, cable::dynamic_cable<NV>>;

    constexpr int numSends = 300;
    constexpr int blockSize = 64;
    const PrepareSpecs specs { 48000.0, blockSize, 2 };

    Receive r;
    r.prepare (specs);
    r.setFeedback (1.0);

    std::atomic<bool> done { false };
    std::atomic<int> blocksProcessed { 0 };
    std::atomic<bool> allExpected { true };

    std::thread audio ([&]
    {
        std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
        float* channels[] = { left.data(), right.data() };

        while (! done.load())
        {
            std::fill (left.begin(), left.end(), 0.25f);
            std::fill (right.begin(), right.end(), 0.25f);

            ProcessData d;
            d.channels = channels;
            d.numChannels = 2;
            d.numSamples = blockSize;
            r.process (d);

            // Unconnected: 0.25; connected: 0.25 plus the 0.5 every send holds.
            for (const float x : left)
                if (x != 0.25f && x != 0.75f)
                    allExpected = false;

            blocksProcessed.fetch_add (1);
        }
    });

    // Stops and joins the audio thread however the test ends.
    struct Joiner
    {
        ~Joiner()
        {
            stop.store (true);

            if (thread.joinable())
                thread.join();
        }

        std::atomic<bool>& stop;
        std::thread& thread;
    } joiner { done, audio };

    for (int i = 0; i < numSends; ++i)
    {
        auto s = std::make_unique<Send>();
        s->prepare (specs);

        std::vector<float> left ((size_t) blockSize, 0.5f), right ((size_t) blockSize, 0.5f);
        float* channels[] = { left.data(), right.data() };
        ProcessData d;
        d.channels = channels;
        d.numChannels = 2;
        d.numSamples = blockSize;
        s->process (d);

        s->getCable().connect (r);

        // Let the audio thread read this send's cable at least once (every few sends).
        if (i % 30 == 0)
        {
            const int target = blocksProcessed.load() + 2;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);

            while (blocksProcessed.load() < target)
            {
                ASSERT_LT (std::chrono::steady_clock::now(), deadline) << "the audio thread stopped processing";
                std::this_thread::yield();
            }
        }

        s.reset();
        ASSERT_FALSE (r.isConnected()) << "send " << i;
    }

    done = true;
    audio.join();

    EXPECT_TRUE (allExpected.load());
    EXPECT_EQ (r.getConnectedCable(), &r.getNullCable());
}

TEST (SendReceiveStress, SendsDestroyedWhileTheirReceiveProcesses)
{
    NodePropertyRegistry::ScopedReference registry;

    {
        SCOPED_TRACE ("one voice");
        runSendsDestroyedBesideProcessing<1>();
    }
    {
        SCOPED_TRACE ("256 voices");
        runSendsDestroyedBesideProcessing<256>();
    }
}

} // namespace vantra::routing_tests::stress
