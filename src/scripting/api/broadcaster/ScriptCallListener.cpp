#include "scripting/api/broadcaster/ScriptCallListener.h"

namespace kobu::ScriptingObjects
{

ScriptBroadcaster::ScriptCallListener::ScriptCallListener() : ListenerBase ({})
{
    metadata.colour = juce::Colour (0xffc65638);
}

bool ScriptBroadcaster::ScriptCallListener::addCallSite (Processor* processor, const juce::Identifier& memberId,
                                                         const juce::String& file, int charPosition)
{
    for (auto* i : items)
        if (i->charPosition == charPosition && i->file == file)
            return false;

    items.add (new ScriptCallItem (processor, memberId, file, charPosition));
    return true;
}

juce::Array<juce::var> ScriptBroadcaster::ScriptCallListener::createChildArray() const
{
    juce::Array<juce::var> children;

    for (auto* i : items)
        children.add (juce::var (i));

    return children;
}

} // namespace kobu::ScriptingObjects
