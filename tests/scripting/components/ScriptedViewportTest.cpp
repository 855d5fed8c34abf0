// The viewport component: its defaults and list items, the scroll position sent to widgets,
// and table mode set up by a script: columns, rows, the table callback, a selection through
// the component's value, and the methods that do nothing outside table mode or after onInit.

#include "ComponentTestHelpers.h"

#include "scripting/components/ScriptedViewport.h"
#include "identifiers/StaticTypefaces.h"
#include "support/MessageLoop.h"

namespace kobu::test
{

using ScriptedViewport = ScriptingApi::Content::ScriptedViewport;

TEST_F (ContentTest, ANewViewportIsTwoHundredByAHundredWithItsListItems)
{
    runInit ("const var V = Content.addViewport(\"V\", 3, 4);\nV.set(\"items\", \"A\\n\\nB\");\n"
             "var before = V.getOriginalRowIndex(2);\n");

    auto* v = dynamic_cast<ScriptedViewport*> (component ("V"));
    ASSERT_NE (v, nullptr);

    const std::pair<const char*, juce::var> defaults[] = {
        { "width", 200 }, { "height", 100 }, { "x", 3 }, { "scrollBarThickness", 16.0 }, { "fontName", "Arial" },
        { "fontSize", 13.0 }, { "useList", false }, { "alignment", "centred" }, { "autoHide", true },
    };

    for (const auto& [id, expected] : defaults)
        EXPECT_EQ (v->getPropertyValue (id), expected) << id;

    for (auto* hidden : { "max", "min", "macroControl" })
        EXPECT_FALSE (v->getAllPropertyNames().contains (hidden)) << hidden;
    EXPECT_EQ (v->getListItems(), juce::StringArray ({ "A", "", "B" }));
    EXPECT_EQ (v->getTableModel(), nullptr);
    EXPECT_EQ ((int) get ("before"), 0);

    // The scroll position goes to the widgets as a pair.
    struct Owner { JUCE_DECLARE_WEAK_REFERENCEABLE (Owner) } owner;
    std::pair<double, double> received { -1.0, -1.0 };
    v->getPositionBroadcaster().addListener (owner, [&received] (Owner&, double x, double y) { received = { x, y }; }, false);

    ASSERT_TRUE (run ("V.set(\"viewPositionX\", 0.25); V.set(\"viewPositionY\", 0.5);").wasOk());
    ASSERT_TRUE (runMessageLoopUntil ("the position pair", [&] { return received.second == 0.5; }));
    EXPECT_EQ (received.first, 0.25);
    v->getPositionBroadcaster().removeListener (owner);
}

TEST_F (ContentTest, ATableFindsRowsThatAreNoObjectsAndTakesComboBoxAndSpaceKeyEvents)
{
    runInit ("const var V = Content.addViewport(\"V\", 0, 0);\n"
             "V.setTableMode({});\n"
             "V.setTableColumns([{\"ID\": \"name\"}]);\n"
             "V.setTableRowData([5, \"x\", 7, 5]);\n"
             "V.setEventTypesForValueCallback([\"ComboBox\", \"SpaceKey\"]);\n"
             "var found = [V.getOriginalRowIndex(0), V.getOriginalRowIndex(1), V.getOriginalRowIndex(2),\n"
             "             V.getOriginalRowIndex(3), V.getOriginalRowIndex(4)];\n");

    // The first equal value; a row beyond the data finds none.
    EXPECT_EQ (juce::JSON::toString (get ("found"), true), "[0, 1, 2, 0, -1]");

    auto* v = dynamic_cast<ScriptedViewport*> (component ("V"));
    ASSERT_NE (v, nullptr);
    ASSERT_NE (v->getTableModel(), nullptr);

    using E = ScriptTableListModel::EventType;
    EXPECT_EQ (v->getTableModel()->getEventTypesForValueCallback(), juce::Array<E> ({ E::ComboBox, E::SpaceKey }));
}

// The names that setEventTypesForValueCallback takes are the names the table's events carry
// ("Click", "SpaceKey" ...), "SingleClick" too. "SpaceKey" is one of them: it is in the list a
// new table starts with, so a script that narrowed the list can name it to have the space key
// select the cell again (were it refused as unknown, as a name list without it has it, no
// script could ever give it back).
TEST_F (ContentTest, AScriptNamesTheSpaceKeyToHaveItSetTheViewportsValue)
{
    runInit ("var events = [];\ninline function onTable(e) { events.push(e.Type); }\n"
             "const var V = Content.addViewport(\"V\", 0, 0);\n"
             "V.setTableMode({\"MultiColumnMode\": true, \"ProcessSpaceKey\": true});\n"
             "V.setTableColumns([{\"ID\": \"a\"}, {\"ID\": \"b\"}, {\"ID\": \"c\"}]);\n"
             "const var row = {\"a\": 1, \"b\": 2, \"c\": 3};\n"
             "V.setTableRowData([row, row, row, row]);\n"
             "V.setTableCallback(onTable);\n");

    auto* v = dynamic_cast<ScriptedViewport*> (component ("V"));
    ASSERT_NE (v, nullptr);
    auto* model = v->getTableModel();
    ASSERT_NE (model, nullptr);

    struct Case { const char* names; bool spaceSetsTheValue; };

    const Case cases[] = {
        { R"(["DoubleClick"])",                                  false },
        { R"(["DoubleClick", "SpaceKey"])",                      true },
        { R"(["SingleClick", "DoubleClick", "ReturnKey", "SpaceKey"])", true },
        { R"(["DoubleClick", "Undo", "SpaceKey"])",              false },  // the refused Undo ends the list
    };

    int row = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.names);
        ASSERT_TRUE (run (juce::String ("V.setEventTypesForValueCallback(") + c.names + "); events = [];").wasOk());
        v->setValue (juce::var (juce::Array<juce::var> { 2, 3 }));
        waitForScriptThread();

        // A click on another cell, then the space key on it.
        row = (row + 1) % 3;
        model->cellClicked (row, 2);
        dispatchPendingMessages();
        model->spaceKeyPressed();
        waitForScriptThread();

        EXPECT_TRUE (juce::JSON::toString (get ("events"), true).contains ("\"SpaceKey\""));
        const auto expected = c.spaceSetsTheValue ? juce::Array<juce::var> { 1, row } : juce::Array<juce::var> { 2, 3 };
        EXPECT_EQ (juce::JSON::toString (v->getValue(), true), juce::JSON::toString (expected, true));
    }
}

// The table methods refuse what they can't do with a silent report (kept as the viewport's
// last one, nothing raised in the script): a method without a table says so before anything
// else, the set-up methods after onInit say that they belong there, and the value-callback
// list names what it stopped at. Each call goes to a viewport of its own, whose report starts
// empty.
TEST_F (ContentTest, TableMethodsThatCantDoTheirWorkMakeASilentReport)
{
    runInit ("for (i = 0; i < 7; i++) Content.addViewport(\"N\" + i, 0, 0);\n"
             "for (i = 0; i < 7; i++) Content.addViewport(\"T\" + i, 0, 0).setTableMode({});\n"
             "inline function f(a, b) { return 0; }\n");

    const juce::String first ("You need to call setTableMode first");
    using E = ScriptTableListModel::EventType;

    struct Case
    {
        const char* viewport;
        const char* call;
        juce::String report;
        juce::Array<E> eventTypes;      // what the table then lists (with a table)
    };

    const juce::Array<E> initial { E::Click, E::DoubleClick, E::ReturnKey, E::SpaceKey };

    const Case cases[] = {
        { "N0", "setTableMode({})",                         "Table Metadata must be set in the onInit callback", {} },
        { "N1", "setTableColumns([{\"ID\": \"x\"}])",       first, {} },
        { "N2", "setTableRowData([1, 2])",                  first, {} },
        { "N3", "setTableCallback(f)",                      first, {} },
        { "N4", "getOriginalRowIndex(0)",                   first, {} },
        { "N5", "setTableSortFunction(f)",                  first, {} },
        { "N6", "setEventTypesForValueCallback([\"Click\"])", first, {} },
        { "T0", "setTableColumns([{\"ID\": \"x\"}])",       "Table Metadata must be set in the onInit callback", initial },
        { "T1", "setTableCallback(f)",                      "Table callback must be set in the onInit callback", initial },
        { "T2", "setEventTypesForValueCallback(5)",         "event type list is not an array", {} },
        { "T3", "setEventTypesForValueCallback([\"Click\", \"Undo\", \"DoubleClick\"])",
                                                            "illegal event type for value callback: Undo", { E::Click } },
        { "T4", "setEventTypesForValueCallback([\"SpaceKey\", \"Bogus\", \"Click\"])",
                                                            "unknown event type: Bogus", { E::SpaceKey } },
        { "T5", "setEventTypesForValueCallback([\"SingleClick\", \"ComboBox\", \"ReturnKey\"])",
                                                            {}, { E::Click, E::ComboBox, E::ReturnKey } },
        { "T6", "setTableRowData([1, 2])",                  {}, initial },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.viewport) + "." + c.call);
        auto* v = dynamic_cast<ScriptedViewport*> (component (c.viewport));
        ASSERT_NE (v, nullptr);

        const auto result = run (juce::String ("var answer = Content.getComponent(\"") + c.viewport + "\")." + c.call + ";");
        ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
        EXPECT_EQ (v->getLastSilentReport(), c.report);

        if (auto* model = v->getTableModel())
        {
            EXPECT_EQ (model->getEventTypesForValueCallback(), c.eventTypes);
            EXPECT_EQ (model->getNumColumns(), 0) << "the columns stay as onInit left them";
        }
        else
        {
            EXPECT_EQ (c.viewport[0], 'N') << "a table that a call after onInit made";
        }
    }

    EXPECT_EQ ((int) get ("Content.getComponent(\"N4\").getOriginalRowIndex(0)"), 0);
    EXPECT_EQ (dynamic_cast<ScriptedViewport*> (component ("T6"))->getTableModel()->getNumRows(), 2);
}

TEST_F (ContentTest, ViewportTablesAreSetUpInOnInitAndSendTheirEvents)
{
    runInit ("const var events = [];\ninline function onTable(e) { events.push(e); }\n"
             "const var V = Content.addViewport(\"V\", 0, 0);\n"
             "V.setTableMode({\"Sortable\": true});\n"
             "V.setTableColumns([{\"ID\": \"name\"}, {\"ID\": \"level\", \"Type\": \"Slider\"}]);\n"
             "V.setTableRowData([{\"name\": \"b\", \"level\": 0.5}, {\"name\": \"a\", \"level\": 0.25}]);\n"
             "V.setTableCallback(onTable);\n");

    auto* v = dynamic_cast<ScriptedViewport*> (component ("V"));
    ASSERT_NE (v, nullptr);
    auto* model = v->getTableModel();
    ASSERT_NE (model, nullptr);

    EXPECT_EQ (model->getCellTypes(), juce::Array<int> ({ 0, 3 }));
    EXPECT_EQ (model->getNumRows(), 2);

    // The debugger knows the callback by its name, as a callback of the table model.
    EXPECT_TRUE (model->getTableCallback().isValid());
    EXPECT_EQ (model->getTableCallback().getCallbackId().toString(), "cellCallback");
    EXPECT_EQ (model->getObjectName().toString(), "TableModel");

    // After onInit the columns stay; rows may change at any time.
    ASSERT_TRUE (run ("V.setTableColumns([]); V.setTableRowData([{\"name\": \"c\", \"level\": 1}, {\"name\": \"a\", \"level\": 0}]);").wasOk());
    EXPECT_EQ (model->getNumColumns(), 2);
    EXPECT_EQ (model->getNumRows(), 2);

    model->sortOrderChanged (1, true);
    EXPECT_EQ ((int) get ("V.getOriginalRowIndex(0)"), 1);

    model->backgroundClicked();
    v->setValue (juce::var (juce::Array<juce::var> { 1, 0 }));
    v->setValue (juce::var (juce::Array<juce::var> { 1, 0 }));     // the same cell: no second event
    waitForScriptThread();

    EXPECT_EQ (juce::JSON::toString (get ("events"), true),
               R"([{"Type": "Selection", "rowIndex": -1, "value": []}, )"
               R"({"Type": "SetValue", "rowIndex": 0, "columnID": "level", "value": {"name": "a", "level": 0}}])");
}

TEST_F (ContentTest, RowDataThatIsNoArrayLeavesNoRowsAndStillTellsTheTable)
{
    runInit ("const var V = Content.addViewport(\"V\", 0, 0);\n"
             "V.setTableMode({});\n"
             "V.setTableColumns([{\"ID\": \"name\"}]);\n"
             "V.setTableRowData([{\"name\": \"a\"}, {\"name\": \"b\"}]);\n");

    auto* v = dynamic_cast<ScriptedViewport*> (component ("V"));
    ASSERT_NE (v, nullptr);
    auto* model = v->getTableModel();
    ASSERT_NE (model, nullptr);
    ASSERT_EQ (model->getNumRows(), 2);

    struct Owner { JUCE_DECLARE_WEAK_REFERENCEABLE (Owner) } owner;
    juce::Array<int> changes;
    model->getRowDataBroadcaster().addListener (owner, [&changes] (Owner&, int row) { changes.add (row); }, false);

    for (const char* value : { "\"abc\"", "17", "{\"name\": \"c\"}", "undefined" })
    {
        changes.clearQuick();
        ASSERT_TRUE (run (juce::String ("V.setTableRowData(") + value + ");").wasOk()) << value;
        ASSERT_TRUE (runMessageLoopUntil ("the table to hear of the rows", [&] { return ! changes.isEmpty(); })) << value;

        EXPECT_EQ (changes.getFirst(), -1) << value;
        EXPECT_EQ (juce::JSON::toString (model->getRowData(), true), "[]") << value;
        EXPECT_EQ (model->getNumRows(), 0) << value;
        EXPECT_EQ ((int) get ("V.getOriginalRowIndex(0)"), -1) << value;
    }

    model->getRowDataBroadcaster().removeListener (owner);
}

TEST_F (ContentTest, AnUndoableTableSelectionUndoesToThePreviousCell)
{
    runInit ("var events = [];\ninline function onTable(e) { events.push(e.Type + \" \" + e.columnID + \" \" + e.rowIndex); }\n"
             "const var V = Content.addViewport(\"V\", 0, 0);\n"
             "V.setTableMode({});\n"
             "V.setTableColumns([{\"ID\": \"a\"}, {\"ID\": \"b\"}, {\"ID\": \"c\"}]);\n"
             "V.setTableRowData([{}, {}, {}, {}, {}, {}]);\n"
             "V.setTableCallback(onTable);\n");

    auto* v = dynamic_cast<ScriptedViewport*> (component ("V"));
    ASSERT_NE (v, nullptr);
    auto* undo = script->getMainController()->getControlUndoManager();
    const auto cell = [] (int column, int row) { return juce::var (juce::Array<juce::var> { column, row }); };

    struct Case { bool useUndo; juce::var previous; const char* expected; };

    const Case cases[] = {
        // With the undo manager the undo selects the cell before again.
        { true, cell (0, 1), R"(["SetValue a 1", "SetValue c 5", "Undo a 1"])" },
        // A previous value that is no cell has nothing to go back to.
        { true, juce::var (0), R"(["SetValue c 5"])" },
        // An array's first two elements are the cell before, a missing one read as 0.
        { true, juce::var (juce::Array<juce::var> { 1 }), R"(["SetValue c 5", "Undo b 0"])" },
        // Without it the selection is not kept for undo.
        { false, cell (0, 1), R"(["SetValue a 1", "SetValue c 5"])" },
    };

    for (const auto& c : cases)
    {
        v->setScriptObjectPropertyWithChangeMessage ("useUndoManager", c.useUndo, juce::dontSendNotification);
        undo->clearUndoHistory();
        v->getTableModel()->backgroundClicked();
        waitForScriptThread();
        ASSERT_TRUE (run ("events = [];").wasOk());

        v->setValue (c.previous);
        undo->beginNewTransaction();
        v->setValue (cell (2, 5));
        waitForScriptThread();
        EXPECT_EQ (juce::JSON::toString (v->getValue(), true), "[2, 5]");

        undo->undo();
        waitForScriptThread();
        EXPECT_EQ (juce::JSON::toString (get ("events"), true), c.expected) << c.useUndo << " " << c.previous.toString();
    }
}

TEST_F (ContentTest, AViewportNamesItsItemsAndFontsAndItsLinkTakesTheItemsAndTheListMode)
{
    mc.addCustomTypeface (StaticTypefaces::get (StaticTypefaces::Face::oxygenBold), "Viewport Face");

    runInit ("const var A = Content.addViewport(\"A\", 0, 0);\n"
             "A.set(\"items\", \"A\\n\\n  \\nB\");\n"
             "A.set(\"useList\", true);\n"
             "const var B = Content.addViewport(\"B\", 0, 0);\n"
             "B.set(\"linkedTo\", \"A\");\n"
             "const var T = Content.addViewport(\"T\", 0, 0);\n"
             "T.set(\"tooltip\", \"Sample maps\");\n"
             "T.setTableMode({});\n"
             "T.set(\"tooltip\", \"later\");\n");

    auto* a = dynamic_cast<ScriptedViewport*> (component ("A"));
    auto* b = dynamic_cast<ScriptedViewport*> (component ("B"));
    ASSERT_TRUE (a != nullptr && b != nullptr);

    // The value names the lines of "items"; blank lines are no items.
    const auto converter = a->getValueToTextConverter();
    EXPECT_TRUE (converter.active);
    EXPECT_EQ (converter.items, juce::StringArray ({ "A", "B" }));
    EXPECT_DOUBLE_EQ (converter.stepSize, 0.01);
    EXPECT_TRUE (converter.suffix.isEmpty());

    // A linked viewport shows the list of its source and hides the two properties.
    EXPECT_EQ (b->getPropertyValue ("items").toString(), a->getPropertyValue ("items").toString());
    EXPECT_TRUE ((bool) b->getPropertyValue ("useList"));
    EXPECT_EQ (b->getListItems(), a->getListItems());
    EXPECT_FALSE (b->getAllPropertyNames().contains ("items"));
    EXPECT_FALSE (b->getAllPropertyNames().contains ("useList"));

    const auto fonts = a->getOptionsForProperty ("fontName");
    ASSERT_GE (fonts.size(), 4);
    EXPECT_EQ (juce::StringArray (fonts.begin(), 3), juce::StringArray ({ "Default", "Oxygen", "Source Code Pro" }));
    EXPECT_TRUE (fonts.contains ("Viewport Face"));

    for (const auto& name : fonts)
        EXPECT_FALSE (name.startsWith (".")) << name;

    EXPECT_EQ (a->getOptionsForProperty ("fontStyle"), juce::Font::findAllTypefaceStyles ("Arial"));
    EXPECT_EQ (a->getOptionsForProperty ("alignment"), ScriptLabel::getJustificationNames());
    EXPECT_TRUE (a->getOptionsForProperty ("items").isEmpty());

    // A table's cells take the tooltip the viewport had when it made the table.
    auto* t = dynamic_cast<ScriptedViewport*> (component ("T"));
    ASSERT_TRUE (t != nullptr && t->getTableModel() != nullptr);
    EXPECT_EQ (t->getTableModel()->getCellTooltip(), "Sample maps");
}

} // namespace kobu::test
