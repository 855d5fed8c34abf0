// The record of which network parameters take modulation from outside: built from a network
// tree, read from and written to its stream.

#include "nodegraph/modulation/ParameterProperties.h"

#include <gtest/gtest.h>

namespace vantra::modulation_tests
{

using modulation::ParameterProperties;
using modulation::TargetMode;

void expectReset (const ParameterProperties& p)
{
    for (int i = 0; i < ParameterProperties::maxNumParameters; ++i)
    {
        EXPECT_EQ (p.modes[i], 0) << i;
        EXPECT_EQ (p.slotOfParameter[i], -1) << i;
        EXPECT_EQ (p.parameterOfSlot[i], -1) << i;
        EXPECT_FALSE (p.slotConnected[i]) << i;
    }

    EXPECT_FALSE (p.anyConnected);
    EXPECT_EQ (p.numSlots, 0);
    EXPECT_EQ (p.modulationBlockSize, 0);
}

TEST (ParameterProperties, TheStreamOfAnUnmodulatedNetworkGivesAResetRecord)
{
    ParameterProperties p;
    p.addModulatedParameter (2, TargetMode::Gain, true, 3);
    p.modulationBlockSize = 64;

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
    written.modulationBlockSize = 128;
    written.addModulatedParameter (1, TargetMode::Offset, false, 0);
    written.addModulatedParameter (3, TargetMode::Gain, true, 5);
    written.addModulatedParameter (4, TargetMode::Pan, false, 0);

    juce::MemoryOutputStream out;
    written.writeToStream (out);
    EXPECT_EQ (out.getDataSize(), (size_t) 1 + 2 + 48);

    ParameterProperties p;
    juce::MemoryInputStream in (out.getData(), out.getDataSize(), false);
    p.readFromStream (in);

    EXPECT_EQ (p.numSlots, 3);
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
    EXPECT_EQ (p.getMode (3), TargetMode::Gain);
}

TEST (ParameterProperties, StreamsWithoutMarkerOrWithOddFlagsChangeNothingOrCountOnlyOnes)
{
    ParameterProperties p;
    p.addModulatedParameter (0, TargetMode::Combined, true, 0);

    const uint8_t noMarker[] = { 0x3B, 0, 1, 1, 1 };
    p.readFromStream (noMarker, sizeof (noMarker));
    EXPECT_EQ (p.numSlots, 1);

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
    cut.readFromStream (stream.data(), 3);
    EXPECT_EQ (cut.numSlots, 1);
    EXPECT_FALSE (cut.slotConnected[0]);
}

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
    for (const auto& [stored, expected] : { std::pair<juce::var, int> { juce::var(), 0 }, { 0, 0 }, { 1, 8 }, { 3, 8 },
                                            { -5, 8 }, { 100, 128 }, { 600, 1024 }, { 2000, 1024 } })
    {
        ParameterProperties p;
        p.fromNetworkTree (makeNetwork (stored, 0));
        EXPECT_EQ (p.modulationBlockSize, expected) << stored.toString();
    }

    auto network = makeNetwork ({}, 18);
    auto parameters = network.getChild (0).getChild (0);
    parameters.getChild (1).setProperty ("ExternalModulation", "Gain", nullptr);
    parameters.getChild (2).setProperty ("ExternalModulation", "Pitch", nullptr);
    parameters.getChild (5).setProperty ("ExternalModulation", "Pan", nullptr);
    parameters.getChild (5).setProperty ("ModColour", 300, nullptr);
    parameters.getChild (16).setProperty ("ExternalModulation", "Gain", nullptr);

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
    EXPECT_EQ (p.slotColour[1], 300 & 0xff);
    EXPECT_TRUE (p.anyConnected);

    ParameterProperties none;
    none.fromNetworkTree (juce::ValueTree ("Network"));
    expectReset (none);
}

} // namespace vantra::modulation_tests
