// Once configured, the stretcher and every engine process on the audio thread without touching
// the heap or waiting, at every supported time ratio and transposition, resampled or not.

#include "StretchTestHelpers.h"

#include "update/RealtimeContext.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

namespace kobu::test
{
using namespace stretch;

// Drives the stretcher as a whole, resampling included, through four set-ups and adds up every
// heap call made while a block or a reset runs. Creating the engine, configuring it and building
// the buffers come before the first counter, so their allocations don't count.
TEST (TimeStretcherRealtime, ProcessAllocatesNothingAfterConfigure)
{
    struct Case { int numChannels; double resampleRatio; };

    for (const auto& c : { Case { 2, 1.0 }, Case { 1, 1.0 }, Case { 2, 0.5 }, Case { 2, 2.0 } })
    {
        SCOPED_TRACE (testing::Message() << c.numChannels << " channels, resample ratio " << c.resampleRatio);

        // Starts without an engine, so the engine has to exist through setEnabled() before
        // configure() passes it the channel count and rate.
        TimeStretcher stretcher (false);
        stretcher.setEnabled (true, {});
        stretcher.configure (c.numChannels, testSampleRate);

        // Room for the largest engine block below: 1024 outputs at resample ratio 2.
        std::vector<float> memory (2 * 2048);
        stretcher.setResampleBuffer (c.resampleRatio, memory.data(), (int) memory.size());

        const auto source = makeSine (2 * 2048 + 16, 440.0, 0.5f);
        auto output = makeFilled (2, 4096, 0.0f);
        auto* engine = stretcher.getEngine();

        const double ratios[] = { 1.0, 0.0625, 2.0, 0.5, 0.25, 1.5, 0.0625, 2.0 };
        const double semitones[] = { 0.0, 12.0, -12.0, 7.0, -24.0, 24.0, 0.0, -5.0 };

        int heapCalls = 0;

        for (int round = 0; round < 3; ++round)
        {
            for (size_t i = 0; i < std::size (ratios); ++i)
            {
                for (int block = 0; block < 8; ++block)
                {
                    // Counts engine samples, not final ones: at ratio 2 the engine makes 1024 and
                    // at 0.5 it makes 256, and either way 512 samples reach the output.
                    const auto numOutput = juce::roundToInt (512 * c.resampleRatio);
                    const auto numInput = juce::roundToInt (numOutput * ratios[i]);

                    ScopedAllocationCounter counter;
                    {
                        ScopedRealtimeContext realtime;
                        // Shifting by the round pairs each speed with three transpositions: 0.0625
                        // at index 1 meets 12, then -12, then 7 semitones.
                        engine->setTransposeSemitones (semitones[(i + (size_t) round) % std::size (semitones)], 0.0);
                        stretcher.process (source.getArrayOfReadPointers(), numInput, output.getArrayOfWritePointers(), numOutput);
                    }
                    heapCalls += counter.getCount();
                }
            }

            // A note start resets on the audio thread.
            ScopedAllocationCounter counter;
            defaultEngine (stretcher).reset();
            heapCalls += counter.getCount();
        }

        // Where the counter can't count, the total says nothing, so the check is left out while
        // the processing above still runs.
        if (ScopedAllocationCounter::canCount())
        {
            EXPECT_EQ (heapCalls, 0);
        }
    }
}

// Drives each engine directly, without the stretcher's lock or resampling around it, so a failure
// here points at the engine itself.
TEST (TimeStretcherRealtime, EveryEngineProcessesWithoutTheHeapAfterConfigure)
{
    // Speeds and transpositions that change from block to block, to the ends of their ranges,
    // mono and stereo, blocks up to 4096 outputs, and resets between notes.
    const double ratios[] = { 1.0, 0.0625, 2.0, 0.5, 0.25, 1.5, 0.0625, 2.0, 1.0 / 3.0 };
    const double semitones[] = { 0.0, 24.0, -24.0, 7.0, -12.0, 12.0, 36.0, -5.0, -36.0 };
    const int blockSizes[] = { 512, 4096, 1, 333 };

    // The largest block asks for 4096 outputs at speed 2, which reads 8192 input samples from the
    // start of this buffer.
    const auto source = makeSine (2 * 8192 + 16, 440.0, 0.5f);
    auto output = makeFilled (2, 4096, 0.0f);

    for (const auto& kind : allEngines())
    for (const int numChannels : { 2, 1 })
    {
        SCOPED_TRACE (testing::Message() << kind.name << ", " << numChannels << " channels");
        auto engine = kind.make();
        engine->configure (numChannels, testSampleRate);
        int heapCalls = 0;

        for (int round = 0; round < 3; ++round)
        {
            for (size_t i = 0; i < std::size (ratios); ++i)
            {
                for (int block = 0; block < 6; ++block)
                {
                    // Six blocks over four sizes give every speed each size at least once. The
                    // size of 1 at speed 0.0625 rounds to no input at all, so an engine must also
                    // cope with a block that asks for output but brings nothing in.
                    const auto numOutput = blockSizes[((size_t) block + i) % std::size (blockSizes)];
                    const auto numInput = juce::roundToInt (numOutput * ratios[i]);

                    ScopedAllocationCounter counter;
                    {
                        ScopedRealtimeContext realtime;
                        engine->setTransposeSemitones (semitones[(i + (size_t) round + (size_t) block) % std::size (semitones)], 0.0);
                        engine->process (source.getArrayOfReadPointers(), numInput, output.getArrayOfWritePointers(), numOutput);
                    }
                    heapCalls += counter.getCount();
                }
            }

            ScopedAllocationCounter counter;
            {
                ScopedRealtimeContext realtime;
                engine->reset();
                // The output goes off at the end of round 1, so the whole of round 2 processes
                // with it disabled, and it comes back on after that.
                engine->setEnableOutput (round != 1);
            }
            heapCalls += counter.getCount();
        }

        if (ScopedAllocationCounter::canCount())
        {
            EXPECT_EQ (heapCalls, 0);
        }
    }
}

} // namespace kobu::test
