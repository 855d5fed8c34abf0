/*
 * Turns resizes of the script's interface into [width, height] messages. attach registers a source
 * with the content's size broadcaster and hands it to the owner; each resize then runs
 * onInterfaceResize, which stores the pair in lastArguments and passes it on. The initial message
 * reads the content directly, whereas createChildArray and sendStateToTarget use the stored pair.
 */
#include "scripting/api/broadcaster/InterfaceSizeListener.h"

#include "scripting/components/ScriptingApiContent.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

namespace kobu::ScriptingObjects
{

ScriptBroadcaster::InterfaceSizeListener::InterfaceSizeListener (ScriptBroadcaster& owner, ScriptingApi::Content* c,
                                                                 const juce::var& metadataValue)
    : ListenerBase (metadataValue), broadcaster (&owner), content (c)
{
}

ScriptBroadcaster::InterfaceSizeListener::~InterfaceSizeListener()
{
    if (auto* c = content.get())
        c->getInterfaceSizeBroadcaster().removeListener (*this);

    masterReference.clear();
}

void ScriptBroadcaster::InterfaceSizeListener::attach (ScriptBroadcaster& owner, const juce::var& metadataValue)
{
    auto* processor = owner.getScriptProcessor();
    auto* c = processor != nullptr ? processor->getScriptingContent() : nullptr;

    auto* source = new InterfaceSizeListener (owner, c, metadataValue);

    // Without a content the source is still added to the owner, but it gets no resizes and its
    // initial message is empty.
    if (c != nullptr)
        c->getInterfaceSizeBroadcaster().addListener (*source, &InterfaceSizeListener::onInterfaceResize);

    // Appended before the check of the argument count, so that the error names the source.
    owner.sources.add (source);

    if (owner.getNumArguments() != 2)
        owner.reportItemError (source, "If you want to attach a broadcaster to the interface size, it needs two parameters (width, height)");

    owner.announceNewItem (source, true);
}

void ScriptBroadcaster::InterfaceSizeListener::onInterfaceResize (InterfaceSizeListener& source, int width, int height)
{
    source.lastArguments = { width, height };
    // The var takes a copy of the array, so a later resize does not alter a message still waiting
    // for delivery.
    source.broadcaster->sendMessageInternal (juce::var (source.lastArguments), false);
}

juce::Array<juce::var> ScriptBroadcaster::InterfaceSizeListener::getInitialMessageArgs (int) const
{
    if (auto* c = content.get())
        return { c->getContentWidth(), c->getContentHeight() };

    return {};
}

} // namespace kobu::ScriptingObjects
