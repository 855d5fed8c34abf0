// The table-processor and slider-pack-processor handles: editing a module's tables by index,
// their Base64 form, the attribute constants, the references they hand out, and handles whose
// module is gone or was never there.

#include "ModuleHandleTestHelpers.h"

#include "complexdata/Table.h"
#include "modules/modulators/ArrayModulator.h"
#include "modules/modulators/TableEnvelope.h"
#include "scripting/objects/ScriptSliderPackData.h"
#include "scripting/objects/ScriptSliderPackProcessor.h"
#include "scripting/objects/ScriptTableData.h"
#include "scripting/objects/ScriptingTableProcessor.h"

namespace kobu::test
{

// Drives table and slider-pack handles with script expressions and checks the results on the C++
// modules behind them. The fixture puts a table envelope and an array modulator into the sine's
// gain chain, where scripts look them up as 'Env' and 'Array'. Each test first compiles an onInit
// script that keeps its handles as consts, then evaluates calls on those consts. Edits made
// through a handle are read back through the fixture's raw module pointers, so both sides must
// reach the same data.
class TableProcessorHandleTest : public ModuleHandleTest
{
protected:
    void SetUp() override
    {
        // Has to run first: the modules below are built with mc and added to the sine, and this
        // class sets up neither.
        ModuleHandleTest::SetUp();
        envelope = new TableEnvelope (&mc, "Env", 8, Modulation::Gain);
        array = new ArrayModulator (&mc, "Array", 8, Modulation::Gain);
        sine->getGainChain()->getHandler()->add (envelope, nullptr);
        sine->getGainChain()->getHandler()->add (array, nullptr);
    }

    // Names the script object an expression yields. The cast fails for undefined, for numbers and
    // for any object that is not a ConstScriptingObject, so "void" means "no handle or reference",
    // not strictly undefined.
    juce::String typeOf (const char* expression)
    {
        const auto v = eval (expression);

        if (auto* o = dynamic_cast<ConstScriptingObject*> (v.getObject()))
            return o->getObjectName().toString();

        return "void";
    }

    // Plain pointers that this class never deletes. They dangle once a test passes them to
    // removeAndDelete.
    TableEnvelope* envelope = nullptr;
    ArrayModulator* array = nullptr;
};

TEST_F (TableProcessorHandleTest, TablesAreEditedByIndexAndTravelAsBase64)
{
    compileOnInit ("const var tp = Synth.getTableProcessor('Env');");
    auto* first = envelope->getTable (0);
    auto* second = envelope->getTable (1);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    eval ("tp.reset(0)");
    EXPECT_EQ (eval ("tp.exportAsBase64(0)").toString(), "");

    eval ("tp.addTablePoint(0, 0.5, 0.25)");
    const auto text = eval ("tp.exportAsBase64(0)").toString();
    EXPECT_TRUE (text.startsWith ("36.")) << text;
    // A reset table holds two points, so the one added makes three.
    EXPECT_EQ (first->getGraphPoints().size(), 3);

    // Table 0, point 1: the y of the added point goes from 0.25 to 0.75.
    eval ("tp.setTablePoint(0, 1, 0.5, 0.75, 0.3)");
    EXPECT_FLOAT_EQ (first->getGraphPoints()[1].y, 0.75f);

    // Another table takes the points exactly; empty text resets it.
    eval ("tp.restoreFromBase64(1, tp.exportAsBase64(0))");
    EXPECT_EQ (second->exportData(), first->exportData());
    eval ("tp.restoreFromBase64(1, '')");
    EXPECT_EQ (second->getGraphPoints().size(), 2);

    // An index without a table changes nothing and exports nothing.
    for (auto* call : { "tp.addTablePoint(5, 0.5, 0.5)", "tp.reset(-1)", "tp.setTablePoint(9, 0, 0, 0, 0)",
                        "tp.restoreFromBase64(2, 'abc')" })
        EXPECT_TRUE (eval (call).isUndefined()) << call;

    EXPECT_EQ (eval ("tp.exportAsBase64(2)").toString(), "");
    // Shows that bad indices are not clamped to table 0: a reset(-1) landing there would have left
    // two points.
    EXPECT_EQ (first->getGraphPoints().size(), 3);
}

TEST_F (TableProcessorHandleTest, ConstantsAreTheModulesAttributes)
{
    compileOnInit ("const var tp = Synth.getTableProcessor('Env'); const var none = Synth.getTableProcessor('Nothing');");

    // Without attributes the loop below would pass having checked nothing.
    ASSERT_GT (envelope->getNumAttributes(), 0);

    for (int i = 0; i < envelope->getNumAttributes(); ++i)
    {
        if (const auto id = envelope->getAttributeId (i); id.isValid())
        {
            EXPECT_EQ ((int) eval ("tp." + id.toString()), i) << id.toString();
        }
    }

    // The var returned by eval is gone after this statement; the pointer stays valid because the
    // script's const still holds the handle.
    auto* handle = dynamic_cast<ScriptingObjects::ScriptingTableProcessor*> (eval ("tp").getObject());
    auto* empty = dynamic_cast<ScriptingObjects::ScriptingTableProcessor*> (eval ("none").getObject());
    ASSERT_NE (handle, nullptr);
    ASSERT_NE (empty, nullptr);
    EXPECT_EQ (handle->getInstanceName().toString(), "Env");
    EXPECT_EQ (empty->getInstanceName().toString(), "Invalid Processor");
    EXPECT_EQ (empty->getNumConstants(), 0);
    EXPECT_EQ (typeOf ("none.getTable(0)"), "void");
}

TEST_F (TableProcessorHandleTest, TheHandlesGiveReferencesThatResolveTheirIndex)
{
    compileOnInit ("const var tp = Synth.getTableProcessor('Env');\n"
                   "const var sp = Synth.getSliderPackProcessor('Array');\n"
                   "const var viaModulator = Synth.getModulator('Env').asTableProcessor();\n"
                   "const var nothing = Synth.getSliderPackProcessor('Nothing');\n");

    struct Case { const char* expression; const char* type; };

    // A missing module and a missing index differ: a lookup of 'Nothing' still gives a handle, but
    // that handle gives no reference, while a handle with a module gives one even for table 7.
    const Case cases[] = {
        { "tp",                        "TableProcessor" },
        { "sp",                        "SliderPackProcessor" },
        { "viaModulator",              "TableProcessor" },
        { "tp.getTable(0)",            "Table" },
        { "tp.getTable(7)",            "Table" },        // resolves the missing table itself
        { "sp.getSliderPack(0)",       "SliderPackData" },
        { "sp.getSliderPack(3)",       "SliderPackData" },
        { "nothing",                   "SliderPackProcessor" },
        { "nothing.getSliderPack(0)",  "void" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (typeOf (c.expression), juce::String (c.type)) << c.expression;

    // The reference edits the module's table; the one without a table reports no data.
    eval ("tp.getTable(0).addTablePoint(0.5, 0.5)");
    EXPECT_EQ (envelope->getTable (0)->getGraphPoints().size(), 3);
    // Kept in a local because no script variable holds this new reference; the raw pointer below
    // relies on it.
    const auto missing = eval ("tp.getTable(7)");
    auto* missingTable = dynamic_cast<ScriptingObjects::ScriptTableData*> (missing.getObject());
    ASSERT_NE (missingTable, nullptr);
    EXPECT_FALSE (missingTable->objectExists());

    // A second handle to the same module, used on table 1 so that the point added to table 0
    // cannot affect the count.
    eval ("viaModulator.addTablePoint(1, 0.5, 0.5)");
    EXPECT_EQ (envelope->getTable (1)->getGraphPoints().size(), 3);

    const auto packVar = eval ("sp.getSliderPack(0)");
    auto* pack = dynamic_cast<ScriptingObjects::ScriptSliderPackData*> (packVar.getObject());
    ASSERT_NE (pack, nullptr);
    // Same address, so the reference reaches the module's own pack and not a copy.
    EXPECT_EQ (pack->getDataObject(), array->getSliderPack (0));
}

TEST_F (TableProcessorHandleTest, AHandleWhoseModuleWentDoesNothing)
{
    compileOnInit ("const var tp = Synth.getTableProcessor('Env'); const var sp = Synth.getSliderPackProcessor('Array');");

    // The handles already exist at this point, so they have to notice that their module has gone.
    removeAndDelete (sine->getGainChain(), envelope);
    removeAndDelete (sine->getGainChain(), array);

    // Index 0 was valid before the removal, which leaves the lost module as the only reason for
    // these calls to do nothing.
    for (auto* call : { "tp.addTablePoint(0, 0.5, 0.5)", "tp.reset(0)", "tp.setTablePoint(0, 0, 0, 0, 0)",
                        "tp.restoreFromBase64(0, '')" })
        EXPECT_TRUE (eval (call).isUndefined()) << call;

    EXPECT_EQ (eval ("tp.exportAsBase64(0)").toString(), "");
    EXPECT_EQ (typeOf ("tp.getTable(0)"), "void");
    EXPECT_EQ (typeOf ("sp.getSliderPack(0)"), "void");
}

} // namespace kobu::test
