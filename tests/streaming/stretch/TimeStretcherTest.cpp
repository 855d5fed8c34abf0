// The stretcher around its engine: enabling and replacing engines, configuration, the lock that
// keeps process() out, resampling of the engine's output and the note-start pre-roll.

#include "StretchTestHelpers.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace kobu::test
{
using namespace stretch;

namespace
{
    /** Runs the same input through a stretcher and gives what it wrote. */
    struct StretchRun
    {
        // The vector holds at least two floats so that data() points at real storage, but the
        // stretcher is told the requested size, which may be 0. That is enough at ratio 1, where
        // the tests process without any resample memory.
        explicit StretchRun (double resampleRatio, int memorySamples = 0)
            : memory ((size_t) std::max (memorySamples, 2), 0.0f)
        {
            stretcher.configure (2, testSampleRate);
            stretcher.setResampleBuffer (resampleRatio, memory.data(), memorySamples);
        }

        // numOutput is the engine's block length; the stretcher writes about numOutput /
        // resampleRatio samples. outputSize must cover that, and what lies beyond it keeps the
        // marker 9, far outside the range of the 0.5 sine, so a test can see where writing
        // stopped.
        juce::AudioBuffer<float> run (const juce::AudioBuffer<float>& input, int numInput, int numOutput, int outputSize)
        {
            auto output = makeFilled (2, outputSize, 9.0f);
            stretcher.process (input.getArrayOfReadPointers(), numInput, output.getArrayOfWritePointers(), numOutput);
            return output;
        }

        TimeStretcher stretcher { true };
        std::vector<float> memory;
    };

    /** Feeds a stretcher a few blocks so that its engine is past the leading silence. */
    void warmUp (StretchRun& run, const juce::AudioBuffer<float>& input)
    {
        // Feeds 12 * 512 = 6144 samples, more than the 4096 the pre-roll takes at speed 1. Every
        // block restarts at the first input sample, which does no harm because runs that are
        // compared get the same sequence. 8192 outputs leave room for the 1024 a block yields at
        // ratio 0.5.
        for (int i = 0; i < 12; ++i)
            run.run (input, 512, 512, 8192);
    }
}

// Compares stretchers with identical input histories, one with and one without resampling. Exact
// float equality holds because the engine states match and the read positions fall on whole or
// half samples.
TEST (TimeStretcher, ResamplingReadsTheEngineOutputLinearly)
{
    const auto input = makeSine (8192, 300.0, 0.5f);

    // The engine is deterministic: a stretcher without resampling shows what it writes.
    StretchRun direct (1.0);
    warmUp (direct, input);
    const auto engineOutput = direct.run (input, 512, 512, 512);

    {
        // Two channels of 512 floats, just enough for one engine block of 512.
        StretchRun halved (2.0, 2 * 512);
        warmUp (halved, input);
        const auto output = halved.run (input, 512, 512, 512);

        for (int c = 0; c < 2; ++c)
        {
            // At ratio 2 output j reads engine position 2 * j, always a whole sample, so no
            // interpolation changes the value.
            for (int j = 0; j < 256; ++j)
                ASSERT_EQ (output.getSample (c, j), engineOutput.getSample (c, 2 * j)) << "channel " << c << ", sample " << j;

            EXPECT_EQ (output.getSample (c, 256), 9.0f) << "written past round (512 / 2)";
        }
    }

    {
        StretchRun doubled (0.5, 2 * 512);
        warmUp (doubled, input);
        const auto output = doubled.run (input, 100, 100, 512);

        // The same engine run with 100 samples of output:
        StretchRun reference (1.0);
        // A fresh stretcher is needed because the direct one has already moved one block past its
        // warm-up, and its engine state would no longer match.
        warmUp (reference, input);
        const auto engine100 = reference.run (input, 100, 100, 512);

        for (int j = 0; j < 200; ++j)
        {
            const auto i = j / 2;
            // Output 5 reads position 2.5, halfway between engine samples 2 and 3. Output 199
            // would read 99.5, but there is no sample 100, so the index is clamped and sample 99
            // is used twice.
            const auto expected = (j % 2 == 0) ? engine100.getSample (0, i)
                                               : 0.5f * engine100.getSample (0, i) + 0.5f * engine100.getSample (0, std::min (i + 1, 99));
            ASSERT_EQ (output.getSample (0, j), expected) << "sample " << j;
        }

        EXPECT_EQ (output.getSample (0, 198), engine100.getSample (0, 99));
        EXPECT_EQ (output.getSample (0, 199), engine100.getSample (0, 99));
        EXPECT_EQ (output.getSample (0, 200), 9.0f);
    }
}

TEST (TimeStretcher, ResamplingToNothingWritesNothing)
{
    const auto input = makeSine (1024, 300.0, 0.5f);
    // One engine sample at ratio 4 makes 0.25 output samples, which rounds to 0. The memory is
    // ample at 512 floats per channel, so its size can't be the reason that nothing is written.
    StretchRun run (4.0, 1024);
    const auto output = run.run (input, 1, 1, 16);

    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (output.getSample (0, i), 9.0f);
}

TEST (TimeStretcher, BlockTooLargeForTheResampleMemoryIsSkipped)
{
    const auto input = makeSine (2048, 300.0, 0.5f);
    StretchRun run (2.0, 512);  // 256 samples per channel
    const auto output = run.run (input, 512, 512, 512);

    EXPECT_EQ (output.getSample (0, 0), 9.0f);
    // Position 0 shows that the block was turned down before the engine saw it, not processed and
    // then thrown away.
    EXPECT_EQ (defaultEngine (run.stretcher).getInputPosition(), 0);
}

// process() must give up at once when the lock is taken: the output stays as it was and the input
// of that block is not consumed.
TEST (TimeStretcher, ProcessSkipsTheBlockWhileAnotherThreadHoldsTheLock)
{
    StretchRun run (1.0);
    const auto input = makeSine (2048, 300.0, 0.5f);

    std::mutex m;
    std::condition_variable cv;
    bool held = false, release = false;

    std::thread holder ([&]
    {
        // The stretcher's lock is taken before held is set, so once the main thread sees held the
        // lock is surely taken. Waiting on cv gives up m but keeps this lock.
        const RecursivePriorityMutex::ScopedLockType sl (run.stretcher.getLock());
        std::unique_lock<std::mutex> l (m);
        held = true;
        cv.notify_all();
        cv.wait (l, [&] { return release; });
    });

    {
        std::unique_lock<std::mutex> l (m);
        ASSERT_TRUE (cv.wait_for (l, std::chrono::seconds (30), [&] { return held; })) << "the holder never took the lock";
    }

    // release is set after this call, so a process() that waited for the lock would hang here
    // instead of failing a check.
    const auto output = run.run (input, 512, 512, 512);

    {
        std::lock_guard<std::mutex> l (m);
        // Set under m, so the change can't slip in between the holder's test of the predicate and
        // its going to sleep, which would lose the wake-up.
        release = true;
    }

    cv.notify_all();
    // Joining guarantees that the holder has let go of the stretcher's lock before the later block
    // needs it.
    holder.join();

    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (output.getSample (0, i), 9.0f);

    EXPECT_EQ (defaultEngine (run.stretcher).getInputPosition(), 0) << "the engine advanced";

    // Once free, the next block goes through.
    run.run (input, 512, 512, 512);
    // Exactly one block of 512 is counted: the skipped one isn't made up for later.
    EXPECT_EQ (defaultEngine (run.stretcher).getInputPosition(), 512);
}

TEST (TimeStretcher, TryResetLeavesTheEngineAloneWhileAnotherThreadHoldsTheLock)
{
    StretchRun run (1.0);
    const auto input = makeSine (2048, 300.0, 0.5f);
    // Moves the engine off position 0, since otherwise a reset couldn't be told from no reset.
    run.run (input, 512, 512, 512);
    ASSERT_EQ (defaultEngine (run.stretcher).getInputPosition(), 512);

    std::mutex m;
    std::condition_variable cv;
    bool held = false, release = false;

    std::thread holder ([&]
    {
        const RecursivePriorityMutex::ScopedLockType sl (run.stretcher.getLock());
        std::unique_lock<std::mutex> l (m);
        held = true;
        cv.notify_all();
        cv.wait (l, [&] { return release; });
    });

    {
        std::unique_lock<std::mutex> l (m);
        ASSERT_TRUE (cv.wait_for (l, std::chrono::seconds (30), [&] { return held; })) << "the holder never took the lock";
    }

    // Kept in a variable and checked after the join, so the holder is released first whatever the
    // result.
    const bool resetWhileHeld = run.stretcher.tryReset();

    {
        std::lock_guard<std::mutex> l (m);
        release = true;
    }

    cv.notify_all();
    holder.join();

    EXPECT_FALSE (resetWhileHeld);
    EXPECT_EQ (defaultEngine (run.stretcher).getInputPosition(), 512) << "the engine was reset";

    EXPECT_TRUE (run.stretcher.tryReset());
    EXPECT_EQ (defaultEngine (run.stretcher).getInputPosition(), 0);
}

TEST (TimeStretcher, KnowsWhetherItIsConfiguredForASound)
{
    TimeStretcher stretcher (true);
    stretcher.configure (2, testSampleRate);

    const struct { int numChannels; double sampleRate; bool expected; } cases[] = {
        { 2, testSampleRate, true },
        { 3, testSampleRate, true },     // capped at two, as configure() does
        { 1, testSampleRate, false },
        { 2, 44100.0, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (stretcher.isConfiguredFor (c.numChannels, c.sampleRate), c.expected) << c.numChannels << " channels at " << c.sampleRate;
}

TEST (TimeStretcher, EnablingCreatesReplacesAndDeletesTheEngine)
{
    TimeStretcher stretcher (false);
    EXPECT_EQ (stretcher.getEngine(), nullptr);

    // There is no engine to configure yet: the values are stored and applied when setEnabled()
    // creates one.
    stretcher.configure (2, 44100.0);

    // An id no factory knows gives the default engine on a stretcher without one.
    stretcher.setEnabled (true, "unknown");
    auto* engine = stretcher.getEngine();
    ASSERT_NE (engine, nullptr);
    EXPECT_EQ (engine->getEngineId(), juce::Identifier ("signalsmith"));
    EXPECT_TRUE (defaultEngine (stretcher).isConfigured());

    const auto input = makeSine (1024, 300.0, 0.5f);
    auto output = makeFilled (2, 512, 0.0f);
    // Ratio 1 needs no intermediate memory, so a null buffer of size 0 will do.
    stretcher.setResampleBuffer (1.0, nullptr, 0);

    // Feeds one block and returns the engine's position. It gives 512 right after a reset, while a
    // further block without a reset would give 1024.
    const auto advance = [&]
    {
        stretcher.process (input.getArrayOfReadPointers(), 512, output.getArrayOfWritePointers(), 512);
        return defaultEngine (stretcher).getInputPosition();
    };

    // Asking for the unknown id again keeps the engine but resets it every time.
    EXPECT_EQ (advance(), 512);
    stretcher.setEnabled (true, "unknown");
    EXPECT_EQ (stretcher.getEngine(), engine);
    EXPECT_EQ (defaultEngine (stretcher).getInputPosition(), 0);

    // The engine's own id, or none, changes nothing.
    EXPECT_EQ (advance(), 512);
    stretcher.setEnabled (true, "signalsmith");
    stretcher.setEnabled (true, {});
    EXPECT_EQ (stretcher.getEngine(), engine);
    EXPECT_EQ (defaultEngine (stretcher).getInputPosition(), 512);

    // Deletes the engine, so the pointer taken above must not be used from here on; the checks
    // below fetch it anew.
    stretcher.setEnabled (false, {});
    EXPECT_EQ (stretcher.getEngine(), nullptr);

    // The new engine comes up configured for two channels without another configure(), because the
    // stretcher's stored values outlive the engine.
    stretcher.setEnabled (true, {});
    ASSERT_NE (stretcher.getEngine(), nullptr);
    EXPECT_TRUE (defaultEngine (stretcher).isConfigured());
    EXPECT_EQ (defaultEngine (stretcher).getNumChannels(), 2);
}

TEST (TimeStretcher, ConfigureReachesTheEngineOnlyWithUsableValues)
{
    TimeStretcher stretcher (true);
    EXPECT_FALSE (defaultEngine (stretcher).isConfigured()) << "configured before channels and rate were known";

    stretcher.configure (2, 44100.0);
    EXPECT_TRUE (defaultEngine (stretcher).isConfigured());
    EXPECT_EQ (stretcher.getNumChannels(), 2);

    const auto input = makeSine (1024, 300.0, 0.5f);
    auto output = makeFilled (2, 512, 0.0f);
    stretcher.setResampleBuffer (1.0, nullptr, 0);
    stretcher.process (input.getArrayOfReadPointers(), 512, output.getArrayOfWritePointers(), 512);

    // The same values: no reset.
    stretcher.configure (2, 44100.0);
    EXPECT_EQ (defaultEngine (stretcher).getInputPosition(), 512);

    // No usable rate: stored, the engine untouched.
    stretcher.configure (1, 0.0);
    EXPECT_EQ (stretcher.getNumChannels(), 1);
    EXPECT_EQ (defaultEngine (stretcher).getNumChannels(), 2);
    EXPECT_EQ (defaultEngine (stretcher).getInputPosition(), 512);

    stretcher.configure (1, 48000.0);
    EXPECT_EQ (defaultEngine (stretcher).getNumChannels(), 1);
    // A real change of channels or rate reconfigures the engine and starts it from position 0
    // again.
    EXPECT_EQ (defaultEngine (stretcher).getInputPosition(), 0);
}

// The amount fed grows with the speed. The four cases fit 2048 + 2048 * ratio: 6144 at speed 2,
// and 2048 + 128 = 2176 at 0.0625. The input must hold at least the largest of these.
TEST (TimeStretcher, PreRollFeedsTheLatencyAndTurnsTheOutputBackOn)
{
    struct Case { double ratio, fed; };

    const auto input = makeSine (8192, 300.0, 0.5f);

    for (const auto& c : { Case { 2.0, 6144.0 }, Case { 1.0, 4096.0 }, Case { 0.5, 3072.0 }, Case { 0.0625, 2176.0 } })
    {
        TimeStretcher stretcher (true);
        stretcher.configure (2, testSampleRate);
        stretcher.setResampleBuffer (1.0, nullptr, 0);

        EXPECT_EQ (stretcher.skipLatency (input.getArrayOfReadPointers(), c.ratio), c.fed) << c.ratio;
        // The returned amount has to agree with what the engine really consumed.
        EXPECT_EQ (defaultEngine (stretcher).getInputPosition(), (juce::int64) c.fed);
        EXPECT_TRUE (defaultEngine (stretcher).isOutputEnabled());
    }
}

TEST (TimeStretcher, ResampleBufferChangesOnlyWithTheRatio)
{
    std::vector<float> first (1024), second (1024);
    TimeStretcher stretcher (true);
    stretcher.configure (2, testSampleRate);

    // The ratio starts at 0, so the first call with a real ratio always counts as a change and its
    // memory is taken.
    EXPECT_EQ (stretcher.getResampleRatio(), 0.0);
    stretcher.setResampleBuffer (2.0, first.data(), 1024);
    // The same ratio makes this call do nothing, new pointer included. The memory given first
    // therefore has to stay alive for as long as the stretcher processes.
    stretcher.setResampleBuffer (2.0, second.data(), 1024);

    const auto input = makeSine (1024, 300.0, 0.5f);
    auto output = makeFilled (2, 512, 0.0f);
    std::fill (second.begin(), second.end(), 5.0f);

    for (int i = 0; i < 12; ++i)
        stretcher.process (input.getArrayOfReadPointers(), 512, output.getArrayOfWritePointers(), 512);

    // The engine wrote into the first memory; the second is untouched.
    EXPECT_TRUE (std::all_of (second.begin(), second.end(), [] (float v) { return v == 5.0f; }));
    // The vector starts zeroed, so any other value came from the engine. Twelve blocks are run
    // because the engine's leading silence would leave zeros here too.
    EXPECT_FALSE (std::all_of (first.begin(), first.begin() + 512, [] (float v) { return v == 0.0f; }));
}

} // namespace kobu::test
