/*
 * Runs one fixed refresh action on a list of script components each time a message arrives. The
 * mode text is translated once, at construction, so callSync only switches on a number. Next to
 * the component array runs an equally long array of time stamps, matched by position; callSync
 * writes them and createChildArray hands out the same objects.
 */
#include "scripting/api/broadcaster/ComponentRefreshItem.h"

#include "scripting/components/ScriptComponent.h"

namespace kobu::ScriptingObjects
{

ScriptBroadcaster::ComponentRefreshItem::ComponentRefreshItem (const juce::var& components, const juce::String& modeText,
                                                               const juce::var& metadataValue)
    : TargetBase (components, {}, metadataValue), refreshModeText (modeText), refreshMode (getModeFor (modeText))
{
    // One stamp per component, at the same index. Target objects that are no array get no stamps,
    // and callSync does nothing for them.
    if (auto* a = obj.getArray())
        for (int i = 0; i < a->size(); ++i)
            refreshTimes.add (new RefCountedTime());
}

int ScriptBroadcaster::ComponentRefreshItem::getModeFor (const juce::String& text)
{
    // The order must match the RefreshMode enum, since the position found is returned as the mode:
    // "changed" is at 1, which is the value of changed. "Changed" matches nothing and gives
    // numRefreshModes.
    static const char* names[] = { "repaint", "changed", "updateValueFromProcessorConnection", "loseFocus", "resetValueToDefault" };

    for (int i = 0; i < numRefreshModes; ++i)
        if (text == names[i])
            return i;

    return numRefreshModes;
}

bool ScriptBroadcaster::ComponentRefreshItem::add (ScriptBroadcaster& owner, const juce::var& componentIds,
                                                   const juce::var& refreshModeValue, const juce::var& metadataValue)
{
    const auto components = resolveComponentList (owner.getContent(), componentIds);

    if (components.isEmpty())
        owner.reportScriptFailure ("Can't find components for the given componentId object");

    // Always builds an array, even for a single component, because the constructor,
    // createChildArray and callSync all read the target object as one. An empty list makes a
    // target whose loops do not run.
    juce::Array<juce::var> list;

    for (auto* c : components)
        list.add (juce::var (c));

    const auto modeText = refreshModeValue.toString();
    auto* item = new ComponentRefreshItem (juce::var (list), modeText, metadataValue);

    if (item->refreshMode == numRefreshModes)
        owner.reportScriptFailure ("Unknown refresh mode: " + modeText);

    owner.addTargetWithState (item);
    return true;
}

juce::Array<juce::var> ScriptBroadcaster::ComponentRefreshItem::createChildArray() const
{
    juce::Array<juce::var> children;

    if (auto* a = obj.getArray())
        for (int i = 0; i < a->size(); ++i)
            children.add (juce::var (juce::Array<juce::var> { a->getReference (i), juce::var (refreshTimes[i].get()), refreshModeText }));

    return children;
}

juce::Result ScriptBroadcaster::ComponentRefreshItem::callSync (const juce::Array<juce::var>&)
{
    if (! enabled)
        return juce::Result::ok();

    auto* a = obj.getArray();

    if (a == nullptr)
        return juce::Result::ok();

    for (int i = 0; i < a->size(); ++i)
    {
        // Stamped before the component is looked at, so the time moves on even for an element that
        // is no script component and for an unknown mode.
        if (auto* t = refreshTimes[i].get())
            t->lastTime.store (juce::Time::getMillisecondCounter());

        auto* c = dynamic_cast<ScriptingApi::Content::ScriptComponent*> (a->getReference (i).getObject());

        if (c == nullptr)
            continue;

        switch (refreshMode)
        {
            case repaint:                               c->sendRepaintMessage(); break;
            case changed:                               c->changed(); break;
            case updateValueFromProcessorConnection:    c->updateValueFromProcessorConnection(); break;
            case loseFocus:                             c->loseFocus(); break;
            case resetValueToDefault:                   c->resetValueToDefault(); break;
            // numRefreshModes, the result for an unknown text, ends here and refreshes nothing.
            default:                                    break;
        }
    }

    return juce::Result::ok();
}

} // namespace kobu::ScriptingObjects
