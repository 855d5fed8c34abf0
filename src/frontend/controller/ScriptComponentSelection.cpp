#include "frontend/controller/ScriptComponentSelection.h"

#include "scripting/components/ScriptComponent.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

namespace kobu
{

ScriptComponentSelection::Listener::~Listener()
{
    masterReference.clear();
}

ScriptComponentSelection::ScriptComponentSelection() = default;

ScriptComponentSelection::~ScriptComponentSelection()
{
    while (! selection.isEmpty())
        selection.removeLast();
}

ProcessorWithScriptingContent* ScriptComponentSelection::getCurrentProcessor() const noexcept
{
    return selection.isEmpty() ? nullptr : currentProcessor.get();
}

void ScriptComponentSelection::select (ScriptComponent* component)
{
    if (component == nullptr)
    {
        clear();
        return;
    }

    // The component may be the only thing that keeps itself alive here.
    const ScriptComponent::Ptr keep (component);

    while (! selection.isEmpty())
        selection.removeLast();

    selection.add (component);
    currentProcessor = component->getScriptProcessor();
    sendSelectionUpdate();
}

void ScriptComponentSelection::clear()
{
    while (! selection.isEmpty())
        selection.removeLast();

    // A listener may register or unregister another while it is told.
    for (int i = 0; i < listeners.size();)
    {
        auto* l = listeners.getReference (i).get();

        if (l == nullptr)
        {
            listeners.remove (i);
            continue;
        }

        l->selectionChanged (selection);
        ++i;
    }
}

void ScriptComponentSelection::sendSelectionUpdate()
{
    for (int i = 0; i < listeners.size();)
    {
        auto* l = listeners.getReference (i).get();

        if (l == nullptr)
        {
            listeners.remove (i);
            continue;
        }

        if (auto* p = currentProcessor.get(); p != nullptr && l->getSelectionProcessor() == p)
            l->selectionChanged (selection);

        ++i;
    }
}

void ScriptComponentSelection::addListener (Listener* listener)
{
    if (listener != nullptr && ! listeners.contains (listener))
        listeners.add (listener);
}

void ScriptComponentSelection::removeListener (Listener* listener)
{
    for (int i = listeners.size(); --i >= 0;)
        if (listeners.getReference (i) == listener || listeners.getReference (i) == nullptr)
            listeners.remove (i);
}

} // namespace kobu
