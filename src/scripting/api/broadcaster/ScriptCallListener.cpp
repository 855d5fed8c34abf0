/*
 * Keeps one reference-counted item per script location and turns the list into the children the
 * map draws; a repeated location reuses its item, so its count rises while the list keeps its
 * length.
 */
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
    const juce::ScopedLock sl (items.getLock());
    ScriptCallItem* site = nullptr;

    for (auto* i : items)
        if (i->charPosition == charPosition && i->file == file)
            site = i;

    const auto isNew = site == nullptr;

    if (isNew)
        site = items.add (new ScriptCallItem (processor, memberId, file, charPosition));

    // The place that ran last is the active one; each run counts.
    for (auto* i : items)
        i->active = (i == site);

    // Counted for new and known sites alike: a first run leaves 1, which differs from the 0 a
    // fresh CallItem starts with.
    site->callCount.fetch_add (1);
    return isNew;
}

juce::Array<juce::var> ScriptBroadcaster::ScriptCallListener::createChildArray() const
{
    const juce::ScopedLock sl (items.getLock());
    juce::Array<juce::var> children;

    // Each var shares ownership of its item, so a view may keep a site after the lock is released.
    for (auto* i : items)
        children.add (juce::var (i));

    return children;
}

} // namespace kobu::ScriptingObjects
