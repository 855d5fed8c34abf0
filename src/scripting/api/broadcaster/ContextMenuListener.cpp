/*
 * Puts a script-defined context menu on components and caches the state of its items. Attaching
 * registers hooks that read the cached texts and flags, and refreshMenuState fills that cache by
 * calling the script function. The hooks look the menu up through the broadcaster on each call, so
 * they hold no pointer to a source.
 */
#include "scripting/api/broadcaster/ContextMenuListener.h"

#include "scripting/components/ScriptComponent.h"
#include "scripting/engine/KobuJavascriptEngine.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

namespace kobu::ScriptingObjects
{

namespace contextMenuIds
{
    const juce::Identifier active ("active");
    const juce::Identifier enabled ("enabled");
    const juce::Identifier text ("text");
} // namespace contextMenuIds

//==============================================================================
ScriptBroadcaster::ContextMenuListener::ContextMenuListener (WeakCallbackHolder f, int numMenuItems, const juce::var& metadataValue)
    : ListenerBase (metadataValue), numItems (juce::jmax (0, numMenuItems)), stateFunction (std::move (f))
{
}

ScriptBroadcaster::ContextMenuListener::~ContextMenuListener()
{
    // The entries of the menu go with the source (null finds them once the broadcaster is gone).
    auto* b = broadcaster.get();

    for (auto& c : components)
        if (auto* component = c.get())
            component->removeMouseListenerEntries (b);
}

void ScriptBroadcaster::ContextMenuListener::attach (ScriptBroadcaster& owner, const juce::var& componentIds, const juce::var& stateFunctionValue,
                                                     const juce::var& itemList, const juce::var& metadataValue, bool useLeftClick)
{
    if (owner.getNumArguments() != 2)
        owner.reportScriptFailure ("If you want to attach a broadcaster to context menu events, it needs to parameters (component, menuItemIndex)");

    juce::StringArray itemTexts;

    // A single string makes a menu with one item; a value that is neither string nor array makes
    // one with no items.
    if (itemList.isString())
        itemTexts.add (itemList.toString());
    else if (auto* a = itemList.getArray())
        for (auto& element : *a)
            itemTexts.add (element.toString());

    owner.setEnableQueue (true);

    auto* source = new ContextMenuListener (WeakCallbackHolder (owner.getScriptProcessor(), &owner, stateFunctionValue, 2),
                                            itemTexts.size(), metadataValue);
    source->items = itemTexts;
    source->broadcaster = &owner;

    // The hooks show the first context menu of the broadcaster, whichever source they came with.
    auto* b = &owner;
    // The lookup gives null when the broadcaster has no context menu, so each hook below has an
    // answer for that case.
    auto firstMenu = [b]() { return b->getFirstSourceOfType<ContextMenuListener>(); };

    auto itemsHook = [firstMenu]() -> juce::StringArray
    {
        auto* m = firstMenu();
        return m != nullptr ? m->items : juce::StringArray();
    };

    auto textHook = [firstMenu] (int i) -> juce::var
    {
        auto* m = firstMenu();

        if (m == nullptr)
            return false;

        // An index past the cached texts gives an empty string; the two flag hooks give false
        // likewise.
        return juce::isPositiveAndBelow (i, m->text.size()) ? juce::var (m->text[i]) : juce::var (juce::String());
    };

    auto enabledHook = [firstMenu] (int i) -> juce::var
    {
        auto* m = firstMenu();
        return m != nullptr && juce::isPositiveAndBelow (i, m->enabled.size()) && m->enabled[i];
    };

    auto activeHook = [firstMenu] (int i) -> juce::var
    {
        auto* m = firstMenu();
        return m != nullptr && juce::isPositiveAndBelow (i, m->active.size()) && m->active[i];
    };

    for (auto* c : resolveComponentList (owner.getContent(), componentIds))
    {
        source->components.add (c);
        // This broadcaster's old entries go first, so attaching again to the same component
        // replaces the entry instead of adding a second one.
        c->removeMouseListenerEntries (&owner);
        c->addMouseListenerEntry (&owner, 1, activeHook, enabledHook, textHook, itemsHook, useLeftClick ? 16 : 32, 60);
    }

    // The states are asked before the source joins the list, so its cache is filled by the time
    // the hooks can find it.
    source->refreshMenuState();
    owner.sources.add (source);
    owner.announceNewItem (source, true);
}

void ScriptBroadcaster::ContextMenuListener::refreshMenuState()
{
    active.resize (numItems);
    enabled.resize (numItems);

    while (text.size() < numItems)
        text.add ({});

    // The loop above only grows the list; this cuts what lies beyond numItems, so the three caches
    // end with the same length.
    text.removeRange (numItems, text.size());

    const juce::Identifier properties[] = { contextMenuIds::active, contextMenuIds::enabled, contextMenuIds::text };

    for (int i = 0; i < numItems; ++i)
    {
        // Three calls are made per item: two items give six, ("active", 0), ("enabled", 0),
        // ("text", 0) and then the same for index 1.
        for (int p = 0; p < 3; ++p)
        {
            // Declared inside the loop, so a skipped call leaves a void state, which reads as
            // false or an empty text, and not the answer of the call before.
            juce::var state;
            auto* engine = stateFunction.getEngine();

            if (stateFunction.isValid() && engine != nullptr && engine->getRootObject() != nullptr)
            {
                const juce::var args[] = { properties[p].toString(), i };
                stateFunction.callSync (args, 2, &state);
            }

            if (p == 0)
                active.set (i, (bool) state);
            else if (p == 1)
                enabled.set (i, (bool) state);
            else
                text.set (i, state.isVoid() || state.isUndefined() ? juce::String() : state.toString());
        }
    }
}

} // namespace kobu::ScriptingObjects
