// Script tables edited on the script thread while their widgets paint on the message thread:
// the rows of a viewport table (sorted by a column, so that every new set of rows is sorted
// again on the script side, and also sorted and edited from the table meanwhile) and the
// points of a curve table. Every painting sees a whole set
// of rows or points, the widgets end with the last edit, and ThreadSanitizer finds no race.

#include "WrapperTestHelpers.h"

#include "scripting/components/ScriptTable.h"
#include "scripting/components/ScriptedViewport.h"
#include "scripting/components/ui/TableWrapper.h"
#include "scripting/components/ui/ViewportWrapper.h"

#include <thread>

namespace kobu::test
{

using ScriptCreatedComponentWrappers::TableWrapper;
using ScriptCreatedComponentWrappers::ViewportWrapper;

class ScriptTableEditingStressTest : public WrapperTest
{
protected:
    /** Runs the statements of each round on a thread of its own, as the script thread runs
        callbacks, while this thread paints the interface, delivers its messages and, between
        paintings, does what the user does (given the number of the painting).
    */
    void editWhilePainting (int numRounds, const std::function<juce::String (int)>& statementsOfRound,
                            const std::function<void (int)>& userAction = {})
    {
        std::atomic<int> done { 0 };
        std::atomic<bool> failed { false };

        std::thread scriptSide ([&]
        {
            for (int round = 0; round < numRounds; ++round)
            {
                if (! run (statementsOfRound (round)).wasOk())
                    failed = true;

                done = round + 1;
                std::this_thread::yield();
            }
        });

        for (int painting = 0; done.load() < numRounds; ++painting)
        {
            paintAtScale (*shown, 1.0f);
            dispatchPendingMessages();

            if (userAction)
                userAction (painting);
        }

        scriptSide.join();
        EXPECT_FALSE (failed.load());

        dispatchPendingMessages();
        deliverPropertyChanges();
        paintAtScale (*shown, 1.0f);
    }
};

TEST_F (ScriptTableEditingStressTest, ViewportRowsChangeWhileTheTablePaints)
{
    constexpr int numRounds = 150;

    build ("const var V = Content.addViewport(\"V\", 0, 0);\nV.set(\"width\", 300);\nV.set(\"height\", 200);\n"
           "V.setTableMode({\"Sortable\": true});\n"
           "V.setTableColumns([{\"ID\": \"Name\"}, {\"ID\": \"Level\", \"Type\": \"Slider\"}, {\"ID\": \"On\", \"Type\": \"Button\", \"Toggle\": true}]);\n"
           "inline function makeRows(round) {\n"
           "    local rows = [];\n"
           "    for (i = 0; i < 5 + round % 20; i++) rows.push({\"Name\": \"Row \" + ((i * 7 + round) % 23), \"Level\": (i % 10) / 10.0, \"On\": i % 2 == 0});\n"
           "    return rows;\n"
           "}\n"
           "V.setTableRowData(makeRows(0));\n");

    auto* w = wrapperOf<ViewportWrapper> ("V");
    ASSERT_NE (w, nullptr);
    auto* table = w->getTable();
    ASSERT_NE (table, nullptr);

    // Sorted from the header: each new set of rows is sorted again where it arrives.
    auto* listBoxModel = w->getTableModel();
    ASSERT_NE (listBoxModel, nullptr);
    listBoxModel->sortOrderChanged (1, true);

    editWhilePainting (numRounds, [] (int round) { return "V.setTableRowData(makeRows(" + juce::String (round) + "));"; });

    const int lastCount = 5 + (numRounds - 1) % 20;
    ASSERT_TRUE (runMessageLoopUntil ("the last rows shown", [table, expected = lastCount] { return table->getNumRows() == expected; }));

    auto* viewport = dynamic_cast<ScriptingApi::Content::ScriptedViewport*> (component ("V"));
    ASSERT_NE (viewport, nullptr);
    auto* model = viewport->getTableModel();
    ASSERT_NE (model, nullptr);

    for (int row = 1; row < lastCount; ++row)
        EXPECT_LE (ScriptTableListModel::compareByDefault (model->getCellValue (row - 1, 0), model->getCellValue (row, 0)), 0) << row;
}

TEST_F (ScriptTableEditingStressTest, ViewportRowsAreSortedAndEditedFromTheTableWhileTheScriptSetsNewOnes)
{
    constexpr int numRounds = 150;

    build ("const var V = Content.addViewport(\"V\", 0, 0);\nV.set(\"width\", 300);\nV.set(\"height\", 200);\n"
           "V.setTableMode({\"Sortable\": true});\n"
           "V.setTableColumns([{\"ID\": \"Name\"}, {\"ID\": \"Level\", \"Type\": \"Slider\"}]);\n"
           "inline function makeRows(round) {\n"
           "    local rows = [];\n"
           "    for (i = 0; i < 5 + round % 20; i++) rows.push({\"Name\": \"Row \" + ((i * 7 + round) % 23), \"Level\": (i % 10) / 10.0});\n"
           "    return rows;\n"
           "}\n"
           "V.setTableRowData(makeRows(0));\n");

    auto* viewport = dynamic_cast<ScriptingApi::Content::ScriptedViewport*> (component ("V"));
    ASSERT_NE (viewport, nullptr);
    auto* model = viewport->getTableModel();
    ASSERT_NE (model, nullptr);

    // The user sorts by the name, each way in turn, and moves the slider of the first row,
    // while the script thread sets new rows (and sorts them where they arrive).
    editWhilePainting (numRounds,
                       [] (int round) { return "V.setTableRowData(makeRows(" + juce::String (round) + "));"; },
                       [model] (int painting)
                       {
                           model->sortOrderChanged (1, painting % 2 == 0);
                           model->setCellValue (0, 1, (painting % 10) / 10.0);
                       });

    model->sortOrderChanged (1, true);

    // The last rows, each once, in the order of their names.
    const int lastRound = numRounds - 1;
    juce::StringArray expected, shownNames;

    for (int i = 0; i < 5 + lastRound % 20; ++i)
        expected.add ("Row " + juce::String ((i * 7 + lastRound) % 23));

    for (int row = 0; row < model->getNumRows(); ++row)
        shownNames.add (model->getCellValue (row, 0).toString());

    expected.sort (false);
    EXPECT_EQ (shownNames.joinIntoString (", "), expected.joinIntoString (", "));
}

TEST_F (ScriptTableEditingStressTest, CurvePointsChangeWhileTheEditorPaints)
{
    constexpr int numRounds = 200;

    build ("const var T = Content.addTable(\"T\", 0, 0);\nT.set(\"width\", 300);\nT.set(\"height\", 150);\n");

    auto* editor = widgetOf<TableWrapper> ("T", &TableWrapper::getTableEditor);
    ASSERT_NE (editor, nullptr);

    editWhilePainting (numRounds, [] (int round)
    {
        const auto x = juce::String (0.1 + 0.8 * (round % 17) / 17.0);
        return round % 5 == 4 ? juce::String ("T.reset();")
                              : "T.addTablePoint(" + x + ", 0.5); T.setTablePoint(0, 0.0, " + juce::String ((round % 10) / 10.0) + ", 0.5);";
    });

    // The last round (199) reset the table: the straight line again.
    auto* t = dynamic_cast<ScriptingApi::Content::ScriptTable*> (component ("T"));
    ASSERT_NE (t, nullptr);
    EXPECT_EQ (t->getTable()->getGraphPoints().size(), 2);
    EXPECT_NEAR (t->getTableValue (0.5), 0.5f, 0.01f);
}

} // namespace kobu::test
