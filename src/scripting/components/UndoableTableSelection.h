#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include "scripting/components/ScriptTableListModel.h"

#include <functional>

namespace kobu
{

/** A selection of a cell of a script table through the viewport's value, which the script
    undo manager (the main controller's control undo manager) can take back.

    Performing sends the table callback a "SetValue" event for the new cell, undoing an "Undo"
    event for the cell selected before (columns are zero-based here, the events carry column
    ids). Nothing is undone when there was no cell before (-1, -1). The action finds the table's
    model each time through the function it is handed (the viewport's model, which the viewport
    answers while it lives): once that answers null, both do nothing and report failure.
*/
class UndoableTableSelection : public juce::UndoableAction
{
public:
    /** Answers the model of the table, or null when there is none any more. */
    using ModelFinder = std::function<ScriptTableListModel*()>;

    UndoableTableSelection (ModelFinder findModel, int oldColumn, int oldRow, int newColumn, int newRow);

    bool perform() override;
    bool undo() override;

private:
    const int oldColumn, oldRow, newColumn, newRow;
    ModelFinder findModel;

    JUCE_DECLARE_NON_COPYABLE (UndoableTableSelection)
};

} // namespace kobu
