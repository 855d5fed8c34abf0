// Damaged metadata streams of compiled networks: cut at every length, or filled with noise,
// the readers never read outside their block and never return a record with an unterminated
// or overlong text.

#include "DescriptorStreamBuilder.h"

#include "nodegraph/modulation/ParameterProperties.h"
#include "nodegraph/parameter/Descriptor.h"

#include <gtest/gtest.h>

#include <limits>

namespace vantra::descriptor_tests
{

void expectSaneDescriptors (const juce::Array<parameter::Descriptor>& list)
{
    for (const auto& d : list)
    {
        ASSERT_TRUE (d.idValid);
        EXPECT_EQ (d.id[parameter::Descriptor::idSize - 1], 0);
        EXPECT_EQ (d.page[parameter::Descriptor::groupSize - 1], 0);
        EXPECT_EQ (d.subGroup[parameter::Descriptor::groupSize - 1], 0);
    }
}

TEST (DescriptorStreamFuzz, EveryCutOfAStreamReadsWithinItsBlock)
{
    DescriptorStreamBuilder b;
    b.record (0, "First", 0x11, "Page", "Group");
    b.record (1, juce::String::repeatedString ("n", 31), 0x10, "Main");
    b.record (2, "Third", 0x01, {}, "Sub");

    for (size_t length = 0; length <= b.bytes.size(); ++length)
    {
        SCOPED_TRACE ((int) length);

        // A heap block of exactly the cut length, so that a read past it is caught.
        std::vector<uint8_t> cut (b.bytes.begin(), b.bytes.begin() + (std::ptrdiff_t) length);
        const auto d = parameter::Descriptor::readAll (cut.data(), cut.size());
        expectSaneDescriptors (d);
        EXPECT_LE (d.size(), 3);
    }
}

TEST (DescriptorStreamFuzz, NoiseNeverBreaksTheReaders)
{
    juce::Random random (19);

    for (int round = 0; round < 300; ++round)
    {
        std::vector<uint8_t> noise ((size_t) random.nextInt (400));

        for (auto& n : noise)
        {
            // Plenty of markers and zeros, so that records start and end often.
            const int pick = random.nextInt (8);
            n = pick == 0 ? (uint8_t) 0x5C : pick == 1 ? (uint8_t) 0x3A : pick == 2 ? (uint8_t) 0 : (uint8_t) random.nextInt (256);
        }

        expectSaneDescriptors (parameter::Descriptor::readAll (noise.data(), noise.size()));

        modulation::ParameterProperties p;
        p.readFromStream (noise.data(), noise.size());
        ASSERT_GE (p.numSlots, 0);
        ASSERT_LE (p.numSlots, modulation::ParameterProperties::numStreamedParameters);

        for (int i = 0; i < p.numSlots; ++i)
            EXPECT_TRUE (juce::isPositiveAndBelow ((int) p.parameterOfSlot[i], 16));
    }
}

TEST (DescriptorStreamFuzz, AnOverlongBlockSizeCountGivesNoBlockSizeAndReadsNoValueBytes)
{
    // A count byte that claims 127 value bytes: the count is damaged and reads as 0, and the
    // three blocks follow it at once (the first mode byte, 1, modulates parameter 0).
    std::vector<uint8_t> stream { 0x3A, 0x7F, 1, 0, 0, 0 };
    stream.resize (60, 0);

    modulation::ParameterProperties p;
    p.readFromStream (stream.data(), stream.size());
    EXPECT_EQ (p.modulationBlockSize, 0);
    EXPECT_EQ (p.numSlots, 1);
    EXPECT_EQ (p.parameterOfSlot[0], 0);
}

// Four value bytes of either sign at the ends of the range: a magnitude beyond it gives the
// nearest 32-bit value (the reader never negates the most negative number, which would be
// undefined), and the blocks follow the four bytes.
TEST (DescriptorStreamFuzz, AFourByteBlockSizeAtTheEndsOfTheRangeStaysInIt)
{
    struct Case
    {
        uint8_t countByte;
        uint32_t magnitude;
        int64_t expected;
    };

    const Case cases[] = {
        { 0x84, 0x80000000u, std::numeric_limits<int32_t>::min() },
        { 0x84, 0xFFFFFFFFu, std::numeric_limits<int32_t>::min() },
        { 0x04, 0xFFFFFFFFu, std::numeric_limits<int32_t>::max() },
        { 0x04, 0x7FFFFFFFu, std::numeric_limits<int32_t>::max() },
        { 0x82, 256u, -256 },
    };

    for (const auto& c : cases)
    {
        std::vector<uint8_t> stream { 0x3A, c.countByte };

        for (int i = 0; i < (c.countByte & 0x7f); ++i)
            stream.push_back ((uint8_t) (c.magnitude >> (8 * i)));

        stream.push_back (1);
        stream.resize (stream.size() + 47, 0);

        modulation::ParameterProperties p;
        p.readFromStream (stream.data(), stream.size());
        EXPECT_EQ ((int64_t) p.modulationBlockSize, c.expected) << "magnitude " << c.magnitude;
        EXPECT_EQ (p.numSlots, 1);
    }
}

} // namespace vantra::descriptor_tests
