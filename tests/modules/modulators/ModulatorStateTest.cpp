/*
 * Checks that a modulator's state survives a trip through a value tree. For each type in a table
 * of cases, two equal modulators are built; the first gets the case's attribute changes plus a
 * changed table or slider pack where it has one, and its stored tree is restored into the second.
 * The second must then store the same tree and report the same attribute values. The second is
 * left at its defaults until the restore, so what it holds afterwards has come from the tree.
 */
#include "ModulatorTestHelpers.h"

#include "complexdata/SliderPackData.h"
#include "complexdata/Table.h"

namespace kobu::test
{

using ModulatorStateTest = ModulatorUnitTest;

TEST_F (ModulatorStateTest, StoreRestoreStoreGivesTheSameTree)
{
    struct Case
    {
        const char* type;
        Modulation::Mode mode;
        // Pairs of attribute index and value, set in this order; an empty list sends the
        // modulator's default attributes through the tree.
        std::vector<std::pair<int, float>> changes;
    };

    const Case cases[] = {
        { "Constant", Modulation::Pitch, {} },
        { "Velocity", Modulation::Gain, { { VelocityModulator::Inverted, 1 }, { VelocityModulator::UseTable, 1 }, { VelocityModulator::DecibelMode, 1 } } },
        { "KeyNumber", Modulation::Gain, {} },
        { "Random", Modulation::Pan, { { RandomModulator::UseTable, 1 } } },
        { "ArrayModulator", Modulation::Gain, { { 60, 0.25f }, { 127, 0.5f } } },
        { "EventDataModulator", Modulation::Gain, { { EventDataModulator::SlotIndex, 4 }, { EventDataModulator::DefaultValue, 0.3f } } },
        { "LFO", Modulation::Pitch, { { LfoModulator::TempoSync, 1 }, { LfoModulator::Frequency, 11 }, { LfoModulator::FadeIn, 40 },
                                      { LfoModulator::WaveFormType, 7 }, { LfoModulator::Legato, 0 }, { LfoModulator::SmoothingTime, 12 },
                                      { LfoModulator::NumSteps, 8 }, { LfoModulator::LoopEnabled, 0 }, { LfoModulator::PhaseOffset, 0.25f },
                                      { LfoModulator::SyncToMasterClock, 1 } } },
        { "MidiController", Modulation::Gain, { { ControlModulator::UseTable, 1 }, { ControlModulator::ControllerNumber, 11 },
                                                { ControlModulator::SmoothTime, 20 }, { ControlModulator::DefaultValue, 32 } } },
        { "PitchWheel", Modulation::Gain, { { PitchwheelModulator::Inverted, 1 }, { PitchwheelModulator::UseTable, 1 } } },
        { "MacroModulator", Modulation::Gain, { { MacroModulator::SmoothTime, 50 }, { MacroModulator::UseTable, 1 } } },
        { "SimpleEnvelope", Modulation::Gain, { { SimpleEnvelope::Attack, 12 }, { SimpleEnvelope::LinearMode, 0 } } },
        { "AHDSR", Modulation::Gain, { { AhdsrEnvelope::Attack, 35 }, { AhdsrEnvelope::AttackLevel, -6 }, { AhdsrEnvelope::Hold, 3 },
                                       { AhdsrEnvelope::Decay, 150 }, { AhdsrEnvelope::Sustain, -12 }, { AhdsrEnvelope::Release, 400 },
                                       { AhdsrEnvelope::AttackCurve, 0.3f }, { AhdsrEnvelope::DecayCurve, 0.7f },
                                       { EnvelopeModulator::Retrigger, 0 } } },
        { "TableEnvelope", Modulation::Gain, { { TableEnvelope::Attack, 75 }, { TableEnvelope::Release, 5 } } },
        { "MPEModulator", Modulation::Pitch, { { MPEModulator::GestureCC, 2 }, { MPEModulator::SmoothingTime, 30 },
                                               { MPEModulator::DefaultValue, 3 }, { MPEModulator::SmoothedIntensity, 6 } } },
        { "VantraVoiceKiller", Modulation::Gain, {} },
        { "EventDataEnvelope", Modulation::Gain, { { EventDataEnvelope::SlotIndex, 9 }, { EventDataEnvelope::DefaultValue, 0.2f },
                                                   { EventDataEnvelope::SmoothingTime, 15 } } },
        { "FlexAHDSR", Modulation::Gain, { { FlexAhdsrEnvelope::Attack, 12 }, { FlexAhdsrEnvelope::Decay, 250 },
                                           { FlexAhdsrEnvelope::PlaybackMode, 2 }, { FlexAhdsrEnvelope::ReleaseCurve, 0.8f } } },
    };

    for (const auto& c : cases)
    {
        // The type name is looked up in a chain factory of the given mode, and a failed build
        // gives a null pointer. The assertion then ends the whole test, so later cases do not run.
        auto original = build<Modulator> (c.type, c.mode);
        auto copy = build<Modulator> (c.type, c.mode);
        ASSERT_NE (original, nullptr) << c.type;

        original->prepareToPlay (48000.0, 512);
        copy->prepareToPlay (48000.0, 512);

        for (const auto& [index, value] : c.changes)
            set (*original, index, value);

        if (auto* holder = dynamic_cast<ProcessorWithExternalData*> (original.get()))
        {
            // The table is changed whether or not the case turns UseTable on. Only the first one
            // is touched, so the second table of a TableEnvelope keeps its default points.
            if (holder->getNumDataObjects (brel::ExternalData::DataType::Table) > 0)
            {
                const Table::GraphPoint points[] = { { 0.0f, 0.2f, 0.5f }, { 0.5f, 0.9f, 0.3f }, { 1.0f, 0.4f, 0.5f } };
                holder->getTable (0)->setGraphPoints (points, 3, juce::dontSendNotification);
            }

            // 0.125 is exact in binary, so storing it adds no rounding of its own.
            if (holder->getNumDataObjects (brel::ExternalData::DataType::SliderPack) > 0)
                holder->getSliderPack (0)->setValue (1, 0.125f, juce::dontSendNotification);
        }

        const auto stored = original->storeAsValueTree();
        copy->restoreFromValueTree (stored);
        const auto again = copy->storeAsValueTree();

        // Both trees are compared as XML text, so a property that is missing, added or written
        // differently fails the case.
        EXPECT_EQ (again.toXmlString(), stored.toXmlString()) << c.type;

        // Equal trees alone are not enough: an attribute that is never stored would be absent from
        // both, and only reading it back shows that the copy still has its default.
        for (const auto& [index, value] : c.changes)
            EXPECT_EQ (copy->getAttribute (index), original->getAttribute (index)) << c.type << " " << index;

        // Messages queued by this case are delivered while its two modulators still exist.
        dispatchPendingMessages();
    }
}

} // namespace kobu::test
