#pragma once

#include "complexdata/ui/TableEditor.h"

namespace kobu
{

/** One edit of the editor's points: a point added, a point moved or a curve bent (a
    deletion has no action: it is not undoable). Positions are editor pixels. It refers to the
    editor weakly and does nothing (and fails) once the editor is gone.
*/
struct TableEditor::TableAction : public juce::UndoableAction
{
    enum Kind { Add = 0, Delete, Drag, Curve };

    TableAction (TableEditor& e, Kind k, int pointIndex, int newX, int newY, int previousX, int previousY,
                 float newCurve, float previousCurve);

    bool perform() override     { return apply (false); }
    bool undo() override        { return apply (true); }

    bool apply (bool undoing);

    /** Removes the point whose component lies at the position (an edge point stays). */
    static void deletePointAt (TableEditor& e, int px, int py);

    juce::WeakReference<juce::Component> editor;
    int kind;
    int index;
    int x, y, oldX, oldY;
    float curve, oldCurve;
};

} // namespace kobu
