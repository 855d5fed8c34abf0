// The model of script tables: column kinds and widths, rows copied from the script, the
// events a table sends to its callback (held back to the last one of a turn in multi-column
// tables), the timer of "PeriodicRepaint" columns, and sorting: stable, by the default
// comparison or a script comparator, and never losing or doubling a row whatever the
// comparator answers.

#include "ComponentTestHelpers.h"

#include "scripting/components/ScriptTableListModel.h"
#include "scripting/components/ScriptedViewport.h"
#include "support/MessageLoop.h"

namespace kobu::test
{

namespace
{
    // Each row gets its place in the list as "n", so once a sort has moved the rows, "n" still
    // tells where each one began. Equal keys stay distinguishable that way.
    juce::var tableModelTestRows (std::initializer_list<juce::var> keys)
    {
        juce::Array<juce::var> rows;
        int n = 0;

        for (const auto& k : keys)
        {
            auto* o = new juce::DynamicObject();
            o->setProperty ("key", k);
            o->setProperty ("n", n++);
            rows.add (juce::var (o));
        }

        return rows;
    }

    // Reads the rows as the model shows them and joins their "n" values: keys 9, 10 sorted
    // downwards give "1 0". A row without "n" appears as "?", and row data that is no array gives
    // an empty string.
    juce::String tableModelOrder (const ScriptTableListModel& model)
    {
        juce::StringArray order;

        // The local copy keeps the array alive while the loop reads it through the raw pointer
        // from getArray().
        const auto shown = model.getRowData();

        if (auto* rows = shown.getArray())
            for (const auto& r : *rows)
                order.add (r.getProperty ("n", "?").toString());

        return order.joinIntoString (" ");
    }

    // Sorting and clicks name a column by an id that counts from 1, so "key" is column 1 there.
    // getCellValue() counts from 0, so "key" is its column 0.
    juce::var tableModelColumns()
    {
        return juce::JSON::parse (R"([{"ID": "key", "Label": "Key"}, {"ID": "n", "Type": "Hidden"}])");
    }
} // namespace

class ScriptTableListModelTest : public ContentTest
{
protected:
    // The columns are set here, so a test only adds rows and callbacks. The default metadata asks
    // for nothing, which leaves the table out of multi-column mode.
    ScriptTableListModel::Ptr makeModel (const juce::String& metadata = "{}")
    {
        ScriptTableListModel::Ptr m (new ScriptTableListModel (script, juce::JSON::parse (metadata)));
        m->setTableColumns (tableModelColumns());
        return m;
    }
};

TEST_F (ScriptTableListModelTest, ColumnsGetTheirKindsAndWidths)
{
    // Names are matched with their exact case, so "hidden" is as unknown as "Knob" and gives -1.
    // An empty name counts as "Text".
    const std::pair<const char*, int> kinds[] = {
        { "Text", 0 }, { "", 0 }, { "Button", 1 }, { "Image", 2 }, { "Slider", 3 },
        { "ComboBox", 4 }, { "Hidden", 5 }, { "hidden", -1 }, { "Knob", -1 },
    };

    for (const auto& [name, expected] : kinds)
        EXPECT_EQ (ScriptTableListModel::getCellTypeIndex (name), expected) << name;

    struct WidthCase { const char* column; int expected; };

    // The width is cut to the maximum and the minimum wins over both: 50 with limits 80 and 60
    // gives 80, not 60. A column that states nothing still gets 1.
    const WidthCase widths[] = {
        { R"({"Width": 50, "MinWidth": 80, "MaxWidth": 60})", 80 },   // crossed limits: the minimum
        { R"({"Width": 50})",                                 50 },
        { R"({"Width": 200, "MinWidth": 10, "MaxWidth": 100})", 100 },
        { R"({"Width": 5, "MinWidth": 10})",                  10 },
        { R"({})",                                            1 },
        { R"({"Width": 0, "MinWidth": 0})",                   1 },   // the minimum is at least 1
        { R"({"Width": -20, "MinWidth": -5})",                1 },
    };

    for (const auto& c : widths)
        EXPECT_EQ (ScriptTableListModel::getColumnWidth (juce::JSON::parse (c.column)), c.expected) << c.column;

    auto model = makeModel();
    // The 7 is no object and adds no cell type, while "Dial" is a column of an unknown kind and
    // stays in the list as -1. Three elements therefore give two types.
    model->setTableColumns (juce::JSON::parse (R"([{"ID": "a", "Type": "Slider"}, 7, {"ID": "b", "Type": "Dial"}])"));
    EXPECT_EQ (model->getCellTypes(), juce::Array<int> ({ 3, -1 }));
    EXPECT_EQ (model->getColumnAutoSizeWidth (1), 10000);
}

TEST_F (ScriptTableListModelTest, DefaultSortingIsStableAndOrdersNumbersAndTexts)
{
    // The expected order lists the places the keys had in the case, not the keys themselves.
    struct Case { std::initializer_list<juce::var> keys; bool forwards; const char* expectedOrder; };

    // Sorting downwards must not be the upward result reversed. For 1, 0, 1, 0 the reversed list
    // would read "2 0 3 1", with equal keys swapped, while a stable sort gives "0 2 1 3". The
    // undefined keys equal their neighbour 2 as well, so nothing moves in the last case.
    const Case cases[] = {
        { { 9, 10 },                    false, "1 0" },          // 10 before 9
        { { "a", "b" },                 false, "1 0" },
        { { 10, 9, 10.5 },              true,  "1 0 2" },
        { { 1, 0, 1, 0 },               true,  "1 3 0 2" },      // equal keys keep their order
        { { 1, 0, 1, 0 },               false, "0 2 1 3" },
        { { juce::var(), 2, juce::var() }, true, "0 1 2" },      // undefined compares equal
    };

    for (const auto& c : cases)
    {
        // A model remembers its sort column, so each case starts with a new one. Otherwise the
        // rows would already be sorted when they are set.
        auto model = makeModel();
        model->setTableRowData (tableModelTestRows (c.keys));
        model->sortOrderChanged (1, c.forwards);
        EXPECT_EQ (tableModelOrder (*model), c.expectedOrder);
    }
}

TEST_F (ScriptTableListModelTest, ScriptComparatorsSortAndBadOnesLoseNoRow)
{
    // The comparators get the two cell values, not the rows, which is why they can subtract them.
    // Each one counts before it does anything else, so even a call that fails shows up in "calls".
    runInit ("var calls = 0;\n"
             "inline function descending(a, b) { calls++; return b - a; }\n"
             "inline function liar(a, b) { calls++; return Math.random() > 0.5 ? 1 : -1; }\n"
             "inline function failing(a, b) { calls++; return a.notAMethod(); }\n");

    struct Case { const char* function; const char* expectedOrder; };

    // With the keys 1, 3, 2, 5, 0 the descending order is 5, 3, 2, 1, 0, whose places are 3, 1, 2,
    // 0, 4.
    const Case cases[] = {
        { "descending", "3 1 2 0 4" },
        { "liar",       nullptr },          // any order, but every row once
        { "failing",    "0 1 2 3 4" },      // every call fails: all equal, nothing moves
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.function);
        auto model = makeModel();
        model->setTableRowData (tableModelTestRows ({ 1, 3, 2, 5, 0 }));
        model->setTableSortFunction (get (c.function));

        // The counter runs on through all cases, so only its growth during this sort shows that
        // this comparator was asked.
        const auto callsBefore = (int) get ("calls");
        model->sortOrderChanged (1, true);
        EXPECT_GT ((int) get ("calls"), callsBefore) << "the script compares";

        auto order = juce::StringArray::fromTokens (tableModelOrder (*model), " ", "");
        EXPECT_EQ (order.size(), 5);

        if (c.expectedOrder != nullptr)
        {
            EXPECT_EQ (order.joinIntoString (" "), c.expectedOrder);
        }

        // This puts the places in a fixed order, so it has to come after the check of the sorted
        // order. Together with the size, the comparison shows that no row was replaced by a second
        // copy of another.
        order.sort (false);
        EXPECT_EQ (order.joinIntoString (" "), "0 1 2 3 4");
    }

    // A value that cannot be called brings the default comparison back.
    auto model = makeModel();
    model->setTableRowData (tableModelTestRows ({ 1, 3, 2 }));
    model->setTableSortFunction (get ("descending"));
    // The 5 has to remove the function set just before. Keys 1, 3, 2 then sort upwards to "0 2 1";
    // the descending comparator would have given "1 2 0".
    model->setTableSortFunction (5);
    model->sortOrderChanged (1, true);
    EXPECT_EQ (tableModelOrder (*model), "0 2 1");
}

TEST_F (ScriptTableListModelTest, RowsAreCopiesAndNewRowsAreSortedAgain)
{
    runInit ("const var rows = [{\"key\": 2, \"n\": 0}, {\"key\": 1, \"n\": 1}];\n");

    auto model = makeModel();
    model->setTableRowData (get ("rows"));
    model->sortOrderChanged (1, true);
    EXPECT_EQ (tableModelOrder (*model), "1 0");
    // Shown row 0 is the one with key 1, which the script put at index 1. An index beyond the rows
    // gives -1.
    EXPECT_EQ (model->getOriginalRowIndex (0), 1);
    EXPECT_EQ (model->getOriginalRowIndex (5), -1);

    // An edit of the model's row does not reach the script's object.
    model->getRowObject (0).getDynamicObject()->setProperty ("key", 99);
    // The edited row 0 came from the script's rows[1], so that is the object that would have
    // changed.
    EXPECT_EQ ((int) get ("rows[1].key"), 1);

    // One object given twice: both rows are that object, found at its first place.
    runInit ("const var row = {\"key\": 3};\nconst var twice = [row, {\"key\": 3}, row];\n");
    // The sort by "key" is still on, but all three keys are 3, so the rows keep their order. The
    // middle row has the same content as the others and is still found at 1, because objects are
    // told apart by identity.
    model->setTableRowData (get ("twice"));
    EXPECT_EQ (model->getOriginalRowIndex (0), 0);
    EXPECT_EQ (model->getOriginalRowIndex (1), 1);
    EXPECT_EQ (model->getOriginalRowIndex (2), 0);

    // New rows keep the sort column.
    model->setTableRowData (tableModelTestRows ({ 5, 4, 6 }));
    // No sort is asked for here: the keys 5, 4, 6 come out as 4, 5, 6 because the column chosen
    // earlier still applies.
    EXPECT_EQ (tableModelOrder (*model), "1 0 2");
    EXPECT_EQ (model->getCellValue (0, 0).toString(), "4");
    // A column or row that does not exist gives a void value.
    EXPECT_TRUE (model->getCellValue (0, 7).isVoid());
    EXPECT_TRUE (model->getCellValue (9, 0).isVoid());
}

TEST_F (ScriptTableListModelTest, NewRowsAreAnnouncedAtTheTickOfThePooledUpdater)
{
    auto model = makeModel();

    struct Listener { juce::Array<int> sent; JUCE_DECLARE_WEAK_REFERENCEABLE (Listener) } listener;
    model->getRowDataBroadcaster().addListener (listener, [] (Listener& l, int v) { l.sent.add (v); }, false);

    // The rows come from the script thread: the table hears of them at the controller's pooled
    // tick, without a message posted for them.
    EXPECT_TRUE (model->getRowDataBroadcaster().hasPooledTimer());

    model->setTableRowData (tableModelTestRows ({ 1, 2 }));
    // The announcement needs a running message loop, since it comes from a timer tick and not from
    // the call that set the rows.
    ASSERT_TRUE (runMessageLoopUntil ("the announcement of the new rows", [&] { return ! listener.sent.isEmpty(); }));
    // One announcement stands for the whole new set: a single -1, not an index for each row.
    EXPECT_EQ (listener.sent, juce::Array<int> ({ -1 }));

    model->getRowDataBroadcaster().removeListener (listener);
}

TEST_F (ScriptTableListModelTest, UserActionsReachTheTableCallbackAsEventObjects)
{
    runInit ("const var events = [];\ninline function onTable(e) { events.push(e); }\n");

    auto model = makeModel();
    auto rows = tableModelTestRows ({ 0, 7 });
    // The key has to go before the rows are handed over, because the model copies them. Row 1 then
    // has an empty cell in column 1.
    rows[1].getDynamicObject()->removeProperty ("key");
    model->setTableRowData (rows);

    // Without a callback nothing is sent.
    model->backgroundClicked();
    // The background click above came before this, so the list at the end holds one "Selection"
    // and not two.
    model->setTableCallback (get ("onTable"));

    model->backgroundClicked();
    model->cellClicked (1, 1);      // an empty cell: nothing
    model->cellClicked (0, 1);      // a cell that holds 0
    model->deleteKeyPressed (0);
    // The events run on the script thread, so the array is complete only after this wait.
    waitForScriptThread();

    // A click carries the whole row as its value, not just the cell. The deletion concerns a row
    // and so names no column, and the background click has row -1 and an empty array.
    EXPECT_EQ (juce::JSON::toString (get ("events"), true),
               R"([{"Type": "Selection", "rowIndex": -1, "value": []}, )"
               R"({"Type": "Click", "rowIndex": 0, "columnID": "key", "value": {"key": 0, "n": 0}}, )"
               R"({"Type": "DeleteRow", "rowIndex": 0, "value": {"key": 0, "n": 0}}])");
}

TEST_F (ScriptTableListModelTest, ValueCallbackEventsStopAtTheFirstRefusedName)
{
    struct Case { const char* names; juce::Array<ScriptTableListModel::EventType> expected; };
    using E = ScriptTableListModel::EventType;

    // Names are taken in order until one is refused: "SetValue" ends the first list, so
    // "DoubleClick" is not reached. Names taken before that stay, and a repeated event is kept
    // twice.
    const Case cases[] = {
        { R"(["Selection", "SetValue", "DoubleClick"])", { E::Selection } },
        { R"(["SingleClick", "ReturnKey"])",             { E::Click, E::ReturnKey } },
        // The click has two names; an undo is refused and ends the list.
        { R"(["Click", "Undo", "DoubleClick"])",         { E::Click } },
        { R"(["Click", "SingleClick"])",                 { E::Click, E::Click } },
        { R"(["SpaceKey", "ComboBox"])",                 { E::SpaceKey, E::ComboBox } },
        { R"(["ComboBox", "Slider", "SpaceKey"])",       { E::ComboBox } },
        { R"(["Button"])",                               {} },
        { R"("Selection")",                              {} },
    };

    for (const auto& c : cases)
    {
        auto model = makeModel();
        model->setEventTypesForValueCallback (juce::JSON::parse (c.names));
        EXPECT_EQ (model->getEventTypesForValueCallback(), c.expected) << c.names;
    }
}

TEST_F (ScriptTableListModelTest, PeriodicRepaintColumnsRunTheTimerAndAreAnnouncedOnEachTick)
{
    auto model = makeModel();
    EXPECT_FALSE (model->isRepaintTimerRunning());

    struct Listener { juce::Array<int> columns; JUCE_DECLARE_WEAK_REFERENCEABLE (Listener) } listener;
    model->getColumnRepaintBroadcaster().addListener (listener, [] (Listener& l, int id) { l.columns.add (id); }, false);

    // Positions 1 and 3 ask for repaints; an element that is no object keeps its position.
    model->setTableColumns (juce::JSON::parse (R"([{"ID": "a"}, {"ID": "b", "PeriodicRepaint": true}, 5,
                                                   {"ID": "d", "PeriodicRepaint": true, "Type": "Slider"}])"));
    // The ids are positions counted from 1: "b" at index 1 is column 2 and "d" at index 3 is
    // column 4.
    EXPECT_EQ (model->getPeriodicRepaintColumns(), juce::Array<int> ({ 2, 4 }));
    // Here the 5 leaves no entry, so "d" is third in this list although its column id is 4.
    EXPECT_EQ (model->getCellTypes(), juce::Array<int> ({ 0, 0, 3 }));
    EXPECT_TRUE (model->isRepaintTimerRunning());

    // Called directly, one tick announces both columns before it returns, with no message loop
    // involved.
    model->timerCallback();
    EXPECT_EQ (listener.columns, juce::Array<int> ({ 2, 4 }));

    // The pooled updater ticks it.
    listener.columns.clearQuick();
    // Two entries are awaited because one tick announces two columns.
    ASSERT_TRUE (runMessageLoopUntil ("a tick of the pooled timer", [&] { return listener.columns.size() >= 2; }));
    EXPECT_EQ (listener.columns[0], 2);

    model->setTableColumns (tableModelColumns());
    EXPECT_TRUE (model->getPeriodicRepaintColumns().isEmpty());
    EXPECT_FALSE (model->isRepaintTimerRunning());
}

TEST_F (ScriptTableListModelTest, AMultiColumnTableSendsOnlyTheLastSelectionOrClickOfATurn)
{
    runInit ("var events = [];\ninline function onTable(e) { events.push(e.Type + \" \" + e.rowIndex); }\n");

    for (const auto* metadata : { R"({"MultiColumnMode": true})", "{}" })
    {
        // Both passes share one script, so the events of the first would otherwise be counted in
        // the second.
        ASSERT_TRUE (run ("events = [];").wasOk());
        auto model = makeModel (metadata);
        model->setTableRowData (tableModelTestRows ({ 1, 2, 3 }));
        model->setTableCallback (get ("onTable"));

        // A click on another row: the table reports the row change first, then the click.
        model->selectedRowsChanged (2);
        model->cellClicked (2, 1);
        // This has to be read before the messages are dispatched, since the dispatch sends the
        // held event and clears it.
        const auto heldBack = model->hasPendingEvent();

        // The order matters: a held event reaches the script thread only through the message loop,
        // so waiting for that thread first would find nothing to wait for.
        dispatchPendingMessages();
        waitForScriptThread();

        if (model->isMultiColumn())
        {
            EXPECT_TRUE (heldBack);
            // The click took the place of the selection held before it, so the row change itself
            // is never reported.
            EXPECT_EQ (juce::JSON::toString (get ("events"), true), R"(["Click 2"])") << metadata;
        }
        else
        {
            EXPECT_FALSE (heldBack);
            EXPECT_EQ (juce::JSON::toString (get ("events"), true), R"(["Selection 2", "Click 2"])") << metadata;
        }

        EXPECT_FALSE (model->hasPendingEvent());
    }
}

TEST_F (ScriptTableListModelTest, AComparatorThatSetsNewRowsLeavesTheNewRowsEachOnceAndSorted)
{
    // The table's script compares the keys and, the first times it is asked, gives the table
    // new rows: the sort that asked it belongs to rows that are gone.
    runInit ("const var V = Content.addViewport(\"V\", 0, 0);\n"
             "V.setTableMode({\"Sortable\": true});\n"
             "V.setTableColumns([{\"ID\": \"key\"}, {\"ID\": \"n\", \"Type\": \"Hidden\"}]);\n"
             "var replaced = 0;\nvar replacements = 0;\n"
             "inline function replacingComparator(a, b)\n{\n"
             "\tif (replaced < replacements)\n\t{\n\t\treplaced++;\n"
             "\t\tV.setTableRowData([{\"key\": 20, \"n\": 10}, {\"key\": 10, \"n\": 11}, {\"key\": 30, \"n\": 12}, {\"key\": 5, \"n\": 13}]);\n"
             "\t}\n\n\treturn a - b;\n}\n"
             "V.setTableSortFunction(replacingComparator);\n");

    auto* v = dynamic_cast<ScriptingApi::Content::ScriptedViewport*> (component ("V"));
    ASSERT_NE (v, nullptr);
    auto* model = v->getTableModel();
    ASSERT_NE (model, nullptr);

    struct Case
    {
        const char* what;
        // The comparator sets new rows only while it has done so fewer times than this, so even
        // the largest number comes to an end.
        int replacements;
        bool byTheHeader;           // else the script's own new rows start the sort
        const char* expectedOrder;  // nullptr: any order of the new rows
    };

    // The replacing rows have the keys 20, 10, 30, 5 for "n" 10 to 13, so sorted upwards they read
    // 13, 11, 10, 12. The last two cases rely on the first two: the viewport and its model are
    // shared, and the sort column set through the header is still active when the script sets
    // rows.
    const Case cases[] = {
        { "the header sorts, the comparator replaces the rows once",             1,    true,  "13 11 10 12" },
        { "the header sorts, the comparator replaces the rows at every call",    1000, true,  nullptr },
        { "new rows are sorted again, the comparator replaces them once",        1,    false, "13 11 10 12" },
        { "new rows are sorted again, the comparator replaces them at every call", 1000, false, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // With "replacements" at 0 these starting rows can be set, and sorted if a column is
        // already chosen, without the comparator stepping in. It is armed only by the next call.
        ASSERT_TRUE (run ("replaced = 0; replacements = 0;\n"
                          "V.setTableRowData([{\"key\": 3, \"n\": 0}, {\"key\": 1, \"n\": 1}, {\"key\": 2, \"n\": 2}]);").wasOk());
        ASSERT_TRUE (run ("replacements = " + juce::String (c.replacements) + ";").wasOk());

        if (c.byTheHeader)
            model->sortOrderChanged (1, true);
        else
            ASSERT_TRUE (run ("V.setTableRowData([{\"key\": 9, \"n\": 20}, {\"key\": 8, \"n\": 21}]);").wasOk());

        // Without this the case could pass without testing a sort that is interrupted by new rows.
        EXPECT_GT ((int) get ("replaced"), 0) << "the comparator gave new rows";

        auto order = juce::StringArray::fromTokens (tableModelOrder (*model), " ", "");

        if (c.expectedOrder != nullptr)
        {
            EXPECT_EQ (order.joinIntoString (" "), c.expectedOrder);
        }

        // All the numbers have two digits, so sorting them as text gives their numeric order.
        order.sort (true);
        EXPECT_EQ (order.joinIntoString (" "), "10 11 12 13") << "the newest rows, each once";
        EXPECT_EQ (model->getNumRows(), 4);

        // A row left over from the interrupted sort would not be found among the rows given last
        // and would answer -1.
        for (int row = 0; row < 4; ++row)
            EXPECT_NE (model->getOriginalRowIndex (row), -1) << "row " << row << " is one of the rows given";
    }

    // Rows that the comparator leaves alone are sorted as before.
    ASSERT_TRUE (run ("replacements = 0;\nV.setTableRowData([{\"key\": 3, \"n\": 0}, {\"key\": 1, \"n\": 1}, {\"key\": 2, \"n\": 2}]);").wasOk());
    // The keys 3, 1, 2 sort to 1, 2, 3, which were at places 1, 2, 0.
    EXPECT_EQ (tableModelOrder (*model), "1 2 0");
}

} // namespace kobu::test
