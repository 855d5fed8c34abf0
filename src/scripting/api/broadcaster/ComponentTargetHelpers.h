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

    /** Calls the value function once per component of the target object with the component's
        index and every argument of the message (more than five as well), and hands what it
        returns to apply (component, returned value), which gives the result. Stops at the
        first failure; a function that returns nothing fails with "You need to return a value".
    */
    template <typename Apply>
    static juce::Result callForEachComponent (WeakCallbackHolder& function, const juce::var& targetObject,
                                              const juce::Array<juce::var>& arguments, Apply&& apply)
    {
        juce::Array<juce::var> callArguments;
        callArguments.add (-1);
        callArguments.addArray (arguments);

        auto result = juce::Result::ok();

        forEachComponent (targetObject, [&] (const juce::var& element, int index)
        {
            callArguments.set (0, index);
            juce::var returned;
            const juce::var::NativeFunctionArgs args (targetObject, callArguments.begin(), callArguments.size());
            result = function.callSyncWithArgs (args, &returned);

            if (returned.isVoid() || returned.isUndefined())
                result = juce::Result::fail ("You need to return a value");

            if (result.wasOk())
                if (auto* c = dynamic_cast<ScriptingApi::Content::ScriptComponent*> (element.getObject()))
                    result = apply (*c, returned);

            return result.wasOk();
        });

        return result;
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
        holder->holdFunctionStrongly();
        return holder;
    }
};

} // namespace kobu::ScriptingObjects
