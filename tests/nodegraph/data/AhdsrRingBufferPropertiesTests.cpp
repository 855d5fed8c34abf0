// The AHDSR display buffer's property object: the ring's forced shape, the engine's display
// values in every read, and the engine found through the ring's writer.

#include "nodegraph/data/AhdsrRingBufferProperties.h"

#include <gtest/gtest.h>

#include <limits>

namespace vantra::envelope::pimpl
{

namespace ahdsrdisplaytest
{
    using Properties = ahdsr_base::AhdsrRingBufferProperties;

    /** What an AHDSR node is to its ring: an engine that writes the ring. */
    struct EngineWriter : public ahdsr_base,
                          public kobu::SimpleRingBuffer::WriterBase
    {
    };

    /** A writer of another kind. */
    struct OtherWriter : public kobu::SimpleRingBuffer::WriterBase {};

    void setDisplayValues (ahdsr_base& engine, std::initializer_list<float> values)
    {
        int i = 0;
        for (auto v : values)
            engine.displayValues[i++] = v;
    }

TEST (AhdsrRingBufferProperties, ShapeIsForcedToOneChannelOfNineValues)
{
    struct Case { const char* id; int value; int expected; bool changed; };

    const Case cases[] = {
        { "BufferLength", 512, 9, true },
        { "BufferLength", 9,   9, false },
        { "NumChannels",  2,   1, true },
        { "NumChannels",  1,   1, false },
        { "Other",        5,   5, false },
    };

    kobu::SimpleRingBuffer::Ptr ring (new kobu::SimpleRingBuffer());
    Properties p (ring.get(), (kobu::SimpleRingBuffer::WriterBase*) nullptr);

    for (const auto& c : cases)
    {
        int value = c.value;
        EXPECT_EQ (p.validateInt (c.id, value), c.changed) << c.id << " " << c.value;
        EXPECT_EQ (value, c.expected) << c.id << " " << c.value;
    }

    EXPECT_EQ (p.getClassIndex(), 2002);

    EngineWriter writer;
    Properties::installFor (*ring, &writer);
    EXPECT_EQ (ring->getNumChannels(), 1);
    EXPECT_EQ (ring->getRingBufferSize(), 9);

    ring->setRingBufferSize (2, 4096);
    EXPECT_EQ (ring->getNumChannels(), 1);
    EXPECT_EQ (ring->getRingBufferSize(), 9);
}

TEST (AhdsrRingBufferProperties, EveryReadShowsTheEnginesCurrentDisplayValues)
{
    kobu::SimpleRingBuffer::Ptr ring (new kobu::SimpleRingBuffer());
    EngineWriter writer;
    ring->setCurrentWriter (&writer);
    Properties::installFor (*ring, &writer);

    auto* p = dynamic_cast<Properties*> (ring->getPropertyObject());
    ASSERT_NE (p, nullptr);
    EXPECT_EQ (p->getEngine(), static_cast<ahdsr_base*> (&writer));
    EXPECT_EQ (ring->getRequestedPropertyType(), 2002);

    juce::AudioSampleBuffer copy;

    setDisplayValues (writer, { 20.0f, -6.0f, 10.0f, 300.0f, -12.0f, 50.0f, 0.5f, 1.0f, 0.25f });
    ring->read (copy);

    ASSERT_EQ (copy.getNumChannels(), 1);
    ASSERT_EQ (copy.getNumSamples(), 9);
    const float first[] = { 20.0f, -6.0f, 10.0f, 300.0f, -12.0f, 50.0f, 0.5f, 1.0f, 0.25f };

    for (int i = 0; i < 9; ++i)
        EXPECT_EQ (copy.getSample (0, i), first[i]) << i;

    // A later change shows at the next read; values that are not numbers read as 0.
    setDisplayValues (writer, { 5.0f, std::numeric_limits<float>::quiet_NaN(), 1.0e-40f });
    ring->read (copy);
    EXPECT_EQ (copy.getSample (0, 0), 5.0f);
    EXPECT_EQ (copy.getSample (0, 1), 0.0f);
    EXPECT_EQ (copy.getSample (0, 2), 0.0f);
    EXPECT_EQ (copy.getSample (0, 3), 300.0f);

    // Installing again for the same writer keeps the object.
    Properties::installFor (*ring, &writer);
    EXPECT_EQ (ring->getPropertyObject(), p);
}

TEST (AhdsrRingBufferProperties, WithoutItsEngineAReadKeepsTheRingsContent)
{
    kobu::SimpleRingBuffer::Ptr ring (new kobu::SimpleRingBuffer());
    OtherWriter other;
    Properties::installFor (*ring, &other);

    auto* p = dynamic_cast<Properties*> (ring->getPropertyObject());
    ASSERT_NE (p, nullptr);
    EXPECT_EQ (p->getEngine(), nullptr);

    juce::AudioSampleBuffer copy;
    ring->read (copy);
    EXPECT_EQ (copy.getMagnitude (0, 0, copy.getNumSamples()), 0.0f);

    // An engine that goes while the ring stays (the ring is shared with editors).
    {
        EngineWriter writer;
        setDisplayValues (writer, { 1.0f, 2.0f });
        Properties::installFor (*ring, &writer);
        ring->read (copy);
        EXPECT_EQ (copy.getSample (0, 1), 2.0f);
    }

    p = dynamic_cast<Properties*> (ring->getPropertyObject());
    ASSERT_NE (p, nullptr);
    EXPECT_EQ (p->getEngine(), nullptr);
    EXPECT_EQ (p->getWriter(), nullptr);
    ring->read (copy);
    EXPECT_EQ (copy.getMagnitude (0, 0, copy.getNumSamples()), 0.0f);
}

} // namespace ahdsrdisplaytest

} // namespace vantra::envelope::pimpl
