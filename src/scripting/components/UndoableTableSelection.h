#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include "scripting/components/ScriptingApiContent.h"

namespace kobu
{

/** A selection of a cell of a script table through the viewport's value, which the script
    undo manager (the main controller's control undo manager) can take back.

    Performing sends the table callback a "SetValue" event for the new cell, undoing an "Undo"
    event for the cell selected before (columns are zero-based here, the events carry column
    ids). Nothing is undone when there was no cell before (-1, -1). The viewport is held
    weakly: once it is gone, both do nothing and report failure.
*/
class UndoableTableSelection : public juce::UndoableAction
{
public:
    using ScriptedViewport = ScriptingApi::Content::ScriptedViewport;

    UndoableTableSelection (ScriptedViewport& viewport, int oldColumn, int oldRow, int newColumn, int newRow);

    bool perform() override;
    bool undo() override;

private:
    const int oldColumn, oldRow, newColumn, newRow;
    juce::WeakReference<ScriptedViewport> viewport;

    JUCE_DECLARE_NON_COPYABLE (UndoableTableSelection)
};

} // namespace kobu
