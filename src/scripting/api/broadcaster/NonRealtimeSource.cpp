/*
 * Passes switches between realtime and offline rendering on to the broadcaster's targets. attach
 * checks the targets already present, registers the source with the controller, adds it to the
 * owner and puts the owner into realtime mode. A switch then runs onNonRealtimeChange, which picks
 * one of two messages made in the constructor, while createChildArray and sendStateToTarget ask
 * the controller for the current state.
 */
#include "scripting/api/broadcaster/NonRealtimeSource.h"

#include "frontend/controller/MainController.h"
#include "scripting/api/broadcaster/ScriptTarget.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

namespace kobu::ScriptingObjects
{

ScriptBroadcaster::NonRealtimeSource::NonRealtimeSource (ScriptBroadcaster& owner, const juce::var& metadataValue)
    : ListenerBase (metadataValue), broadcaster (&owner),
      realtimeMessage (juce::Array<juce::var> { false }),
      nonRealtimeMessage (juce::Array<juce::var> { true })
{
}

ScriptBroadcaster::NonRealtimeSource::~NonRealtimeSource()
{
    // mc is a plain pointer, so the controller has to outlive the source; it is null when attach
    // found no controller.
    if (mc != nullptr)
        mc->getNonRealtimeBroadcaster().removeListener (*this);

    masterReference.clear();
}

void ScriptBroadcaster::NonRealtimeSource::attach (ScriptBroadcaster& owner, const juce::var& metadataValue)
{
    // Realtime mode: a target added before that is no inline function is reported (as
    // addListener reports it in that mode); it is called all the same.
    for (int i = 0; i < owner.getNumTargets(); ++i)
    {
        if (auto* t = dynamic_cast<ScriptTarget*> (owner.getTarget (i)); t != nullptr && ! t->callsRealtimeSafeFunction())
        {
            owner.reportScriptFailure ("You need to use inline functions in order to ensure realtime safe execution");
            // One report is enough, however many targets it applies to.
            break;
        }
    }

    if (owner.getNumArguments() != 1)
        owner.reportScriptFailure ("If you want to attach a broadcaster to non realtime change events, it needs a single parameter (bool isNonRealtime)");

    auto* processor = owner.getScriptProcessor();
    auto* controller = ProcessorWithScriptingContent::getMainControllerOf (processor);

    auto source = std::make_unique<NonRealtimeSource> (owner, metadataValue);
    source->mc = controller;

    if (controller != nullptr)
        controller->getNonRealtimeBroadcaster().addListener (*source, &NonRealtimeSource::onNonRealtimeChange);

    owner.addSource (source.release());
    owner.setRealtimeMode (true);
}

void ScriptBroadcaster::NonRealtimeSource::onNonRealtimeChange (NonRealtimeSource& source, bool isNonRealtime)
{
    if (auto* b = source.broadcaster.get())
        b->sendMessageInternal (isNonRealtime ? source.nonRealtimeMessage : source.realtimeMessage, true);
}

juce::Array<juce::var> ScriptBroadcaster::NonRealtimeSource::createChildArray() const
{
    // Without a controller the state counts as realtime, which gives [false].
    return { mc != nullptr && mc->isNonRealtime() };
}

juce::Result ScriptBroadcaster::NonRealtimeSource::sendStateToTarget (TargetBase* target)
{
    // This array is built for each call and so allocates, unlike the prepared messages that a
    // switch sends.
    return target->callSync ({ mc != nullptr && mc->isNonRealtime() });
}

} // namespace kobu::ScriptingObjects
