/*
 * Runs one script function for both directions of an undo step, telling them apart by its
 * argument. perform() and undo() meet in callFunction(), which first checks the function, its
 * engine and the calling thread, then either queues the call or runs it at once.
 */
#include "scripting/objects/ScriptUndoableAction.h"

#include "frontend/controller/MainController.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

namespace kobu
{

ScriptUndoableAction::ScriptUndoableAction (ProcessorWithScriptingContent* processor, const juce::var& thisObject_,
                                            const juce::var& function)
    : ControlledObject (ProcessorWithScriptingContent::getMainControllerOf (processor)),
      thisObject (thisObject_),
      callback (processor, nullptr, function, 1)
{
    callback.setHighPriority (true);
    callback.holdFunctionStrongly();
    // The queued call takes `this` from here; the direct call takes it from the thisObject member.
    callback.setThisValue (thisObject);
}

ScriptUndoableAction::~ScriptUndoableAction() = default;

bool ScriptUndoableAction::perform()    { return callFunction (false); }
bool ScriptUndoableAction::undo()       { return callFunction (true); }

bool ScriptUndoableAction::canRunOnCurrentThread() const
{
    return canRunOnCurrentThread (getMainController());
}

bool ScriptUndoableAction::canRunOnCurrentThread (const MainController* mc)
{
    if (mc == nullptr)
        return false;

    switch (mc->getKillStateHandler().getCurrentThread())
    {
        case TargetThread::ScriptingThread:
        case TargetThread::SampleLoadingThread:
        case TargetThread::MessageThread:
            return true;
        default:
            return false;
    }
}

bool ScriptUndoableAction::callFunction (bool isUndo)
{
    // A function that is gone, or whose script was recompiled or ended, changes nothing.
    if (! callback.isValid() || callback.getEngine() == nullptr || ! canRunOnCurrentThread())
        return false;

    juce::var argument (isUndo);

    // On the message thread true means that the call was handed over, not that the function has
    // run, so its errors do not surface here.
    if (getMainController()->getKillStateHandler().getCurrentThread() == TargetThread::MessageThread)
    {
        callback.call (&argument, 1);
        return true;
    }

    // The arguments refer to thisObject and argument instead of copying them, so both have to
    // outlive the call.
    const juce::var::NativeFunctionArgs args (thisObject, &argument, 1);
    const auto r = callback.callSyncWithArgs (args);

    if (r.failed())
        throw r.getErrorMessage();

    return true;
}

} // namespace kobu
