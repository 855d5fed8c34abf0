// The modulation matrix's shared helpers: the target settings read from presets and script
// values, and the edits of the connection list that every matrix user shares.

#include "core/modulation/MatrixIds.h"

#include <gtest/gtest.h>

namespace kobu::test
{

using namespace MatrixIds;

// The expected plain flag has no column in the table. It is worked out from the preset name,
// because NormalizedPercentage is the one row here whose input range is 0 to 1.
TEST (MatrixTargetData, PresetsSetTheModeTheRangesAndTheBipolarFlag)
{
    struct Case { const char* name; const char* mode; double inStart, inEnd, outStart, outEnd; bool midAsZero; };

    const Case cases[] = {
        { "NormalizedPercentage", "NormalizedPercentage", 0.0, 1.0, 0.0, 1.0, false },
        { "Gain0dB", "Decibel", -100.0, 0.0, 0.0, 1.0, false },
        { "Gain6dB", "Decibel", -100.0, 6.0, 0.0, 2.0, false },
        { "Pitch1Octave", "Semitones", -12.0, 12.0, -1.0, 1.0, true },
        { "Pitch2Octaves", "Semitones", -24.0, 24.0, -2.0, 2.0, true },
        { "Pitch1Semitone", "Semitones", -1.0, 1.0, -1.0 / 12.0, 1.0 / 12.0, true },
        { "FilterFreq", "Frequency", 20.0, 20000.0, 0.0, 1.0, false },
        { "FilterFreqLog", "Frequency", 20.0, 20000.0, 0.0, 1.0, false },
        { "Stereo", "Pan", -100.0, 100.0, 0.0, 1.0, true },
    };

    for (const auto& c : cases)
    {
        const auto d = Helpers::TargetData::fromJSON (juce::var (c.name));

        EXPECT_EQ (d.textMode, juce::String (c.mode)) << c.name;
        EXPECT_DOUBLE_EQ (d.inputRange.start, c.inStart) << c.name;
        EXPECT_DOUBLE_EQ (d.inputRange.end, c.inEnd) << c.name;
        EXPECT_DOUBLE_EQ (d.outputRange.start, c.outStart) << c.name;
        EXPECT_DOUBLE_EQ (d.outputRange.end, c.outEnd) << c.name;
        EXPECT_EQ (d.useMidPositionAsZero, c.midAsZero) << c.name;
        // A new row with a 0 to 1 input range would fail this check, since the name comparison
        // stands in for a table column.
        EXPECT_EQ (d.inputIsPlainRange, juce::String (c.name) == "NormalizedPercentage") << c.name;
    }
}

TEST (MatrixTargetData, SkewedPresetsPutTheirCentreValueInTheMiddle)
{
    // The centre is the input value that the skewed range must map to 0.5, not the arithmetic
    // middle of the range.
    struct Case { const char* name; double centre; };

    for (const auto& c : { Case { "Gain0dB", -6.0 }, Case { "Gain6dB", 0.0 }, Case { "FilterFreqLog", 2000.0 } })
    {
        const auto d = Helpers::TargetData::fromJSON (juce::var (c.name));
        // juce's range raises the linear proportion to the power of the skew. For FilterFreqLog,
        // 2000 Hz lies at 1980 / 19980 = 0.099, and a skew of about 0.3 lifts that to 0.5.
        EXPECT_NEAR (d.inputRange.convertTo0to1 (c.centre), 0.5, 1.0e-4) << c.name;
    }

    // The skew is ln 0.5 / ln p, where p is the linear position of the centre. Here -6 dB lies at
    // 94 / 100 = 0.94, which gives 11.2023; for Gain6dB, 0 dB lies at 100 / 106, which gives
    // 11.8957.
    EXPECT_NEAR (Helpers::TargetData::fromJSON (juce::var ("Gain0dB")).inputRange.skew, 11.2023, 1.0e-3);
    EXPECT_NEAR (Helpers::TargetData::fromJSON (juce::var ("Gain6dB")).inputRange.skew, 11.8957, 1.0e-3);
}

TEST (MatrixTargetData, AnObjectIsReadFieldByFieldAndAnUnknownNameGivesTheDefaults)
{
    // The raw pointer is owned once it is wrapped in a juce::var, which holds a reference count.
    // The object carries this single property, so the other settings have to come from the
    // handling of missing fields.
    auto* object = new juce::DynamicObject();
    object->setProperty ("UseMidPositionAsZero", true);

    const auto d = Helpers::TargetData::fromJSON (juce::var (object));
    EXPECT_TRUE (d.useMidPositionAsZero);
    EXPECT_TRUE (d.textMode.isEmpty()) << "a missing mode replaces the default";
    EXPECT_TRUE (d.inputIsPlainRange);

    // This name is in the style of the gain presets but is not one of them. The result must be an
    // empty mode, no midpoint flag and an input range that still ends at 1, rather than a failure.
    const auto unknown = Helpers::TargetData::fromJSON (juce::var ("Gain12dB"));
    EXPECT_TRUE (unknown.textMode.isEmpty());
    EXPECT_FALSE (unknown.useMidPositionAsZero);
    EXPECT_DOUBLE_EQ (unknown.inputRange.end, 1.0);
}

TEST (MatrixTargetData, ARangeIsPlainWhenItIsTheUnitRangeWithoutSkewOrInversion)
{
    // Builds the settings as nested objects, as a script would pass them. The keys are left to the
    // caller because the table uses two spellings for the ends of a range, MinValue and MaxValue
    // as well as min and max.
    const auto rangeObject = [] (std::initializer_list<std::pair<const char*, double>> values)
    {
        auto* range = new juce::DynamicObject();

        for (const auto& [key, value] : values)
            range->setProperty (key, value);

        auto* object = new juce::DynamicObject();
        object->setProperty ("InputRange", juce::var (range));
        // The output range object is present but has no properties. Every case therefore also
        // checks that missing ends are read as a plain 0 to 1 that is not inverted.
        object->setProperty ("OutputRange", juce::var (new juce::DynamicObject()));
        return juce::var (object);
    };

    struct Case { const char* name; juce::var settings; bool inverted, plain; };

    // A step size does not stop a unit range from being plain, but a skew does: a middle position
    // of 0.25 needs a skew of ln 0.5 / ln 0.25 = 0.5 instead of 1. Swapped ends set the inverted
    // flag and clear the plain one.
    const Case cases[] = {
        { "inverted unit range",    rangeObject ({ { "MinValue", 1.0 }, { "MaxValue", 0.0 } }), true, false },
        { "unit range",             rangeObject ({ { "MinValue", 0.0 }, { "MaxValue", 1.0 } }), false, true },
        { "unit range in steps",    rangeObject ({ { "min", 0.0 }, { "max", 1.0 }, { "stepSize", 0.1 } }), false, true },
        { "skewed unit range",      rangeObject ({ { "min", 0.0 }, { "max", 1.0 }, { "middlePosition", 0.25 } }), false, false },
        { "another range",          rangeObject ({ { "min", 0.0 }, { "max", 2.0 } }), false, false },
    };

    for (const auto& c : cases)
    {
        const auto d = Helpers::TargetData::fromJSON (c.settings);
        EXPECT_EQ (d.inputRangeInverted, c.inverted) << c.name;
        EXPECT_EQ (d.inputIsPlainRange, c.plain) << c.name;
        EXPECT_FALSE (d.outputRangeInverted) << c.name;
        EXPECT_TRUE (d.outputIsPlainRange) << c.name;
    }

    // The defaults are plain and not inverted.
    const Helpers::TargetData defaults;
    EXPECT_TRUE (defaults.inputIsPlainRange && defaults.outputIsPlainRange);
    EXPECT_FALSE (defaults.inputRangeInverted || defaults.outputRangeInverted);
}

//==============================================================================
class MatrixConnections : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture object for each test, so every test starts with an empty
    // connection list.
    juce::ValueTree matrix { "MatrixData" };
};

TEST_F (MatrixConnections, AddingFindsAnExistingConnectionTakesAFreeSlotOrAppends)
{
    auto first = Helpers::addConnection (matrix, "Cutoff", 1);
    // The intensity serves as a marker. If adding the same connection again reset it, the 0.25
    // would be lost and the check below would show it.
    first.setProperty (Intensity, 0.25, nullptr);

    // The same source again: the connection there, unchanged.
    auto again = Helpers::addConnection (matrix, "Cutoff", 1);
    // ValueTree equality compares the shared node and not its contents, so this proves that the
    // existing connection came back and not an equal copy.
    EXPECT_EQ (again, first);
    EXPECT_EQ ((double) again[Intensity], 0.25);
    EXPECT_EQ (matrix.getNumChildren(), 1);

    // A free slot has source -1; adding one always appends.
    Helpers::addConnection (matrix, "Cutoff", -1);
    Helpers::addConnection (matrix, "Cutoff", -1);
    EXPECT_EQ (matrix.getNumChildren(), 3);

    // A new source of the target takes the first free slot.
    auto reused = Helpers::addConnection (matrix, "Cutoff", 4);
    // Children 1 and 2 are both free at this point. The lower one must be taken, and the count
    // stays at 3.
    EXPECT_EQ (reused, matrix.getChild (1));
    EXPECT_EQ ((int) reused[SourceIndex], 4);
    EXPECT_EQ ((double) reused[AuxIndex], -1.0);
    EXPECT_EQ (matrix.getNumChildren(), 3);

    EXPECT_EQ (Helpers::getConnection (matrix, 4, {}), reused) << "an empty target id matches the source alone";
    EXPECT_EQ (Helpers::getConnection (matrix, 4, "Cutoff"), reused);
    EXPECT_FALSE (Helpers::getConnection (matrix, 4, "Gain").isValid());
}

TEST_F (MatrixConnections, RemovingTheLastOneOfATargetOrAllOfThem)
{
    Helpers::addConnection (matrix, "Cutoff", 1);
    Helpers::addConnection (matrix, "Gain", 2);
    Helpers::addConnection (matrix, "Cutoff", 3);

    // The list holds the sources 1, 2 and 3 in that order, with Gain in the middle. Removal has to
    // skip nothing but the older Cutoff: source 3 goes, and source 1 stays at index 0.
    EXPECT_TRUE (Helpers::removeLastConnection (matrix, "Cutoff"));
    EXPECT_EQ (matrix.getNumChildren(), 2);
    EXPECT_EQ ((int) matrix.getChild (0)[SourceIndex], 1);
    EXPECT_FALSE (Helpers::removeLastConnection (matrix, "Pan"));

    Helpers::removeAllConnections (matrix, "Gain");
    EXPECT_EQ (matrix.getNumChildren(), 1);

    // With Cutoff still in the list, this puts two different targets there, so the empty id is
    // seen to cross targets.
    Helpers::addConnection (matrix, "Gain", 2);
    Helpers::removeAllConnections (matrix, {});
    EXPECT_EQ (matrix.getNumChildren(), 0) << "an empty id removes every connection";
}

TEST (MatrixHelpers, DragSourcesAndTargetListOrder)
{
    auto* drag = new juce::DynamicObject();
    drag->setProperty ("Type", "ModulationDrag");
    drag->setProperty ("SourceIndex", 3);
    EXPECT_EQ (Helpers::getDragSourceIndex (juce::var (drag)), 3);

    // The source index is valid here too, so the -1 can only come from the type being checked
    // first.
    auto* other = new juce::DynamicObject();
    other->setProperty ("Type", "FileDrag");
    other->setProperty ("SourceIndex", 3);
    EXPECT_EQ (Helpers::getDragSourceIndex (juce::var (other)), -1);

    juce::StringArray withNone { "Osc10", "Osc2", noConnection, "Cutoff" };
    Helpers::sortTargetList (withNone);
    // Digits are compared as numbers, so Osc2 comes before Osc10, where a plain character
    // comparison would swap them. The no-connection entry leads the list wherever it stood before,
    // and it is not added to a list that lacks it.
    EXPECT_EQ (withNone.joinIntoString ("|"), noConnection + "|Cutoff|Osc2|Osc10");

    juce::StringArray without { "Osc10", "Osc2" };
    Helpers::sortTargetList (without);
    EXPECT_EQ (without.joinIntoString ("|"), "Osc2|Osc10");
}

} // namespace kobu::test
