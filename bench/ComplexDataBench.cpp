// The audio side of complex data per block of 512 samples: a ring-buffer write, a display
// position and 512 table look-ups, while another thread reads the ring as a display would.
// Measured in the same loop as the JUCE equivalents (an AbstractFifo write of the same size
// and 512 dsp::LookupTableTransform look-ups); "ratio" is our time over theirs. The
// "allocations" counter must stay 0.

#include "support/AllocationCounter.h"
#include "complexdata/SimpleRingBuffer.h"
#include "complexdata/Table.h"

#include <juce_dsp/juce_dsp.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace kobu::complexDataBench
{

static void BM_ComplexDataAudioBlockBesideJuce (benchmark::State& state)
{
    constexpr int blockSize = 512;

    SimpleRingBuffer::Ptr ring (new SimpleRingBuffer());
    // Room for 16 blocks of one channel, the same length as the fifo below.
    ring->setRingBufferSize (1, 8192);
    SampleLookupTable::Ptr table (new SampleLookupTable());

    juce::AbstractFifo fifo (8192);
    std::vector<float> fifoStorage (8192);
    // An identity curve of 512 points over 0 to 1, so the time goes into the look-up and not into
    // the function.
    juce::dsp::LookupTableTransform<float> transform ([] (float x) { return x; }, 0.0f, 1.0f, 512);

    std::vector<float> input (blockSize, 0.25f);
    const float* channels[] = { input.data() };

    std::atomic<bool> stop { false };
    std::thread reader ([&]
    {
        juce::AudioSampleBuffer copy;

        // Empties the fifo without copying its samples, which is enough to make room for the
        // writer again. The pause of 200 microseconds lets the reads meet some of the audio blocks
        // without holding the ring constantly.
        while (! stop.load())
        {
            ring->read (copy);
            int start1, size1, start2, size2;
            fifo.prepareToRead (fifo.getNumReady(), start1, size1, start2, size2);
            fifo.finishedRead (size1 + size2);
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    });

    using Clock = std::chrono::steady_clock;
    Clock::duration ours {}, theirs {};
    int64_t allocations = 0;
    float sink = 0.0f;

    for (auto _ : state)
    {
        {
            test::ScopedAllocationCounter counter;
            const auto t0 = Clock::now();

            ring->write (channels, 1, blockSize);
            table->setDisplayedPosition (0.5f);

            {
                // Taken once around all 512 look-ups, so its cost is spread over the block.
                ReadWriteSpinLock::ScopedTryReadLock sl (table->getDataLock());

                for (int i = 0; i < blockSize; ++i)
                    sink += table->getInterpolatedValue ((float) i / (float) blockSize);
            }

            ours += Clock::now() - t0;
            // Read inside the scope of the counter, which ends before the JUCE side starts.
            allocations += counter.getCount();
        }

        const auto t1 = Clock::now();

        int start1, size1, start2, size2;
        // May grant less than a block. A fifo of 8192 holds at most 8191 samples, so with a reader
        // that falls behind, 15 blocks fit (7680) and the next gets 511. The copies therefore go
        // by size1 and size2, the parts before and after the wrap.
        fifo.prepareToWrite (blockSize, start1, size1, start2, size2);
        std::copy (input.begin(), input.begin() + size1, fifoStorage.begin() + start1);
        std::copy (input.begin() + size1, input.begin() + size1 + size2, fifoStorage.begin() + start2);
        fifo.finishedWrite (size1 + size2);

        // The unchecked look-up needs inputs within 0 to 1; the largest here is 511/512.
        for (int i = 0; i < blockSize; ++i)
            sink += transform.processSampleUnchecked ((float) i / (float) blockSize);

        theirs += Clock::now() - t1;
        // Uses the sum of both sides, so the compiler cannot drop the look-ups.
        benchmark::DoNotOptimize (sink);
    }

    // The flag has to be set before the join, or the reader would loop on and the join would not
    // return. The join in turn has to come before the thread object and the locals it refers to
    // are destroyed.
    stop.store (true);
    reader.join();

    const auto n = (double) state.iterations();
    state.counters["oursNs"] = (double) std::chrono::duration_cast<std::chrono::nanoseconds> (ours).count() / n;
    state.counters["juceNs"] = (double) std::chrono::duration_cast<std::chrono::nanoseconds> (theirs).count() / n;
    state.counters["ratio"] = theirs.count() > 0 ? (double) ours.count() / (double) theirs.count() : 0.0;
    state.counters["allocations"] = (double) allocations;
}

} // namespace kobu::complexDataBench

BENCHMARK (kobu::complexDataBench::BM_ComplexDataAudioBlockBesideJuce)->Unit (benchmark::kMicrosecond);
