// The fixed delay node: times in samples, what prepare and reset do to its lines, and that block
// and frame processing agree.

#include "nodegraph/core/OpaqueNode.h"
#include "nodegraph/core/fix_delay.h"
#include "NodeTestBuffer.h"

#include <gtest/gtest.h>

namespace vantra::node_tests
{

using core::fix_delay;

/** The delay in force once the line has taken up the time. */
int delayInSamples (fix_delay& d)
{
    span<1> f { 0.0f };
    d.processFrame (f);
    return d.getLine (0).getDelayTimeSamples();
}

TEST (FixDelayNode, TimesBecomeTruncatedSampleCountsUpTo65535)
{
    // The count is ms * rate / 1000 without its fraction, so 0.03 ms at 44100 Hz gives 1.323 and
    // then 1. One second at 96000 Hz would be 96000 samples and stops at the limit of 65535.
    const struct { double ms, sampleRate; int samples; } cases[] = {
        { 100.0, 44100.0, 4410 },
        { 1000.0, 96000.0, 65535 },
        { 1000.0, 48000.0, 48000 },
        { 0.03, 44100.0, 1 },      // 1.323 samples
        { 0.0, 44100.0, 0 },
    };

    for (const auto& c : cases)
    {
        fix_delay d;
        d.setDelayTime (c.ms);
        d.prepare ({ c.sampleRate, 512, 1 });
        EXPECT_EQ (delayInSamples (d), c.samples) << c.ms << " ms at " << c.sampleRate;

        // Set after prepare, at the prepared rate.
        fix_delay e;
        e.prepare ({ c.sampleRate, 512, 1 });
        e.setDelayTime (c.ms);
        EXPECT_EQ (delayInSamples (e), c.samples) << c.ms << " ms at " << c.sampleRate << ", set after prepare";
    }
}

TEST (FixDelayNode, ResetSilencesTheLinesForTheLengthOfTheDelay)
{
    fix_delay d;
    d.setDelayTime (1.0);              // 10 samples at 10 kHz
    d.prepare ({ 10000.0, 64, 2 });

    // Fills both lines with a non-zero level first; on fresh lines the zeros expected below would
    // appear even if reset cleared nothing.
    NodeTestBuffer history (2, 64, 0.5f);
    history.processWith (d);
    d.reset();

    NodeTestBuffer b (2, 32);

    // Each sample has its own value and channel 1 is the negative of channel 0, so an output tells
    // which input sample and which channel it came from.
    for (int i = 0; i < 32; ++i)
    {
        b[0][(size_t) i] = (float) (i + 1);
        b[1][(size_t) i] = (float) -(i + 1);
    }

    b.processWith (d);

    for (int i = 0; i < 10; ++i)
        ASSERT_EQ (b[0][(size_t) i], 0.0f) << "sample " << i;

    EXPECT_EQ (b[0][10], 1.0f);
    EXPECT_EQ (b[1][10], -1.0f);
    // Index 31 less the 10 samples of delay is input index 21, which holds 22.
    EXPECT_EQ (b[0][31], 22.0f);
}

TEST (FixDelayNode, PrepareLetsNoUndelayedInputThrough)
{
    // New lines, lines kept at a new rate, and lines kept after a change of time.
    fix_delay d;
    d.setDelayTime (1.0);

    // The same node goes through all four passes, with delays of 10, 20, 20 and 40 samples. From
    // the second pass on, its line has already taken in a block of ones, so old content or a glide
    // from an earlier time would show up among the zeros. Every delay must stay below the block's
    // 64 samples, as the sample at that index is read too.
    for (const double rate : { 10000.0, 20000.0 })
    {
        for (const double ms : { 1.0, 2.0 })
        {
            d.setDelayTime (ms);
            d.prepare ({ rate, 64, 1 });
            const auto delay = (int) (ms * rate / 1000.0);

            NodeTestBuffer b (1, 64, 1.0f);
            b.processWith (d);

            for (int i = 0; i < delay; ++i)
                ASSERT_EQ (b[0][(size_t) i], 0.0f) << ms << " ms at " << rate << ", sample " << i;

            EXPECT_EQ (b[0][(size_t) delay], 1.0f);
        }
    }
}

TEST (FixDelayNode, ZeroDelayPassesTheSampleAtOnce)
{
    fix_delay d;
    d.setDelayTime (0.0);
    d.prepare ({ 44100.0, 4, 1 });

    NodeTestBuffer b (1, 4);
    b[0] = { 1.0f, 2.0f, 3.0f, 4.0f };
    b.processWith (d);
    EXPECT_EQ (b[0], (std::vector<float> { 1.0f, 2.0f, 3.0f, 4.0f }));
}

TEST (FixDelayNode, PrepareReplacesTheLinesOnlyWhenTheChannelCountChanges)
{
    fix_delay d;
    d.prepare ({ 44100.0, 64, 2 });
    ASSERT_EQ (d.getNumLines(), 2);

    // This address is compared only after a prepare with the same channel count; it must not be
    // used once the count changes to 3, which replaces the lines.
    auto* first = &d.getLine (0);
    // A fade of 0 marks the existing lines: it differs from the 1024 that a new line starts with,
    // so the two checks below can tell kept lines from replaced ones.
    d.setFadeTime (0.0);
    d.prepare ({ 48000.0, 64, 2 });
    EXPECT_EQ (&d.getLine (0), first);
    EXPECT_EQ (d.getLine (0).getFadeTimeSamples(), 0) << "kept lines keep their fade";
    EXPECT_EQ (d.getLine (1).getSampleRate(), 48000.0);

    d.prepare ({ 48000.0, 64, 3 });
    EXPECT_EQ (d.getNumLines(), 3);
    EXPECT_EQ (d.getLine (2).getFadeTimeSamples(), 1024) << "new lines start with the default fade";

    // A block with more channels than lines leaves the extra ones alone.
    d.prepare ({ 48000.0, 64, 1 });
    NodeTestBuffer b (2, 8, 1.0f);
    b.processWith (d);
    EXPECT_EQ (b[0][0], 0.0f);
    EXPECT_EQ (b[1][0], 1.0f);
}

TEST (FixDelayNode, FadeTimeZeroJumpsAndOtherwiseTheChangeCrossfades)
{
    // At 1000 Hz one millisecond is one sample, so the later change to 4.0 is a delay of 4
    // samples. The fade is set after prepare because that call makes the lines, and new lines
    // start with their default fade.
    for (int fade : { 0, 4 })
    {
        fix_delay d;
        d.setDelayTime (0.0);
        d.prepare ({ 1000.0, 64, 1 });
        d.setFadeTime ((double) fade);

        // A ramp of input, so that every delay gives its own output.
        NodeTestBuffer warm (1, 16);

        for (int i = 0; i < 16; ++i)
            warm[0][(size_t) i] = (float) i;

        warm.processWith (d);

        d.setDelayTime (4.0);    // 4 samples
        NodeTestBuffer b (1, 8);

        for (int i = 0; i < 8; ++i)
            b[0][(size_t) i] = (float) (16 + i);

        b.processWith (d);

        if (fade == 0)
        {
            // Input 16 with a delay of 4 gives input 12 at once.
            EXPECT_EQ (b[0][0], 12.0f);
        }
        else
        {
            EXPECT_EQ (b[0][0], 16.0f) << "the old position alone";
            // One step into the four-step fade, a quarter of the weight has moved from the
            // undelayed 17 to the delayed 13.
            EXPECT_EQ (b[0][1], 0.75f * 17.0f + 0.25f * 13.0f);
            // Input 20 less 4 gives 16; without the change of delay it would be 20.
            EXPECT_EQ (b[0][4], 16.0f) << "after the fade, the new delay";
        }
    }
}

TEST (FixDelayNode, BlockAndFrameGiveTheSameOutput)
{
    fix_delay byBlock, byFrame;

    // Each way of processing needs its own node, since a line keeps its history. Both get the same
    // 22 samples of delay (0.5 ms is 22.05) and must start from the same state for exact equality
    // to hold.
    for (auto* d : { &byBlock, &byFrame })
    {
        d->setDelayTime (0.5);
        d->prepare ({ 44100.0, 256, 2 });
    }

    NodeTestBuffer b (2, 256);

    for (int i = 0; i < 256; ++i)
    {
        b[0][(size_t) i] = std::sin ((float) i * 0.1f);
        b[1][(size_t) i] = (float) i;
    }

    // Block processing overwrites the buffer, so the frames below need this copy of the input.
    const auto input = b.samples;
    b.processWith (byBlock);

    for (int i = 0; i < 256; ++i)
    {
        span<2> f { input[0][(size_t) i], input[1][(size_t) i] };
        byFrame.processFrame (f);
        ASSERT_EQ (f[0], b[0][(size_t) i]) << "sample " << i;
        ASSERT_EQ (f[1], b[1][(size_t) i]) << "sample " << i;
    }
}

TEST (FixDelayNode, OpaqueNodeGetsItsTwoParameters)
{
    OpaqueNode node;
    node.create<fix_delay>();
    // An assertion that stops the test, because the checks below index into the list. The order
    // matters as well: OpaqueNode sets parameters by index.
    ASSERT_EQ (node.getNumParameters(), 2);
    EXPECT_EQ (node.getParameterList()[0].descriptor.getId(), "DelayTime");
    EXPECT_EQ (node.getParameterList()[0].descriptor.defaultValue, 100.0f);
    EXPECT_EQ (node.getParameterList()[1].descriptor.getId(), "FadeTime");
    EXPECT_EQ (node.getParameterList()[1].descriptor.defaultValue, 512.0f);
    EXPECT_EQ (node.description, "a non-interpolating delay line");
}

} // namespace vantra::node_tests
