#pragma once

#include "scripting/api/ApiClass.h"

namespace kobu::ScriptingApi
{

/** The undo methods of "Engine", on the main controller's undo manager for control changes,
    which interface widgets record their edits in too.

    - "performUndoAction" (thisObject, function) performs a ScriptUndoableAction through the
      undo manager and answers whether it was recorded: false inside an undo or redo, on a
      thread that may not run the function (an audio thread), for a function that is gone, or
      when the function's script fails (its error goes on to the calling script);
    - "undo" and "redo" act at once when the transaction they would revert or repeat is named
      "%SCRIPT_TRANSACTION%", else on the message thread, for the processor while it lives;
    - "clearUndoHistory" empties the history, except inside an undo or redo call, where it
      reports "You can't clear the undo history while performing an undoable operation".
*/
struct EngineUndo
{
    using V = const juce::var&;

    /** The transaction name for which undo and redo act on the calling thread. */
    static constexpr const char* scriptTransactionName = "%SCRIPT_TRANSACTION%";

    static juce::var undo (ApiClass*);
    static juce::var redo (ApiClass*);
    static juce::var clearUndoHistory (ApiClass*);
    static juce::var performUndoAction (ApiClass*, V thisObject, V function);
};

} // namespace kobu::ScriptingApi
