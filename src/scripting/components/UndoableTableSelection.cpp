#include "scripting/components/UndoableTableSelection.h"

#include "scripting/components/ScriptedViewport.h"

namespace kobu
{

UndoableTableSelection::UndoableTableSelection (ScriptedViewport& v, int oc, int orow, int nc, int nrow)
    : oldColumn (oc), oldRow (orow), newColumn (nc), newRow (nrow), viewport (&v)
{
}

bool UndoableTableSelection::perform()
{
    auto* v = viewport.get();
    auto* model = v != nullptr ? v->getTableModel() : nullptr;

    if (model == nullptr)
        return false;

    model->sendCallback (newRow, newColumn + 1, true, ScriptTableListModel::EventType::SetValue);
    return true;
}

bool UndoableTableSelection::undo()
{
    auto* v = viewport.get();
    auto* model = v != nullptr ? v->getTableModel() : nullptr;

    if (model == nullptr || (oldColumn == -1 && oldRow == -1))
        return false;

    model->sendCallback (oldRow, oldColumn + 1, true, ScriptTableListModel::EventType::Undo);
    return true;
}

} // namespace kobu
