// A slider aimed at a target of the modulation matrix: the rows of its target modulate its
// value as the sources' cables deliver theirs, the modulated value reaches "onControl", the
// display shows the reachable band, and the script processor adds and names connections.

#include "MatrixConnectionTestHelpers.h"

namespace kobu::test
{

TEST_F (MatrixConnectionTest, RowsModulateTheValueThatReachesTheControlCallback)
{
    struct Case
    {
        const char* what;
        double sliderValue, intensity;
        int mode;
        bool inverted;
        double sourceValue, expected;
    };

    const Case cases[] = {
        { "scaling, source at 1",                 0.8, 0.5, 0, false, 1.0,  0.8 },
        { "scaling, source at 0",                 0.8, 0.5, 0, false, 0.0,  0.4 },
        { "unipolar add, limited to 1",           0.8, 0.5, 1, false, 1.0,  1.0 },
        { "bipolar add, source at 0",             0.8, 0.5, 2, false, 0.0,  0.3 },
        { "inverted: 0.25 acts as 0.75",          0.8, 1.0, 0, true,  0.25, 0.6 },
        { "intensity 3 acts as 1",                0.8, 3.0, 0, false, 0.0,  0.0 },
        { "negative intensity adds downwards",    0.5, -0.25, 1, false, 1.0, 0.25 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        buildKnob (c.sliderValue);
        ASSERT_NE (connection(), nullptr);

        auto row = addRow (0, c.intensity, c.mode, c.inverted);
        EXPECT_EQ (connection()->getNumTargets(), 1);

        cableOf ("LFO1")->sendValue (nullptr, c.sourceValue);
        EXPECT_NEAR ((double) get ("last"), c.expected, 1.0e-6);

        matrixData().removeChild (row, nullptr);
        EXPECT_EQ (connection()->getNumTargets(), 0);
    }
}

TEST_F (MatrixConnectionTest, RowsOfOtherTargetsOrWithoutASourceAreIgnoredAndTwoRowsCombine)
{
    buildKnob (0.8);
    ASSERT_NE (connection(), nullptr);

    // Another target's row and rows whose source is outside the list give no target.
    auto other = MatrixIds::Helpers::addConnection (matrixData(), "Resonance", 0);
    auto missing = MatrixIds::Helpers::addConnection (matrixData(), "Cutoff", 7);
    EXPECT_EQ (connection()->getNumTargets(), 0);

    // A row that is re-aimed at the target joins it; one aimed away leaves it.
    other.setProperty (MatrixIds::TargetId, "Cutoff", nullptr);
    EXPECT_EQ (connection()->getNumTargets(), 1);
    other.setProperty (MatrixIds::TargetId, "Resonance", nullptr);
    EXPECT_EQ (connection()->getNumTargets(), 0);

    // A scaling row of the first source and an adding row of the second.
    addRow (0, 0.5);
    addRow (1, 0.25, 1);
    cableOf ("LFO1")->sendValue (nullptr, 0.0);
    cableOf ("LFO2")->sendValue (nullptr, 1.0);
    EXPECT_NEAR ((double) get ("last"), 0.8 * 0.5 + 0.25, 1.0e-6);

    // Changing a row's mode moves it between the lists.
    matrixData().getChild (matrixData().getNumChildren() - 1).setProperty (MatrixIds::Mode, 0, nullptr);
    EXPECT_NEAR ((double) get ("last"), 0.8 * 0.5 * 1.0, 1.0e-6);
    juce::ignoreUnused (missing);
}

TEST_F (MatrixConnectionTest, TheTargetIdDecidesWhetherTheConnectionStays)
{
    buildKnob (0.5);
    auto* first = connection();
    ASSERT_NE (first, nullptr);
    EXPECT_NE (script->getModulationQueryFunction (content().getComponentIndex ("Knob")), nullptr);

    // The same id keeps it; another id makes a new one; an empty id deletes it and its query.
    ASSERT_TRUE (run ("knob.set(\"matrixTargetId\", \"Cutoff\");").wasOk());
    EXPECT_EQ (connection(), first);

    ASSERT_TRUE (run ("knob.set(\"matrixTargetId\", \"\");").wasOk());
    EXPECT_EQ (connection(), nullptr);
    EXPECT_EQ (script->getModulationQueryFunction (content().getComponentIndex ("Knob")), nullptr);

    // Aimed at the target again: a new connection that takes the rows already there.
    addRow (0, 0.5);
    ASSERT_TRUE (run ("knob.set(\"matrixTargetId\", \"Cutoff\");").wasOk());
    ASSERT_NE (connection(), nullptr);
    EXPECT_EQ (connection()->getNumTargets(), 1);
}

using MatrixConnectionWithoutContainer = ContentTest;

TEST_F (MatrixConnectionWithoutContainer, ASliderGetsNoConnectionWithoutAGlobalContainer)
{
    runInit ("const var knob = Content.addKnob(\"Knob\", 0, 0);\n"
             "knob.set(\"matrixTargetId\", \"Cutoff\");\n");
    auto* s = slider ("Knob");
    ASSERT_NE (s, nullptr);
    EXPECT_EQ (s->getMatrixConnection(), nullptr);
    EXPECT_EQ (s->getPropertyValueByIndex (ScriptSlider::matrixTargetId).toString(), "Cutoff");
}

TEST_F (MatrixConnectionTest, TheDisplayShowsTheScaledValueAndTheReachableBand)
{
    buildKnob (0.5);
    const auto index = content().getComponentIndex ("Knob");
    auto query = script->getModulationQueryFunction (index);
    ASSERT_NE (query, nullptr);

    // No row: nothing to show.
    auto d = query->getModulationDisplayValue (script, { 0.0, 1.0 }, 0.5);
    EXPECT_FALSE (d.modulationActive);
    EXPECT_DOUBLE_EQ (d.valueNormalized, 0.5);

    addRow (0, 0.5);
    cableOf ("LFO1")->sendValue (nullptr, 0.6);
    d = query->getModulationDisplayValue (script, { 0.0, 1.0 }, 0.5);
    EXPECT_TRUE (d.modulationActive);
    EXPECT_NEAR (d.scaledValue, 0.5 * (0.5 * 0.6 + 0.5), 1.0e-9);
    EXPECT_NEAR (d.modMinValue, 0.25, 1.0e-9);
    EXPECT_NEAR (d.modMaxValue, 0.5, 1.0e-9);

    // A bipolar adding row widens the band both ways.
    addRow (1, 0.2, 2);
    d = query->getModulationDisplayValue (script, { 0.0, 1.0 }, 0.5);
    EXPECT_NEAR (d.modMinValue, 0.05, 1.0e-9);
    EXPECT_NEAR (d.modMaxValue, 0.7, 1.0e-9);

    // The connection goes: the query the widget may still hold answers without its rows.
    ASSERT_TRUE (run ("knob.set(\"matrixTargetId\", \"\");").wasOk());
    d = query->getModulationDisplayValue (script, { 0.0, 1.0 }, 0.5);
    EXPECT_FALSE (d.modulationActive);
}

TEST_F (MatrixConnectionTest, TheProcessorAddsAndNamesConnectionsOfItsControls)
{
    buildKnob (0.5, "const var plain = Content.addKnob(\"Plain\", 0, 100);\n");
    const auto knob = content().getComponentIndex ("Knob");
    const auto plain = content().getComponentIndex ("Plain");

    EXPECT_EQ (script->getMatrixTargetId (knob), "Cutoff");
    EXPECT_EQ (script->getMatrixTargetId (plain), "Plain");

    script->addMatrixConnection (knob, 1);
    script->addMatrixConnection (plain, 0);      // no id, no module: nothing
    script->addMatrixConnection (-1, 0);
    script->addMatrixConnection (99, 0);

    ASSERT_EQ (matrixData().getNumChildren(), 1);
    EXPECT_EQ (matrixData().getChild (0)[MatrixIds::TargetId].toString(), "Cutoff");
    EXPECT_EQ ((int) matrixData().getChild (0)[MatrixIds::SourceIndex], 1);
    EXPECT_EQ (connection()->getNumTargets(), 1);
}

} // namespace kobu::test
