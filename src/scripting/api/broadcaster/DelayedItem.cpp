/*
 * Delays a target's function call by building a new DelayedFunction for every message. The item
 * owns the waiting call, so replacing it cancels the earlier one.
 */
#include "scripting/api/broadcaster/DelayedItem.h"

#include "scripting/api/broadcaster/ScriptTarget.h"

namespace kobu::ScriptingObjects
{

ScriptBroadcaster::DelayedItem::DelayedItem (ScriptBroadcaster& owner, const juce::var& object,
                                             const juce::var& metadataValue, const juce::var& f, int delayMs)
    : TargetBase (object, f, metadataValue), delay (delayMs), function (f), broadcaster (&owner)
{
}

bool ScriptBroadcaster::DelayedItem::add (ScriptBroadcaster& owner, int delayMs, const juce::var& object,
                                          const juce::var& metadataValue, const juce::var& f)
{
    if (delayMs == 0)
        return ScriptTarget::add (owner, object, metadataValue, f);

    owner.addTarget (new DelayedItem (owner, object, metadataValue, f, delayMs));
    return true;
}

juce::Result ScriptBroadcaster::DelayedItem::callSync (const juce::Array<juce::var>&)
{
    if (auto* b = broadcaster.get())
    {
        // The values are copied now, not when the timer fires. With a delay of 200, messages at 0
        // and 150 ms lead to one call at about 350 ms.
        auto next = std::make_unique<DelayedFunction> (*b, function, b->getLastValues(), delay, obj);
        // After the swap next holds the old call, whose destructor stops its timer at the end of
        // this block.
        currentCall.swap (next);
    }

    return juce::Result::ok();
}

} // namespace kobu::ScriptingObjects
