// The audio-side paths of complex data: ring-buffer writes (positions, content, long blocks,
// writes locked to a cycle), display positions and table look-ups, none of which may touch
// the heap.

#include "ComplexDataTestHelpers.h"

#include "support/AllocationCounter.h"
#include "complexdata/SimpleRingBuffer.h"
#include "complexdata/SliderPackData.h"
#include "complexdata/Table.h"

#include <limits>
#include <numeric>

namespace kobu::complexdata_tests
{

namespace
{
    std::vector<float> ramp (int start, int length)
    {
        std::vector<float> v ((size_t) length);
        std::iota (v.begin(), v.end(), (float) start);
        return v;
    }

    /** Writes the numbers start, start + 1, ... in one block. */
    void writeRamp (SimpleRingBuffer& b, int start, int length)
    {
        const auto values = ramp (start, length);
        const float* channels[] = { values.data() };
        b.write (channels, 1, length);
    }
} // namespace

TEST (RingBufferRealtime, WritesWrapAndKeepTheNewestSamplesInOrder)
{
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
        const auto& ring = b.getInternalBuffer();

        for (int back = 1; back <= juce::jmin (512, total); ++back)
            EXPECT_EQ (ring.getSample (0, (c.expectedIndex - back + 512) % 512), (float) (total + 1 - back)) << back;

        EXPECT_EQ (b.getNumAvailable(), total);
    }
}

TEST (RingBufferRealtime, ReadGivesTimeOrderAndSanitisedSamples)
{
    SimpleRingBuffer b;
    b.setRingBufferSize (1, 4096);
    writeRamp (b, 1, 5000);

    std::vector<float> bad { std::numeric_limits<float>::quiet_NaN(), 1.0e-40f };
    const float* channels[] = { bad.data() };
    b.write (channels, 1, 2);

    juce::AudioSampleBuffer copy;
    EXPECT_EQ (b.read (copy), 5002);
    ASSERT_EQ (copy.getNumSamples(), 4096);

    // Oldest first: 907 ... 5000, then the two sanitised values.
    EXPECT_EQ (copy.getSample (0, 0), 907.0f);
    EXPECT_EQ (copy.getSample (0, 4093), 5000.0f);
    EXPECT_EQ (copy.getSample (0, 4094), 0.0f);
    EXPECT_EQ (copy.getSample (0, 4095), 0.0f);
    EXPECT_EQ (b.read (copy), 0);
}

TEST (RingBufferRealtime, ASynchronisedRingKeepsOneCycleFromItsSyncPosition)
{
    struct Case
    {
        double period;
        std::vector<int> blocks;          // lengths of the blocks of 1, 2, 3, ... written
        std::vector<float> expectedCycle; // the first round (period) samples afterwards
        double expectedPosition;
    };

    auto numbers = [] (std::initializer_list<std::pair<int, int>> runs)
    {
        std::vector<float> v;

        for (auto [first, last] : runs)
            for (int n = first; n <= last; ++n)
                v.push_back ((float) n);

        return v;
    };

    const Case cases[] = {
        // 64 then 64: the second block fills the cycle up to 99 and wraps to the start.
        { 100.0, { 64, 64 }, numbers ({ { 101, 128 }, { 29, 64 }, { 65, 100 } }), 28.0 },
        // A block of two and a half cycles: each cycle takes the block's next samples, so the
        // latest ones stand at the start and the cycle before them after.
        { 100.0, { 250 }, numbers ({ { 201, 250 }, { 151, 200 } }), 50.0 },
        // A cycle of 10.5 samples: the second block of 7 wraps after 4 samples, and the
        // position moves on to 14 modulo 10.5 = 3.5.
        { 10.5, { 7, 7 }, numbers ({ { 12, 14 }, { 4, 10 } }), 3.5 },
        // Longer than the ring: the ring is the cycle.
        { 1000.0, { 600 }, numbers ({ { 513, 600 }, { 89, 512 } }), 88.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.period);
        SimpleRingBuffer::Ptr b (new SimpleRingBuffer());
        b->setRingBufferSize (1, 512);
        b->setSyncPeriod (c.period);
        b->resetSyncPositions();

        int next = 1;

        for (auto length : c.blocks)
        {
            writeRamp (*b, next, length);
            next += length;
        }

        EXPECT_DOUBLE_EQ (b->getSyncPosition (0), c.expectedPosition);
        EXPECT_DOUBLE_EQ (b->getReadSize(), juce::jmin (512.0, c.period));

        // The free-running counters stay where they were.
        EXPECT_EQ (b->getWriteIndex(), 0);
        EXPECT_EQ (b->getNumAvailable(), 0);

        juce::AudioSampleBuffer copy;
        EXPECT_EQ (b->read (copy), 0);
        ASSERT_EQ (copy.getNumSamples(), 512);

        for (size_t i = 0; i < c.expectedCycle.size(); ++i)
            EXPECT_EQ (copy.getSample (0, (int) i), c.expectedCycle[i]) << i;
    }
}

TEST (RingBufferRealtime, APeriodThatIsNoNumberOfSamplesLeavesTheRingRunningFree)
{
    for (const double period : { -1.0, 0.0, -100.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        SCOPED_TRACE (period);
        SimpleRingBuffer b;
        b.setRingBufferSize (1, 512);
        b.setSyncPeriod (period);
        writeRamp (b, 1, 600);

        EXPECT_EQ (b.getReadSize(), -1.0);
        EXPECT_EQ (b.getWriteIndex(), 88);
        EXPECT_EQ (b.getNumAvailable(), 600);
    }

    // Below one sample a cycle is one sample: every sample lands on position 0.
    SimpleRingBuffer b;
    b.setRingBufferSize (1, 512);
    b.setSyncPeriod (0.25);
    writeRamp (b, 1, 5);
    EXPECT_EQ (b.getInternalBuffer().getSample (0, 0), 5.0f);
    EXPECT_EQ (b.getInternalBuffer().getSample (0, 1), 0.0f);
}

TEST (RingBufferRealtime, AudioPathsNeverTouchTheHeap)
{
    // Where the counter cannot count, the realtime sanitizer watches the same block.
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

            // Locked to a cycle, as an oscilloscope after a note-on, and free again.
            ring->setSyncPeriod (100.2272);
            ring->resetSyncPositions();
            ring->write (block, 0, 600);
            ring->setSyncPeriod (-1.0);

            {
                ReadWriteSpinLock::ScopedTryReadLock sl (table->getDataLock());

                for (int i = 0; i < 512; ++i)
                    sum += table->getInterpolatedValue ((float) i / 512.0f);
            }

            table->setDisplayedPosition (0.5f);
            pack->setDisplayedIndex (round);
            pack->sendEvent (ComplexDataUIUpdaterBase::EventType::ContentChange, round, juce::sendNotificationAsync, true);
        }

        if (test::ScopedAllocationCounter::canCount())
        {
            EXPECT_EQ (allocations.getCount(), 0);
        }
    }

    EXPECT_GT (sum, 0.0f);

    updater.timerCallback();
    EXPECT_FALSE (listener.events.empty());

    ring->removeEventListener (&listener);
    pack->removeEventListener (&listener);
}

} // namespace kobu::complexdata_tests
