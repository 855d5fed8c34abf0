/*
 * Turns changes of channel routing into broadcaster messages. attach looks up the modules by id
 * and makes one MatrixListener for each, which registers with the module's matrix on construction
 * and leaves it on destruction; the source owns these watchers, so its lifetime decides how long
 * changes are followed. The same getMessage serves changes, initial messages and new targets.
 */
#include "scripting/api/broadcaster/RoutingMatrixListener.h"

#include "core/effects/RoutableProcessor.h"
#include "core/modules/Processor.h"
#include "core/modules/ProcessorHelpers.h"
#include "frontend/controller/MainController.h"
#include "scripting/objects/ScriptRoutingMatrix.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

namespace kobu::ScriptingObjects
{

using MatrixListener = ScriptBroadcaster::RoutingMatrixListener::MatrixListener;

MatrixListener::MatrixListener (ScriptBroadcaster& b, Processor& m)
    : broadcaster (&b), moduleId (m.getId()), module (&m)
{
    if (auto* routable = dynamic_cast<RoutableProcessor*> (&m))
    {
        // Made once and kept in a var, which holds a counted reference; later messages hand out
        // this same object.
        matrix = juce::var (new ScriptRoutingMatrix (b.getScriptProcessor(), &m));
        routable->getMatrix().addChangeListener (this);
    }
}

MatrixListener::~MatrixListener()
{
    // If the module went first, its matrix went with it: the weak reference is null, the cast of
    // null gives null, and the removal is skipped.
    if (auto* routable = dynamic_cast<RoutableProcessor*> (module.get()))
        routable->getMatrix().removeChangeListener (this);
}

void MatrixListener::changeListenerCallback (SafeChangeBroadcaster*)
{
    auto* b = broadcaster.get();

    if (b == nullptr)
        return;

    // The id is read again for every change, so a renamed module reports its new name. Once the
    // module is gone, the last known id stays.
    if (auto* m = module.get())
        moduleId = m->getId();

    b->sendMessageInternal (juce::var (getMessage()), false);
}

//==============================================================================
void ScriptBroadcaster::RoutingMatrixListener::attach (ScriptBroadcaster& owner, const juce::var& moduleIds, const juce::var& metadataValue)
{
    if (owner.getNumArguments() != 2)
        owner.reportScriptFailure ("If you want to attach a broadcaster to a routing matrix, it needs two parameters (processorId, matrix)");

    auto* processor = owner.getScriptProcessor();
    auto* mc = ProcessorWithScriptingContent::getMainControllerOf (processor);
    auto* root = mc != nullptr ? mc->getMainSynthChain() : nullptr;

    // The unique pointer owns the source and its watchers until release() hands them over, so
    // leaving early would free them and undo their registrations.
    auto source = std::make_unique<RoutingMatrixListener> (metadataValue);

    auto addModule = [&] (const juce::var& idValue)
    {
        // Without a controller there is no root to search, so every id ends in the failure below,
        // as an unknown id does.
        auto* m = root != nullptr ? ProcessorHelpers::getFirstProcessorWithId (root, idValue.toString()) : nullptr;

        if (m == nullptr || dynamic_cast<RoutableProcessor*> (m) == nullptr)
            owner.reportScriptFailure ("the modules must have a routing matrix");

        if (m != nullptr)
            source->watchers.add (new MatrixListener (owner, *m));
    };

    // One id and an array of ids take the same path; an id listed twice gets two watchers and so
    // sends two messages per change.
    if (auto* a = moduleIds.getArray())
        for (auto& v : *a)
            addModule (v);
    else
        addModule (moduleIds);

    owner.addSource (source.release());
    owner.setEnableQueue (true);
}

juce::Array<juce::var> ScriptBroadcaster::RoutingMatrixListener::createChildArray() const
{
    juce::Array<juce::var> children;

    for (auto* w : watchers)
        children.add (w->matrix);

    return children;
}

juce::Array<juce::var> ScriptBroadcaster::RoutingMatrixListener::getInitialMessageArgs (int index) const
{
    // OwnedArray returns null for an index out of range, so a bad index gives an empty list.
    if (auto* w = watchers[index])
        return w->getMessage();

    return {};
}

juce::Result ScriptBroadcaster::RoutingMatrixListener::sendStateToTarget (TargetBase* target)
{
    // The target is called once per watcher, and the first failure ends the loop: if the second of
    // three modules fails, the third is not sent.
    for (auto* w : watchers)
        if (auto r = target->callSync (w->getMessage()); r.failed())
            return r;

    return juce::Result::ok();
}

} // namespace kobu::ScriptingObjects
