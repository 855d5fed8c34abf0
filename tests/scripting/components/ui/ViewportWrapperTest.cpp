// The widget of the viewport: a list of the item lines, a table of the script's rows with
// cell components and its header look, or a plain scrolling area; the selection, the cell
// edits and the scroll position that they hand back to the script, the columns that repaint
// on every tick, and their looks.

#include "WrapperTestHelpers.h"

#include "identifiers/StaticTypefaces.h"
#include "scripting/components/ScriptedViewport.h"
#include "scripting/components/ui/DummyComponent.h"
#include "scripting/components/ui/ViewportWrapper.h"
#include "scripting/laf/ui/ScriptedLookAndFeelLaf.h"
#include "ui/laf/GlobalKobuLookAndFeel.h"

namespace kobu::test
{

using ScriptCreatedComponentWrappers::ViewportWrapper;

namespace
{
    // The set-up that several table tests share. Header columns get the ids 1 to 3 in the order
    // listed, so "Name" is 1, "Gain" 2 and "On" 3, while rows count from 0. The first column's
    // "MaxWidth" of 60 lies below its "MinWidth" of 140 on purpose, as one test checks how that
    // conflict ends. The callback keeps each event object in "events" for later comparison. Tests
    // append lines of their own, so V has to stay a script-wide name and the text has to end with
    // a line break.
    const char* const viewportTableScript =
        "const var events = [];\ninline function onTable(e) { events.push(e); }\n"
        "const var V = Content.addViewport(\"V\", 0, 0);\nV.set(\"width\", 320);\nV.set(\"height\", 120);\n"
        "V.set(\"textColour\", 0xFFEEEEEE);\nV.set(\"itemColour\", 0xFF335577);\nV.set(\"itemColour2\", 0xFF202020);\n"
        "V.set(\"bgColour\", 0xFF2A2A2A);\nV.set(\"alignment\", \"left\");\n"
        "V.setTableMode({\"Sortable\": true, \"HeaderHeight\": 24, \"RowHeight\": 22});\n"
        "V.setTableColumns([{\"ID\": \"Name\", \"Label\": \"Sample map\", \"Width\": 50, \"MinWidth\": 140, \"MaxWidth\": 60},\n"
        "                   {\"ID\": \"Gain\", \"Type\": \"Slider\", \"Width\": 100, \"min\": 0.0, \"max\": 1.0},\n"
        "                   {\"ID\": \"On\", \"Type\": \"Button\", \"Toggle\": true, \"Text\": \"On\", \"Width\": 60}]);\n"
        "V.setTableRowData([{\"Name\": \"Grand\", \"Gain\": 0.8, \"On\": true}, {\"Name\": \"Upright\", \"Gain\": 0.3, \"On\": false},\n"
        "                   {\"Name\": \"Felt\", \"Gain\": 0.5, \"On\": true}]);\n"
        "V.setTableCallback(onTable);\n";

    /** The table of a viewport wrapper as a script built it: its wrapper, the table's model and the table. */
    struct ShownTable
    {
        ViewportWrapper* wrapper = nullptr;
        ScriptTableListBoxModel* model = nullptr;
        juce::TableListBox* table = nullptr;

        // To be asserted before the pointers are used: the tests dereference model and table
        // without further checks.
        bool isComplete() const noexcept    { return wrapper != nullptr && model != nullptr && table != nullptr; }
    };

    // A null wrapper gives three null pointers instead of a crash, so the caller needs a single
    // isComplete() check. The check stays with the caller because an ASSERT macro returns from the
    // function it stands in, which works only in a function that returns void.
    ShownTable shownTable (ViewportWrapper* w)
    {
        return { w, w != nullptr ? w->getTableModel() : nullptr, w != nullptr ? w->getTable() : nullptr };
    }
} // namespace

TEST_F (WrapperTest, AListShowsTheItemLinesAndClicksReachTheControlCallback)
{
    // The doubled backslash reaches the script as its own line break escape, so "items" holds two
    // lines and the list two rows. "chosen" starts at -1, which is no row index, so a callback for
    // row 0 would show as well.
    build ("var chosen = -1;\nconst var V = Content.addViewport(\"V\", 5, 5);\nV.set(\"useList\", true);\n"
           "V.set(\"items\", \"Grand\\nUpright\");\n"
           "inline function onV(component, value) { chosen = value; }\nV.setControlCallback(onV);\n");

    auto* w = wrapperOf<ViewportWrapper> ("V");
    ASSERT_NE (w, nullptr);
    ASSERT_EQ (w->getMode(), ViewportWrapper::Mode::List);
    auto* list = w->getListBox();
    ASSERT_NE (list, nullptr);

    EXPECT_EQ (list->getModel()->getNumRows(), 2);
    EXPECT_EQ (list->getRowHeight(), 28) << "13 pixels of text and 15 around";
    auto* scrolling = w->getScrollingViewport();
    auto* rows = w->getListModel();
    ASSERT_TRUE (scrolling != nullptr && rows != nullptr);
    EXPECT_EQ (scrolling->getScrollBarThickness(), 16);

    // The click goes straight to the model, and the row comes from the first argument. The
    // position agrees with it: at 28 pixels a row, y = 40 lies in row 1, which spans 28 to 56.
    rows->listBoxItemClicked (1, mouseEventOn (*list, { 10.0f, 40.0f }));
    // The control callback does not have to run within the click, so the test keeps the message
    // loop going until the script variable changes.
    ASSERT_TRUE (runMessageLoopUntil ("the control callback", [this] { return (int) get ("chosen") == 1; }));

    // A value from the script selects its row without a callback.
    ASSERT_TRUE (run ("chosen = -1; V.setValue(0);").wasOk());
    ASSERT_TRUE (runMessageLoopUntil ("row 0 selected", [list] { return list->isRowSelected (0); }));
    // The same script run put "chosen" back to -1 before it set the value, so the 1 left by the
    // click cannot hide a callback. Reading it after the row is selected gives the value time to
    // travel to the list first.
    EXPECT_EQ ((int) get ("chosen"), -1);

    ASSERT_TRUE (run ("V.set(\"items\", \"A\\nB\\nC\");").wasOk());
    deliverPropertyChanges();
    // The list box fetched before the change is asked again: new items must refill the existing
    // list, not replace it with another one, or this pointer would be stale.
    EXPECT_EQ (list->getModel()->getNumRows(), 3);
}

TEST_F (WrapperTest, AListUnderAStyleSheetTakesItsRowHeightAndScrollBarFromTheSheet)
{
    // The rows' rule sizes the rows by its font and padding, the scroll bar's rule its width;
    // without a sheet the list keeps the heights of its font.
    struct Case { const char* sheet; int rowHeight; int scrollBar; };
    // Row height is the font size plus the padding above and below: 16 + 0 = 16 in the first case,
    // 16 + 2 * 4 = 24 in the second. The second sheet has no scroll bar rule, so the bar keeps the
    // 16 pixels that a list without a sheet has.
    const Case cases[] = {
        { "tr { font-size: 16px; } scrollbar { width: 6px; }", 16, 6 },
        { "tr { font-size: 16px; padding: 4px; }", 24, 16 },
    };

    for (const auto& c : cases)
    {
        // The sheet is attached on the last line of the script, after the items are set, and the
        // sizes are read right after build(). The heights must therefore come from the sheet
        // whatever the order of the calls before it.
        build ("const var laf = Content.createLocalLookAndFeel();\n"
               "laf.setInlineStyleSheet(\"" + juce::String (c.sheet) + "\");\n"
               "const var V = Content.addViewport(\"V\", 5, 5);\nV.set(\"useList\", true);\n"
               "V.set(\"items\", \"Grand\\nUpright\");\nV.setLocalLookAndFeel(laf);\n");

        auto* w = wrapperOf<ViewportWrapper> ("V");
        ASSERT_NE (w, nullptr);
        auto* list = w->getListBox();
        ASSERT_NE (list, nullptr);

        EXPECT_EQ (list->getRowHeight(), c.rowHeight) << c.sheet;
        EXPECT_EQ (list->getViewport()->getScrollBarThickness(), c.scrollBar) << c.sheet;
    }
}

TEST_F (WrapperTest, AListUnderAStyleSheetDrawsItsRowsFromTheRowRuleWithTheirCheckedAndHoverStates)
{
    // With the sheet the selected row is ":checked" and the row under the mouse ":hover";
    // without one every unselected row is filled with "bgColour" and none follows the mouse.
    struct Case { const char* setUp; bool styled; juce::uint32 selected, hovered, plain; };
    const Case cases[] = {
        { "const var laf = Content.createLocalLookAndFeel();\n"
          "laf.setInlineStyleSheet(\"tr { background-color: #ff0000; } tr:checked { background-color: #00ff00; } "
          "tr:hover { background-color: #0000ff; }\");\nV.setLocalLookAndFeel(laf);\n",
          true, 0xff00ff00, 0xff0000ff, 0xffff0000 },
        { "V.set(\"bgColour\", 0xFF2A2A2A);\nV.set(\"itemColour\", 0xFF335577);\n",
          false, 0xff335577, 0xff2a2a2a, 0xff2a2a2a },
    };

    for (const auto& c : cases)
    {
        // The case's lines come after V is created because they call methods on it. Three items
        // give one row for each state: row 0 selected, row 1 under the mouse, row 2 neither.
        build (juce::String ("const var V = Content.addViewport(\"V\", 0, 0);\nV.set(\"useList\", true);\n"
                             "V.set(\"width\", 200);\nV.set(\"height\", 150);\nV.set(\"items\", \"Grand\\nUpright\\nFelt\");\n")
               + c.setUp);
        deliverPropertyChanges();

        auto* w = wrapperOf<ViewportWrapper> ("V");
        ASSERT_NE (w, nullptr) << c.setUp;
        auto* list = w->getListBox();
        ASSERT_NE (list, nullptr);
        list->selectRow (0);

        const int rowHeight = list->getRowHeight();
        // The mouse position and the sampled pixels are both computed from the row height, so a
        // height near zero would make them fall on the wrong rows.
        ASSERT_GT (rowHeight, 2);
        ASSERT_EQ (list->getComponentForRowNumber (1) != nullptr, true) << "each row has a component of its own";

        // The mouse over the second row.
        auto* hover = dynamic_cast<juce::MouseListener*> (w->getListModel());
        ASSERT_NE (hover, nullptr) << "the rows' model follows the mouse";
        // One and a half row heights down is the middle of row 1: with rows of 28 pixels, y = 42
        // between 28 and 56. The move has to come before the painting, as the hover state is part
        // of what is drawn.
        hover->mouseMove (mouseEventOn (*list, { 20.0f, (float) rowHeight * 1.5f }, {}));

        const auto image = paintIntoImage (*list);
        writeActualImage (image, c.styled ? "viewport-list-rows-styled" : "viewport-list-rows-plain");

        // Samples the middle of a row, 4 pixels in from the right edge, which keeps clear of the
        // borders between rows. With rows of 28 pixels, row 2 is read at y = 2 * 28 + 14 = 70.
        // Three such rows take 84 of the 150 pixels, so they fit without scrolling.
        const auto rowPixel = [&] (int row) { return image.getPixelAt (image.getWidth() - 4, row * rowHeight + rowHeight / 2).getARGB(); };
        EXPECT_EQ (rowPixel (0), c.selected) << c.setUp;
        EXPECT_EQ (rowPixel (1), c.hovered) << c.setUp;
        EXPECT_EQ (rowPixel (2), c.plain) << c.setUp;
    }
}

TEST_F (WrapperTest, ATableShowsTheRowsAndSendsCellEditsToTheScript)
{
    build (viewportTableScript);

    auto* w = wrapperOf<ViewportWrapper> ("V");
    ASSERT_NE (w, nullptr);
    ASSERT_EQ (w->getMode(), ViewportWrapper::Mode::Table);
    auto* table = w->getTable();
    ASSERT_NE (table, nullptr);
    auto& header = table->getHeader();

    // The argument true counts the visible columns alone, so a hidden column would lower the
    // number.
    EXPECT_EQ (header.getNumColumns (true), 3);
    EXPECT_EQ (header.getColumnName (1), "Sample map");
    // The script asks for 50 pixels with a range of 140 to 60. The maximum is lifted to 140, which
    // leaves 140 as the one width allowed.
    EXPECT_EQ (header.getColumnWidth (1), 140) << "a maximum below the minimum counts as the minimum";
    EXPECT_EQ (table->getHeaderHeight(), 24);
    EXPECT_EQ (table->getRowHeight(), 22);
    EXPECT_EQ (table->getNumRows(), 3);

    // The slider and button cells are components that show the row's values.
    auto* gain = dynamic_cast<juce::Slider*> (table->getCellComponent (2, 1));
    auto* on = dynamic_cast<juce::Button*> (table->getCellComponent (3, 1));
    ASSERT_NE (gain, nullptr);
    ASSERT_NE (on, nullptr);
    EXPECT_EQ (gain->getName(), "Gain1");
    EXPECT_DOUBLE_EQ (gain->getValue(), 0.3);
    EXPECT_FALSE (on->getToggleState());

    // Cells start with the framework's widget colours.
    for (auto* cell : { static_cast<juce::Component*> (gain), static_cast<juce::Component*> (on) })
    {
        // The second argument false keeps the parents' colours out of the search: the value has to
        // come from the cell itself or from its look-and-feel. The numbers are ARGB, so several of
        // these colours are translucent.
        EXPECT_EQ (cell->findColour (0xff123532, false).getARGB(), 0x00000000u);
        EXPECT_EQ (cell->findColour (0xff123533, false).getARGB(), 0x66333333u);
        EXPECT_EQ (cell->findColour (0xff123534, false).getARGB(), 0xfb111111u);
        EXPECT_EQ (cell->findColour (0xff123535, false).getARGB(), 0x4cffffffu);
        EXPECT_EQ (cell->findColour (0xff123536, false).getARGB(), 0xffffffffu);
    }

    // Edits go into the model's rows and to the table callback; a click and a background click too.
    gain->setValue (0.75, juce::sendNotificationSync);
    // The state is changed silently and the click handler is then called by hand, so the edit is
    // reported once. onClick is a std::function and calling an empty one throws, so the cell must
    // have installed its handler.
    on->setToggleState (true, juce::dontSendNotification);
    on->onClick();
    auto* model = w->getTableModel();
    ASSERT_NE (model, nullptr);
    // cellClicked() takes the row first and the column id second, the reverse of
    // getCellComponent(). With a header of 24 and rows of 22 pixels, row 2 spans 68 to 90, which
    // holds y = 80. The rows end at 90, so y = 110 in the next call is background.
    model->cellClicked (2, 1, mouseEventOn (*table, { 10.0f, 80.0f }));
    model->backgroundClicked (mouseEventOn (*table, { 10.0f, 110.0f }));
    // The table callback runs on the script thread; reading "events" before it has finished could
    // miss the last ones.
    waitForScriptThread();

    auto* viewport = dynamic_cast<ScriptingApi::Content::ScriptedViewport*> (component ("V"));
    ASSERT_NE (viewport, nullptr);
    auto* rows = viewport->getTableModel();
    ASSERT_NE (rows, nullptr);
    // getCellValue() takes the row and a column index that counts from 0, unlike the ids of the
    // header. (1, 1) is thus "Gain" of "Upright", the cell whose component was fetched as (2, 1),
    // and (1, 2) is its "On".
    EXPECT_DOUBLE_EQ ((double) rows->getCellValue (1, 1), 0.75);
    EXPECT_TRUE ((bool) rows->getCellValue (1, 2));
    // The events stand in the order of the calls above. An edit carries the new value of its cell,
    // whereas a click carries the whole row, in which the script's true appears as 1. A background
    // click is a selection of row -1 with an empty list.
    EXPECT_EQ (juce::JSON::toString (get ("events"), true),
               R"([{"Type": "Slider", "rowIndex": 1, "columnID": "Gain", "value": 0.75}, )"
               R"({"Type": "Button", "rowIndex": 1, "columnID": "On", "value": true}, )"
               R"({"Type": "Click", "rowIndex": 2, "columnID": "Name", "value": {"Name": "Felt", "Gain": 0.5, "On": 1}}, )"
               R"({"Type": "Selection", "rowIndex": -1, "value": []}])");

    // New rows from the script reach the table.
    ASSERT_TRUE (run ("V.setTableRowData([{\"Name\": \"Solo\", \"Gain\": 0.1, \"On\": false}]);").wasOk());
    ASSERT_TRUE (runMessageLoopUntil ("the new rows", [table] { return table->getNumRows() == 1; }));

    // Sorting from the header: the model's sort state is what the header draws.
    model->sortOrderChanged (1, false);
    // getLookAndFeelData() is given nothing but the header, so it must find the sort state of the
    // model from there. This is the way drawing code gets at it; a header outside a script table
    // yields defaults, as another test checks.
    EXPECT_EQ (ScriptTableListBoxModel::getLookAndFeelData (header).sortColumnId, 1);
    EXPECT_FALSE (ScriptTableListBoxModel::getLookAndFeelData (header).sortForwards);
}

TEST_F (WrapperTest, ASliderCellReadsItsRangeByTheTablesRangeIdSet)
{
    // Three places for a slider's range: the column of A, the cell value of A's second row, and
    // the row object of B, where the limits stand beside the value. B's column gives no range at
    // all, so what its slider shows must come from the row.
    build ("const var A = Content.addViewport(\"A\", 0, 0);\nA.set(\"width\", 300);\nA.set(\"height\", 100);\n"
           "A.setTableMode({\"CallbackOnSliderDrag\": false});\n"
           "A.setTableColumns([{\"ID\": \"Gain\", \"Type\": \"Slider\", \"Width\": 200, \"MinValue\": 0, \"MaxValue\": 10, \"StepSize\": 1}]);\n"
           "A.setTableRowData([{\"Gain\": 4}, {\"Gain\": {\"MinValue\": -2, \"MaxValue\": 2, \"StepSize\": 0.5, \"Value\": 1}}]);\n"
           "const var B = Content.addViewport(\"B\", 0, 100);\nB.set(\"width\", 300);\nB.set(\"height\", 100);\n"
           "B.setTableMode({\"SliderRangeIdSet\": \"ScriptComponent\"});\n"
           "B.setTableColumns([{\"ID\": \"Gain\", \"Type\": \"Slider\", \"Width\": 200}]);\n"
           "B.setTableRowData([{\"Gain\": 30, \"min\": 20, \"max\": 20000, \"stepSize\": 1, \"middlePosition\": 1000}]);\n");

    struct Case { const char* viewport; int row; double start, end, interval, value; const char* what; };
    // Row 1 of A shows which source wins: the column says 0 to 10 in steps of 1, but the cell's
    // own object sets -2 to 2 in steps of 0.5.
    const Case cases[] = {
        { "A", 0, 0.0, 10.0, 1.0, 4.0, "the default set: the column's MinValue, MaxValue and StepSize" },
        { "A", 1, -2.0, 2.0, 0.5, 1.0, "the default set: a cell value that is an object carries its own range" },
        { "B", 0, 20.0, 20000.0, 1.0, 30.0, "\"ScriptComponent\": the row's min, max and stepSize" },
    };

    for (const auto& c : cases)
    {
        auto* w = wrapperOf<ViewportWrapper> (c.viewport);
        ASSERT_NE (w, nullptr) << c.what;
        ASSERT_NE (w->getTable(), nullptr) << c.what;
        auto* slider = dynamic_cast<juce::Slider*> (w->getTable()->getCellComponent (1, c.row));
        ASSERT_NE (slider, nullptr) << c.what;

        EXPECT_DOUBLE_EQ (slider->getMinimum(), c.start) << c.what;
        EXPECT_DOUBLE_EQ (slider->getMaximum(), c.end) << c.what;
        EXPECT_DOUBLE_EQ (slider->getInterval(), c.interval) << c.what;
        EXPECT_DOUBLE_EQ (slider->getValue(), c.value) << c.what;
    }

    auto* b = dynamic_cast<juce::Slider*> (wrapperOf<ViewportWrapper> ("B")->getTable()->getCellComponent (1, 0));
    ASSERT_NE (b, nullptr);
    // Without the skew, half the slider's length would stand for (20 + 20000) / 2 = 10010. The
    // row's "middlePosition" moves that point to 1000; the tolerance of 1 matches the step size.
    EXPECT_NEAR (b->proportionOfLengthToValue (0.5), 1000.0, 1.0) << "the middle position skews the range";

    // "CallbackOnSliderDrag" false: the cell's slider reports nothing while it is dragged.
    auto* a = dynamic_cast<juce::Slider*> (wrapperOf<ViewportWrapper> ("A")->getTable()->getCellComponent (1, 0));
    ASSERT_NE (a, nullptr);

    // Counts what the slider reports to its listeners, as opposed to the value it holds, which
    // still follows the mouse.
    struct Counter : public juce::Slider::Listener
    {
        void sliderValueChanged (juce::Slider*) override { ++changes; }
        int changes = 0;
    } counter;

    a->addListener (&counter);
    // The slider needs a size before the drag, because positions along its track depend on its
    // bounds.
    a->setBounds (0, 0, 200, 20);
    // Asking the slider where a value lies keeps the drag independent of how its track is laid
    // out. The press lands on 4, the value it already has, so the two moves to 6 and 8 are what
    // change it.
    const auto x = [a] (double v) { return (float) a->getPositionOfValue (v); };
    a->mouseDown (mouseEventOn (*a, { x (4.0), 10.0f }));
    a->mouseDrag (mouseEventOn (*a, { x (6.0), 10.0f }));
    a->mouseDrag (mouseEventOn (*a, { x (8.0), 10.0f }));
    EXPECT_DOUBLE_EQ (a->getValue(), 8.0);
    EXPECT_EQ (counter.changes, 0) << "no report while dragging";
    // The listener leaves before the release, so the count covers the drag alone. It has to be
    // removed in any case, since the counter is a local object. The release is still sent, to end
    // the press that was begun.
    a->removeListener (&counter);
    a->mouseUp (mouseEventOn (*a, { x (8.0), 10.0f }));
}

TEST_F (WrapperTest, AButtonCellIsAToggleButtonOnWhilePressedUnlessItsColumnToggles)
{
    // A button cell is drawn as the look-and-feel draws toggle buttons; a momentary one sends
    // true on the press and false on the release, a "Toggle" one its new state once per click.
    struct Case { const char* toggle; const char* expected; };
    // Each line reads type, row and value, with true written as 1. Two clicks make four events for
    // a momentary cell, on and off per click. A toggling cell makes two: the first click turns the
    // initial false on, the second turns it off again.
    const Case cases[] = {
        { "false", R"(["Button 0 1", "Button 0 0", "Button 0 1", "Button 0 0"])" },
        { "true", R"(["Button 0 1", "Button 0 0"])" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("Toggle ") + c.toggle);
        build (juce::String ("const var events = [];\ninline function onTable(e) { events.push(e.Type + \" \" + e.rowIndex + \" \" + e.value); }\n"
                             "const var V = Content.addViewport(\"V\", 0, 0);\nV.set(\"width\", 200);\nV.set(\"height\", 100);\n"
                             "V.setTableMode({});\n"
                             "V.setTableColumns([{\"ID\": \"Play\", \"Type\": \"Button\", \"Width\": 100, \"Toggle\": ") + c.toggle + "}]);\n"
               "V.setTableRowData([{\"Play\": false}]);\nV.setTableCallback(onTable);\n");

        auto* w = wrapperOf<ViewportWrapper> ("V");
        ASSERT_NE (w, nullptr);
        ASSERT_NE (w->getTable(), nullptr);
        auto* cell = w->getTable()->getCellComponent (1, 0);
        ASSERT_NE (cell, nullptr);
        auto* button = dynamic_cast<juce::ToggleButton*> (cell);
        ASSERT_NE (button, nullptr) << "the cell is a toggle button";
        // The column gives no "Text", and the cell then shows the word "Button".
        EXPECT_EQ (button->getButtonText(), "Button");

        // A release counts as a click only over the button, so its bounds must contain the point
        // (10, 10) used below.
        button->setBounds (0, 0, 100, 20);

        for (int click = 0; click < 2; ++click)
        {
            cell->mouseDown (mouseEventOn (*cell, { 10.0f, 10.0f }));
            cell->mouseUp (mouseEventOn (*cell, { 10.0f, 10.0f }));
        }

        waitForScriptThread();
        EXPECT_EQ (juce::JSON::toString (get ("events"), true), juce::String (c.expected));
        // Ends this pass before the next build(); the wrapper, cell and button pointers are
        // fetched anew each time round the loop.
        shown.reset();
    }
}

TEST_F (WrapperTest, ATablesCellComponentsAreDrawnWithTheFrameworksOwnLook)
{
    // The sliders and buttons of the cells take the table's look: the framework's knobs,
    // bars and toggle buttons, not the plain widgets of the toolkit.
    build (viewportTableScript);

    const auto viewed = shownTable (wrapperOf<ViewportWrapper> ("V"));
    ASSERT_TRUE (viewed.isComplete());

    GlobalKobuLookAndFeel frameworkLook;

    // Columns 2 and 3 hold the slider and the button. Column 1 is plain text in this script, so it
    // is not among the component cells compared here.
    for (int column : { 2, 3 })
    {
        SCOPED_TRACE (column == 2 ? "slider cell" : "button cell");
        auto* cell = viewed.table->getCellComponent (column, 0);
        ASSERT_NE (cell, nullptr);
        cell->setBounds (0, 0, 100, 22);

        // The cell is painted twice at the same size and with the same value, first with the look
        // it gets in the table and then with the framework's look set on it directly. Any
        // differing pixel is then due to the look alone.
        const auto inTable = paintIntoImage (*cell);
        cell->setLookAndFeel (&frameworkLook);
        const auto expected = paintIntoImage (*cell);
        // Gives the cell back the look of its parents. Without this it would keep pointing at
        // frameworkLook, a local object that JUCE expects no component to use when it is
        // destroyed.
        cell->setLookAndFeel (nullptr);

        // Two blank images would match as well, so the reference has to show something before the
        // comparison means anything.
        ASSERT_TRUE (isPaintedIn (expected));
        const juce::Image::BitmapData a (inTable, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData b (expected, juce::Image::BitmapData::readOnly);
        int differing = 0;

        for (int y = 0; y < expected.getHeight(); ++y)
            for (int x = 0; x < expected.getWidth(); ++x)
                differing += a.getPixelColour (x, y) != b.getPixelColour (x, y) ? 1 : 0;

        EXPECT_EQ (differing, 0) << "pixels that the table's look draws otherwise than the framework's";
    }
}

// Needs no fixture: the functions under test are static and work from plain numbers or a bare
// header, with no script behind them.
TEST (ScriptTableListBoxModel, TheHeaderColumnPlacesItsTextAndSortTriangle)
{
    // The text starts 3 pixels in from the left and the top and is 7 narrower and 6 lower than the
    // column: 100 - 7 = 93 and 24 - 6 = 18. For a 4 x 4 column these would be -3 and -2, which are
    // held at 0.
    EXPECT_EQ (ScriptTableListBoxModel::getHeaderTextArea (100, 24), juce::Rectangle<int> (3, 3, 93, 18));
    EXPECT_EQ (ScriptTableListBoxModel::getHeaderTextArea (4, 4), juce::Rectangle<int> (3, 3, 0, 0));

    struct Case { int width, height; bool forwards; juce::Rectangle<float> bounds; };

    // The triangle's box is 8 x 8, starts 17 pixels before the right edge (100 - 17 = 83) and is
    // centred vertically: (24 - 8) / 2 = 8. The sort direction turns the shape but leaves its box
    // the same.
    const Case cases[] = {
        { 100, 24, true,  { 83.0f, 8.0f, 8.0f, 8.0f } },
        { 100, 24, false, { 83.0f, 8.0f, 8.0f, 8.0f } },
        { 12, 24, true,   { 8.0f, 8.0f, 0.0f, 8.0f } },       // narrower than 17: collapsed to a line
    };

    for (const auto& c : cases)
        EXPECT_EQ (ScriptTableListBoxModel::getSortTriangle (c.width, c.height, c.forwards).getBounds(), c.bounds) << c.width;

    // Forwards points down: its lowest corner in the middle.
    const auto down = ScriptTableListBoxModel::getSortTriangle (100, 24, true);
    EXPECT_TRUE (down.contains (87.0f, 9.0f));
    EXPECT_FALSE (down.contains (87.0f, 17.0f));

    // A header outside any script table has the transparent defaults.
    juce::TableHeaderComponent lone;
    const auto d = ScriptTableListBoxModel::getLookAndFeelData (lone);
    EXPECT_EQ (d.sortColumnId, 0);
    EXPECT_TRUE (d.itemColour.isTransparent() && d.textColour.isTransparent());
    // Compares typeface pointers, so the font must use the very same typeface object and not
    // merely one with an equal name.
    EXPECT_EQ (d.font.getTypefacePtr(), StaticTypefaces::getBold()) << "the framework's default face";
    EXPECT_EQ (d.font.getHeight(), 14.0f);
}

TEST_F (WrapperTest, APlainViewportKeepsItsScrollPositionInStepWithTheProperties)
{
    // Neither "useList" nor a table mode is set, which is what makes the wrapper a plain scrolling
    // area.
    build ("const var V = Content.addViewport(\"V\", 0, 0);\n");

    auto* w = wrapperOf<ViewportWrapper> ("V");
    ASSERT_NE (w, nullptr);
    ASSERT_EQ (w->getMode(), ViewportWrapper::Mode::Viewport);
    auto* viewport = w->getScrollingViewport();
    auto* v = dynamic_cast<ScriptingApi::Content::ScriptedViewport*> (component ("V"));
    ASSERT_TRUE (viewport != nullptr && v != nullptr);

    // Until the content component puts the viewport's child there, the placeholder of 4000 x 4000.
    auto* placeholder = dynamic_cast<DummyComponent*> (viewport->getViewedComponent());
    ASSERT_NE (placeholder, nullptr);
    EXPECT_EQ (placeholder->getBounds(), juce::Rectangle<int> (0, 0, 4000, 4000));

    // JUCE limits the position to the content height less the view height, so asking for 4000
    // lands at the bottom. The property stores the position as a share of that range, hence 1.0
    // and not a number of pixels. Starting from the bottom also makes the later return to 0 a real
    // change.
    viewport->setViewPosition (0, 4000);
    EXPECT_DOUBLE_EQ ((double) v->getPropertyValue ("viewPositionY"), 1.0);
    // The broadcaster holds x and y together; index 1 is y.
    EXPECT_EQ (std::get<1> (v->getPositionBroadcaster().getLastValue()), 1.0) << "the pair the widgets would get";

    ASSERT_TRUE (run ("V.set(\"viewPositionY\", 0.0);").wasOk());
    ASSERT_TRUE (runMessageLoopUntil ("the view back at the top", [viewport] { return viewport->getViewPositionY() == 0; }));

    ASSERT_TRUE (run ("V.set(\"viewPositionX\", 0.5);").wasOk());
    ASSERT_TRUE (runMessageLoopUntil ("the view in the middle", [viewport]
    {
        // 0.5 is half of the distance that can be scrolled, not of the content's width: a view 200
        // pixels wide would stand at (4000 - 200) / 2 = 1900.
        return viewport->getViewPositionX() == (4000 - viewport->getViewWidth()) / 2;
    }));
}

TEST_F (WrapperTest, APlainViewportUnderAGlobalScriptLookAndFeelDrawsWithOneOfItsOwn)
{
    // A global object stays registered with the controller: the case without one comes first.
    struct Case { const char* setUp; bool scripted; };
    const Case cases[] = {
        { "", false },
        { "const var g = Engine.createGlobalScriptLookAndFeel();\n", true },
    };

    for (const auto& c : cases)
    {
        // The global look-and-feel is created ahead of the viewport, so it already exists when V
        // is added.
        build (juce::String (c.setUp) + "const var V = Content.addViewport(\"V\", 0, 0);\n");
        auto* w = wrapperOf<ViewportWrapper> ("V");
        ASSERT_NE (w, nullptr);
        auto* viewport = w->getScrollingViewport();
        ASSERT_NE (viewport, nullptr);
        // Casting the address gives null for another type, where casting the reference would
        // throw. Just the type is checked, not which object it is.
        EXPECT_EQ (dynamic_cast<ScriptingObjects::ScriptedLookAndFeel::Laf*> (&viewport->getLookAndFeel()) != nullptr, c.scripted)
            << c.setUp;
        shown.reset();
    }
}

TEST_F (WrapperTest, ATableDrawsItsRowsWithTheComponentsOwnScriptLookAndFeel)
{
    struct Case { const char* setUp; bool own; };
    const Case cases[] = {
        { "", false },
        { "const var laf = Content.createLocalLookAndFeel();\nV.setLocalLookAndFeel(laf);\n", true },
    };

    for (const auto& c : cases)
    {
        // The case's lines follow the shared script because they refer to its V.
        build (juce::String (viewportTableScript) + c.setUp);
        auto* w = wrapperOf<ViewportWrapper> ("V");
        ASSERT_NE (w, nullptr);
        ASSERT_EQ (w->getMode(), ViewportWrapper::Mode::Table);
        ASSERT_NE (w->getTableModel(), nullptr);

        auto* custom = w->getTableModel()->getCustomLookAndFeel();
        EXPECT_EQ (custom != nullptr, c.own) << c.setUp;

        if (c.own)
        {
            ASSERT_NE (w->getLocalLookAndFeel(), nullptr);
            // The two getters return different base types of one object, whose addresses may
            // differ, so the look is cast to the table's interface before the pointers are
            // compared. A failed cast would give null, and the check above has already established
            // that "custom" is not null here.
            EXPECT_EQ (custom, dynamic_cast<ScriptTableListBoxModel::LookAndFeelMethods*> (w->getLocalLookAndFeel()));
        }

        shown.reset();
    }
}

TEST_F (WrapperTest, AViewportListAndTableLookAsBefore)
{
    // V is moved after the shared script has created it at 0, 0. The list then spans x 10 to 210
    // and the table 230 to 550, both y 10 to 130, which leaves 10 pixels around them in the
    // interface of 560 x 140. L.setValue(1) puts "Upright" in its selected look.
    build (juce::String ("Content.makeFrontInterface(560, 140);\n") + viewportTableScript
           + "V.set(\"x\", 230);\nV.set(\"y\", 10);\n"
             "const var L = Content.addViewport(\"L\", 10, 10);\nL.set(\"useList\", true);\nL.set(\"width\", 200);\n"
             "L.set(\"height\", 120);\nL.set(\"items\", \"Grand\\nUpright\\nFelt\");\nL.set(\"bgColour\", 0xFF2A2A2A);\n"
             "L.set(\"itemColour\", 0xFF335577);\nL.set(\"itemColour2\", 0xFF88AACC);\nL.set(\"textColour\", 0xFFEEEEEE);\n"
             "L.setValue(1);\n");
    deliverPropertyChanges();

    auto* w = wrapperOf<ViewportWrapper> ("V");
    ASSERT_NE (w, nullptr);
    auto* model = w->getTableModel();
    ASSERT_NE (model, nullptr);
    // Sets a sort column so that the image includes the header's triangle.
    model->sortOrderChanged (1, true);
    // Updates still waiting in the message queue have to be handled before the picture is taken,
    // or it could show an earlier state.
    dispatchPendingMessages();

    shown->setBounds (0, 0, 560, 140);
    EXPECT_MATCHES_REFERENCE_IMAGES (*shown, "viewport-list-and-table");
}

} // namespace kobu::test

namespace kobu::test
{

TEST_F (WrapperTest, ArrowsMoveTheClickedCellOverFocusableColumnsAndSpaceSendsItsEvent)
{
    // "B" opts out of the focus, so the arrows should go from id 1 straight to id 3 and back.
    // These lines are common to all cases; the mode is set before them.
    const juce::String columns =
        "V.setTableColumns([{\"ID\": \"A\"}, {\"ID\": \"B\", \"Focus\": false}, {\"ID\": \"C\"}]);\n"
        "V.setTableRowData([{\"A\": 1, \"B\": 2, \"C\": 3}, {\"A\": 4, \"B\": 5, \"C\": 6}]);\n"
        "V.setTableCallback(onTable);\n";

    // The table takes "ProcessSpaceKey" when its mode is set: a later change of the object
    // that the script gave changes nothing.
    struct Case { const char* mode; bool processSpace; };
    const Case cases[] = {
        { "V.setTableMode({\"ProcessSpaceKey\": true});\n",                                           true },
        { "V.setTableMode({\"ProcessSpaceKey\": false});\n",                                          false },
        { "const var mode = {\"ProcessSpaceKey\": false};\nV.setTableMode(mode);\nmode.ProcessSpaceKey = true;\n", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        const auto processSpace = c.processSpace;
        build ("const var events = [];\ninline function onTable(e) { events.push(e.Type + \" \" + e.rowIndex + \" \" + e.columnID); }\n"
               "const var V = Content.addViewport(\"V\", 0, 0);\n" + juce::String (c.mode) + columns);

        const auto viewed = shownTable (wrapperOf<ViewportWrapper> ("V"));
        ASSERT_TRUE (viewed.isComplete());
        auto* model = viewed.model;
        auto* table = viewed.table;

        // Gives the arrows a cell to start from: row 1, column id 1, which the events name as "1
        // A".
        model->cellClicked (1, 1, mouseEventOn (*table, { 10.0f, 40.0f }));

        // "used" is what keyPressed() returns. True tells JUCE that the key is consumed; false
        // lets it travel on to the parents, as with Shift and the arrow or a letter.
        struct Step { juce::KeyPress key; bool used; };
        const Step steps[] = {
            { juce::KeyPress (juce::KeyPress::rightKey), true },                                  // A -> C, B skipped
            { juce::KeyPress (juce::KeyPress::rightKey), true },                                  // the last column: stays
            { juce::KeyPress (juce::KeyPress::rightKey, juce::ModifierKeys::shiftModifier, 0), false },
            { juce::KeyPress (juce::KeyPress::leftKey), true },                                   // C -> A
            { juce::KeyPress (juce::KeyPress::spaceKey), processSpace },
            { juce::KeyPress ('x'), false },
        };

        // The steps build on each other, since each one starts from the cell where the previous
        // one ended; their order is part of the test.
        for (const auto& s : steps)
            EXPECT_EQ (model->keyPressed (s.key, table), s.used) << s.key.getTextDescription();

        waitForScriptThread();

        // The second "Selection 1 C" belongs to the arrow at the last column: the cell stays, yet
        // the key still sends its event. The keys that are not used leave no trace, so the two
        // results differ in the space key's line alone.
        const juce::String expected = processSpace
            ? R"(["Click 1 A", "Selection 1 C", "Selection 1 C", "Selection 1 A", "SpaceKey 1 A"])"
            : R"(["Click 1 A", "Selection 1 C", "Selection 1 C", "Selection 1 A"])";
        EXPECT_EQ (juce::JSON::toString (get ("events"), true), expected);
    }
}

TEST_F (WrapperTest, AValueFromTheScriptSelectsItsRowAloneOrBesideTheOthersOfAMultiSelectionTable)
{
    struct Case { const char* multiSelection; bool firstStaysSelected; };
    const Case cases[] = { { "false", false }, { "true", true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("MultiSelection ") + c.multiSelection);
        build (juce::String ("const var V = Content.addViewport(\"V\", 0, 0);\nV.set(\"width\", 200);\nV.set(\"height\", 120);\n"
                             "V.setTableMode({\"MultiSelection\": ") + c.multiSelection + "});\n"
               "V.setTableColumns([{\"ID\": \"A\", \"Width\": 100}]);\n"
               "V.setTableRowData([{\"A\": 1}, {\"A\": 2}, {\"A\": 3}]);\n");

        const auto viewed = shownTable (wrapperOf<ViewportWrapper> ("V"));
        ASSERT_TRUE (viewed.isComplete());
        auto* table = viewed.table;

        // A row selected before the script sets its value shows whether row 2 replaces the
        // selection or joins it.
        table->selectRow (0);
        ASSERT_TRUE (run ("V.setValue(2);").wasOk());
        deliverPropertyChanges();
        ASSERT_TRUE (runMessageLoopUntil ("row 2 selected", [table] { return table->isRowSelected (2); }));
        EXPECT_EQ (table->isRowSelected (0), c.firstStaysSelected);
        // Row 1 lies between the two, so this rules out that the value extended the selection as a
        // range from 0 to 2.
        EXPECT_FALSE (table->isRowSelected (1));
        shown.reset();
    }
}

TEST_F (WrapperTest, APressOffTheCellComponentsMakesTheHoveredCellTheClickedOne)
{
    // Row 1 has no value in column C: a press there is no cell click, but the keys that
    // follow act on that cell. A press on a button cell or on the scroll bar leaves the
    // clicked cell where the last click put it.
    struct Case { const char* pressedOn; const char* expected; };
    const Case cases[] = {
        { "empty cell", R"(["SpaceKey 1 C"])" },
        { "button",     R"(["SpaceKey 0 A"])" },
        { "scroll bar", R"(["SpaceKey 0 A"])" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.pressedOn);
        // The callback records the space key alone, because its event names the clicked cell; the
        // clicks and selections on the way would only clutter the result. The second row object
        // leaves out "C" to make the empty cell.
        build ("const var events = [];\n"
               "inline function onTable(e) { if (e.Type == \"SpaceKey\") events.push(e.Type + \" \" + e.rowIndex + \" \" + e.columnID); }\n"
               "const var V = Content.addViewport(\"V\", 0, 0);\nV.set(\"width\", 300);\nV.set(\"height\", 100);\n"
               "V.setTableMode({\"MultiColumnMode\": true, \"ProcessSpaceKey\": true});\n"
               "V.setTableColumns([{\"ID\": \"A\", \"Width\": 100}, {\"ID\": \"B\", \"Type\": \"Button\", \"Width\": 100},"
               " {\"ID\": \"C\", \"Width\": 100}]);\n"
               "V.setTableRowData([{\"A\": 1, \"B\": true, \"C\": 3}, {\"A\": 4, \"B\": false}]);\n"
               "V.setTableCallback(onTable);\n");

        const auto viewed = shownTable (wrapperOf<ViewportWrapper> ("V"));
        ASSERT_TRUE (viewed.isComplete());
        auto* model = viewed.model;
        auto* table = viewed.table;

        // Sets the clicked cell to row 0, column "A". "SpaceKey 0 A" in the expected results
        // therefore means that the later press changed nothing.
        model->cellClicked (0, 1, mouseEventOn (*table, { 10.0f, 30.0f }));

        const auto pressed = juce::String (c.pressedOn);
        // The argument true asks for the position relative to the table itself. For the scroll bar
        // case the point is still over column 3 of row 1, so what tells it from the empty cell is
        // the component pressed, not the place.
        const auto position = table->getCellPosition (pressed == "button" ? 2 : 3, 1, true).getCentre();
        juce::Component* target = table->getComponentAt (position);

        if (pressed == "button")
            target = table->getCellComponent (2, 1);
        else if (pressed == "scroll bar")
            target = &table->getVerticalScrollBar();

        ASSERT_NE (target, nullptr);
        // The event must come from a child, since the model then has to convert the child's
        // coordinates into the table's to find the cell.
        ASSERT_NE (target, table);

        // The table's own mouse listener, as the table calls it for the press of a child.
        auto& listener = static_cast<juce::MouseListener&> (*model);
        // A mouse event carries positions relative to its own component, so the table's point is
        // converted to the target first.
        const auto press = mouseEventOn (*target, target->getLocalPoint (table, position).toFloat());
        // The move comes before the press because it stores the hover cell, which the press may
        // then take over as the clicked one.
        listener.mouseMove (press);
        // The point holds the column id in x and the row in y, so (3, 1) is column "C" of row 1.
        EXPECT_EQ (model->getHoverCell(), juce::Point<int> (pressed == "button" ? 2 : 3, 1));

        listener.mouseDown (press);
        EXPECT_TRUE (model->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey), table));

        waitForScriptThread();
        EXPECT_EQ (juce::JSON::toString (get ("events"), true), juce::String (c.expected));
        shown.reset();
    }
}

TEST_F (WrapperTest, APeriodicRepaintColumnIsRepaintedOnEveryTickAndTheOthersAreNot)
{
    build ("const var V = Content.addViewport(\"V\", 0, 0);\nV.set(\"width\", 300);\nV.set(\"height\", 100);\n"
           "V.setTableMode({\"RowHeight\": 20, \"HeaderHeight\": 24});\n"
           "V.setTableColumns([{\"ID\": \"Name\", \"Width\": 120}, {\"ID\": \"Level\", \"Width\": 150, \"PeriodicRepaint\": true}]);\n"
           "V.setTableRowData([{\"Name\": \"a\", \"Level\": 1}, {\"Name\": \"b\", \"Level\": 2}]);\n");

    auto* w = wrapperOf<ViewportWrapper> ("V");
    ASSERT_NE (w, nullptr);
    auto* table = w->getTable();
    ASSERT_NE (table, nullptr);
    auto* v = dynamic_cast<ScriptingApi::Content::ScriptedViewport*> (component ("V"));
    ASSERT_NE (v, nullptr);
    auto* model = v->getTableModel();
    ASSERT_NE (model, nullptr);
    // The running timer comes with the column that asks for "PeriodicRepaint"; the test does not
    // wait for it but calls its tick by hand.
    EXPECT_TRUE (model->isRepaintTimerRunning());

    // The areas that the table is asked to repaint, as JUCE hands them to its image cache.
    struct RepaintRecorder : public juce::CachedComponentImage
    {
        void paint (juce::Graphics&) override                           {}
        bool invalidateAll() override                                   { areas.add ({ 0, 0, 100000, 100000 }); return false; }
        bool invalidate (const juce::Rectangle<int>& area) override     { areas.add (area); return false; }
        void releaseResources() override                                {}

        juce::Array<juce::Rectangle<int>> areas;
    };

    // setCachedComponentImage() takes ownership of the recorder, hence the plain new without a
    // delete. The pointer is valid until the call with nullptr at the end, which destroys the
    // object.
    auto* recorder = new RepaintRecorder();
    table->setCachedComponentImage (recorder);
    recorder->areas.clearQuick();   // what the new cache itself asked for

    // One tick of the model's timer: the strip of the live column below the header.
    model->timerCallback();
    const auto column = table->getCellPosition (2, 0, true);
    ASSERT_EQ (recorder->areas.size(), 1);
    // The strip starts below the header of 24 pixels and runs to the table's bottom edge: at the
    // height of 100 it is 76 high, although the two rows of 20 end at 64. One area for the whole
    // column also means that the tick does not repaint row by row.
    EXPECT_EQ (recorder->areas[0], juce::Rectangle<int> (column.getX(), 24, 150, table->getHeight() - 24));
    EXPECT_FALSE (recorder->areas[0].intersects (table->getCellPosition (1, 0, true))) << "the other column is left alone";

    table->setCachedComponentImage (nullptr);
}

} // namespace kobu::test
