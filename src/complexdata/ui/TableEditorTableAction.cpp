/*
 * Carries out and reverts one edit on the editor's points. perform() and undo() both end in
 * apply(), which calls the same editor functions with either the new or the old position and
 * curve.
 */
#include "complexdata/ui/TableEditorTableAction.h"

namespace kobu
{

TableEditor::TableAction::TableAction (TableEditor& e, Kind k, int pointIndex, int newX, int newY, int previousX, int previousY,
                                       float newCurve, float previousCurve)
    : editor (&e), kind (k), index (pointIndex), x (newX), y (newY), oldX (previousX), oldY (previousY),
      curve (newCurve), oldCurve (previousCurve)
{
}

bool TableEditor::TableAction::apply (bool undoing)
{
    auto* e = dynamic_cast<TableEditor*> (editor.get());

    if (e == nullptr)
        return false;

    switch (kind)
    {
        // An added or deleted point is found again by its position, not by its index; only a drag
        // relies on the index.
        case Add:    undoing ? deletePointAt (*e, x, y) : e->createDragPoint (x, y, false, false, false, curve); break;
        case Delete: undoing ? e->createDragPoint (oldX, oldY, false, false, false, oldCurve) : deletePointAt (*e, oldX, oldY); break;
        case Drag:   undoing ? e->moveDragPoint (index, oldX, oldY, false) : e->moveDragPoint (index, x, y, false); break;
        case Curve:  e->changeCurve (x, y, false, undoing ? oldCurve : curve); break;
    }

    // These two only change the set of points, so the table, the curve and the display are brought
    // up to date here.
    if (kind == Add || kind == Delete)
    {
        e->updateTable (false);
        e->rebuildCurve();
        e->repaint();
    }

    return true;
}

void TableEditor::TableAction::deletePointAt (TableEditor& e, int px, int py)
{
    if (const int hit = e.findDragPointAt ({ px, py }); hit != -1)
        e.removeDragPoint (hit);
}

} // namespace kobu
