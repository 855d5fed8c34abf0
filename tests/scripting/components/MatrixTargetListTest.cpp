// The lists of the modulation matrix that editors offer (targets of matrix modulators and of
// script controls, the container's sources), a target's state, and the settings a new
// connection starts with: the container's stored defaults of the target, else what the
// target's module modulates.

#include "MatrixConnectionTestHelpers.h"

#include "core/synth/ModulatorSynthChain.h"
#include "modules/generators/SineSynth.h"
#include "modules/modulators/MatrixModulator.h"

namespace kobu::test
{

// Checks the free functions of MatrixIds::Helpers against one small module tree. buildTree() has
// to run first in each test: it adds two modulator targets and a script control target to the two
// LFO sources that the base fixture sets up. The functions then find these through the main
// controller, while properties() and matrixData() reach the container's stored defaults and its
// connection rows, which the tests change between calls.
class MatrixTargetListTest : public MatrixConnectionTest
{
protected:
    /** A sine generator with a matrix modulator "Amp" in its gain chain and "Pitch" in its
        pitch chain, beside the interface whose knob targets "Cutoff".
    */
    void buildTree()
    {
        // The two modulators sit in different chains on purpose: a new connection to "Amp" starts
        // at intensity 1.0 in mode 0, one to "Pitch" at 0.0 in mode 2.
        auto* sine = new SineSynth (&mc, "Sine", 8);
        root->getHandler()->add (sine, nullptr);
        sine->getGainChain()->getHandler()->add (new MatrixModulator (&mc, "Amp", 8, Modulation::Gain), nullptr);
        sine->getPitchChain()->getHandler()->add (new MatrixModulator (&mc, "Pitch", 8, Modulation::Pitch), nullptr);
        // Compiles the script that sets the knob's target id; "Cutoff" comes from this call alone,
        // as no module of that name is added.
        buildKnob (0.5);
    }

    // Refers to the container's own object, so what a test stores here is what
    // getNewConnectionSettings() reads next.
    MatrixIds::Helpers::Properties& properties()    { return *container->getMatrixTargetProperties(); }
};

TEST_F (MatrixTargetListTest, TargetsSourcesAndTheStateOfATarget)
{
    using namespace MatrixIds::Helpers;
    buildTree();

    struct Case { TargetType type; const char* initial; const char* expected; };

    // An entry already there is not added twice; "No connection" comes first when it is there.
    for (const auto& c : { Case { AllTargets,             "Pitch|No connection", "No connection|Amp|Cutoff|Pitch" },
                           Case { ModulatorTargets,       "No connection|Amp",   "No connection|Amp|Pitch" },
                           Case { ScriptComponentTargets, "Cutoff",              "Cutoff" },
                           Case { AllTargets,             "",                    "Amp|Cutoff|Pitch" } })
    {
        auto list = juce::StringArray::fromTokens (c.initial, "|", "");
        list.removeEmptyStrings();
        // The list is filled in place and comes out in alphabetical order behind "No connection":
        // "Pitch|No connection" gains Amp and Cutoff, and Pitch moves to the end. The last case
        // shows that "No connection" is not put in when the caller left it out.
        fillModTargetList (&mc, list, c.type);
        EXPECT_EQ (list.joinIntoString ("|"), c.expected) << (int) c.type << " from " << c.initial;
    }

    juce::StringArray sources { "kept" };
    // The sources go behind what the list already holds, so an index into such a list is not the
    // source number once it had entries.
    fillModSourceList (&mc, sources);
    EXPECT_EQ (sources.joinIntoString ("|"), "kept|LFO1|LFO2");

    // An empty id gives 0, a matrix modulator's 1 and a control's 2. An unknown id gives 2 as
    // well, so 2 does not prove that a control with this target exists.
    EXPECT_EQ (getTargetState (&mc, {}), 0);
    EXPECT_EQ (getTargetState (&mc, "Pitch"), 1);
    EXPECT_EQ (getTargetState (&mc, "Cutoff"), 2);
    EXPECT_EQ (getTargetState (&mc, "Nothing"), 2);
}

TEST_F (MatrixTargetListTest, ANewConnectionStartsFromTheStoredDefaultsElseFromWhatItsModuleModulates)
{
    using namespace MatrixIds::Helpers;
    using Defaults = Properties::ConnectionDefaults;
    buildTree();

    struct Case
    {
        const char* what;
        const char* target;
        // Kept apart from the defaults because an empty set of defaults, once stored, is not the
        // same as none stored.
        bool hasDefaults;
        Defaults defaults;
        const char* preset;     // the target's settings, or null
        double intensity;
        int mode;
    };

    // The defaults hold the intensity, the mode and whether the intensity is already normalised.
    // 0.25 marked as normalised stays 0.25, while -500 is converted through the preset's range and
    // stops at 0.0. With mode 4 the module has the last word: "Pitch" drops the stored 0.3 for 0.0
    // and mode 2, "Cutoff" has no module and keeps it.
    const Case cases[] = {
        { "a gain modulator scales fully",                "Amp",    false, {},                     nullptr,    1.0, 0 },
        { "a pitch modulator adds nothing yet",           "Pitch",  false, {},                     nullptr,    0.0, 2 },
        { "a control's target without a module",          "Cutoff", false, {},                     nullptr,    0.0, 4 },
        { "stored scaling defaults win",                  "Pitch",  true,  { 0.75f, 0, false },    nullptr,    0.75, 0 },
        { "-6 dB of the gain range is half",              "Cutoff", true,  { -6.0f, 2, false },    "Gain0dB",  0.5, 2 },
        { "a normalised intensity is taken as it is",     "Cutoff", true,  { 0.25f, 2, true },     "Gain0dB",  0.25, 2 },
        { "the middle of a bipolar range is zero",        "Cutoff", true,  { 50.0f, 2, false },    "Stereo",   0.5, 2 },
        { "a value below the range is its start",         "Cutoff", true,  { -500.0f, 2, false },  "Gain0dB",  0.0, 2 },
        { "mode 4 keeps its intensity without a module",  "Cutoff", true,  { 0.3f, 4, false },     nullptr,    0.3, 4 },
        { "mode 4 then asks the module",                  "Pitch",  true,  { 0.3f, 4, false },     nullptr,    0.0, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Rows share targets, so the settings of the row before must go first. Otherwise the
        // "Gain0dB" range would still be stored for "Cutoff" in the row that expects 0.3 without a
        // preset.
        properties().clear();

        if (c.hasDefaults)
            properties().setConnectionDefaults (c.target, c.defaults);

        if (c.preset != nullptr)
            properties().setTargetData (c.target, TargetData::fromPreset (c.preset));

        const auto settings = getNewConnectionSettings (&mc, c.target);
        // The stored intensities are floats, and 0.3f differs from the double 0.3 by about 1e-8,
        // so an exact comparison would fail.
        EXPECT_NEAR (settings.intensity, c.intensity, 1.0e-6);
        EXPECT_EQ (settings.mode, c.mode);
    }

    // Without a main controller there is no module to ask, and the answer is mode 4 even for a
    // name that exists in the tree.
    EXPECT_EQ (getNewConnectionSettings (nullptr, "Amp").mode, 4);
}

TEST_F (MatrixTargetListTest, AddingAConnectionIsOneUndoableStepAndAnExistingOneStaysAsItIs)
{
    using namespace MatrixIds::Helpers;
    buildTree();

    auto* um = mc.getControlUndoManager();
    // Drops whatever the setup recorded and opens a fresh transaction, so that the single undo()
    // below can take back nothing but the added connection.
    um->clearUndoHistory();
    um->beginNewTransaction();

    auto added = addConnection (matrixData(), &mc, "Pitch", 1);
    EXPECT_EQ (matrixData().getNumChildren(), 1);
    EXPECT_EQ ((int) added[MatrixIds::Mode], 2);
    EXPECT_DOUBLE_EQ ((double) added[MatrixIds::Intensity], 0.0);

    // Set without an undo manager, so it adds no step of its own. 0.4 also differs from the
    // starting 0.0, which would show if the second call reset the row.
    added.setProperty (MatrixIds::Intensity, 0.4, nullptr);
    // Comparing value trees asks whether both refer to the same node, not whether their contents
    // match, so this proves that no second row was made.
    EXPECT_EQ (addConnection (matrixData(), &mc, "Pitch", 1), added);
    EXPECT_DOUBLE_EQ ((double) added[MatrixIds::Intensity], 0.4);

    EXPECT_TRUE (um->undo());
    EXPECT_EQ (matrixData().getNumChildren(), 0);

    // A free slot of the target takes the new source with the target's settings.
    auto slot = addConnection (matrixData(), &mc, "Amp", -1);
    // Both values differ from what "Amp" starts with, so the 1.0 and mode 0 expected below can
    // only come from addConnection() writing them anew. A row that already has its source keeps
    // its values, a free one does not.
    slot.setProperty (MatrixIds::Intensity, 0.2, nullptr);
    slot.setProperty (MatrixIds::Mode, 2, nullptr);
    auto reused = addConnection (matrixData(), &mc, "Amp", 0);
    EXPECT_EQ (reused, slot);
    EXPECT_EQ ((int) reused[MatrixIds::Mode], 0);
    EXPECT_DOUBLE_EQ ((double) reused[MatrixIds::Intensity], 1.0);
}

} // namespace kobu::test
