// The record of which network parameters take modulation from outside: built from a network
// tree, read from and written to its stream.

#include "nodegraph/modulation/ParameterProperties.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace vantra::modulation_tests
{

using modulation::ParameterProperties;
using modulation::TargetMode;

// Asserts that a record holds nothing, over its whole arrays and not just the slots in use, so a
// stale entry behind numSlots fails too. Empty places in the two index maps are -1, because 0 is a
// valid parameter and a valid slot.
void expectReset (const ParameterProperties& p)
{
    for (int i = 0; i < ParameterProperties::maxNumParameters; ++i)
    {
        EXPECT_EQ (p.modes[i], 0) << i;
        EXPECT_EQ (p.slotOfParameter[i], -1) << i;
        EXPECT_EQ (p.parameterOfSlot[i], -1) << i;
        EXPECT_FALSE (p.slotConnected[i]) << i;
        EXPECT_EQ (p.slotColour[i], 0) << i;
    }

    EXPECT_FALSE (p.anyConnected);
    EXPECT_EQ (p.numSlots, 0);
    EXPECT_EQ (p.modulationBlockSize, 0);
}

TEST (ParameterProperties, TheStreamOfAnUnmodulatedNetworkGivesAResetRecord)
{
    // The record is filled first, so the read has to clear the slot, the flag, the colour and the
    // block size of 64. A fresh record would pass even if the read did nothing.
    ParameterProperties p;
    p.addModulatedParameter (2, TargetMode::Gain, true, 3);
    p.modulationBlockSize = 64;

    // 50 bytes are the marker, a one-byte count field holding 0, and three arrays of 16 bytes.
    // With each mode at 0, no parameter gets a slot.
    std::vector<uint8_t> stream (50, 0);
    stream[0] = 0x3A;
    p.readFromStream (stream.data(), stream.size());
    expectReset (p);

    p.addModulatedParameter (2, TargetMode::Gain, true, 3);
    p.reset();
    expectReset (p);
}

TEST (ParameterProperties, AWrittenRecordReadsBack)
{
    ParameterProperties written;
    // 128 needs two bytes in the count field, one for the length and one for the value, which
    // gives the 2 in the size checked below. A block size of 0 would take one byte.
    written.modulationBlockSize = 128;
    written.addModulatedParameter (1, TargetMode::Offset, false, 0);
    written.addModulatedParameter (3, TargetMode::Gain, true, 5);
    written.addModulatedParameter (4, TargetMode::Pan, false, 0);

    juce::MemoryOutputStream out;
    written.writeToStream (out);
    EXPECT_EQ (out.getDataSize(), (size_t) 1 + 2 + 48);

    ParameterProperties p;
    // The false makes the input stream read the output stream's memory without copying it, so
    // "out" has to stay alive and unwritten while "in" is used.
    juce::MemoryInputStream in (out.getData(), out.getDataSize(), false);
    p.readFromStream (in);

    EXPECT_EQ (p.numSlots, 3);
    // Indexed by parameter: 1, 3 and 4 were added and hold slots 0, 1 and 2, while 0 and 2 take no
    // modulation and stay at -1.
    const int slots[] = { -1, 0, -1, 1, 2 };

    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (p.slotOfParameter[i], slots[i]) << i;

    EXPECT_EQ (p.parameterOfSlot[0], 1);
    EXPECT_EQ (p.parameterOfSlot[1], 3);
    EXPECT_EQ (p.parameterOfSlot[2], 4);
    EXPECT_EQ (p.parameterOfSlot[3], -1);
    EXPECT_FALSE (p.slotConnected[0]);
    EXPECT_TRUE (p.slotConnected[1]);
    EXPECT_FALSE (p.slotConnected[2]);
    EXPECT_EQ (p.slotColour[1], 5);
    EXPECT_TRUE (p.anyConnected);
    EXPECT_EQ (p.modulationBlockSize, 128);
    // getMode() takes the parameter's index, not its slot: parameter 3 sits in slot 1.
    EXPECT_EQ (p.getMode (3), TargetMode::Gain);
}

TEST (ParameterProperties, StreamsWithoutMarkerOrWithOddFlagsChangeNothingOrCountOnlyOnes)
{
    ParameterProperties p;
    p.addModulatedParameter (0, TargetMode::Combined, true, 0);

    // The first byte differs from the marker 0x3A, so the read leaves the record as it was and the
    // slot added above survives.
    const uint8_t noMarker[] = { 0x3B, 0, 1, 1, 1 };
    p.readFromStream (noMarker, sizeof (noMarker));
    EXPECT_EQ (p.numSlots, 1);

    // The count field is the single 0 at index 1, so the modes start at index 2 and the flags 16
    // bytes later. Slot 0 was connected before this read, so the false values below also show that
    // the old flag was replaced.
    std::vector<uint8_t> stream (50, 0);
    stream[0] = 0x3A;
    stream[2] = (uint8_t) TargetMode::Gain;   // parameter 0
    stream[2 + 16] = 2;                       // slot 0: only 1 counts as connected
    p.readFromStream (stream.data(), stream.size());
    EXPECT_EQ (p.numSlots, 1);
    EXPECT_FALSE (p.slotConnected[0]);
    EXPECT_FALSE (p.anyConnected);

    // Cut short: the missing bytes read as 0.
    ParameterProperties cut;
    // Three bytes reach just as far as the mode of parameter 0: the slot exists, but its flag and
    // colour lie past the end.
    cut.readFromStream (stream.data(), 3);
    EXPECT_EQ (cut.numSlots, 1);
    EXPECT_FALSE (cut.slotConnected[0]);
}

TEST (ParameterProperties, StreamColoursAndFlagsBelongToTheirSlot)
{
    // marker, count field, 16 modes by parameter, 16 flags by slot, 16 colours by slot
    struct Case
    {
        const char* name;
        std::vector<uint8_t> countField;
        // The index in "modes" is a parameter. In "flags" and "colours" it is the place in the
        // stored array, which may lie beyond the slots in use to plant a byte that has to be
        // ignored.
        std::vector<std::pair<int, uint8_t>> modes, flags, colours;   // index, byte
        int blockSize;
        std::vector<std::pair<int, uint8_t>> slotColours;               // slot, colour
        std::vector<int> connectedSlots;
    };

    // In the second case parameters 1 and 5 take slots 0 and 1, so the colour 8 at place 5 belongs
    // to no slot. In the third, 0x81 is a length of one byte with the sign bit set, so the 16
    // after it reads as -16 and is kept unrounded.
    const Case cases[] = {
        // A byte at the parameter's place (2) is not the colour of its slot (0).
        { "one parameter after an unmodulated one", { 0 }, { { 2, 1 } }, { { 0, 1 } }, { { 0, 7 }, { 2, 9 } },
          0, { { 0, 7 } }, { 0 } },
        { "two parameters, both arrays by slot", { 1, 32 }, { { 1, 2 }, { 5, 3 } }, { { 1, 1 } }, { { 0, 4 }, { 1, 6 }, { 5, 8 } },
          32, { { 0, 4 }, { 1, 6 } }, { 1 } },
        { "a negative count", { 0x81, 16 }, { { 15, 4 } }, {}, { { 0, 3 }, { 15, 5 } },
          -16, { { 0, 3 } }, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        std::vector<uint8_t> stream { 0x3A };
        stream.insert (stream.end(), c.countField.begin(), c.countField.end());
        // The arrays start at 2 or 3, depending on whether the count field has one or two bytes.
        // Bytes a case doesn't name stay 0.
        const auto arraysStart = stream.size();
        stream.resize (arraysStart + 48, 0);

        for (auto [i, v] : c.modes)    stream[arraysStart + (size_t) i] = v;
        for (auto [i, v] : c.flags)    stream[arraysStart + 16 + (size_t) i] = v;
        for (auto [i, v] : c.colours)  stream[arraysStart + 32 + (size_t) i] = v;

        ParameterProperties p;
        p.readFromStream (stream.data(), stream.size());

        EXPECT_EQ (p.numSlots, (int) c.modes.size());
        EXPECT_EQ (p.modulationBlockSize, c.blockSize);

        for (auto [slot, v] : c.slotColours)
            EXPECT_EQ (p.slotColour[slot], v) << "slot " << slot;

        // Goes through the slots in use and not through the expected list, so a slot wrongly
        // marked as connected fails as well.
        for (int slot = 0; slot < p.numSlots; ++slot)
        {
            const bool connected = std::find (c.connectedSlots.begin(), c.connectedSlots.end(), slot) != c.connectedSlots.end();
            EXPECT_EQ (p.slotConnected[slot], connected) << "slot " << slot;
        }

        EXPECT_EQ (p.anyConnected, ! c.connectedSlots.empty());

        // Written again, the stream reads back the same.
        juce::MemoryOutputStream out;
        p.writeToStream (out);

        ParameterProperties back;
        back.readFromStream (out.getData(), out.getDataSize());
        EXPECT_EQ (back.numSlots, p.numSlots);

        for (int slot = 0; slot < p.numSlots; ++slot)
        {
            EXPECT_EQ (back.parameterOfSlot[slot], p.parameterOfSlot[slot]);
            EXPECT_EQ (back.slotColour[slot], p.slotColour[slot]) << "slot " << slot;
            EXPECT_EQ (back.slotConnected[slot], p.slotConnected[slot]) << "slot " << slot;
        }

        // The written colours stand at their slots' places.
        const auto* written = static_cast<const uint8_t*> (out.getData());
        // Counted back from the end, since the count field before the arrays varies in length.
        // Looking at the raw bytes catches a writer and a reader that misplace the colours in the
        // same way, which the round trip above would let through.
        const auto writtenArrays = out.getDataSize() - 48;

        for (auto [slot, v] : c.slotColours)
            EXPECT_EQ (written[writtenArrays + 32 + (size_t) slot], v) << "slot " << slot;
    }
}

// Builds Network, Node, Parameters and the given number of bare Parameter trees, which are told
// apart by position alone. A void block size leaves the property out, which is a different case
// from a stored 0.
juce::ValueTree makeNetwork (const juce::var& blockSize, int numParameters)
{
    juce::ValueTree network ("Network");

    if (! blockSize.isVoid())
        network.setProperty ("ModulationBlockSize", blockSize, nullptr);

    juce::ValueTree node ("Node");
    juce::ValueTree parameters ("Parameters");

    for (int i = 0; i < numParameters; ++i)
        parameters.appendChild (juce::ValueTree ("Parameter"), nullptr);

    node.appendChild (parameters, nullptr);
    network.appendChild (node, nullptr);
    return network;
}

TEST (ParameterProperties, NetworkTreesGiveBlockSizesAndSlots)
{
    // A missing size and 0 both give 0. Other sizes go up to a power of two and are held within 8
    // and 1024: 100 gives 128, -5 gives 8, and 2000 would give 2048 but ends at 1024.
    for (const auto& [stored, expected] : { std::pair<juce::var, int> { juce::var(), 0 }, { 0, 0 }, { 1, 8 }, { 3, 8 },
                                            { -5, 8 }, { 100, 128 }, { 600, 1024 }, { 2000, 1024 } })
    {
        ParameterProperties p;
        p.fromNetworkTree (makeNetwork (stored, 0));
        EXPECT_EQ (p.modulationBlockSize, expected) << stored.toString();
    }

    // 18 parameters are more than the record's 16 places, so the valid mode set on parameter 16
    // below must not give it a slot.
    auto network = makeNetwork ({}, 18);
    auto parameters = network.getChild (0).getChild (0);
    parameters.getChild (1).setProperty ("ExternalModulation", "Gain", nullptr);
    // An unknown mode counts as disabled and uses up no slot, which is why parameter 5 gets slot 1
    // and not 2.
    parameters.getChild (2).setProperty ("ExternalModulation", "Pitch", nullptr);
    parameters.getChild (5).setProperty ("ExternalModulation", "Pan", nullptr);
    parameters.getChild (5).setProperty ("ModColour", 300, nullptr);
    parameters.getChild (16).setProperty ("ExternalModulation", "Gain", nullptr);

    // The connection has no properties: its presence is enough to mark the slot as connected.
    // Parameter 1 has no such list and stays unconnected.
    juce::ValueTree connections ("Connections");
    connections.appendChild (juce::ValueTree ("Connection"), nullptr);
    parameters.getChild (5).appendChild (connections, nullptr);

    ParameterProperties p;
    p.fromNetworkTree (network);
    EXPECT_EQ (p.numSlots, 2);
    EXPECT_EQ (p.parameterOfSlot[0], 1);
    EXPECT_EQ (p.parameterOfSlot[1], 5);
    EXPECT_EQ (p.getMode (2), TargetMode::Disabled);
    EXPECT_EQ (p.getSlot (16), -1);
    EXPECT_FALSE (p.slotConnected[0]);
    EXPECT_TRUE (p.slotConnected[1]);
    // The record keeps the low byte of a colour, so 300 becomes 44.
    EXPECT_EQ (p.slotColour[1], 300 & 0xff);
    EXPECT_TRUE (p.anyConnected);

    ParameterProperties none;
    none.fromNetworkTree (juce::ValueTree ("Network"));
    expectReset (none);
}

} // namespace vantra::modulation_tests
