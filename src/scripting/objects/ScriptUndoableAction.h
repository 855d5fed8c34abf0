#pragma once

#include "frontend/controller/ControlledObject.h"
#include "scripting/api/WeakCallbackHolder.h"

#include <juce_data_structures/juce_data_structures.h>

namespace kobu
{

class ProcessorWithScriptingContent;

/** A script function taking part in the main controller's undo history
    ("Engine.performUndoAction (thisObject, function)").

    The function gets one argument: false when the action is performed or redone, true when it
    is undone; inside it `this` is the value given with it. Where it runs depends on the
    calling thread, as the kill-state handler classifies it:

    - the script thread and the sample-loading thread call it at once; a script error inside
      it is thrown on as a script error of the caller, so the action is not recorded;
    - the message thread queues the call on the script thread pool as a high-priority task;
    - an audio thread, or any other thread, never runs script code: there perform() and
      undo() call nothing and answer false, so the undo manager records nothing for a change
      that never happened.

    An action whose script processor or function has gone calls nothing and answers false.
    The undo manager owns a performed action; the action never holds the undo manager.
*/
class ScriptUndoableAction : public juce::UndoableAction,
                             public ControlledObject
{
public:
    ScriptUndoableAction (ProcessorWithScriptingContent* processor, const juce::var& thisObject,
                          const juce::var& function);
    ~ScriptUndoableAction() override;

    /** Calls the function with false. */
    bool perform() override;

    /** Calls the function with true. */
    bool undo() override;

    /** True when the calling thread may run the function (now or queued). */
    bool canRunOnCurrentThread() const;

    /** The same for an action of that main controller, asked before one is made. */
    static bool canRunOnCurrentThread (const MainController* mc);

private:
    bool callFunction (bool isUndo);

    juce::var thisObject;
    WeakCallbackHolder callback;

    JUCE_DECLARE_NON_COPYABLE (ScriptUndoableAction)
};

} // namespace kobu
