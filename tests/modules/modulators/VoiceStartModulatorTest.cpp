/*
 * Checks the single value that modulators compute for a note when a voice starts. Most tests build
 * a modulator on the fixture's controller `mc`, write its attributes or table and pass note events
 * straight to computeStartValue. One also sends the note through a modulator chain, where the
 * intensity shapes the result, and another reads a SampleLookupTable with no modulator at all.
 * GoogleTest builds a new fixture for every test, so settings carry over only between the steps of
 * one test.
 */
#include "ModulatorTestHelpers.h"

#include "complexdata/SliderPackData.h"
#include "complexdata/Table.h"
#include "nodegraph/routing/GlobalRoutingManager.h"

#include <cmath>

namespace kobu::test
{

using VoiceStartModulatorTest = ModulatorUnitTest;

// Velocity 32 inverted gives 95/127, and the falling table turns that back into 32/127. Velocity
// 64 in decibel mode is about 0.504 of the range, which lies near -49.6 dB, a gain of about
// 0.0033.
TEST_F (VoiceStartModulatorTest, VelocityThroughInversionTableAndDecibelCurve)
{
    struct Case
    {
        int velocity;
        float inverted, useTable, decibelMode;
        float expected;
    };

    // The table falls from 1 to 0 when used; the decibel curve maps 0 ... 1 onto -100 ... 0 dB.
    const Case cases[] = {
        { 127, 0, 0, 0, 1.0f },                 { 0, 0, 0, 0, 0.0f },
        { 64, 0, 0, 0, 64.0f / 127.0f },        { 127, 1, 0, 0, 0.0f },
        { 0, 1, 0, 0, 1.0f },                   { 64, 0, 0, 1, 0.0033f },
        { 0, 0, 0, 1, 0.0f },                   { 127, 0, 1, 0, 0.0f },
        { 32, 1, 1, 0, 32.0f / 127.0f },        // inverted, then through the falling table
        { 127, 0, 0.99f, 0, 1.0f },             // only exactly 1.0 switches the table on
        { 127, 0, 0, 0.5f, 1.0f },
    };

    VelocityModulator velocity (&mc, "Velocity", 8, Modulation::Gain);
    const Table::GraphPoint falling[] = { { 0.0f, 1.0f, 0.5f }, { 1.0f, 0.0f, 0.5f } };
    velocity.getVelocityTable()->setGraphPoints (falling, 2, juce::dontSendNotification);

    for (const auto& c : cases)
    {
        // One modulator serves all rows, so each row writes all three switches; one left out would
        // keep the previous row's setting.
        set (velocity, VelocityModulator::Inverted, c.inverted);
        set (velocity, VelocityModulator::UseTable, c.useTable);
        set (velocity, VelocityModulator::DecibelMode, c.decibelMode);

        // Around 0.0033 the wider tolerance would accept anything from 0.0003 to 0.0063, so the
        // decibel rows need the tighter one.
        const float tolerance = c.decibelMode > 0.0f ? 1.0e-4f : 3.0e-3f;
        EXPECT_NEAR (velocity.computeStartValue (note (60, c.velocity)), c.expected, tolerance)
            << c.velocity << " " << c.inverted << " " << c.useTable << " " << c.decibelMode;
    }
}

TEST_F (VoiceStartModulatorTest, ConstantGivesNoGainInAGainChainAndItsIntensityElsewhere)
{
    TestChainOwner owner (&mc, "Owner", 8);
    owner.createChains ({ { "Gain", ModulatorChainList::Kind::Normal, Modulation::Gain },
                          { "Pitch", ModulatorChainList::Kind::Normal, Modulation::Pitch } });

    auto* inGain = new ConstantModulator (&mc, "C1", 8, Modulation::Gain);
    auto* inPitch = new ConstantModulator (&mc, "C2", 8, Modulation::Pitch);
    owner.add (0, inGain);
    owner.add (1, inPitch);
    // The intensity does not touch the raw value, which stays 0 below; the chain applies it as 1 -
    // 0.3 + 0.3 * 0 = 0.7.
    inGain->setIntensity (0.3f);

    EXPECT_EQ (inGain->computeStartValue (note (60)), 0.0f);
    EXPECT_EQ (inPitch->computeStartValue (note (60)), 1.0f);

    owner.chain (0).handleKobuEvent (note (60));
    owner.chain (0).startVoice (0);
    EXPECT_FLOAT_EQ (owner.chain (0).getVoiceStartValue (0), 0.7f);
}

TEST_F (VoiceStartModulatorTest, ArrayAndKeyReadTheNoteNumber)
{
    ArrayModulator array (&mc, "Array", 8, Modulation::Gain);
    EXPECT_EQ (array.computeStartValue (note (60)), 0.0f);

    // The attribute index is the note number, so this fills the slider of key 60 and leaves key 61
    // at 0.
    set (array, 60, 0.75f);
    EXPECT_FLOAT_EQ (array.computeStartValue (note (60)), 0.75f);
    EXPECT_EQ (array.computeStartValue (note (61)), 0.0f);
    // Computing a value also moves the displayed index, so this check relies on note 61 being the
    // last one asked for.
    EXPECT_EQ (array.getSliderPack (0)->getDisplayedIndex(), 61);

    KeyModulator key (&mc, "Key", 8, Modulation::Gain);
    EXPECT_FLOAT_EQ (key.computeStartValue (note (0)), 0.0f);
    // The table has not been edited yet and rises from 0 to 1; 64/127 is about 0.504, hence the
    // tolerance.
    EXPECT_NEAR (key.computeStartValue (note (64)), 0.5f, 0.01f);
    EXPECT_FLOAT_EQ (key.computeStartValue (note (127)), 1.0f);

    const Table::GraphPoint falling[] = { { 0.0f, 1.0f, 0.5f }, { 1.0f, 0.0f, 0.5f } };
    key.getTable (0)->setGraphPoints (falling, 2, juce::dontSendNotification);
    EXPECT_FLOAT_EQ (key.computeStartValue (note (0)), 1.0f);
    EXPECT_FLOAT_EQ (key.computeStartValue (note (127)), 0.0f);

    // Attributes of the key modulator change nothing and read 0.
    set (key, 0, 5.0f);
    EXPECT_EQ (key.getAttribute (0), 0.0f);
}

TEST_F (VoiceStartModulatorTest, RandomValuesRepeatForTheSameSeed)
{
    RandomModulator a (&mc, "A", 8, Modulation::Gain);
    RandomModulator b (&mc, "B", 8, Modulation::Gain);
    a.setSeed (1234);
    b.setSeed (1234);

    std::vector<float> first, second;

    for (int i = 0; i < 32; ++i)
    {
        first.push_back (a.computeStartValue (note (60)));
        second.push_back (b.computeStartValue (note (60)));
    }

    // The sequences are compared exactly, without a tolerance. The check of the first two values
    // below rules out a generator that repeats one number, which would pass the other two checks.
    EXPECT_EQ (first, second);
    EXPECT_TRUE (std::all_of (first.begin(), first.end(), [] (float v) { return v >= 0.0f && v < 1.0f; }));
    EXPECT_NE (first[0], first[1]);

    // With the table on, the value is read off its curve; a missing table text resets it.
    set (a, RandomModulator::UseTable, 1.0f);
    // Both points sit at 0.25, so the result is known exactly whatever random number is drawn.
    const Table::GraphPoint flat[] = { { 0.0f, 0.25f, 0.5f }, { 1.0f, 0.25f, 0.5f } };
    a.getTable (0)->setGraphPoints (flat, 2, juce::dontSendNotification);
    EXPECT_FLOAT_EQ (a.computeStartValue (note (60)), 0.25f);

    auto tree = a.storeAsValueTree();
    EXPECT_TRUE (tree.hasProperty ("RandomTableData"));
    // At this point `a` has its table switched on and a flat curve in it, so the values checked
    // after the restore cannot be leftovers: a missing property has to overwrite the current
    // state.
    tree.removeProperty ("UseTable", nullptr);
    tree.removeProperty ("RandomTableData", nullptr);
    a.restoreFromValueTree (tree);
    EXPECT_EQ (a.getAttribute (RandomModulator::UseTable), 0.0f);
    EXPECT_EQ (a.getTable (0)->exportData(), "");
}

TEST_F (VoiceStartModulatorTest, LookupReadsTheLastValueFromPosition511)
{
    SampleLookupTable table;
    // The curve stays at 0 up to 0.9 and then climbs to 1, so neighbouring entries near the end
    // differ and a read one entry off would show.
    const Table::GraphPoint points[] = { { 0.0f, 0.0f, 0.5f }, { 0.9f, 0.0f, 0.5f }, { 1.0f, 1.0f, 0.5f } };
    table.setGraphPoints (points, 3, juce::dontSendNotification);

    EXPECT_EQ (table.interpolatedLookup (511.0 / 512.0), table.getReadPointer()[511]);
    // Position 1.0 would scale to entry 512, one past the last, so it is held at 511; negative
    // positions are held at 0.
    EXPECT_EQ (table.interpolatedLookup (1.0), table.getReadPointer()[511]);
    EXPECT_EQ (table.interpolatedLookup (-0.5), table.getReadPointer()[0]);

    const double x = 100.25 / 512.0;
    EXPECT_FLOAT_EQ (table.interpolatedLookup (x), 0.75f * table.getReadPointer()[100] + 0.25f * table.getReadPointer()[101]);
}

TEST_F (VoiceStartModulatorTest, EventDataIsReadOncePerNoteAndLimited)
{
    EventDataModulator data (&mc, "Data", 8, Modulation::Gain);
    auto manager = vantra::routing::GlobalRoutingManager::getOrCreate (mc);

    struct Case { float slotAttribute; int slotRead; };
    // Slots are cut to whole numbers and limited to 0 ... 15. The valid 2 comes just before the
    // NaN, so reading 0 afterwards shows that the NaN was stored as 0 and did not leave the old
    // slot in place.
    const Case slots[] = { { 15.7f, 15 }, { 200.0f, 15 }, { -3.0f, 0 }, { 2.0f, 2 },
                           { std::numeric_limits<float>::quiet_NaN(), 0 } };

    for (const auto& c : slots)
    {
        set (data, EventDataModulator::SlotIndex, c.slotAttribute);
        EXPECT_EQ (data.getAttribute (EventDataModulator::SlotIndex), (float) c.slotRead) << c.slotAttribute;
    }

    set (data, EventDataModulator::SlotIndex, 3.0f);
    set (data, EventDataModulator::DefaultValue, 0.4f);
    // The arguments are event id, slot and value. The slot has to match the SlotIndex set above,
    // and the last argument of the notes below is the event id that selects the value.
    manager->setEventData (7, 3, 0.8);
    manager->setEventData (8, 3, 2.5);

    EXPECT_FLOAT_EQ (data.computeStartValue (note (60, 100, 1, 7)), 0.8f);
    EXPECT_FLOAT_EQ (data.computeStartValue (note (60, 100, 1, 8)), 1.0f);       // limited to 1
    EXPECT_FLOAT_EQ (data.computeStartValue (note (60, 100, 1, 9)), 0.4f);       // no data: the default
    EXPECT_FLOAT_EQ (data.computeStartValue (note (60, 100, 1, 0)), 0.4f);       // event id 0 has none

    // An older note whose id shares the row is not taken for a new one.
    EXPECT_FLOAT_EQ (data.computeStartValue (note (60, 100, 1, 7 + 1024)), 0.4f);

    // A value that is no number never reaches the voice.
    manager->setEventData (10, 3, std::numeric_limits<double>::quiet_NaN());
    // The result is 0 and not the default of 0.4, which stands in only where an event has no data.
    EXPECT_EQ (data.computeStartValue (note (60, 100, 1, 10)), 0.0f);

    set (data, EventDataModulator::DefaultValue, 3.0f);
    EXPECT_EQ (data.getAttribute (EventDataModulator::DefaultValue), 1.0f);
}

} // namespace kobu::test
