#include "scripting/api/engine/EngineUndo.h"

#include "core/modules/Processor.h"
#include "frontend/controller/MainController.h"
#include "scripting/api/ScriptingApiEngine.h"
#include "scripting/objects/ScriptUndoableAction.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

#include <juce_events/juce_events.h>

namespace kobu::ScriptingApi
{

namespace
{
    Engine& undoEngineOf (ApiClass* o)      { return static_cast<Engine&> (*o); }

    juce::UndoManager* undoManagerOf (ApiClass* o)
    {
        auto* mc = undoEngineOf (o).getMainController();
        return mc != nullptr ? mc->getControlUndoManager() : nullptr;
    }

    /** Undoes or redoes on the calling thread for a script transaction, else on the message
        thread for the processor while it lives.
    */
    void undoOrRedo (ApiClass* o, bool isUndo)
    {
        auto* um = undoManagerOf (o);

        if (um == nullptr)
            return;

        const auto name = isUndo ? um->getUndoDescription() : um->getRedoDescription();

        if (name == EngineUndo::scriptTransactionName)
        {
            if (isUndo)
                um->undo();
            else
                um->redo();

            return;
        }

        auto* owner = undoEngineOf (o).getScriptProcessor() != nullptr ? undoEngineOf (o).getOwnerProcessor() : nullptr;
        juce::WeakReference<Processor> safeOwner (owner);

        juce::MessageManager::callAsync ([safeOwner, isUndo]
        {
            if (auto* p = safeOwner.get())
            {
                auto* undoManager = p->getMainController()->getControlUndoManager();

                if (isUndo)
                    undoManager->undo();
                else
                    undoManager->redo();
            }
        });
    }
} // namespace

juce::var EngineUndo::undo (ApiClass* o)
{
    undoOrRedo (o, true);
    return juce::var::undefined();
}

juce::var EngineUndo::redo (ApiClass* o)
{
    undoOrRedo (o, false);
    return juce::var::undefined();
}

juce::var EngineUndo::clearUndoHistory (ApiClass* o)
{
    if (auto* um = undoManagerOf (o))
    {
        if (um->isPerformingUndoRedo())
            undoEngineOf (o).reportSilently ("You can't clear the undo history while performing an undoable operation");
        else
            um->clearUndoHistory();
    }

    return juce::var::undefined();
}

juce::var EngineUndo::performUndoAction (ApiClass* o, V thisObject, V function)
{
    // Where the function may not run (an audio thread), nothing is recorded, and the refusal
    // comes before anything is made (see ScriptUndoableAction).
    if (! ScriptUndoableAction::canRunOnCurrentThread (undoEngineOf (o).getMainController()))
        return false;

    auto* um = undoManagerOf (o);

    // Inside an undo or redo the undo manager would drop the action after its perform().
    if (um == nullptr || um->isPerformingUndoRedo())
        return false;

    return um->perform (new ScriptUndoableAction (undoEngineOf (o).getScriptProcessor(), thisObject, function));
}

} // namespace kobu::ScriptingApi
