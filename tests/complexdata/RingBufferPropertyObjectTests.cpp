// The property objects of the ring buffer: how the plain and the modulation-plot objects
// correct a requested shape, which object a requested class index makes (through the
// registry, which the node families fill from their own files), how a new object sizes an
// empty ring, and how often single values are announced.

#include "complexdata/ModPlotterPropertyObject.h"
#include "complexdata/RingBufferPropertyObjectRegistry.h"
#include "complexdata/SimpleRingBuffer.h"
#include "support/PathLines.h"

#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>
#include <vector>

namespace kobu::complexdata_tests
{

namespace
{
    struct ValidationCase
    {
        const char* name;
        int requested;
        int corrected;
        bool result;
    };

    void expectValidation (const SimpleRingBuffer::PropertyObject& object, std::initializer_list<ValidationCase> cases)
    {
        for (const auto& c : cases)
        {
            int value = c.requested;
            EXPECT_EQ (object.validateInt (c.name, value), c.result) << c.name << " " << c.requested;
            EXPECT_EQ (value, c.corrected) << c.name << " " << c.requested;
        }
    }

    /** The end points of the path's lines, in order. */
    std::vector<juce::Point<float>> lineEnds (const juce::Path& p)
    {
        std::vector<juce::Point<float>> points;

        for (const auto& line : test::getLinesOf (p))
            points.push_back (line.getEnd());

        return points;
    }

    /** Accepts every shape, an empty one included. */
    struct AcceptingProperties : public SimpleRingBuffer::PropertyObject
    {
        using PropertyObject::PropertyObject;

        bool validateInt (const juce::Identifier&, int&) const override  { return true; }
    };

    /** A plain object that stores a shape of its own. */
    struct StoringProperties : public SimpleRingBuffer::PropertyObject
    {
        StoringProperties (SimpleRingBuffer* b, juce::var length, juce::var channels) : PropertyObject (b)
        {
            if (! length.isVoid())
                storeProperty ("BufferLength", length);

            if (! channels.isVoid())
                storeProperty ("NumChannels", channels);
        }
    };

    struct Writer : public SimpleRingBuffer::WriterBase {};

    /** A ring without channels or samples, as a ring is before anything sized it. */
    SimpleRingBuffer::Ptr makeEmptyRing()
    {
        SimpleRingBuffer::Ptr ring (new SimpleRingBuffer());
        ring->setPropertyObject (new AcceptingProperties (ring.get()));
        ring->setRingBufferSize (0, 0);
        return ring;
    }
} // namespace

TEST (RingBufferPropertyObject, ThePlainObjectKeepsAShapeInRangeAndClampsAnyOther)
{
    SimpleRingBuffer ring;
    SimpleRingBuffer::PropertyObject plain (&ring);
    expectValidation (plain, {
        { "BufferLength", 512, 512, true },
        { "BufferLength", 131072, 131072, true },
        { "BufferLength", 3000, 3000, true },
        { "BufferLength", 100, 512, false },
        { "BufferLength", 0, 512, false },
        { "BufferLength", 200000, 131072, false },
        { "NumChannels", 1, 1, true },
        { "NumChannels", 2, 2, true },
        { "NumChannels", 0, 1, false },
        { "NumChannels", -3, 1, false },
        { "NumChannels", 3, 2, false },
        { "WindowType", 7, 7, false },
    });

    EXPECT_EQ (plain.getClassIndex(), 0);

    // Installed, it keeps the ring within those limits.
    ring.setPropertyObject (new SimpleRingBuffer::PropertyObject (&ring));
    ring.setRingBufferSize (4, 64);
    EXPECT_EQ (ring.getNumChannels(), 2);
    EXPECT_EQ (ring.getRingBufferSize(), 512);
}

TEST (RingBufferPropertyObject, ANewRingIsEmptyAndPlainUntilItsWriterSizesIt)
{
    SimpleRingBuffer ring;
    EXPECT_EQ (ring.getPropertyObject()->getClassIndex(), 0);
    EXPECT_EQ (ring.getNumChannels(), 0);
    EXPECT_EQ (ring.getRingBufferSize(), 0);

    // Writes into the empty ring are ignored.
    const float block[4] = { 1.0f, 1.0f, 1.0f, 1.0f };
    const float* channels[1] = { block };
    ring.write (channels, 1, 4);
    EXPECT_EQ (ring.getWriteIndex(), 0);

    // The plain object keeps its writer within one or two channels of 512 ... 131072.
    ring.setRingBufferSize (4, 64);
    EXPECT_EQ (ring.getNumChannels(), 2);
    EXPECT_EQ (ring.getRingBufferSize(), 512);
}

TEST (RingBufferPropertyObject, TheModulationPlotAsksForAPowerOfTwoInRangeAndOneChannel)
{
    SimpleRingBuffer ring;
    ModPlotterPropertyObject plot (&ring);
    expectValidation (plot, {
        { "BufferLength", 4096, 4096, true },
        { "BufferLength", 65536, 65536, true },
        { "BufferLength", 131072, 131072, true },
        { "BufferLength", 5000, 8192, false },
        { "BufferLength", 1000, 4096, false },
        { "BufferLength", 2048, 4096, false },
        { "BufferLength", 0, 4096, false },
        { "BufferLength", -5, 4096, false },
        { "BufferLength", 100000, 131072, false },
        { "BufferLength", 262144, 131072, false },
        { "BufferLength", 0x7fffffff, 131072, false },
        // The fixed channel count tells a change rather than acceptance.
        { "NumChannels", 1, 1, false },
        { "NumChannels", 2, 1, true },
        { "NumChannels", 0, 1, true },
        { "YGamma", 3, 3, false },
    });

    EXPECT_EQ (plot.getClassIndex(), 1000);
}

TEST (RingBufferPropertyObject, TheRequestedIndexMakesItsClassWithTheCurrentWriter)
{
    // The modulation plot lives here; the others are listed from their own folders and kept
    // by the linker although this program calls none of their code.
    for (const int index : { 1000, 2001, 2002, 2003, 3001, 3002, 3003, 9000 })
    {
        EXPECT_TRUE (RingBufferPropertyObjectRegistry::contains (index)) << index;

        SimpleRingBuffer::Ptr ring (new SimpleRingBuffer());
        Writer writer;
        ring->setCurrentWriter (&writer);
        ring->requestPropertyObject (index);
        ring->refreshPropertyObject();

        ASSERT_NE (ring->getPropertyObject(), nullptr) << index;
        EXPECT_EQ (ring->getPropertyObject()->getClassIndex(), index);
        EXPECT_EQ (ring->getPropertyObject()->getOwner(), ring.get()) << index;
        EXPECT_EQ (ring->getPropertyObject()->queryDisplayFlag(), index == 1000) << index;

        // Asking again keeps the object.
        const auto* first = ring->getPropertyObject();
        ring->refreshPropertyObject();
        EXPECT_EQ (ring->getPropertyObject(), first) << index;
    }

    // The plain and the modulation-plot objects keep the writer they were made for.
    for (const int index : { 1000, 4242 })
    {
        SimpleRingBuffer::Ptr ring (new SimpleRingBuffer());
        Writer writer;
        ring->setCurrentWriter (&writer);
        ring->updatePropertyObject (index);
        EXPECT_EQ (ring->getPropertyObject()->getWriter(), &writer) << index;
    }
}

TEST (RingBufferPropertyObject, AnIndexNobodyListedGivesANewPlainObjectEachTime)
{
    for (const int index : { 1, 999, 1001, 2000, 3004, 4242, 9001, -1 })
    {
        EXPECT_FALSE (RingBufferPropertyObjectRegistry::contains (index)) << index;

        SimpleRingBuffer::Ptr ring (new SimpleRingBuffer());
        ring->updatePropertyObject (index);
        SimpleRingBuffer::PropertyObject::Ptr first (ring->getPropertyObject());

        ASSERT_NE (first, nullptr) << index;
        EXPECT_EQ (typeid (*first), typeid (SimpleRingBuffer::PropertyObject)) << index;
        EXPECT_EQ (first->getClassIndex(), 0) << index;

        ring->updatePropertyObject (index);
        EXPECT_NE (ring->getPropertyObject(), first.get()) << index;
    }

    // The plain index itself is the object a new ring has.
    SimpleRingBuffer ring;
    const auto* initial = ring.getPropertyObject();
    ring.updatePropertyObject (0);
    EXPECT_EQ (ring.getPropertyObject(), initial);
}

TEST (RingBufferPropertyObject, TheModulationPlotGivesAnEmptyRingItsStoredShapeAndASizedOneItsRules)
{
    struct Case
    {
        const char* what;
        std::function<SimpleRingBuffer::Ptr()> make;
        int expectedLength;
    };

    const Case cases[] = {
        { "an empty ring takes the stored shape", [] { return makeEmptyRing(); }, 65536 },
        { "so does a new ring, which is empty", [] { return SimpleRingBuffer::Ptr (new SimpleRingBuffer()); }, 65536 },
        { "a new ring that a writer sized to two channels has the plain length, made a power of two",
          [] { SimpleRingBuffer::Ptr r (new SimpleRingBuffer()); r->setRingBufferSize (2, r->getRingBufferSize()); return r; }, 4096 },
        { "a sized ring keeps its length within the rules",
          [] { SimpleRingBuffer::Ptr r (new SimpleRingBuffer()); r->setRingBufferSize (2, 1024); return r; }, 4096 },
        { "a sized ring with a length the rules accept keeps it",
          [] { SimpleRingBuffer::Ptr r (new SimpleRingBuffer()); r->setRingBufferSize (1, 16384); return r; }, 16384 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto ring = c.make();
        ring->updatePropertyObject (1000);

        ASSERT_NE (dynamic_cast<ModPlotterPropertyObject*> (ring->getPropertyObject()), nullptr);
        EXPECT_EQ (ring->getNumChannels(), 1);
        EXPECT_EQ (ring->getRingBufferSize(), c.expectedLength);

        const auto stored = ring->getPropertyObject()->getPropertyList();
        EXPECT_EQ (stored, (juce::Array<juce::Identifier> { "BufferLength", "NumChannels" }));

        // Again: nothing changes, and a writer's size request stays within its rules.
        ring->updatePropertyObject (1000);
        EXPECT_EQ (ring->getRingBufferSize(), c.expectedLength);
        ring->setRingBufferSize (2, 5000);
        EXPECT_EQ (ring->getNumChannels(), 1);
        EXPECT_EQ (ring->getRingBufferSize(), 8192);
    }
}

TEST (RingBufferPropertyObject, AnEmptyRingTakesTheShapeTheNewObjectStores)
{
    struct Case
    {
        const char* what;
        juce::var length, channels;
        int expectedChannels, expectedLength;
    };

    const Case cases[] = {
        { "both stored", 2048, 2, 2, 2048 },
        { "stored values are corrected", 100, 3, 2, 512 },
        { "length only: the channel count is corrected from none", 4096, {}, 1, 4096 },
        { "channels only: the length is corrected from none", {}, 2, 2, 512 },
        // Nothing stored: the empty channel count is refused and so is the empty length.
        { "nothing stored", {}, {}, 0, 0 },
    };

    for (const auto& c : cases)
    {
        auto ring = makeEmptyRing();
        ring->setPropertyObject (new StoringProperties (ring.get(), c.length, c.channels));
        EXPECT_EQ (ring->getNumChannels(), c.expectedChannels) << c.what;
        EXPECT_EQ (ring->getRingBufferSize(), c.expectedLength) << c.what;
    }

    // A ring that has a shape keeps it (within the object's rules) whatever the object stores.
    SimpleRingBuffer::Ptr ring (new SimpleRingBuffer());
    ring->setRingBufferSize (2, 1024);
    ring->setPropertyObject (new StoringProperties (ring.get(), 4096, 1));
    EXPECT_EQ (ring->getNumChannels(), 2);
    EXPECT_EQ (ring->getRingBufferSize(), 1024);
}

TEST (RingBufferPropertyObject, ANewObjectClearsTheRing)
{
    SimpleRingBuffer::Ptr ring (new SimpleRingBuffer());
    ring->setRingBufferSize (1, 1024);
    ring->writeConstant (0.5, 100);
    ASSERT_FALSE (ring->isCleared());

    ring->setPropertyObject (new SimpleRingBuffer::PropertyObject (ring.get()));
    EXPECT_TRUE (ring->isCleared());
    EXPECT_EQ (ring->getWriteIndex(), 0);
    EXPECT_EQ (ring->getNumAvailable(), 0);
    EXPECT_EQ (ring->getInternalBuffer().getMagnitude (0, 0, 1024), 0.0f);
}

TEST (RingBufferPropertyObject, SingleValuesCountTowardsTheNextAnnouncementUntilTheRingIsReset)
{
    struct Case
    {
        const char* what;
        std::function<void (SimpleRingBuffer&)> between;
        int writesUntilAnnounced;
    };

    const Case cases[] = {
        { "nothing", [] (SimpleRingBuffer&) {}, 25 },
        { "clear", [] (SimpleRingBuffer& r) { r.clear(); }, 1025 },
        { "resize", [] (SimpleRingBuffer& r) { r.setRingBufferSize (1, 8192); }, 1025 },
        { "new property object", [] (SimpleRingBuffer& r) { r.setPropertyObject (new SimpleRingBuffer::PropertyObject (&r)); }, 1025 },
        // A block is announced at once, and does not count as a single value.
        { "a block", [] (SimpleRingBuffer& r) { r.writeConstant (0.25, 2); }, 25 },
    };

    for (const auto& c : cases)
    {
        SimpleRingBuffer::Ptr ring (new SimpleRingBuffer());
        ring->setRingBufferSize (1, 4096);

        for (int i = 0; i < 1000; ++i)
            ring->writeConstant (0.5, 1);

        c.between (*ring);
        const auto before = ring->getLastDisplayIndex();
        int numWrites = 0;

        while (numWrites < 3000 && ring->getLastDisplayIndex() == before)
        {
            ring->writeConstant (0.5, 1);
            ++numWrites;
        }

        EXPECT_EQ (numWrites, c.writesUntilAnnounced) << c.what;
        EXPECT_EQ (ring->getLastDisplayIndex(), (float) ring->getNumAvailable()) << c.what;
    }
}

TEST (RingBufferPropertyObject, ThePathSpansTheValueRangeWithAboutOnePointAPixel)
{
    // 1024 samples drawn 100 wide: steps of 10 samples, each drawn at its value furthest
    // from 0; the bounds are the whole range over the whole width, whatever the data holds.
    struct Case
    {
        const char* what;
        float even, odd;
        juce::Range<float> range;
        float expectedY;
    };

    const Case cases[] = {
        { "unipolar, a quarter",        0.25f, 0.25f,  { 0.0f, 1.0f },  37.5f },
        { "bipolar, the larger swing",  0.25f, -0.5f,  { -1.0f, 1.0f }, 37.5f },
        { "unipolar, clamped to 0",     -0.5f, -0.5f,  { 0.0f, 1.0f },  50.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SimpleRingBuffer::Ptr ring (new SimpleRingBuffer());
        ring->setPropertyObject (new SimpleRingBuffer::PropertyObject (ring.get()));
        ring->setRingBufferSize (1, 1024);

        std::vector<float> values (1024);

        for (size_t i = 0; i < values.size(); ++i)
            values[i] = i % 2 == 0 ? c.even : c.odd;

        const float* channels[] = { values.data() };
        ring->write (channels, 1, 1024);
        ring->sendEvent (ComplexDataUIUpdaterBase::EventType::ContentChange, -1, juce::sendNotificationSync, true);
        ASSERT_EQ (ring->getInternalBuffer().getNumSamples(), 1024);

        const juce::Rectangle<float> target (0.0f, 0.0f, 100.0f, 50.0f);
        const auto p = ring->getPropertyObject()->createPath ({ 0, 1024 }, c.range, target, 0.0);
        const auto b = p.getBounds();
        EXPECT_NEAR (b.getX(), 0.0f, 0.001f);
        EXPECT_NEAR (b.getY(), 0.0f, 0.001f);
        EXPECT_NEAR (b.getRight(), 100.0f, 0.001f);
        EXPECT_NEAR (b.getBottom(), 50.0f, 0.001f);

        const auto points = lineEnds (p);

        // One point a step, then the line back to the start value at the right edge.
        ASSERT_EQ (points.size(), 104u);
        EXPECT_NEAR (points.back().x, 100.0f, 0.001f);

        for (size_t i = 0; i + 1 < points.size(); ++i)
            EXPECT_NEAR (points[i].y, c.expectedY, 0.001f) << i;
    }
}

/** The path draws the data as the display tick read it: a ring of 4096 samples and more
    oldest first from the write position, a shorter one position by position.
*/
TEST (RingBufferPropertyObject, ThePathDrawsALongRingInTimeOrder)
{
    struct Case
    {
        const char* what;
        int length;
        float expectedFirst, expectedLast;   // y of the first and of the last step (height 50)
    };

    // A ring filled with silence, then a quarter of it with full scale: the newest quarter
    // is the last one in time, but the first in the ring's storage.
    const Case cases[] = {
        { "long ring, time order",        8192, 50.0f, 0.0f },
        { "short ring, position order",   2048, 0.0f,  50.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SimpleRingBuffer::Ptr ring (new SimpleRingBuffer());
        ring->setPropertyObject (new SimpleRingBuffer::PropertyObject (ring.get()));
        ring->setRingBufferSize (1, c.length);
        ASSERT_EQ (ring->getRingBufferSize(), c.length);

        std::vector<float> silence ((size_t) c.length, 0.0f), full ((size_t) c.length / 4, 1.0f);
        const float* silent[] = { silence.data() };
        const float* loud[] = { full.data() };
        ring->write (silent, 1, c.length);
        ring->write (loud, 1, c.length / 4);
        ASSERT_EQ (ring->getWriteIndex(), c.length / 4);
        ring->sendEvent (ComplexDataUIUpdaterBase::EventType::DisplayIndex, 0.0, juce::sendNotificationSync, true);

        const auto p = ring->getPropertyObject()->createPath ({ 0, c.length }, { 0.0f, 1.0f }, { 0.0f, 0.0f, 100.0f, 50.0f }, 0.0);

        const auto points = lineEnds (p);

        // The steps, then the line back to the start value at the right edge.
        ASSERT_GT (points.size(), 3u);
        EXPECT_NEAR (points.front().y, c.expectedFirst, 0.001f);
        EXPECT_NEAR (points[points.size() - 2].y, c.expectedLast, 0.001f);
    }
}


/** A property object hears of the ring's interface updater, whichever comes first: the object
    or the updater.
*/
TEST (RingBufferPropertyObject, IsToldOfTheInterfaceUpdaterWhenEitherArrives)
{
    struct UpdaterRecorder : public SimpleRingBuffer::PropertyObject
    {
        UpdaterRecorder (SimpleRingBuffer* b, std::vector<PooledUIUpdater*>& calls) : PropertyObject (b), told (calls) {}

        void onUIUpdaterSet (SimpleRingBuffer& ring, PooledUIUpdater* u) override
        {
            EXPECT_EQ (&ring, getOwner());
            told.push_back (u);
        }

        std::vector<PooledUIUpdater*>& told;
    };

    PooledUIUpdater updater;
    std::vector<PooledUIUpdater*> told;

    SimpleRingBuffer::Ptr first (new SimpleRingBuffer());
    first->setPropertyObject (new UpdaterRecorder (first.get(), told));
    EXPECT_TRUE (told.empty()) << "no updater yet";
    first->setGlobalUIUpdater (&updater);
    ASSERT_EQ (told, std::vector<PooledUIUpdater*> { &updater });

    SimpleRingBuffer::Ptr second (new SimpleRingBuffer());
    second->setGlobalUIUpdater (&updater);
    second->setPropertyObject (new UpdaterRecorder (second.get(), told));
    EXPECT_EQ (told, (std::vector<PooledUIUpdater*> { &updater, &updater }));

    first = nullptr;
    second = nullptr;
}

/** A caller that holds the ring's write lock already resizes inside it; one that only says
    so gets the lock taken all the same.
*/
TEST (RingBufferPropertyObject, AResizeByTheHolderOfTheWriteLockRunsInsideIt)
{
    SimpleRingBuffer::Ptr ring (new SimpleRingBuffer());

    {
        ReadWriteSpinLock::ScopedWriteLock sl (ring->getDataLock());
        ring->setRingBufferSize (2, 1024, false);
        EXPECT_TRUE (ring->getDataLock().isWriteLockedByCurrentThread());
    }

    EXPECT_EQ (ring->getNumChannels(), 2);
    EXPECT_EQ (ring->getRingBufferSize(), 1024);

    ring->setRingBufferSize (1, 2048, false);
    EXPECT_FALSE (ring->getDataLock().isWriteLockedByCurrentThread());
    EXPECT_EQ (ring->getNumChannels(), 1);
    EXPECT_EQ (ring->getRingBufferSize(), 2048);
}

} // namespace kobu::complexdata_tests
