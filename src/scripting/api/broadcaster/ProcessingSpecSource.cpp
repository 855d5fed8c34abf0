/*
 * Feeds the engine's sample rate and block size into a broadcaster. attach registers the source
 * with the main controller, whose callback arrives in the static onSpecChange; that stores the
 * pair and forwards it. The stored pair also answers requests for children and for the state of a
 * new target.
 */
#include "scripting/api/broadcaster/ProcessingSpecSource.h"

#include "frontend/controller/MainController.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

namespace kobu::ScriptingObjects
{

ScriptBroadcaster::ProcessingSpecSource::ProcessingSpecSource (ScriptBroadcaster& owner, const juce::var& metadataValue)
    : ListenerBase (metadataValue), broadcaster (&owner)
{
}

ScriptBroadcaster::ProcessingSpecSource::~ProcessingSpecSource()
{
    // The controller was given a reference to this object, so it must be removed before the object
    // goes. mc is null when attach found no controller, and then there is no registration to undo.
    if (mc != nullptr)
        mc->getProcessingSpecsBroadcaster().removeListener (*this);

    // JUCE needs this in the destructor, so that weak references to this object read null from
    // here on.
    masterReference.clear();
}

void ScriptBroadcaster::ProcessingSpecSource::attach (ScriptBroadcaster& owner, const juce::var& metadataValue)
{
    if (owner.getNumArguments() != 2)
        owner.reportScriptFailure ("If you want to attach a broadcaster to processing specs, it needs two parameters (sampleRate, blockSize)");

    auto* processor = owner.getScriptProcessor();
    auto* controller = ProcessorWithScriptingContent::getMainControllerOf (processor);

    auto source = std::make_unique<ProcessingSpecSource> (owner, metadataValue);
    // Set before the registration below, because the destructor relies on mc to undo it.
    source->mc = controller;

    // The controller's broadcaster hands the current specs to the new listener at once.
    if (controller != nullptr)
        controller->getProcessingSpecsBroadcaster().addListener (*source, &ProcessingSpecSource::onSpecChange);

    owner.addSource (source.release());
    owner.setEnableQueue (false);
}

void ScriptBroadcaster::ProcessingSpecSource::onSpecChange (ProcessingSpecSource& source, double sampleRate, int blockSize)
{
    // Fills the two slots on the first call; later calls overwrite them. Specs of 48000 and 512
    // are stored as [48000, 512], even if the broadcaster is already gone.
    while (source.arguments.size() < 2)
        source.arguments.add ({});

    source.arguments.set (0, sampleRate);
    source.arguments.set (1, blockSize);

    if (auto* b = source.broadcaster.get())
        b->sendMessageInternal (juce::var (source.arguments), false);
}

} // namespace kobu::ScriptingObjects
