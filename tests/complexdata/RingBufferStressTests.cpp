// A ring buffer written on one thread while another reads, resizes and clears it (and reads
// that never fail beside the writer alone), its display ticks beside a resize on another
// thread, and a slider pack read on one thread while another resizes it. Run under
// ThreadSanitizer in the stress leg.

#include "complexdata/SimpleRingBuffer.h"
#include "complexdata/SliderPackData.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace kobu
{

TEST (ComplexDataStress, RingBufferWriterAgainstReaderAndResizer)
{
    SimpleRingBuffer::Ptr ring (new SimpleRingBuffer());
    ring->setRingBufferSize (2, 4096);

    std::atomic<bool> stop { false };
    std::atomic<int> blocksWritten { 0 };

    std::thread writer ([&]
    {
        juce::AudioSampleBuffer block (2, 333);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < block.getNumSamples(); ++i)
                block.setSample (c, i, 0.5f);

        while (! stop.load())
        {
            ring->write (block, 0, block.getNumSamples());
            ring->writeConstant (0.25, 1);
            blocksWritten.fetch_add (1);
        }
    });

    juce::AudioSampleBuffer copy;

    for (int round = 0; round < 300; ++round)
    {
        ring->read (copy);

        for (int c = 0; c < copy.getNumChannels(); ++c)
            for (int i = 0; i < copy.getNumSamples(); ++i)
                ASSERT_TRUE (copy.getSample (c, i) == 0.0f || copy.getSample (c, i) == 0.5f || copy.getSample (c, i) == 0.25f);

        if (round % 50 == 0)
            ring->setRingBufferSize (2, round % 100 == 0 ? 8192 : 4096);

        if (round % 70 == 0)
            ring->clear();
    }

    // Wait until the writer has run at all (however slow the machine is).
    while (blocksWritten.load() == 0)
        std::this_thread::yield();

    stop.store (true);
    writer.join();

    EXPECT_TRUE (juce::isPositiveAndBelow (ring->getWriteIndex(), ring->getRingBufferSize()));
}

/** The ring reads itself into its read buffer at each display tick (the message thread) while
    a writer fills it and another thread resizes it: every tick sees one shape of the ring, and
    the read buffer always shows the values the ring hands out for scripts.
*/
TEST (ComplexDataStress, DisplayTicksBesideAWriterAndAResizeOnAnotherThread)
{
    SimpleRingBuffer::Ptr ring (new SimpleRingBuffer());
    ring->setRingBufferSize (1, 4096);

    std::atomic<bool> stop { false };
    std::atomic<int> blocksWritten { 0 };
    std::atomic<bool> resized { false };

    std::thread writer ([&]
    {
        juce::AudioSampleBuffer block (2, 256);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < block.getNumSamples(); ++i)
                block.setSample (c, i, 0.5f);

        while (! stop.load())
        {
            ring->write (block, 0, block.getNumSamples());
            blocksWritten.fetch_add (1);
        }
    });

    std::thread resizer ([&]
    {
        for (int round = 0; round < 200; ++round)
            ring->setRingBufferSize (round % 2 == 0 ? 2 : 1, round % 3 == 0 ? 8192 : 4096);

        resized.store (true);
    });

    int ticks = 0;

    while (! resized.load() || blocksWritten.load() == 0 || ticks < 200)
    {
        ring->sendEvent (ComplexDataUIUpdaterBase::EventType::DisplayIndex, 0.0, juce::sendNotificationSync, true);
        ++ticks;

        const juce::ScopedLock sl (ring->getReadLock());
        const auto& shown = ring->getReadBuffer();

        for (int c = 0; c < shown.getNumChannels(); ++c)
        {
            ASSERT_NE (ring->getReadBufferOwner (c), nullptr) << "the read buffer's values are the ones scripts get";

            for (int i = 0; i < shown.getNumSamples(); i += 97)
                ASSERT_TRUE (shown.getSample (c, i) == 0.0f || shown.getSample (c, i) == 0.5f);
        }
    }

    stop.store (true);
    writer.join();
    resizer.join();
}

TEST (ComplexDataStress, TwoThreadsThatResizeOneRingEachAnnounceTheirResizes)
{
    struct Counter : public ComplexDataUIUpdaterBase::EventListener
    {
        void onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var) override
        {
            if (type == ComplexDataUIUpdaterBase::EventType::ContentReplaced)
                replaced.fetch_add (1);
        }

        std::atomic<int> replaced { 0 };
    };

    SimpleRingBuffer::Ptr ring (new SimpleRingBuffer());
    ring->setRingBufferSize (1, 4096);

    Counter counter;
    ring->addEventListener (&counter);

    // Lengths that the two threads never share, so that every call changes the ring's shape.
    constexpr int numRounds = 300;
    auto resizer = [&ring] (int first)
    {
        return std::thread ([&ring, first]
        {
            for (int round = 0; round < numRounds; ++round)
                ring->setRingBufferSize (1, first + 2 * round);
        });
    };

    auto even = resizer (1000);
    auto odd = resizer (1001);
    even.join();
    odd.join();

    EXPECT_EQ (counter.replaced.load(), 2 * numRounds);
    ring->removeEventListener (&counter);
}

TEST (ComplexDataStress, ADisplaysReadNeverFailsBesideTheWriter)
{
    // A display reads the ring once per announcement (an envelope's settings change is one):
    // the audio thread writing at that moment must not make the read fail, or the display
    // keeps its old copy until the next change.
    SimpleRingBuffer::Ptr ring (new SimpleRingBuffer());
    ring->setRingBufferSize (1, 512);

    std::atomic<bool> stop { false };
    std::atomic<int> blocksWritten { 0 };

    std::thread writer ([&]
    {
        const float value = 0.5f;
        const float* channels[] = { &value };

        while (! stop.load())
        {
            ring->write (channels, 1, 1);
            blocksWritten.fetch_add (1);
        }
    });

    while (blocksWritten.load() == 0)
        std::this_thread::yield();

    juce::AudioSampleBuffer copy;
    int failedReads = 0;

    for (int round = 0; round < 20000; ++round)
        if (ring->read (copy) < 0)
            ++failedReads;

    stop.store (true);
    writer.join();

    EXPECT_EQ (failedReads, 0) << "reads that found only the writer counting itself in";
    EXPECT_EQ (copy.getNumSamples(), ring->getRingBufferSize());
}

TEST (ComplexDataStress, SliderPackReaderAgainstCountChanges)
{
    SliderPackData::Ptr pack (new SliderPackData());
    std::atomic<bool> stop { false };
    std::atomic<int> reads { 0 };

    std::thread reader ([&]
    {
        while (! stop.load())
        {
            const int n = pack->getNumSliders();

            for (int i = 0; i < n + 2; ++i)
                EXPECT_TRUE (std::isfinite (pack->getValue (i)));

            pack->setDisplayedIndex (n - 1);
            reads.fetch_add (1);
        }
    });

    for (int round = 0; round < 500; ++round)
    {
        pack->setNumSliders (1 + round % 40);
        pack->setValue (round % 7, 0.5f, juce::dontSendNotification);

        if (round == 250)
            pack->setUsePreallocatedLength (32);
    }

    while (reads.load() == 0)
        std::this_thread::yield();

    stop.store (true);
    reader.join();
}

} // namespace kobu
