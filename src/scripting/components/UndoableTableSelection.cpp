/*
 * Looks the model up again on each call and reports the cell to it as an event.
 */
#include "scripting/components/UndoableTableSelection.h"

namespace kobu
{

UndoableTableSelection::UndoableTableSelection (ModelFinder finder, int oc, int orow, int nc, int nrow)
    : oldColumn (oc), oldRow (orow), newColumn (nc), newRow (nrow), findModel (std::move (finder))
{
}

bool UndoableTableSelection::perform()
{
    auto* model = findModel != nullptr ? findModel() : nullptr;

    if (model == nullptr)
        return false;

    // Column 0 goes out as id 1; the row is sent unshifted.
    model->sendCallback (newRow, newColumn + 1, true, ScriptTableListModel::EventType::SetValue);
    return true;
}

bool UndoableTableSelection::undo()
{
    auto* model = findModel != nullptr ? findModel() : nullptr;

    // Only the pair (-1, -1) blocks the undo.
    if (model == nullptr || (oldColumn == -1 && oldRow == -1))
        return false;

    model->sendCallback (oldRow, oldColumn + 1, true, ScriptTableListModel::EventType::Undo);
    return true;
}

} // namespace kobu
