// The audio-side paths of complex data: ring-buffer writes (positions, content, long blocks),
// display positions and table look-ups, none of which may touch the heap.

#include "ComplexDataTestHelpers.h"

#include "support/AllocationCounter.h"
#include "ui/complexdata/SimpleRingBuffer.h"
#include "ui/complexdata/SliderPackData.h"
#include "ui/complexdata/Table.h"

#include <numeric>

namespace kobu::complexdata_tests
{

namespace
{
    // Feeds ring buffers with consecutive numbers, so a sample's value tells its place in the
    // stream and a lost or misplaced one shows at once. The helpers build such a ramp and write it
    // as one mono block; a following block must start where the last one ended. The last test
    // builds its objects first, runs the audio-side calls inside a counted scope and delivers the
    // notifications by hand afterwards.
    std::vector<float> ramp (int start, int length)
    {
        std::vector<float> v ((size_t) length);
        std::iota (v.begin(), v.end(), (float) start);
        return v;
    }

    /** Writes the numbers start, start + 1, ... in one block. */
    void writeRamp (SimpleRingBuffer& b, int start, int length)
    {
        // Floats hold whole numbers exactly up to 2^24, so the tests can compare these values with
        // ==.
        const auto values = ramp (start, length);
        const float* channels[] = { values.data() };
        b.write (channels, 1, length);
    }
} // namespace

TEST (RingBufferRealtime, WritesWrapAndKeepTheNewestSamplesInOrder)
{
    // The index is the total modulo 512: 100 + 1200 = 1300 gives 276, and 511 + 3 = 514 gives 2.
    // The case that starts with 0 also writes an empty block, which must move nothing.
    struct Case { int firstBlock; int secondBlock; int expectedIndex; };

    // 100 + 600 = 700 = 188 modulo 512; a block longer than the ring keeps its end.
    for (const auto& c : { Case { 100, 600, 188 }, Case { 100, 1200, 276 }, Case { 0, 512, 0 }, Case { 511, 3, 2 } })
    {
        SCOPED_TRACE (c.secondBlock);
        SimpleRingBuffer b;
        b.setRingBufferSize (1, 512);

        writeRamp (b, 1, c.firstBlock);
        writeRamp (b, 1 + c.firstBlock, c.secondBlock);
        ASSERT_EQ (b.getWriteIndex(), c.expectedIndex);

        // The sample just before the write index is the newest, and the ring holds the last
        // 512 numbers written.
        const int total = c.firstBlock + c.secondBlock;
        const auto& ring = b.getReadBuffer();

        // Walks back from the newest sample; adding 512 keeps the position from going negative.
        // With index 188 and total 700, back = 189 reads position 511 and expects 512.
        for (int back = 1; back <= juce::jmin (512, total); ++back)
            EXPECT_EQ (ring.getSample (0, (c.expectedIndex - back + 512) % 512), (float) (total + 1 - back)) << back;

        // Counts what was written and is not capped at the ring's size: 1300 stays 1300.
        EXPECT_EQ (b.getNumAvailable(), total);
    }
}

TEST (RingBufferRealtime, ReadGivesTimeOrderAndSanitisedSamples)
{
    SimpleRingBuffer b;
    b.setRingBufferSize (1, 4096);
    writeRamp (b, 1, 5000);

    // A NaN and a number too small for a normal float; both must be read back as 0.
    std::vector<float> bad { std::numeric_limits<float>::quiet_NaN(), 1.0e-40f };
    const float* channels[] = { bad.data() };
    b.write (channels, 1, 2);

    juce::AudioSampleBuffer copy;
    // 5002 samples were written and 4096 fit, so the first 906 are lost and the copy starts with
    // 907. The read uses up the count, which is why the second one returns 0.
    EXPECT_EQ (b.read (copy), 5002);
    ASSERT_EQ (copy.getNumSamples(), 4096);

    // Oldest first: 907 ... 5000, then the two sanitised values.
    EXPECT_EQ (copy.getSample (0, 0), 907.0f);
    EXPECT_EQ (copy.getSample (0, 4093), 5000.0f);
    EXPECT_EQ (copy.getSample (0, 4094), 0.0f);
    EXPECT_EQ (copy.getSample (0, 4095), 0.0f);
    EXPECT_EQ (b.read (copy), 0);
}

TEST (RingBufferRealtime, AudioPathsNeverTouchTheHeap)
{
    if (! test::ScopedAllocationCounter::canCount())
        GTEST_SKIP() << "this build checks allocations with its sanitizer";

    PooledUIUpdater updater;
    RecordingListener listener;

    SimpleRingBuffer::Ptr ring (new SimpleRingBuffer());
    ring->setRingBufferSize (2, 512);
    ring->setGlobalUIUpdater (&updater);
    ring->addEventListener (&listener);

    SampleLookupTable::Ptr table (new SampleLookupTable());
    SliderPackData::Ptr pack (new SliderPackData());
    pack->setGlobalUIUpdater (&updater);
    pack->addEventListener (&listener);

    // Longer than the ring's 512 samples, so the long-block path is counted too.
    juce::AudioSampleBuffer block (2, 600);
    block.clear();
    float sum = 0.0f;

    {
        test::ScopedAllocationCounter allocations;
        ScopedRealtimeContext realtime;

        for (int round = 0; round < 4; ++round)
        {
            ring->write (block, 0, 600);
            ring->writeConstant (0.5, 1);
            ring->writeConstant (0.25, 100);

            {
                ReadWriteSpinLock::ScopedTryReadLock sl (table->getDataLock());

                for (int i = 0; i < 512; ++i)
                    sum += table->getInterpolatedValue ((float) i / 512.0f);
            }

            table->setDisplayedPosition (0.5f);
            pack->setDisplayedIndex (round);
            pack->sendEvent (ComplexDataUIUpdaterBase::EventType::ContentChange, round, juce::sendNotificationAsync, true);
        }

        EXPECT_EQ (allocations.getCount(), 0);
    }

    // Uses the sum, so the look-ups have a visible result.
    EXPECT_GT (sum, 0.0f);

    // Plays the UI timer: the asynchronous events were only noted in the counted scope and reach
    // the listener here.
    updater.timerCallback();
    EXPECT_FALSE (listener.events.empty());

    ring->removeEventListener (&listener);
    pack->removeEventListener (&listener);
}

} // namespace kobu::complexdata_tests
