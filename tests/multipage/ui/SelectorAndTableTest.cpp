// The file selector (its checks and the folders it creates) and the table (its column and row
// texts and the row events).

#include "multipage/factory/ui/FileSelector.h"
#include "multipage/factory/ui/Table.h"
#include "multipage/factory/ui/TagList.h"
#include "multipage/ui/Dialog.h"
#include "ui/css/PseudoState.h"
#include "support/ComponentImage.h"
#include "support/MessageLoop.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace kobu::fuzz
{
// Builds small dialogs from JSON descriptions, gives the file selector, the table and the tag list
// values or events, and compares the state's values, the reported events and the built components.
// ElementFixture does this for elements on the first of two pages; a value stored after the build
// is shown after refreshCurrentPage. Tests that need a callback or global values before the first
// build make the State themselves, keep the dialog in an inner block and shut the state down after
// it. The function declared here takes a description as raw bytes and serves the test that
// checking creates no folders.
int runDialogDescriptionInput (const std::uint8_t* data, std::size_t size);
}

namespace kobu::multipage::test
{

namespace
{
    // Takes the elements as JSON objects separated by commas and puts them into the list that
    // forms the first page. The second, empty page gives a move forward somewhere to go.
    struct ElementFixture
    {
        explicit ElementFixture (const juce::String& children)
            : description (juce::JSON::parse (R"({"Children": [{"Type": "List", "Children": [)" + children + R"(]}, {"Type": "List"}]})")),
              state (new State (description)),
              dialog (std::make_unique<Dialog> (description, *state))
        {
            dialog->refreshCurrentPage();
        }

        // The dialog holds a reference to the state, so it is destroyed before the state is shut
        // down.
        ~ElementFixture()
        {
            dialog.reset();
            state->shutDown();
        }

        // Gives null both for an unknown ID and for an element of another type, which is why
        // callers assert the pointer before they use it.
        template <typename T>
        T* find (const juce::String& id)     { return dynamic_cast<T*> (dialog->findPageBaseForID (id)); }

        /** The message of the failed check of the page, or an empty text when it passed. */
        juce::String checkMessage()
        {
            // Covers the current page and not the whole dialog. A check that passes may also store
            // the chosen place in the global values.
            return dialog->currentPage->check (state->globalState).getErrorMessage();
        }

        // The members are initialised in this order: the state and the dialog are both made from
        // the description, and the dialog needs the state.
        juce::var description;
        State::Ptr state;
        std::unique_ptr<Dialog> dialog;
    };
}

// The same file that does not exist fails for a selector that opens and passes for one that saves.
TEST (MultipageFileSelector, RequiredChecks)
{
    kobu::test::TemporaryFolder folder;
    // This file is never created; its folder does exist.
    const auto missingFile = folder.getChildFile ("missing.txt").getFullPathName();

    // An empty text fails when something is required and passes when not. A relative path counts
    // as nothing selected, even though text was typed.
    const struct { const char* description; juce::String typed; const char* expected; } cases[] =
    {
        { R"({"Type": "FileSelector", "ID": "f", "Directory": true, "Required": true})", {}, "You need to select a directory" },
        { R"({"Type": "FileSelector", "ID": "f", "Required": true})", {}, "You need to select a file" },
        { R"({"Type": "FileSelector", "ID": "f", "Required": true})", missingFile, "You need to select a file" },
        { R"({"Type": "FileSelector", "ID": "f", "Required": true, "SaveFile": true})", missingFile, "" },
        { R"({"Type": "FileSelector", "ID": "f", "Required": true})", "relative/path", "You need to select a file" },
        { R"({"Type": "FileSelector", "ID": "f"})", {}, "" },
    };

    for (const auto& c : cases)
    {
        ElementFixture f (c.description);
        auto* selector = f.find<factory::FileSelector> ("f");
        ASSERT_NE (selector, nullptr) << c.description;
        // Typed without a change message, so the selector is not told about the text; the check
        // itself has to take it from the editor.
        selector->getSelector().pathEditor.setText (c.typed, false);
        EXPECT_EQ (f.checkMessage(), juce::String (c.expected)) << c.description << " " << c.typed;
    }
}

TEST (MultipageFileSelector, TheCheckWritesOnlyAPlaceThatExistsAndIsNoRoot)
{
    // What the check stores when it passes: an existing file or folder, never a root, and
    // nothing for a new file that a save selector names (its value was written when it was
    // chosen).
    kobu::test::TemporaryFolder folder;
    const auto existing = folder.getChildFile ("there.txt");
    // The first case needs a file that is really there, otherwise its check would fail instead of
    // storing the path.
    ASSERT_TRUE (existing.replaceWithText ("x"));

    // The root is refused with a message when a directory is required. When it is optional the
    // check passes, but "written" is still false: nothing is stored.
    const struct { const char* description; juce::File chosen; const char* expected; bool written; } cases[] =
    {
        { R"({"Type": "FileSelector", "ID": "f", "Required": true})", existing, "", true },
        { R"({"Type": "FileSelector", "ID": "f", "Required": true, "SaveFile": true})", folder.getChildFile ("new.txt"), "", false },
        { R"({"Type": "FileSelector", "ID": "f", "Directory": true, "Required": true})", juce::File ("/"), "You need to select a directory", false },
        { R"({"Type": "FileSelector", "ID": "f", "Directory": true})", juce::File ("/"), "", false },
    };

    for (const auto& c : cases)
    {
        ElementFixture f (c.description);
        auto* selector = f.find<factory::FileSelector> ("f");
        ASSERT_NE (selector, nullptr) << c.description;
        // Without a notification the selector does not store the choice on its own, so a value
        // found below was written by the check.
        selector->getSelector().setCurrentFile (c.chosen, juce::dontSendNotification);

        EXPECT_EQ (f.checkMessage(), juce::String (c.expected)) << c.description << " " << c.chosen.getFullPathName();
        // A property that was never written reads as an empty text, which stands for "not stored"
        // here.
        EXPECT_EQ (f.state->getGlobalProperty ("f").toString(), c.written ? c.chosen.getFullPathName() : juce::String())
            << c.description << " " << c.chosen.getFullPathName();
    }
}

TEST (MultipageFileSelector, AStoredNumberShowsItsSpecialFolder)
{
    // A stored integer is taken as the number of one of JUCE's special locations. 99 and -3 name
    // none, and true is a boolean and no number, so these three show an empty path.
    const struct { juce::var stored; juce::File shown; } cases[] =
    {
        { (int) juce::File::userHomeDirectory, juce::File::getSpecialLocation (juce::File::userHomeDirectory) },
        { (int) juce::File::userDocumentsDirectory, juce::File::getSpecialLocation (juce::File::userDocumentsDirectory) },
        { 99, {} },
        { -3, {} },
        { true, {} },
    };

    for (const auto& c : cases)
    {
        ElementFixture f (R"({"Type": "FileSelector", "ID": "target", "Directory": true})");
        f.state->setGlobalProperty ("target", c.stored);
        // The value was set after the fixture built the page, so the page is built again to show
        // it.
        f.dialog->refreshCurrentPage();

        auto* selector = f.find<factory::FileSelector> ("target");
        ASSERT_NE (selector, nullptr);
        EXPECT_EQ (selector->getSelector().currentFile, c.shown) << c.stored.toString();
        EXPECT_EQ (selector->getSelector().pathEditor.getText(), c.shown.getFullPathName()) << c.stored.toString();
        // Compares the type too: a number rewritten as its text "99" must not count as unchanged.
        EXPECT_TRUE (f.state->getGlobalProperty ("target").equalsWithSameType (c.stored)) << "showing a value writes nothing";
    }
}

TEST (MultipageFileSelector, AChosenFolderIsCreatedAndStored)
{
    kobu::test::TemporaryFolder folder;
    // Two levels that do not exist yet, so making the last folder alone would not be enough.
    const auto target = folder.getChildFile ("Samples/Library");

    ElementFixture f (R"({"Type": "FileSelector", "ID": "target", "Directory": true, "Required": true})");
    auto* selector = f.find<factory::FileSelector> ("target");
    ASSERT_NE (selector, nullptr);

    // Chosen with a synchronous notification, so the value is already stored when the call returns
    // and no messages need to be dispatched.
    selector->getSelector().setCurrentFile (target, juce::sendNotificationSync);
    EXPECT_EQ (f.state->getGlobalProperty ("target").toString(), target.getFullPathName());

    f.dialog->navigate (true);
    // The move succeeded although a directory is required and the test itself never made one.
    EXPECT_EQ (f.state->currentPageIndex, 1);
    EXPECT_TRUE (target.isDirectory());
}

// Uses one description twice: first through the checker, where no folder may appear, then in a
// normal dialog, where it must.
TEST (MultipageFileSelector, CheckingADescriptionMakesNoFolders)
{
    kobu::test::TemporaryFolder folder;
    const auto target = folder.getChildFile ("Made/By/Description");
    // Backslashes would start escapes in JSON, so a Windows path is written with forward slashes.
    const auto json = R"({"GlobalState": {"target": ")" + target.getFullPathName().replace ("\\", "/")
                      + R"("}, "Children": [{"Type": "List", "Children": [{"Type": "FileSelector", "ID": "target", "Directory": true}]},
                                            {"Type": "List"}]})";

    // The description checker walks through every page of whatever it is given.
    const auto bytes = json.toStdString();
    kobu::fuzz::runDialogDescriptionInput (reinterpret_cast<const std::uint8_t*> (bytes.data()), bytes.size());
    EXPECT_FALSE (target.exists());
    // The target is three levels deep; looking at its parent as well finds folders that were
    // created only part of the way.
    EXPECT_FALSE (target.getParentDirectory().exists());

    // The same page in a dialog that may change things makes the folder.
    const auto description = juce::JSON::parse (json);
    State::Ptr state (new State (description));

    {
        // The inner block ends the dialog's life before the state is shut down below.
        Dialog dialog (description, *state);
        dialog.refreshCurrentPage();
        dialog.navigate (true);
        EXPECT_EQ (state->currentPageIndex, 1);
    }

    state->shutDown();
    // The counterpart to the checks above: it proves that this description does lead to a folder,
    // so its absence there means something.
    EXPECT_TRUE (target.isDirectory());
}

// A path may name another global value: $root is replaced by the value of "root" for display,
// while the stored text keeps the name.
TEST (MultipageFileSelector, StoredPathsAreExpanded)
{
    kobu::test::TemporaryFolder folder;
    ElementFixture f (R"({"Type": "FileSelector", "ID": "target", "Directory": true})");
    f.state->setGlobalProperty ("root", folder.getFolder().getFullPathName());
    f.state->setGlobalProperty ("target", "$root/Sub");
    f.dialog->refreshCurrentPage();

    auto* selector = f.find<factory::FileSelector> ("target");
    ASSERT_NE (selector, nullptr);
    // With root set to the temporary folder, "$root/Sub" is shown as the folder Sub inside it.
    EXPECT_EQ (selector->getSelector().currentFile, folder.getChildFile ("Sub"));
    EXPECT_EQ (f.state->getGlobalProperty ("target").toString(), "$root/Sub") << "showing a path writes nothing";
}

// parseColumn gets one line of settings and the width that percentages refer to, here 400.
TEST (MultipageTable, ColumnTexts)
{
    // 60% of 400 gives 240. Widths are kept between 10 and 1000, so 5 becomes 10 and 5000 becomes
    // 1000. A negative minimum becomes 0, a negative maximum -1, and 2000 is cut to 1000. A
    // setting that is absent leaves 100, 30 and -1. "Width" with a capital is not recognised, so
    // its 20 has no effect.
    const struct { const char* line; int width, minWidth, maxWidth; const char* name; } cases[] =
    {
        { "name:Name;width:60%", 240, 30, -1, "Name" },
        { "name:Size;width:50", 50, 30, -1, "Size" },
        { "width:5", 10, 30, -1, "" },
        { "width:5000", 1000, 30, -1, "" },
        { "min-width:-3;max-width:-3", 100, 0, -1, "" },
        { "max-width:2000", 100, 30, 1000, "" },
        { "name:\"Quoted\"; width : 25% ", 100, 30, -1, "Quoted" },
        { "nonsense;Width:20;colour:red", 100, 30, -1, "" },
    };

    for (const auto& c : cases)
    {
        const auto column = factory::Table::parseColumn (c.line, 400);
        EXPECT_EQ (column.width, c.width) << c.line;
        EXPECT_EQ (column.minWidth, c.minWidth) << c.line;
        EXPECT_EQ (column.maxWidth, c.maxWidth) << c.line;
        EXPECT_EQ (column.name, juce::String (c.name)) << c.line;
    }
}

TEST (MultipageTable, RowTexts)
{
    // A line break separates rows and a bar separates cells; rows may differ in length, so the
    // second row has a single cell.
    const auto rows = factory::Table::parseItems ("a|b\nc");
    ASSERT_EQ (rows.size(), 2);
    EXPECT_EQ (rows[0].size(), 2);
    EXPECT_EQ (rows[0][1].toString(), "b");
    EXPECT_EQ (rows[1].size(), 1);

    // An empty value gives no rows at all, while a number counts as one line of text.
    EXPECT_EQ (factory::Table::parseItems ({}).size(), 0);
    EXPECT_EQ (factory::Table::parseItems (42).size(), 1);
    // Split at each bar this text would give three cells; the quoted part stays together, so there
    // are two.
    EXPECT_EQ (factory::Table::parseItems ("\"x|y\"|z")[0].size(), 2) << "quotes protect a bar";
    EXPECT_EQ (factory::Table::parseItems ("\"x|y\"|z")[0][0].toString(), "\"x|y\"") << "cells keep their quotes";
    EXPECT_EQ (factory::Table::parseItems ("'x|y'|z")[0].size(), 2) << "single quotes protect a bar too";
}

// Columns and items both end with a line break here, and both keep the empty line behind it.
TEST (MultipageTable, AFinalLineBreakAddsOneEmptyLine)
{
    ElementFixture f (R"({"Type": "Table", "ID": "t", "Columns": "name:Name\nname:Size\n", "Items": "a|1\nb|2\n"})");
    auto* t = f.find<factory::Table> ("t");
    ASSERT_NE (t, nullptr);

    auto& header = t->table.getHeader();
    ASSERT_EQ (header.getNumColumns (true), 3) << "one unnamed column after the final line break";
    // The header is asked by column ID, which starts at 1, so 3 is the last column and not one
    // past the end.
    EXPECT_EQ (header.getColumnName (3), "");
    ASSERT_EQ (t->getNumRows(), 3);
    // The empty line gives no cells, not one empty cell, so code that reads a cell of a row must
    // allow for none.
    EXPECT_EQ (t->getShownRow (2).size(), 0) << "the empty line is a row without cells";
}

TEST (MultipageTable, RowEventsStoreTheRow)
{
    // The first table stores rows in the default way, the second is told by its ValueMode to store
    // nothing.
    ElementFixture f (R"({"Type": "Table", "ID": "t", "Columns": "name:Name;width:60%\nname:Size;width:50",
                          "Items": "a|1\nb|2\nc|3", "Code": "{BIND::picked}"},
                         {"Type": "Table", "ID": "off", "ValueMode": "Nothing", "Items": "a"})");
    auto* t = f.find<factory::Table> ("t");
    auto* off = f.find<factory::Table> ("off");
    ASSERT_TRUE (t != nullptr && off != nullptr);
    EXPECT_EQ (t->getNumRows(), 3);
    EXPECT_EQ (t->table.getHeader().getNumColumns (true), 2);
    // The description did not give a ValueMode; the default is written into it when the element is
    // built.
    EXPECT_EQ (t->infoObject["ValueMode"].toString(), "Row");

    juce::var reported;
    // The second argument of the callback is the event object; it is kept to look at its row after
    // the call.
    f.state->bindCallback ("picked", [&] (const juce::var::NativeFunctionArgs& a) { reported = a.arguments[1]; return juce::var(); });

    t->table.selectRow (1);
    EXPECT_FALSE (f.state->globalState.hasProperty ("t")) << "without SelectOnClick a selection stores nothing";

    // Return on a row stores the row number under the table's ID and reports it, even though the
    // selected row is another one.
    t->returnKeyPressed (2);
    EXPECT_EQ ((int) f.state->getGlobalProperty ("t"), 2);
    EXPECT_EQ ((int) reported["row"], 2);

    off->returnKeyPressed (0);
    // Asks whether the property exists at all, as reading a missing one would give 0 when cast to
    // an integer and look like row 0.
    EXPECT_FALSE (f.state->globalState.hasProperty ("off"));
}

// A filter works only as a {BIND::name} whose callback is bound; in the other cases the table
// shows its rows unfiltered.
TEST (MultipageTable, AFilterCallbackDecidesWhichRowsAreShown)
{
    // The second case names a callback that nobody bound, the third a bound one without the BIND
    // form, and the fourth has no filter.
    const struct { const char* filter; juce::StringArray shown; } cases[] =
    {
        { R"("FilterFunction": "{BIND::evenRows}")", { "a", "c" } },
        { R"("FilterFunction": "{BIND::unknown}")", { "a", "b", "c", "d" } },
        { R"("FilterFunction": "evenRows")", { "a", "b", "c", "d" } },
        { R"("Text": "no filter")", { "a", "b", "c", "d" } },
    };

    for (const auto& c : cases)
    {
        const auto json = juce::String (R"({"Type": "Table", "ID": "t", "Columns": "name:Name", "Items": "a\nb\nc\nd", )") + c.filter + "}";
        const auto description = juce::JSON::parse (R"({"Children": [{"Type": "List", "Children": [)" + json + "]}]}");
        // The fixture would build the page in its constructor, before the callback could be bound,
        // so the state is made here.
        State::Ptr state (new State (description));
        juce::Array<int> asked;
        state->bindCallback ("evenRows", [&] (const juce::var::NativeFunctionArgs& a)
        {
            // Notes each index asked for. The argument is the index in "Items", as the shown rows
            // are not known yet.
            asked.add ((int) a.arguments[0]);
            return juce::var ((int) a.arguments[0] % 2 == 0);
        });

        {
            Dialog dialog (description, *state);
            dialog.refreshCurrentPage();
            auto* t = dynamic_cast<factory::Table*> (dialog.findPageBaseForID ("t"));
            ASSERT_NE (t, nullptr) << c.filter;

            juce::StringArray shown;

            for (int row = 0; row < t->getNumRows(); ++row)
                shown.add (t->getShownRow (row)[0].toString());

            EXPECT_EQ (shown, c.shown) << c.filter;

            if (c.shown.size() == 2)
            {
                // Compared after the shown rows were read, so the exact list also shows that
                // reading rows does not ask the filter again.
                EXPECT_EQ (asked, juce::Array<int> ({ 0, 1, 2, 3 })) << "every row is asked, in order";
                // The shown rows are a and c: shown row 1 is c, which has index 2 in "Items". A
                // row past the end gives -1.
                EXPECT_EQ (t->getOriginalRow (1), 2);
                EXPECT_EQ (t->getOriginalRow (2), -1);

                t->returnKeyPressed (1);
                EXPECT_EQ ((int) state->getGlobalProperty ("t"), 1) << "the row number counts the shown rows";
            }
        }

        state->shutDown();
    }
}

// Each way to cause an event must give exactly one call, with the table's ID and an object that
// describes the event.
TEST (MultipageTable, EventsReachTheCallbackAsObjects)
{
    // "odd" shows only the rows of "Items" with an odd index: b and d.
    ElementFixture f (R"({"Type": "Table", "ID": "t", "Columns": "name:Name\nname:Size", "Items": "a|1\nb|2\nc|3\nd|4",
                          "SelectOnClick": true, "FilterFunction": "{BIND::odd}", "Code": "{BIND::event}{ignored}"},
                         {"Type": "Table", "ID": "plain", "Columns": "name:Name", "Items": "a\nb\nc", "Code": "{BIND::event}"})");
    // Bound after the fixture's first build, which therefore showed the rows unfiltered; the
    // rebuild in the next line applies the filter.
    f.state->bindCallback ("odd", [] (const juce::var::NativeFunctionArgs& a) { return juce::var ((int) a.arguments[0] % 2 == 1); });
    f.dialog->refreshCurrentPage();

    // Looked up after the rebuild, as pointers taken before it could belong to elements that no
    // longer exist.
    auto* t = f.find<factory::Table> ("t");
    auto* plain = f.find<factory::Table> ("plain");
    ASSERT_TRUE (t != nullptr && plain != nullptr);
    ASSERT_EQ (t->getNumRows(), 2);

    juce::Array<juce::var> calls;
    f.state->bindCallback ("event", [&] (const juce::var::NativeFunctionArgs& a)
    {
        EXPECT_EQ (a.thisObject.getDynamicObject(), f.state->globalState.getDynamicObject()) << "called on the state's values";
        // The ID and the event are stored as a pair, so calls[0][0] is the ID and calls[0][1] the
        // event object.
        calls.add (juce::var (juce::Array<juce::var> { a.arguments[0], a.arguments[1] }));
        return juce::var();
    });

    // The table's handlers take a mouse event, but the row and the column are passed to them
    // separately, so its position can stay empty.
    const auto mouse = [] (factory::Table& table)
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &table.table, &table.table, juce::Time(), {}, juce::Time(), 1, false);
    };

    // The shown rows 0 and 1 are b and d, with the original indices 1 and 3. Events without a
    // column report -1. The cases run in order on the same tables: the background click reports
    // "select" with row -1 because an earlier case selected a row.
    const struct
    {
        const char* what;
        std::function<void()> act;
        const char* id;
        const char* eventType;
        int row, originalRow, column;
        int stored;
    } cases[] =
    {
        { "select the first shown row", [&] { t->table.selectRow (0); }, "t", "select", 0, 1, -1, 0 },
        { "click in the second column", [&] { t->cellClicked (1, 2, mouse (*t)); }, "t", "click", 1, 3, 2, 1 },
        { "double click", [&] { t->cellDoubleClicked (0, 1, mouse (*t)); }, "t", "dblclick", 0, 1, 1, 0 },
        { "Return", [&] { t->returnKeyPressed (1); }, "t", "keydown", 1, 3, -1, 1 },
        { "click the background", [&] { t->backgroundClicked (mouse (*t)); }, "t", "select", -1, 0, -1, -1 },
        { "Return without a filter", [&] { plain->returnKeyPressed (2); }, "plain", "keydown", 2, 2, -1, 2 },
    };

    for (const auto& c : cases)
    {
        calls.clear();
        c.act();
        // Asserted, because the lines below read calls[0]. It also catches an action that reports
        // twice, such as a click that sends a select as well.
        ASSERT_EQ (calls.size(), 1) << c.what;

        const auto id = calls[0][0];
        const auto event = calls[0][1];
        EXPECT_EQ (id.toString(), c.id) << c.what;
        EXPECT_EQ (event["eventType"].toString(), c.eventType) << c.what;
        EXPECT_EQ ((int) event["row"], c.row) << c.what;
        EXPECT_EQ ((int) event["originalRow"], c.originalRow) << c.what;
        EXPECT_EQ ((int) event["column"], c.column) << c.what;
        // The event's type is its first property, which fixes the order for code that lists or
        // prints the properties.
        EXPECT_EQ (event.getDynamicObject()->getProperties().getName (0).toString(), "eventType") << c.what;
        EXPECT_EQ ((int) f.state->getGlobalProperty (c.id), c.stored) << c.what;
    }

    calls.clear();
    // The earlier background click already cleared the selection, so this one changes nothing.
    t->backgroundClicked (mouse (*t));
    EXPECT_TRUE (calls.isEmpty()) << "clicking the background with nothing selected reports nothing";
}

TEST (MultipageTable, CellsAreComponentsThatSelectTheirRow)
{
    // Row 1 is the stored one, and its text has two cells for three columns, which the cell checks
    // below make use of.
    const auto description = juce::JSON::parse (R"({"GlobalState": {"t": 1}, "Children": [{"Type": "List", "Children": [
        {"Type": "Table", "ID": "t", "Columns": "name:Name\nname:Size\nname:Format", "Items": "a|1|x\nb|2\nc|3|z",
         "Code": "{BIND::event}"}]}]})");
    State::Ptr state (new State (description));

    {
        Dialog dialog (description, *state);
        dialog.loadStyleFromLayoutData();
        dialog.refreshCurrentPage();

        auto* t = dynamic_cast<factory::Table*> (dialog.findPageBaseForID ("t"));
        ASSERT_NE (t, nullptr);

        juce::var lastEvent;
        state->bindCallback ("event", [&] (const juce::var::NativeFunctionArgs& a) { lastEvent = a.arguments[1]; return juce::var(); });

        // Looks the cell up anew on each use, by column ID and row; null when the table has no
        // such component.
        const auto cellAt = [&] (int columnId, int row) { return dynamic_cast<factory::Table::CellComponent*> (t->table.getCellComponent (columnId, row)); };

        // Column IDs start at 1 and column indices at 0, so ID 3 has the index 2. Just the outer
        // columns carry the first and last marks. The missing third cell of row 1 still has a
        // component, with an empty text.
        const struct { int columnId, row; const char* text; bool first, last; } cells[] =
        {
            { 1, 0, "a", true, false },
            { 2, 0, "1", false, false },
            { 3, 0, "x", false, true },
            { 3, 1, "", false, true },      // a row with fewer cells
        };

        for (const auto& c : cells)
        {
            auto* cell = cellAt (c.columnId, c.row);
            ASSERT_NE (cell, nullptr) << c.columnId << "/" << c.row;
            EXPECT_EQ (cell->getText(), c.text) << c.columnId << "/" << c.row;
            EXPECT_EQ (cell->getColumnIndex(), c.columnId - 1);
            EXPECT_EQ ((bool) cell->getProperties()["first-child"], c.first) << c.columnId << "/" << c.row;
            EXPECT_EQ ((bool) cell->getProperties()["last-child"], c.last) << c.columnId << "/" << c.row;
        }

        // getRowState combines several states as bits, so the checks mask out this one instead of
        // comparing the whole number.
        const auto checked = (int) simple_css::PseudoClassType::Checked;
        EXPECT_EQ (t->getRowState (1) & checked, checked) << "the stored row";
        EXPECT_EQ (t->getRowState (0) & checked, 0);

        auto* cell = cellAt (1, 2);
        ASSERT_NE (cell, nullptr);
        // The press position equals the current position, so the release counts as a click and not
        // as a drag.
        const juce::MouseEvent click (juce::Desktop::getInstance().getMainMouseSource(), { 2.0f, 2.0f }, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                      cell, cell, juce::Time(), { 2.0f, 2.0f }, juce::Time(), 1, false);
        cell->mouseDown (click);
        cell->mouseUp (click);
        EXPECT_TRUE (t->table.isRowSelected (2)) << "a click on a cell selects its row";
        EXPECT_EQ (lastEvent["eventType"].toString(), "select");

        cell->mouseDoubleClick (click);
        EXPECT_EQ (lastEvent["eventType"].toString(), "dblclick");
        EXPECT_EQ ((int) lastEvent["column"], 0) << "a cell reports its column index";
        // This table has no SelectOnClick, so the selection by the first click stored nothing; the
        // double click replaced the old value 1.
        EXPECT_EQ ((int) state->getGlobalProperty ("t"), 2);
        // The checked state follows the stored value, which now names row 2.
        EXPECT_EQ (t->getRowState (2) & checked, checked);
    }

    state->shutDown();
}

// Selecting rows while a page is built must not look like a user's action: no events, and no
// change of the stored row.
TEST (MultipageTable, BuildingThePageSendsNoEvent)
{
    // The first table has a stored row and stores on selection, so a stray selection would
    // overwrite it. The second has a filter and is used for the remembered row.
    const auto description = juce::JSON::parse (R"({"GlobalState": {"t": 1}, "Children": [{"Type": "List", "Children": [
        {"Type": "Table", "ID": "t", "Columns": "name:Name", "Items": "a\nb\nc\nd", "SelectOnClick": true,
         "Code": "{BIND::event}"},
        {"Type": "Table", "ID": "even", "Columns": "name:Name", "Items": "a\nb\nc\nd", "FilterFunction": "{BIND::even}",
         "Code": "{BIND::event}"}]}]})");
    State::Ptr state (new State (description));
    juce::StringArray events;
    // Bound before the dialog exists, so that events sent during the very first build would be
    // recorded too.
    state->bindCallback ("event", [&] (const juce::var::NativeFunctionArgs& a)
    {
        // One text per event, such as "even:select:1" for the ID, the type and the row.
        events.add (a.arguments[0].toString() + ":" + a.arguments[1]["eventType"].toString() + ":" + a.arguments[1]["row"].toString());
        return juce::var();
    });
    state->bindCallback ("even", [] (const juce::var::NativeFunctionArgs& a) { return juce::var ((int) a.arguments[0] % 2 == 0); });

    {
        Dialog dialog (description, *state);

        // Built twice, with the pending messages dispatched each time, so that an event that is
        // sent late or only on a rebuild is found as well.
        for (int build = 0; build < 2; ++build)
        {
            dialog.refreshCurrentPage();
            kobu::test::dispatchPendingMessages();
        }

        EXPECT_TRUE (events.isEmpty()) << events.joinIntoString (", ");
        EXPECT_EQ ((int) state->getGlobalProperty ("t"), 1) << "the stored row stays";

        auto* t = dynamic_cast<factory::Table*> (dialog.findPageBaseForID ("t"));
        auto* even = dynamic_cast<factory::Table*> (dialog.findPageBaseForID ("even"));
        ASSERT_TRUE (t != nullptr && even != nullptr);
        const auto checked = (int) simple_css::PseudoClassType::Checked;
        EXPECT_EQ (t->getRowState (1) & checked, checked) << "the stored row is drawn checked";
        // The checked look comes from the stored value alone; the table's selection is separate
        // from it.
        EXPECT_EQ (t->table.getNumSelectedRows(), 0) << "but not selected";

        // A cleared selection of a filtered table remembers its first row: the next build
        // selects it again, still without an event.
        even->table.selectRow (1);
        even->table.deselectAllRows();
        // Both changes are reported, the cleared selection as row -1.
        EXPECT_EQ (events, juce::StringArray ({ "even:select:1", "even:select:-1" }));
        EXPECT_EQ (even->rememberedRow, 0);

        events.clear();
        // Runs the element's build step again on the same table, so the remembered row is still
        // there to be used.
        even->postInit();
        kobu::test::dispatchPendingMessages();
        EXPECT_TRUE (events.isEmpty()) << events.joinIntoString (", ");
        EXPECT_TRUE (even->table.isRowSelected (0));
        EXPECT_EQ (even->table.getNumSelectedRows(), 1);

        // A user's selection is reported as before, and forgets the remembered row.
        even->table.selectRow (1);
        EXPECT_EQ (events, juce::StringArray ({ "even:select:1" }));
        // -1 stands for no remembered row, so a later build has none to select again.
        EXPECT_EQ (even->rememberedRow, -1);
    }

    state->shutDown();
}

// The repainter remembers the component last under the mouse. The moves are passed to it directly,
// so no window is needed.
TEST (MultipageTable, TheRepainterFollowsTheComponentUnderTheMouse)
{
    ElementFixture f (R"({"Type": "Table", "ID": "t", "Columns": "name:Name", "Items": "a\nb\nc"})");
    auto* t = f.find<factory::Table> ("t");
    ASSERT_NE (t, nullptr);

    auto* first = t->table.getCellComponent (1, 0);
    auto* second = t->table.getCellComponent (1, 1);
    ASSERT_TRUE (first != nullptr && second != nullptr);

    // Sends a move whose event component is the given one, which is what the repainter goes by.
    const auto moveOver = [&] (juce::Component* c)
    {
        const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), { 2.0f, 2.0f }, {}, 0.0f, 0.0f, 0.0f, 0.0f,
                                  0.0f, c, c, juce::Time(), {}, juce::Time(), 0, false);
        t->repainter.mouseMove (e);
    };

    EXPECT_EQ (t->repainter.getLastComponent(), nullptr);
    moveOver (first);
    EXPECT_EQ (t->repainter.getLastComponent(), first);
    moveOver (first);
    EXPECT_EQ (t->repainter.getLastComponent(), first) << "a move on the same component changes nothing";
    moveOver (second);
    EXPECT_EQ (t->repainter.getLastComponent(), second);

    // A component that is gone is forgotten, not repainted.
    {
        // Destroyed at the end of this block while it is still the last component, so a plain
        // pointer to it would dangle.
        juce::Component passing;
        moveOver (&passing);
    }

    EXPECT_EQ (t->repainter.getLastComponent(), nullptr);
    // After forgetting a component the repainter follows the next move as before.
    moveOver (first);
    EXPECT_EQ (t->repainter.getLastComponent(), first);
}

// Uses a real window and moves the real pointer, since the hover state depends on where the mouse
// is on the screen.
TEST (MultipageTable, TheRowUnderTheMousePointerIsDrawnHovered)
{
    // Ends the test as skipped where no window can be opened, before any dialog is made.
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty()
        || juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display: run under Xvfb (xvfb-run) to open the window";

    // Plain black and red backgrounds, so that a single pixel tells whether the hover rule was
    // applied.
    const auto description = juce::JSON::parse (R"({"LayoutData": {"Style": "tr { background: #000000; } tr:hover { background: #ff0000; }"},
        "Children": [{"Type": "List", "Children": [{"Type": "Table", "ID": "t", "Columns": "name:Name", "Items": "a\nb\nc"}]}]})");
    State::Ptr state (new State (description));

    {
        Dialog dialog (description, *state);
        dialog.loadStyleFromLayoutData();
        dialog.refreshCurrentPage();

        auto* t = dynamic_cast<factory::Table*> (dialog.findPageBaseForID ("t"));
        ASSERT_NE (t, nullptr);

        // In the screen's lower left corner, away from the other tests' windows on a shared display.
        const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
        dialog.setBounds (screen.getX() + 20, screen.getBottom() - dialog.getHeight() - 20, dialog.getWidth(), dialog.getHeight());
        dialog.addToDesktop (0);
        dialog.setVisible (true);
        dialog.toFront (false);
        // A window system may show the window with a delay, and moving the pointer over it before
        // that would not reach the table.
        ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the window to show", [&] { return dialog.isShowing() && dialog.getPeer() != nullptr; }));

        // Paints just the background of a row into an image of its own, unselected, and gives the
        // colour of a pixel in the middle.
        const auto rowColour = [t] (int row)
        {
            juce::Image image (juce::Image::ARGB, 20, 10, true);
            {
                // The graphics context ends with this block, so the drawing is complete when the
                // pixel is read.
                juce::Graphics g (image);
                t->paintRowBackground (g, row, 20, 10, false);
            }
            return image.getPixelAt (10, 5);
        };

        auto mouse = juce::Desktop::getInstance().getMainMouseSource();
        const auto hover = (int) simple_css::PseudoClassType::Hover;

        // Two rows one after the other show that the hover moves along; row 0 is never pointed at
        // and serves as the comparison.
        for (const int row : { 1, 2 })
        {
            auto* cell = t->table.getCellComponent (1, row);
            ASSERT_NE (cell, nullptr);

            // Checked while the pointer is there: another test on the same display may move it.
            EXPECT_TRUE (kobu::test::runMessageLoopUntil ("row " + std::to_string (row) + " drawn hovered under the mouse", [&]
            {
                mouse.setScreenPosition (cell->localPointToGlobal (juce::Point<int> (5, cell->getHeight() / 2)).toFloat());

                // The conditions must hold together in one pass: the repainter's component, the
                // row under the mouse, the state bits and the painted colours.
                return t->repainter.getLastComponent() == cell      // the moves over nested components reach it
                    && t->getRowUnderMouse() == row
                    && (t->getRowState (row) & hover) == hover
                    && (t->getRowState (0) & hover) == 0
                    && rowColour (row) == juce::Colour (0xffff0000)
                    && rowColour (0) == juce::Colour (0xff000000);
            }));
        }

        // Closes the window while the dialog is still whole, before the block destroys it.
        dialog.removeFromDesktop();
    }

    state->shutDown();
}

// Uses a header height from the style sheet as the sign of whether the header was styled.
TEST (MultipageTable, TheHeaderIsStyledWhenThePageIsBuilt)
{
    const auto description = juce::JSON::parse (R"({"LayoutData": {"Style": "th { height: 48px; }"},
        "Children": [{"Type": "List", "Children": [{"Type": "Table", "ID": "t", "Columns": "name:Name\nname:Size", "Items": "a|1"}]}]})");
    State::Ptr state (new State (description));

    {
        Dialog dialog (description, *state);
        dialog.loadStyleFromLayoutData();
        dialog.refreshCurrentPage();

        auto* t = dynamic_cast<factory::Table*> (dialog.findPageBaseForID ("t"));
        ASSERT_NE (t, nullptr);
        auto& header = t->table.getHeader();
        EXPECT_EQ (t->table.getHeaderHeight(), 48) << "the header's sheet applies before anything is painted";

        // Every build lets the header's next paint style it again, also in an unchanged state.
        kobu::test::paintIntoImage (header);
        // Overwrites the height by hand, so that 48 can come back only if the header is styled
        // again.
        t->table.setHeaderHeight (32);
        t->postInit();
        kobu::test::paintIntoImage (header);
        EXPECT_EQ (t->table.getHeaderHeight(), 48);

        // The same change without postInit: the paint that follows leaves the 32 in place.
        t->table.setHeaderHeight (32);
        kobu::test::paintIntoImage (header);
        EXPECT_EQ (t->table.getHeaderHeight(), 32) << "without a new build an unchanged state is not styled again";
    }

    state->shutDown();
}

} // namespace kobu::multipage::test

namespace kobu::multipage::test
{

TEST (MultipageTagList, SelectionInItemOrder)
{
    // Items come as an array or as a text with one item per line. Both give a, b and c: quotes
    // around an item are removed, and the empty line in the text makes no button.
    for (const auto* items : { R"(["a", "\"b\"", "c"])", R"("a\n\n'b'\nc")" })
    {
        ElementFixture f (juce::String (R"({"Type": "TagList", "ID": "tags", "Items": )") + items + "}");
        // Stored without quotes, which matches the second item because its quotes are removed as
        // well.
        f.state->setGlobalProperty ("tags", juce::Array<juce::var> { "b" });
        f.dialog->refreshCurrentPage();

        auto* tags = f.find<factory::TagList> ("tags");
        ASSERT_NE (tags, nullptr);
        ASSERT_EQ (tags->buttons.size(), 3) << items;
        EXPECT_EQ (tags->buttons[1]->getButtonText(), "b");
        EXPECT_FALSE (tags->buttons[0]->getToggleState());
        EXPECT_TRUE (tags->buttons[1]->getToggleState());

        // Clicking a, then c: the value keeps the order of the items.
        for (const int i : { 0, 2 })
        {
            // triggerClick delivers the click through a message, so the button changes when the
            // pending messages are dispatched.
            tags->buttons[i]->triggerClick();
            kobu::test::dispatchPendingMessages();
        }

        const auto value = f.state->getGlobalProperty ("tags");
        ASSERT_TRUE (value.isArray());
        // b was on from the start and a was clicked later, yet a comes first in the value. Order
        // of clicking would have given b, a, c.
        ASSERT_EQ (value.size(), 3) << items;
        EXPECT_EQ (value[0].toString(), "a");
        EXPECT_EQ (value[2].toString(), "c");
    }
}

TEST (MultipageTagList, AllOffIsAnEmptyArrayAndNumbersMatchTexts)
{
    ElementFixture f (R"({"Type": "TagList", "ID": "tags", "Items": ["1", "2"]})");
    // The integer 2, while the items are texts; the comparison goes by the text.
    f.state->setGlobalProperty ("tags", juce::Array<juce::var> { 2 });
    f.dialog->refreshCurrentPage();

    auto* tags = f.find<factory::TagList> ("tags");
    ASSERT_NE (tags, nullptr);
    ASSERT_EQ (tags->buttons.size(), 2);
    EXPECT_TRUE (tags->buttons[1]->getToggleState()) << "the number 2 matches the item 2";

    tags->buttons[1]->triggerClick();
    kobu::test::dispatchPendingMessages();
    const auto value = f.state->getGlobalProperty ("tags");
    // Switching off the last button stores an array without entries, not an unset value, so
    // readers can rely on an array after a click.
    EXPECT_TRUE (value.isArray());
    EXPECT_EQ (value.size(), 0);
}

TEST (MultipageTagList, EqualItemsSwitchTogetherAndATextValueIsReplacedByAnArray)
{
    // Two buttons with the same text are both on when it is stored, and both count when on.
    {
        ElementFixture f (R"({"Type": "TagList", "ID": "tags", "Items": ["x", "y", "x"]})");
        // One stored "x" switches on both buttons with this text, as the value holds texts and not
        // positions.
        f.state->setGlobalProperty ("tags", juce::Array<juce::var> { "x" });
        f.dialog->refreshCurrentPage();

        auto* tags = f.find<factory::TagList> ("tags");
        ASSERT_NE (tags, nullptr);
        ASSERT_EQ (tags->buttons.size(), 3);
        EXPECT_TRUE (tags->buttons[0]->getToggleState());
        EXPECT_FALSE (tags->buttons[1]->getToggleState());
        EXPECT_TRUE (tags->buttons[2]->getToggleState());

        tags->buttons[1]->triggerClick();
        kobu::test::dispatchPendingMessages();
        // Each button that is on adds its text, so x appears twice although it was stored once
        // before the click.
        EXPECT_EQ (juce::JSON::toString (f.state->getGlobalProperty ("tags"), true), R"(["x", "y", "x"])");
    }

    // A stored text is no selection: nothing is on, and the first click stores an array.
    ElementFixture f (R"({"Type": "TagList", "ID": "tags", "Items": "a\nb"})");
    // The text equals the first item, so a comparison that took it for a selection would switch
    // that button on.
    f.state->setGlobalProperty ("tags", "a");
    f.dialog->refreshCurrentPage();

    auto* tags = f.find<factory::TagList> ("tags");
    ASSERT_NE (tags, nullptr);
    ASSERT_EQ (tags->buttons.size(), 2);
    EXPECT_FALSE (tags->buttons[0]->getToggleState());
    EXPECT_FALSE (tags->buttons[1]->getToggleState());

    tags->buttons[1]->triggerClick();
    kobu::test::dispatchPendingMessages();
    const auto value = f.state->getGlobalProperty ("tags");
    ASSERT_TRUE (value.isArray());
    // The old text "a" is replaced and not merged: the array holds only the item just clicked.
    EXPECT_EQ (juce::JSON::toString (value, true), R"(["b"])");
}

} // namespace kobu::multipage::test
