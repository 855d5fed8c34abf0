// The block cable of compiled send/receive pairs: a loop closed through it (receive before
// send) returns each sample one prepared block later, scaled by the feedback; reset empties
// it; frames carry nothing; and a receive whose send goes away reads nothing.

#include "nodegraph/routing/block.h"
#include "nodegraph/routing/receive.h"
#include "nodegraph/routing/send.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace vantra::routing_tests::block_cable
{

using Cable = cable::block<1, 2>;
using Send = routing::send<1, Cable>;
using Receive = routing::receive<1, Cable>;

/** Runs a three-channel signal through receive, then send, in blocks of the given size. */
void runLoop (Receive& r, Send& s, std::vector<std::vector<float>>& channels, int blockSize)
{
    const int n = (int) channels[0].size();

    for (int start = 0; start < n; start += blockSize)
    {
        float* p[] = { channels[0].data() + start, channels[1].data() + start, channels[2].data() + start };
        ProcessData d;
        d.channels = p;
        d.numChannels = 3;
        d.numSamples = std::min (blockSize, n - start);
        r.process (d);
        s.process (d);
    }
}

std::vector<std::vector<float>> impulses (int numSamples)
{
    std::vector<std::vector<float>> c (3, std::vector<float> ((size_t) numSamples, 0.0f));

    for (auto& ch : c)
        ch[0] = 1.0f;

    return c;
}

TEST (BlockCable, ALoopReturnsEachSampleOneRingLaterInBlocksOfAnySize)
{
    for (const int blockSize : { 8, 3, 1 })
    {
        SCOPED_TRACE (blockSize);
        Send s;
        Receive r;
        s.getTypedCable().connect (r);
        ASSERT_TRUE (r.isConnected());

        const PrepareSpecs specs { 48000.0, 8, 3 };
        r.prepare (specs);
        s.prepare (specs);
        r.setFeedback (0.5);

        auto audio = impulses (26);
        runLoop (r, s, audio, blockSize);

        for (int c = 0; c < 2; ++c)
        {
            for (int i = 0; i < 26; ++i)
            {
                const float expected = i == 0 ? 1.0f : i == 8 ? 0.5f : i == 16 ? 0.25f : i == 24 ? 0.125f : 0.0f;
                ASSERT_EQ (audio[(size_t) c][(size_t) i], expected) << "channel " << c << ", sample " << i;
            }
        }

        // The cable carries two channels: the third passes alone.
        EXPECT_EQ (audio[2][8], 0.0f);

        // A reset empties the ring: the loop starts again from silence.
        r.reset();
        std::vector<std::vector<float>> silence (3, std::vector<float> (16, 0.0f));
        runLoop (r, s, silence, blockSize);
        EXPECT_EQ (silence[0], std::vector<float> (16, 0.0f));
    }
}

TEST (BlockCable, FramesCarryNothingAndAVanishedSendLeavesTheReceiveEmpty)
{
    auto s = std::make_unique<Send>();
    Receive r;
    s->getTypedCable().connect (r);

    const PrepareSpecs specs { 48000.0, 4, 2 };
    r.prepare (specs);
    s->prepare (specs);
    r.setFeedback (1.0);

    std::array<float, 2> frame { 0.75f, -0.75f };
    s->processFrame (frame);
    r.processFrame (frame);
    EXPECT_EQ (frame[0], 0.75f);
    EXPECT_EQ (frame[1], -0.75f);

    // A block written into the cable, then the send is gone before the receive reads it.
    std::vector<float> left (4, 1.0f), right (4, 1.0f);
    float* p[] = { left.data(), right.data() };
    ProcessData d;
    d.channels = p;
    d.numChannels = 2;
    d.numSamples = 4;
    s->process (d);
    s.reset();

    EXPECT_FALSE (r.isConnected());
    r.process (d);
    EXPECT_EQ (left, std::vector<float> (4, 1.0f));
}

} // namespace vantra::routing_tests::block_cable
