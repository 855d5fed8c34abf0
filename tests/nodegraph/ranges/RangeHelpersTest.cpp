// Parameter ranges read from and written to trees and objects, their texts, the built-in
// presets and the value texts of compiled parameters.

#include "nodegraph/ranges/RangeHelpers.h"
#include "nodegraph/ranges/RangePresets.h"
#include "ui/complexdata/ValueToTextConverter.h"

#include <gtest/gtest.h>

namespace vantra::range_tests
{

using IdSet = RangeHelpers::IdSet;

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
        IdSet set;
        double start, end, interval, skew;
        bool inverted;
    };

    const Case cases[] =
    {
        { "empty tree",             makeTree ({}), IdSet::KobuNode, 0.0, 1.0, 0.0, 1.0, false },
        { "equal ends",             makeTree ({ { "MinValue", 5 }, { "MaxValue", 5 } }), IdSet::KobuNode, 5.0, 5.01, 0.0, 1.0, false },
        { "swapped ends invert",    makeTree ({ { "MinValue", 10 }, { "MaxValue", 0 } }), IdSet::KobuNode, 0.0, 10.0, 0.0, 1.0, true },
        { "set 2 keeps its order",  makeTree ({ { "Start", 10 }, { "End", 0 }, { "Inverted", true } }), IdSet::Envelope, 10.0, 0.0, 0.0, 1.0, true },
        { "step above 1",           makeTree ({ { "StepSize", 10 } }), IdSet::KobuNode, 0.0, 1.0, 1.0, 1.0, false },
        { "negative step",          makeTree ({ { "StepSize", -1 } }), IdSet::KobuNode, 0.0, 1.0, 0.0, 1.0, false },
        { "skew 0 clamps",          makeTree ({ { "SkewFactor", 0 } }), IdSet::KobuNode, 0.0, 1.0, 0.0, 0.001, false },
        { "skew 1000 clamps",       makeTree ({ { "SkewFactor", 1000 } }), IdSet::KobuNode, 0.0, 1.0, 0.0, 100.0, false },
        { "middle outside ignored", makeTree ({ { "min", 0 }, { "max", 10 }, { "middlePosition", 20 } }), IdSet::ScriptComponents, 0.0, 10.0, 0.0, 1.0, false },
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

    EXPECT_TRUE (RangeHelpers::isInverted (makeTree ({ { "MinValue", 10 }, { "MaxValue", 0 } })));
    EXPECT_FALSE (RangeHelpers::isInverted (makeTree ({})));
}

TEST (RangeHelpers, AnInvertedRangeSurvivesATreeRoundTrip)
{
    auto tree = makeTree ({ { "MinValue", 10 }, { "MaxValue", 0 }, { "StepSize", 0.5 } });
    const auto r = RangeHelpers::getDoubleRange (tree);

    juce::ValueTree written ("Parameter");
    RangeHelpers::storeDoubleRange (written, r, nullptr);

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
    const juce::var object (o);

    EXPECT_EQ (RangeHelpers::getIdSetOf (object), IdSet::ScriptComponents);

    const auto r = RangeHelpers::getDoubleRangeFromObject (object, IdSet::ScriptComponents);
    EXPECT_NEAR (r.range.skew, 0.22990, 0.00001);

    juce::var written;
    RangeHelpers::storeDoubleRangeToObject (written, r, IdSet::ScriptComponents);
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

    EXPECT_EQ (RangeHelpers::getIdSetOf (objectWith ("Start")), IdSet::Envelope);
    EXPECT_EQ (RangeHelpers::getIdSetOf (objectWith ("FullEnd")), IdSet::FullRange);
    EXPECT_EQ (RangeHelpers::getIdSetOf (objectWith ("Interval")), IdSet::Envelope);
    EXPECT_EQ (RangeHelpers::getIdSetOf (objectWith ("foo")), IdSet::KobuNode);
    EXPECT_EQ (RangeHelpers::getIdSetOf (juce::var (3)), IdSet::KobuNode);
}

TEST (RangeHelpers, ConvertTo0to1SnapsSkewsAndInverts)
{
    ParameterRange unit;
    EXPECT_EQ (ParameterRange::convertTo0to1 (unit, true, 0.75), 0.75);

    ParameterRange steps ({ 0.0, 10.0, 1.0 });
    EXPECT_NEAR (ParameterRange::convertTo0to1 (steps, true, 7.6), 0.7, 1.0e-12);

    ParameterRange inverted ({ 0.0, 10.0 }, true);
    EXPECT_NEAR (ParameterRange::convertTo0to1 (inverted, true, 2.0), 0.8, 1.0e-12);
    EXPECT_NEAR (ParameterRange::convertTo0to1 (inverted, false, 2.0), 0.2, 1.0e-12);

    ParameterRange skewed ({ 0.0, 100.0, 0.0, 0.5 });
    EXPECT_NEAR (ParameterRange::convertTo0to1 (skewed, false, 25.0), 0.5, 1.0e-12);
}

TEST (RangeHelpers, RangeTexts)
{
    EXPECT_EQ (RangeHelpers::toRangeText (ParameterRange()), "[0.00 - 0.50 - 1.00]");

    const auto inverted = RangeHelpers::getDoubleRange (makeTree ({ { "MinValue", 10 }, { "MaxValue", 0 } }));
    EXPECT_EQ (RangeHelpers::toRangeText (inverted), "[10.0 - 5.0 - 0.0]");

    RangePresets presets;
    EXPECT_EQ (RangeHelpers::toRangeText (presets.presets[5].range), "[20.0 - 1000.0 - 20000.0]");

    ParameterRange steps ({ 1.0, 16.0, 1.0 });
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
    ASSERT_EQ (presets.presets.size(), (int) std::size (expected));

    for (int i = 0; i < presets.presets.size(); ++i)
    {
        const auto& p = presets.presets.getReference (i);
        SCOPED_TRACE (p.name);
        EXPECT_EQ (p.name, expected[i].name);
        EXPECT_EQ (p.id, i + 1);
        EXPECT_NEAR (p.range.range.skew, expected[i].skew, 0.00001);
        EXPECT_EQ (p.textConverterMode, expected[i].mode);
    }

    EXPECT_TRUE (presets.presets[1].range.inverted);
}

TEST (RangePresets, CompiledParametersGetTheirValueTexts)
{
    const auto named = kobu::ValueToTextConverter::createForParameter ({ "Off", "On" }, 6);
    EXPECT_EQ (named (1.0), "On");
    EXPECT_EQ (named (0.2), "Off");

    EXPECT_EQ (kobu::ValueToTextConverter::createForParameter ({}, 1).modeName, "Frequency");
    EXPECT_EQ (kobu::ValueToTextConverter::createForParameter ({}, 6).modeName, "Decibel");

    const auto plain = kobu::ValueToTextConverter::createForParameter ({}, 7);
    EXPECT_FALSE (plain.active);
    EXPECT_EQ (plain (0.25), kobu::ValueToTextConverter() (0.25));
}

} // namespace vantra::range_tests
