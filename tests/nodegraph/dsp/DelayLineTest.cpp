#include "DelayLineTestHelpers.h"

#include <gtest/gtest.h>

#include "nodegraph/dsp/DelayLine.h"
#include "support/AllocationCounter.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <limits>
#include <vector>

namespace delay_line_test
{

/** What a delay of d gives at sample i of the ramp after a clear: silence before the first
    input arrives.
*/
float delayedRamp (int index, int d)
{
    return index >= d ? rampAt (index - d) : 0.0f;
}

/** Runs the ramp from `start` through the line, either in blocks or sample by sample, and
    returns the outputs.
*/
template <int Capacity>
std::vector<float> run (DelayLine<Capacity>& line, int start, int numSamples, int blockSize)
{
    std::vector<float> data ((size_t) numSamples);

    for (int i = 0; i < numSamples; ++i)
        data[(size_t) i] = rampAt (start + i);

    if (blockSize <= 0)
    {
        for (auto& x : data)
            x = line.processSample (x);
    }
    else
    {
        for (int done = 0; done < numSamples; done += blockSize)
            line.processBlock (data.data() + done, std::min (blockSize, numSamples - done));
    }

    return data;
}

/** Sets a delay, clears the line and returns the position of an impulse at the output. */
template <int Capacity, typename Setter>
int measureDelay (Setter&& setDelay)
{
    DelayLine<Capacity> line;
    setDelay (line);
    line.clear();

    for (int i = 0; i < 2 * Capacity; ++i)
        if (line.processSample (i == 0 ? 1.0f : 0.0f) == 1.0f)
            return i;

    return -1;
}

//==============================================================================
template <int Capacity>
void checkExactDelays (std::initializer_list<int> delays)
{
    // Block size 0 means sample by sample.
    const int blockSizes[] = { 0, 1, 7, 16, 100, 512, 8192 };

    for (auto d : delays)
    {
        for (auto blockSize : blockSizes)
        {
            SCOPED_TRACE ("capacity " + std::to_string (Capacity) + ", delay " + std::to_string (d)
                          + ", block " + std::to_string (blockSize));

            DelayLine<Capacity> line;
            line.setDelayTimeSamples (d);
            line.clear();

            const auto numSamples = std::max (3 * Capacity, 20000);
            const auto output = run (line, 0, numSamples, blockSize);
            int mismatches = 0;

            for (int i = 0; i < numSamples; ++i)
                if (output[(size_t) i] != delayedRamp (i, d))
                    ++mismatches;

            EXPECT_EQ (mismatches, 0);
        }
    }
}

TEST (DelayLine, DelaysByExactlyTheSetNumberOfSamples)
{
    checkExactDelays<1024> ({ 0, 1, 15, 16, 17, 511, 512, 513, 1000, 1023 });
    checkExactDelays<4096> ({ 0, 3, 100, 2048, 4095 });
    checkExactDelays<65536> ({ 0, 44, 4410, 32768, 65535 });
}

TEST (DelayLine, RequestsAreLimitedToTheCapacity)
{
    struct Case
    {
        const char* description;
        int expected, measured;
    };

    const Case cases[] = {
        { "70000 samples in a 65536 line",  65535, measureDelay<65536> ([] (auto& l) { l.setDelayTimeSamples (70000); }) },
        { "negative samples",                   0, measureDelay<4096>  ([] (auto& l) { l.setDelayTimeSamples (-5); }) },
        { "0.1 s at 44100 Hz",               4410, measureDelay<65536> ([] (auto& l) { l.setDelayTimeSeconds (0.1); }) },
        { "100 ms at 44100 Hz",              4410, measureDelay<65536> ([] (auto& l) { l.setDelayTimeMilliseconds (100.0); }) },
        { "0.1 s in a 4096 line",            4095, measureDelay<4096>  ([] (auto& l) { l.setDelayTimeSeconds (0.1); }) },
        { "10 ms at 96000 Hz",                960, measureDelay<4096>  ([] (auto& l) { l.setSampleRate (96000.0); l.setDelayTimeMilliseconds (10.0); }) },
        { "an hour",                         4095, measureDelay<4096>  ([] (auto& l) { l.setDelayTimeSeconds (3600.0); }) },
        { "1e300 seconds",                   1023, measureDelay<1024>  ([] (auto& l) { l.setDelayTimeSeconds (1.0e300); }) },
        { "NaN milliseconds",                   0, measureDelay<1024>  ([] (auto& l) { l.setDelayTimeMilliseconds (std::nan ("")); }) },
        { "a rate of 0 is ignored",           441, measureDelay<1024>  ([] (auto& l) { l.setSampleRate (0.0); l.setDelayTimeMilliseconds (10.0); }) },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.measured, c.expected) << c.description;
}

//==============================================================================
/** A line running at one delay with a ramp, after its start-up has passed. */
template <int Capacity = 4096>
struct SettledLine
{
    SettledLine (int initialDelay, int fadeLength)
    {
        line.setFadeTimeSamples (fadeLength);
        line.setDelayTimeSamples (initialDelay);
        line.clear();
        position = 3000;
        run (line, 0, position, 0);
    }

    float next()
    {
        return line.processSample (rampAt (position++));
    }

    /** What a linear crossfade from delay a to delay b gives at the current position, k samples
        into a crossfade of length f.
    */
    float blend (int a, int b, int k, int f) const
    {
        const auto alpha = (float) k / (float) f;
        return (1.0f - alpha) * rampAt (position - a) + alpha * rampAt (position - b);
    }

    DelayLine<Capacity> line;
    int position = 0;
};

TEST (DelayLine, ChangesCrossfadeLinearlyOverTheFadeTime)
{
    const int fadeLengths[] = { 1, 4, 100, 1024 };

    for (auto fade : fadeLengths)
    {
        SCOPED_TRACE ("fade " + std::to_string (fade));

        SettledLine<> s (100, fade);
        s.line.setDelayTimeSamples (200);

        for (int k = 0; k < fade; ++k)
        {
            const auto expected = s.blend (100, 200, k, fade);
            ASSERT_FLOAT_EQ (s.next(), expected) << k;
        }

        // Fully at the new delay from then on.
        for (int k = 0; k < 50; ++k)
        {
            const auto expected = rampAt (s.position - 200);
            ASSERT_EQ (s.next(), expected) << k;
        }
    }
}

TEST (DelayLine, AChangeDuringACrossfadeWaitsForItsEnd)
{
    SettledLine<> s (100, 8);
    s.line.setDelayTimeSamples (200);

    for (int k = 0; k < 3; ++k)
        s.next();

    // Both arrive during the running fade; only the last one is kept.
    s.line.setDelayTimeSamples (300);
    s.next();
    s.line.setDelayTimeSamples (400);

    for (int k = 4; k < 8; ++k)
    {
        const auto expected = s.blend (100, 200, k, 8);
        ASSERT_FLOAT_EQ (s.next(), expected) << k;
    }

    // The waiting change starts its own crossfade at once, from 200 to 400.
    for (int k = 0; k < 8; ++k)
    {
        const auto expected = s.blend (200, 400, k, 8);
        ASSERT_FLOAT_EQ (s.next(), expected) << k;
    }

    const auto expected = rampAt (s.position - 400);
    EXPECT_EQ (s.next(), expected);
    EXPECT_FALSE (s.line.isCrossfading());
}

TEST (DelayLine, AChangeBeforeACrossfadeHasBegunRetargetsIt)
{
    SettledLine<> s (100, 4);
    s.line.setDelayTimeSamples (200);
    s.next();
    s.line.setDelayTimeSamples (300);   // waits for the running fade

    for (int k = 1; k < 4; ++k)
        s.next();

    // The fade to 300 is set up but has not produced a sample: a new change retargets it and
    // the output still fades out from the delay that was heard last (200).
    s.line.setDelayTimeSamples (400);

    for (int k = 0; k < 4; ++k)
    {
        const auto expected = s.blend (200, 400, k, 4);
        ASSERT_FLOAT_EQ (s.next(), expected) << k;
    }
}

TEST (DelayLine, FadeLengthChangesNeverLeaveACrossfadeRunning)
{
    struct Case
    {
        const char* description;
        int newFade;
    };

    const Case cases[] = {
        { "shortened below the samples already faded", 4 },
        { "switched off", 0 },
        { "negative", -10 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);

        SettledLine<> s (100, 1024);
        s.line.setDelayTimeSamples (200);

        for (int k = 0; k < 10; ++k)
            s.next();

        s.line.setDelayTimeSamples (300);   // waits for the fade
        s.line.setFadeTimeSamples (c.newFade);

        // Every output on the way is a blend between the old and the new delay; within a few
        // samples the line runs cleanly at the last requested delay.
        for (int k = 0; k < 8; ++k)
        {
            const auto newest = rampAt (s.position - 100), oldest = rampAt (s.position - 300);
            const auto y = s.next();
            ASSERT_GE (y, oldest) << k;
            ASSERT_LE (y, newest) << k;
        }

        for (int k = 0; k < 20; ++k)
        {
            const auto expected = rampAt (s.position - 300);
            ASSERT_EQ (s.next(), expected) << k;
        }
    }
}

TEST (DelayLine, WithoutAFadeChangesJumpAtOnce)
{
    SettledLine<> s (100, 0);
    s.line.setDelayTimeSamples (250);
    auto expected = rampAt (s.position - 250);
    EXPECT_EQ (s.next(), expected);
    EXPECT_FALSE (s.line.isCrossfading());

    // Switching the fade on later does not resume a stale crossfade.
    s.line.setFadeTimeSamples (1024);
    expected = rampAt (s.position - 250);
    EXPECT_EQ (s.next(), expected);
    EXPECT_FALSE (s.line.isCrossfading());
}

TEST (DelayLine, AChangeToZeroDuringACrossfadeIsKept)
{
    SettledLine<> s (100, 4);
    s.line.setDelayTimeSamples (200);
    s.next();
    s.line.setDelayTimeSamples (0);

    // The rest of the fade to 200, then a fade from 200 to 0.
    for (int k = 0; k < 3 + 4; ++k)
        s.next();

    const auto expected = rampAt (s.position);
    EXPECT_EQ (s.next(), expected);
}

//==============================================================================
TEST (DelayLine, ClearGivesSilenceUntilTheInputArrives)
{
    // A line full of loud old input, cleared, then asked for a longer delay: none of the old
    // input may come out.
    DelayLine<1024> line;
    line.setFadeTimeSamples (0);
    line.setDelayTimeSamples (100);

    for (int i = 0; i < 5000; ++i)
        line.processSample (1.0f);

    line.clear();
    line.setDelayTimeSamples (700);

    const auto output = run (line, 0, 2000, 64);

    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ (output[(size_t) i], delayedRamp (i, 700)) << i;
}

TEST (DelayLine, ClearPutsAWaitingChangeInForce)
{
    SettledLine<> s (100, 1024);
    s.line.setDelayTimeSamples (200);
    s.next();
    s.line.setDelayTimeSamples (300);   // waits for the running fade

    s.line.clear();
    EXPECT_EQ (s.line.getDelayTimeSamples(), 300);

    const auto output = run (s.line, 0, 1000, 0);

    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (output[(size_t) i], delayedRamp (i, 300)) << i;
}

//==============================================================================
TEST (DelayLine, BlocksAndSingleSamplesGiveTheSameOutputWithoutAllocating)
{
    // Random delay and fade changes between blocks, delays near 0, near the capacity and in
    // between; the block path (with its copy runs) must match the sample path exactly.
    const int blockSizes[] = { 1, 3, 16, 64, 333, 512, 2048, 8192 };
    juce::Random random (1234);

    for (int round = 0; round < 3; ++round)
    {
        DelayLine<4096> byBlock, bySample;
        int position = 0;
        std::vector<float> a (8192), b (8192);

        for (int block = 0; block < 400; ++block)
        {
            const auto n = blockSizes[random.nextInt ((int) std::size (blockSizes))];

            if (random.nextInt (3) == 0)
            {
                const int choices[] = { 0, 1, random.nextInt (32), random.nextInt (4096), 4095, 4080 };
                const auto d = choices[random.nextInt ((int) std::size (choices))];
                byBlock.setDelayTimeSamples (d);
                bySample.setDelayTimeSamples (d);
            }

            if (random.nextInt (10) == 0)
            {
                const int fades[] = { 0, 1, 5, 1024, 3000 };
                const auto f = fades[random.nextInt ((int) std::size (fades))];
                byBlock.setFadeTimeSamples (f);
                bySample.setFadeTimeSamples (f);
            }

            if (random.nextInt (50) == 0)
            {
                byBlock.clear();
                bySample.clear();
            }

            for (int i = 0; i < n; ++i)
                a[(size_t) i] = b[(size_t) i] = rampAt (position + i);

            {
                kobu::test::ScopedAllocationCounter allocations;
                byBlock.processBlock (a.data(), n);

                for (int i = 0; i < n; ++i)
                    b[(size_t) i] = bySample.processSample (b[(size_t) i]);

                ASSERT_EQ (allocations.getCount(), 0);
            }

            for (int i = 0; i < n; ++i)
                ASSERT_EQ (a[(size_t) i], b[(size_t) i]) << "block " << block << ", sample " << i;

            position += n;
        }
    }
}

} // namespace delay_line_test
