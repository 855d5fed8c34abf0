#pragma once

#include "scripting/api/ScriptBroadcaster.h"
#include "scripting/components/ScriptComponent.h"

#include <memory>

namespace kobu::ScriptingObjects
{

/** What the component targets of a broadcaster share: their target object, the walk over its
    components and the holder of their optional value function.
*/
struct ComponentTargetHelpers
{
    /** A single component alone, else an array value of the components (also when empty). */
    static juce::var toTargetObject (const juce::Array<ScriptingApi::Content::ScriptComponent*>& components)
    {
        juce::Array<juce::var> list;

        for (auto* c : components)
            list.add (juce::var (c));

        if (list.size() == 1)
            return list.getFirst();

        return juce::var (list);
    }

    /** Calls f (component value, index) for the target object itself (index -1) or for each
        element of its array (the index of the first equal element) while f returns true.
    */
    template <typename Function>
    static void forEachComponent (const juce::var& targetObject, Function&& f)
    {
        if (auto* a = targetObject.getArray())
        {
            for (int i = 0; i < a->size(); ++i)
            {
                const auto element = a->getReference (i);

                if (! f (element, a->indexOf (element)))
                    return;
            }

            return;
        }

        f (targetObject, -1);
    }

    /** A high-priority holder, keeping the function alive, expecting one argument more than
        the broadcaster has; null when the value is no script function.
    */
    static std::unique_ptr<WeakCallbackHolder> makeFunctionHolder (ScriptBroadcaster& owner, const juce::var& function)
    {
        if (dynamic_cast<WeakCallbackHolder::CallableObject*> (function.getObject()) == nullptr)
            return {};

        auto holder = std::make_unique<WeakCallbackHolder> (owner.getScriptProcessor(), &owner, function, owner.getNumArguments() + 1);
        holder->setHighPriority (true);
        holder->keepCallableAlive();
        return holder;
    }
};

} // namespace kobu::ScriptingObjects
