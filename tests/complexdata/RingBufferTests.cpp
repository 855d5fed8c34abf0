// The display side of the ring buffer: the flag that tells a display the storage holds only
// zeros, the property object's transform of a read (only while the ring is shared, for the
// objects that ask for it), and the label of the ring's updates.

#include "ComplexDataTestHelpers.h"

#include "complexdata/SimpleRingBuffer.h"

#include <functional>

namespace kobu::complexdata_tests
{

namespace
{
    /** Counts the reads it transforms and marks them (7, then zeros). */
    struct CountingProperties : public SimpleRingBuffer::PropertyObject
    {
        CountingProperties (SimpleRingBuffer* b, bool onlyWhileShared) : PropertyObject (b), onlyShared (onlyWhileShared) {}

        bool transformsOnlyWhileShared() const override     { return onlyShared; }

        void transformReadBuffer (juce::AudioSampleBuffer& b) override
        {
            ++numTransforms;
            b.applyGain (0.0f);
            b.getWritePointer (0)[0] = 7.0f;
        }

        const bool onlyShared;
        int numTransforms = 0;
    };
} // namespace

TEST (RingBuffer, IsClearedUntilWrittenAndAgainAfterAClearOrResize)
{
    SimpleRingBuffer b;
    b.setRingBufferSize (1, 512);
    EXPECT_TRUE (b.isCleared());

    const float values[] = { 0.5f, 0.25f };
    const float* channels[] = { values };

    struct Step { const char* what; std::function<void()> run; bool cleared; };

    const Step steps[] = {
        { "write", [&] { b.write (channels, 1, 2); }, false },
        { "clear", [&] { b.clear(); }, true },
        { "writeConstant", [&] { b.writeConstant (0.1, 1); }, false },
        { "resize", [&] { b.setRingBufferSize (2, 1024); }, true },
        { "synchronised write", [&] { b.setSyncPeriod (100.0); b.write (channels, 1, 2); }, false },
        { "clear while synchronised", [&] { b.clear(); }, true },
    };

    for (const auto& s : steps)
    {
        s.run();
        EXPECT_EQ (b.isCleared(), s.cleared) << s.what;
    }

    // Cleared means zeros.
    EXPECT_EQ (b.getInternalBuffer().getMagnitude (0, 0, b.getRingBufferSize()), 0.0f);
}

TEST (RingBuffer, APropertyObjectThatAsksTransformsAReadOnlyWhileTheRingIsShared)
{
    SimpleRingBuffer::Ptr ring (new SimpleRingBuffer());
    auto* properties = new CountingProperties (ring.get(), true);
    ring->setPropertyObject (properties);
    ring->setRingBufferSize (1, 512);

    const float values[] = { 0.5f, 0.25f, 0.125f };
    const float* channels[] = { values };
    ring->write (channels, 1, 3);

    // Only its owner holds it: the copy is the plain content.
    juce::AudioSampleBuffer copy;
    EXPECT_EQ (ring->read (copy), 3);
    EXPECT_EQ (properties->numTransforms, 0);
    EXPECT_EQ (copy.getSample (0, 2), 0.125f);

    {
        // A second holder (a node beside its slot, a display's owner): transformed.
        SimpleRingBuffer::Ptr second (ring);
        ring->read (copy);
        EXPECT_EQ (properties->numTransforms, 1);
        EXPECT_EQ (copy.getSample (0, 0), 7.0f);
        EXPECT_EQ (copy.getSample (0, 2), 0.0f);
    }

    ring->read (copy);
    EXPECT_EQ (properties->numTransforms, 1);

    // One that computes what it shows transforms every read.
    auto* computing = new CountingProperties (ring.get(), false);
    ring->setPropertyObject (computing);
    ring->read (copy);
    EXPECT_EQ (computing->numTransforms, 1);
    EXPECT_EQ (copy.getSample (0, 0), 7.0f);
}

TEST (RingBuffer, EachDeliveryReadsTheRingOnceWhateverItsEvent)
{
    // The ring reads itself for its displays as each delivery reaches it: a change of content
    // is followed by the display position, and one read (one run of a transform that keeps
    // state, a spectrum's decay) serves both. A position delivered at once, while a change
    // waits for the next tick, is the position only.
    using EventType = ComplexDataUIUpdaterBase::EventType;

    struct Case { EventType waiting, sent; };
    const Case cases[] = { { EventType::Idle, EventType::DisplayIndex },
                           { EventType::Idle, EventType::ContentChange },
                           { EventType::ContentChange, EventType::DisplayIndex } };

    // A display that listens: the ring reads itself only while somebody watches it.
    struct Display : public ComplexDataUIUpdaterBase::EventListener
    {
        void onComplexDataEvent (ComplexDataUIUpdaterBase::EventType, juce::var) override {}
    } display;

    for (const auto& c : cases)
    {
        SimpleRingBuffer::Ptr ring (new SimpleRingBuffer());
        auto* computing = new CountingProperties (ring.get(), false);
        ring->setPropertyObject (computing);
        ring->setRingBufferSize (1, 512);
        ring->addEventListener (&display);

        if (c.waiting != EventType::Idle)
            ring->sendEvent (c.waiting, juce::var (-1), juce::sendNotificationAsync, true);

        computing->numTransforms = 0;
        ring->sendEvent (c.sent, c.sent == EventType::DisplayIndex ? juce::var (0.0) : juce::var (-1), juce::sendNotificationSync, true);
        EXPECT_EQ (computing->numTransforms, 1) << (int) c.waiting << " " << (int) c.sent;
        EXPECT_EQ (ring->getReadBuffer().getSample (0, 0), 7.0f) << (int) c.waiting << " " << (int) c.sent;
        ring->removeEventListener (&display);
    }

    // Unwatched, the ticks only mark the read buffer as behind; the next reader brings it up
    // to date with one read, however many ticks passed.
    SimpleRingBuffer::Ptr ring (new SimpleRingBuffer());
    auto* computing = new CountingProperties (ring.get(), false);
    ring->setPropertyObject (computing);
    ring->setRingBufferSize (1, 512);
    computing->numTransforms = 0;

    for (int i = 0; i < 3; ++i)
        ring->sendEvent (EventType::DisplayIndex, juce::var (0.0), juce::sendNotificationSync, true);

    EXPECT_EQ (computing->numTransforms, 0);
    ring->bringReadBufferUpToDate();
    ring->bringReadBufferUpToDate();
    EXPECT_EQ (computing->numTransforms, 1);
    EXPECT_EQ (ring->getReadBuffer().getSample (0, 0), 7.0f);
}

TEST (RingBuffer, TheLabelOfItsUpdatesIsSetOnlyWhenItDiffers)
{
    SimpleRingBuffer b;
    EXPECT_EQ (b.getUpdaterLabel(), juce::String());

    b.setUpdaterLabel ("Process FFT buffer");
    EXPECT_EQ (b.getUpdaterLabel(), juce::String ("Process FFT buffer"));

    // A null text changes nothing.
    b.setUpdaterLabel (nullptr);
    EXPECT_EQ (b.getUpdaterLabel(), juce::String ("Process FFT buffer"));
}

} // namespace kobu::complexdata_tests

namespace kobu
{

TEST (RingBuffer, SingleValuesAreAnnouncedOnceIn1025Writes)
{
    SimpleRingBuffer b;
    b.setRingBufferSize (1, 2048);
    const auto before = b.getLastDisplayIndex();

    for (int i = 1; i <= 1024; ++i)
        b.writeConstant (0.5, 1);

    EXPECT_EQ (b.getLastDisplayIndex(), before) << "no announcement within the first 1024";

    b.writeConstant (0.5, 1);
    EXPECT_EQ (b.getLastDisplayIndex(), 1025.0f);

    for (int i = 0; i < 1024; ++i)
        b.writeConstant (0.5, 1);

    EXPECT_EQ (b.getLastDisplayIndex(), 1025.0f);

    b.writeConstant (0.5, 1);
    EXPECT_EQ (b.getLastDisplayIndex(), 2050.0f);

    // A block is announced at every write.
    b.writeConstant (0.5, 4);
    EXPECT_EQ (b.getLastDisplayIndex(), 2054.0f);
}

} // namespace kobu
