// Parameter ranges read from and written to trees and objects, their texts, the built-in
// presets and the value texts of compiled parameters.

#include "nodegraph/ranges/RangeHelpers.h"
#include "nodegraph/ranges/RangePresets.h"
#include "complexdata/ValueToTextConverter.h"

#include <gtest/gtest.h>

#include <vector>

namespace vantra::range_tests
{

using IdSet = RangeHelpers::IdSet;

// Values keep the type they are given with, so whole numbers are stored as integers and the
// readers have to convert them.
juce::ValueTree makeTree (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    juce::ValueTree t ("Parameter");

    for (const auto& p : properties)
        t.setProperty (p.first, p.second, nullptr);

    return t;
}

TEST (RangeHelpers, TreesReadWithTheirSetsRules)
{
    struct Case
    {
        const char* name;
        juce::ValueTree tree;
        // The set decides which property names are read and what falling ends mean. Under vantra,
        // 10 and 0 are swapped to 0 and 10 and the range counts as inverted; under MidiAutomation
        // the ends stay as given and the flag comes from the "Inverted" property.
        IdSet set;
        double start, end, interval, skew;
        bool inverted;
    };

    // Properties that are absent read as start 0, end 1, interval 0 and skew 1. Equal ends are
    // moved 0.01 apart, 5 to 5.01, so the range keeps a length. A step of 10 becomes 1 and one of
    // -1 becomes 0; the skew is held between 0.001 and 100. A middle position of 20 lies outside 0
    // to 10 and leaves the skew at 1.
    const Case cases[] =
    {
        { "empty tree",             makeTree ({}), IdSet::vantra, 0.0, 1.0, 0.0, 1.0, false },
        { "equal ends",             makeTree ({ { "MinValue", 5 }, { "MaxValue", 5 } }), IdSet::vantra, 5.0, 5.01, 0.0, 1.0, false },
        { "swapped ends invert",    makeTree ({ { "MinValue", 10 }, { "MaxValue", 0 } }), IdSet::vantra, 0.0, 10.0, 0.0, 1.0, true },
        { "set 2 keeps its order",  makeTree ({ { "Start", 10 }, { "End", 0 }, { "Inverted", true } }), IdSet::MidiAutomation, 10.0, 0.0, 0.0, 1.0, true },
        { "step above 1",           makeTree ({ { "StepSize", 10 } }), IdSet::vantra, 0.0, 1.0, 1.0, 1.0, false },
        { "negative step",          makeTree ({ { "StepSize", -1 } }), IdSet::vantra, 0.0, 1.0, 0.0, 1.0, false },
        { "skew 0 clamps",          makeTree ({ { "SkewFactor", 0 } }), IdSet::vantra, 0.0, 1.0, 0.0, 0.001, false },
        { "skew 1000 clamps",       makeTree ({ { "SkewFactor", 1000 } }), IdSet::vantra, 0.0, 1.0, 0.0, 100.0, false },
        { "middle outside ignored", makeTree ({ { "min", 0 }, { "max", 10 }, { "middlePosition", 20 } }), IdSet::ScriptComponent, 0.0, 10.0, 0.0, 1.0, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto r = RangeHelpers::getDoubleRange (c.tree, c.set);
        EXPECT_DOUBLE_EQ (r.range.start, c.start);
        EXPECT_DOUBLE_EQ (r.range.end, c.end);
        EXPECT_DOUBLE_EQ (r.range.interval, c.interval);
        EXPECT_DOUBLE_EQ (r.range.skew, c.skew);
        EXPECT_EQ (r.inverted, c.inverted);
    }

    // No set is passed, so the names of the vantra set apply by default.
    EXPECT_TRUE (RangeHelpers::isInverted (makeTree ({ { "MinValue", 10 }, { "MaxValue", 0 } })));
    EXPECT_FALSE (RangeHelpers::isInverted (makeTree ({})));
}

TEST (RangeHelpers, IdListsOfEachSet)
{
    // Joins the names into one text, so that the comparison covers their order as well as their
    // presence.
    auto names = [] (const juce::Array<juce::Identifier>& ids)
    {
        juce::StringArray s;

        for (const auto& id : ids)
            s.add (id.toString());

        return s.joinIntoString (",");
    };

    EXPECT_EQ (names (RangeHelpers::getRangeIds (false, IdSet::vantra)), "MinValue,MaxValue,StepSize,SkewFactor");
    EXPECT_EQ (names (RangeHelpers::getRangeIds (false, IdSet::ScriptComponent)), "min,max,stepSize,middlePosition");
    EXPECT_EQ (names (RangeHelpers::getRangeIds (false, IdSet::MidiAutomation)), "Start,End,Interval,Skew");
    // The first argument asks for "Value" to be added at the end. A set number without names of
    // its own, such as 7, still yields "Value" when asked and otherwise an empty list.
    EXPECT_EQ (names (RangeHelpers::getRangeIds (true, IdSet::MidiAutomationFull)), "FullStart,FullEnd,Interval,Skew,Value");
    EXPECT_EQ (names (RangeHelpers::getRangeIds (true, (IdSet) 7)), "Value");
    EXPECT_EQ (names (RangeHelpers::getRangeIds (false, (IdSet) 7)), "");

    EXPECT_EQ (RangeHelpers::getIdSetForName ("MidiAutomationFull"), IdSet::MidiAutomationFull);
    EXPECT_EQ (RangeHelpers::getIdSetForName ("ScriptComponent"), IdSet::ScriptComponent);
    // Names are matched with their case; one that is not recognised falls back to vantra.
    EXPECT_EQ (RangeHelpers::getIdSetForName ("scriptcomponent"), IdSet::vantra);
}

// What storeDoubleRange() leaves in a fresh tree, property by property (absent ones as void).
TEST (RangeHelpers, StoredRangesUnderEachSet)
{
    ParameterRange invertedUnit ({ 0.0, 1.0 }, true);
    ParameterRange linear ({ 0.0, 10.0, 0.5 });
    // With skew 2 the value halfway along the control is 0.5 ^ (1 / 2) = 0.7071, the middle
    // position expected under ScriptComponent.
    ParameterRange squared ({ 0.0, 1.0, 0.0, 2.0 });

    struct Case
    {
        const char* name;
        ParameterRange range;
        IdSet set;
        // A void value demands that the property is absent. Properties that are not listed are not
        // checked.
        std::vector<std::pair<const char*, juce::var>> expected;
    };

    // Inversion is stored in two ways: vantra writes the ends swapped, 1 then 0, and no flag,
    // while MidiAutomation writes them ascending beside "Inverted". A linear range gets no
    // "middlePosition", but it does get a "SkewFactor" of 1.
    const Case cases[] =
    {
        { "inverted under vantra", invertedUnit, IdSet::vantra,
          { { "MinValue", 1.0 }, { "MaxValue", 0.0 }, { "StepSize", 0.0 }, { "SkewFactor", 1.0 }, { "Inverted", {} } } },
        { "inverted under MidiAutomation", invertedUnit, IdSet::MidiAutomation,
          { { "Start", 0.0 }, { "End", 1.0 }, { "Inverted", true }, { "Interval", 0.0 }, { "Skew", 1.0 } } },
        { "linear under ScriptComponent", linear, IdSet::ScriptComponent,
          { { "min", 0.0 }, { "max", 10.0 }, { "Inverted", false }, { "stepSize", 0.5 }, { "middlePosition", {} } } },
        { "skew 2 under ScriptComponent", squared, IdSet::ScriptComponent,
          { { "middlePosition", 0.7071067811865476 } } },
        { "linear under vantra keeps its skew", linear, IdSet::vantra,
          { { "SkewFactor", 1.0 }, { "StepSize", 0.5 } } },
        { "MidiAutomationFull", linear, IdSet::MidiAutomationFull,
          { { "FullStart", 0.0 }, { "FullEnd", 10.0 }, { "Interval", 0.5 }, { "Skew", 1.0 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::ValueTree t ("Parameter");
        RangeHelpers::storeDoubleRange (t, c.range, nullptr, c.set);

        for (const auto& [id, value] : c.expected)
        {
            SCOPED_TRACE (id);
            // Presence comes first because a missing property reads as void, which converts to 0.0
            // or false and would equal several of the expected values.
            ASSERT_EQ (t.hasProperty (id), ! value.isVoid());

            if (value.isBool())
            {
                // The type is checked too, since a number 1 would also convert to true.
                EXPECT_TRUE (t[id].isBool());
                EXPECT_EQ ((bool) t[id], (bool) value);
            }
            else if (! value.isVoid())
            {
                EXPECT_TRUE (t[id].isDouble());
                EXPECT_NEAR ((double) t[id], (double) value, 1.0e-15);
            }
        }
    }
}

TEST (RangeHelpers, MiddlePositionRoundTripsTheSkew)
{
    // This skew puts 1000 in the middle of 20 to 20000: log (0.5) / log (980 / 19980) = 0.2299.
    constexpr double skew = 0.2299045584686383;
    ParameterRange r ({ 20.0, 20000.0, 0.0, skew });

    juce::ValueTree t ("Component");
    RangeHelpers::storeDoubleRange (t, r, nullptr, IdSet::ScriptComponent);
    EXPECT_NEAR ((double) t["middlePosition"], 1000.0, 1.0e-9);

    const auto back = RangeHelpers::getDoubleRange (t, IdSet::ScriptComponent);
    EXPECT_NEAR (back.range.skew, skew, 1.0e-12);
    EXPECT_FALSE (back.range.symmetricSkew);

    // A linear range leaves a middle position that is already there alone.
    ParameterRange linear ({ 20.0, 20000.0 });
    RangeHelpers::storeDoubleRange (t, linear, nullptr, IdSet::ScriptComponent);
    EXPECT_NEAR ((double) t["middlePosition"], 1000.0, 1.0e-9);
}

TEST (RangeHelpers, StoringRecordsEachChangedPropertyOnceAndIgnoresInvalidTrees)
{
    // Logs the name of each changed property in order. A ValueTree notifies its listeners only
    // when a value differs from the stored one, so an empty log means that nothing was changed.
    struct Counter : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& id) override  { changed.add (id.toString()); }
        juce::StringArray changed;
    };

    juce::UndoManager um;
    // All four start values differ from those of the decibel range stored below, so each property
    // has to appear once in the log.
    auto t = makeTree ({ { "MinValue", 0.0 }, { "MaxValue", 1.0 }, { "StepSize", 0.0 }, { "SkewFactor", 1.0 } });
    Counter counter;
    t.addListener (&counter);

    ParameterRange db ({ -100.0, 0.0, 0.1, 5.422270979580217 });
    um.beginNewTransaction();
    RangeHelpers::storeDoubleRange (t, db, &um, IdSet::vantra);
    EXPECT_EQ (counter.changed.joinIntoString (","), "MinValue,MaxValue,StepSize,SkewFactor");

    counter.changed.clear();
    um.beginNewTransaction();
    RangeHelpers::storeDoubleRange (t, db, &um, IdSet::vantra);
    EXPECT_TRUE (counter.changed.isEmpty());

    // The second store changed nothing and so left no action to undo; this call therefore takes
    // back the first store, as one step.
    ASSERT_TRUE (um.undo());
    EXPECT_EQ ((double) t["MinValue"], 0.0);
    EXPECT_EQ ((double) t["SkewFactor"], 1.0);

    // A default-constructed tree has nothing to hold properties; storing into it must leave it
    // invalid.
    juce::ValueTree invalid;
    RangeHelpers::storeDoubleRange (invalid, db, &um, IdSet::vantra);
    EXPECT_FALSE (invalid.isValid());
    // The tree keeps a plain pointer to the listener, and counter, declared after t, is destroyed
    // before it.
    t.removeListener (&counter);
}

TEST (RangeHelpers, AnInvertedRangeSurvivesATreeRoundTrip)
{
    auto tree = makeTree ({ { "MinValue", 10 }, { "MaxValue", 0 }, { "StepSize", 0.5 } });
    const auto r = RangeHelpers::getDoubleRange (tree);

    juce::ValueTree written ("Parameter");
    RangeHelpers::storeDoubleRange (written, r, nullptr);

    // Reading turned 10 and 0 into 0 to 10 with the flag set, and writing swaps them again. The
    // inversion thus travels in the order of the ends alone.
    EXPECT_EQ ((double) written["MinValue"], 10.0);
    EXPECT_EQ ((double) written["MaxValue"], 0.0);

    const auto back = RangeHelpers::getDoubleRange (written);
    EXPECT_EQ (back.range.start, 0.0);
    EXPECT_EQ (back.range.end, 10.0);
    EXPECT_TRUE (back.inverted);
    EXPECT_EQ (back.range.interval, 0.5);
}

TEST (RangeHelpers, MiddlePositionObjectsRoundTrip)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("min", 20);
    o->setProperty ("max", 20000);
    o->setProperty ("middlePosition", 1000);
    // The var holds a counted reference, so the object is released with it and is not deleted by
    // hand.
    const juce::var object (o);

    EXPECT_EQ (RangeHelpers::getIdSetOf (object), IdSet::ScriptComponent);

    const auto r = RangeHelpers::getDoubleRangeFromObject (object, IdSet::ScriptComponent);
    EXPECT_NEAR (r.range.skew, 0.22990, 0.00001);

    // It starts as void, so storing has to create the object as well as fill it.
    juce::var written;
    RangeHelpers::storeDoubleRangeToObject (written, r, IdSet::ScriptComponent);
    EXPECT_NEAR ((double) written["middlePosition"], 1000.0, 0.001);
    EXPECT_EQ ((double) written["stepSize"], 0.0);
    EXPECT_FALSE ((bool) written["Inverted"]);
}

TEST (RangeHelpers, IdSetOfAnObjectIsTheFirstThatNamesAProperty)
{
    auto objectWith = [] (const char* name)
    {
        auto* o = new juce::DynamicObject();
        o->setProperty (name, 0);
        return juce::var (o);
    };

    EXPECT_EQ (RangeHelpers::getIdSetOf (objectWith ("Start")), IdSet::MidiAutomation);
    EXPECT_EQ (RangeHelpers::getIdSetOf (objectWith ("FullEnd")), IdSet::MidiAutomationFull);
    // "Interval" belongs to both MidiAutomation sets; the plain one is tried first and wins.
    EXPECT_EQ (RangeHelpers::getIdSetOf (objectWith ("Interval")), IdSet::MidiAutomation);
    // An unknown property and a value that is no object both give vantra.
    EXPECT_EQ (RangeHelpers::getIdSetOf (objectWith ("foo")), IdSet::vantra);
    EXPECT_EQ (RangeHelpers::getIdSetOf (juce::var (3)), IdSet::vantra);
}

TEST (RangeHelpers, ConvertTo0to1SnapsSkewsAndInverts)
{
    ParameterRange unit;
    EXPECT_EQ (ParameterRange::convertTo0to1 (unit, true, 0.75), 0.75);

    ParameterRange steps ({ 0.0, 10.0, 1.0 });
    // The value drops to the step below, not to the nearest one: 7.6 becomes 7, and 7 / 10 = 0.7.
    EXPECT_NEAR (ParameterRange::convertTo0to1 (steps, true, 7.6), 0.7, 1.0e-12);

    ParameterRange inverted ({ 0.0, 10.0 }, true);
    // The second argument switches the inversion on: 2 / 10 = 0.2 is turned into 1 - 0.2 = 0.8,
    // and with false it stays 0.2.
    EXPECT_NEAR (ParameterRange::convertTo0to1 (inverted, true, 2.0), 0.8, 1.0e-12);
    EXPECT_NEAR (ParameterRange::convertTo0to1 (inverted, false, 2.0), 0.2, 1.0e-12);

    ParameterRange skewed ({ 0.0, 100.0, 0.0, 0.5 });
    // The skew is an exponent on the proportion: (25 / 100) ^ 0.5 = 0.5.
    EXPECT_NEAR (ParameterRange::convertTo0to1 (skewed, false, 25.0), 0.5, 1.0e-12);
}

TEST (RangeHelpers, RangeTexts)
{
    // The texts show start, middle and end. The number of decimals follows the range: two for 0 to
    // 1, one for the wider ranges below and none for whole steps.
    EXPECT_EQ (RangeHelpers::toRangeText (ParameterRange()), "[0.00 - 0.50 - 1.00]");

    const auto inverted = RangeHelpers::getDoubleRange (makeTree ({ { "MinValue", 10 }, { "MaxValue", 0 } }));
    // An inverted range is written from its upper end down.
    EXPECT_EQ (RangeHelpers::toRangeText (inverted), "[10.0 - 5.0 - 0.0]");

    RangePresets presets;
    // The middle is the skewed one: 1000, not the 10010 halfway between the ends.
    EXPECT_EQ (RangeHelpers::toRangeText (presets.presets[5].range), "[20.0 - 1000.0 - 20000.0]");

    ParameterRange steps ({ 1.0, 16.0, 1.0 });
    // Halfway between 1 and 16 lies 8.5, which is shown as the whole step 8.
    EXPECT_EQ (RangeHelpers::toRangeText (steps), "[1 - 8 - 16]");
}

TEST (RangePresets, TheBuiltInListInOrder)
{
    struct Expected { const char* name; double skew; const char* mode; };

    const Expected expected[] =
    {
        { "0-1", 1.0, "NormalizedPercentage" },
        { "Inverted 0-1", 1.0, "NormalizedPercentage" },
        { "Decibel Gain", 5.42227, "Decibel" },
        { "1-16 steps", 1.0, "Undefined" },
        { "Osc LFO", 0.30103, "Undefined" },
        { "Osc Freq", 0.22990, "Frequency" },
        { "Linear 0-20k Hz", 1.0, "Frequency" },
        { "Freq Ratio Harmonics", 1.0, "Undefined" },
        { "Freq Ratio Detune Coarse", 0.63093, "NormalizedPercentage" },
        { "Freq Ratio Detune Fine", 0.93424, "Undefined" },
    };

    RangePresets presets;
    // A list of another length ends the test here, before the loop could index past the expected
    // entries.
    ASSERT_EQ (presets.presets.size(), (int) std::size (expected));

    for (int i = 0; i < presets.presets.size(); ++i)
    {
        const auto& p = presets.presets.getReference (i);
        SCOPED_TRACE (p.name);
        EXPECT_EQ (p.name, expected[i].name);
        // Ids count from 1, list positions from 0.
        EXPECT_EQ (p.id, i + 1);
        EXPECT_NEAR (p.range.range.skew, expected[i].skew, 0.00001);
        EXPECT_EQ (p.textConverterMode, expected[i].mode);
    }

    // The skew and the mode of the first two presets are equal, so the flag needs a check of its
    // own.
    EXPECT_TRUE (presets.presets[1].range.inverted);
}

TEST (RangePresets, CompiledParametersGetTheirValueTexts)
{
    // Names take precedence over the mode: 6 gives "Decibel" without them, but here the value
    // picks an entry, 1.0 the second and 0.2 the first.
    const auto named = kobu::ValueToTextConverter::createForParameter ({ "Off", "On" }, 6);
    EXPECT_EQ (named (1.0), "On");
    EXPECT_EQ (named (0.2), "Off");

    EXPECT_EQ (kobu::ValueToTextConverter::createForParameter ({}, 1).modeName, "Frequency");
    EXPECT_EQ (kobu::ValueToTextConverter::createForParameter ({}, 6).modeName, "Decibel");

    // Mode 7 without names gives an inactive converter. It can still be called and returns the
    // same text as a default-constructed one.
    const auto plain = kobu::ValueToTextConverter::createForParameter ({}, 7);
    EXPECT_FALSE (plain.active);
    EXPECT_EQ (plain (0.25), kobu::ValueToTextConverter() (0.25));
}

} // namespace vantra::range_tests
