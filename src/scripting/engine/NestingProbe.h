#pragma once

#include "scripting/engine/FunctionObject.h"
#include "scripting/engine/RootObject.h"

#include <unordered_map>

namespace kobu
{

/** Walks a value that is about to be stored into a container (an object property, an array
    element, a captured value of a function object) and finds two things: how deep it nests
    containers, and whether it leads back to that container, so that the store closes a
    reference cycle.

    The height of a plain value is 0, of an empty object or array 1, of `[[1]]` 2. A path that
    leads back to a container already on the walk ends there (it adds nothing to the height);
    a value shared by several parents is walked once. The walk stops as soon as the height
    passes the limit, so its own recursion stays within the limit, whatever the value.
*/
struct KobuJavascriptEngine::RootObject::NestingProbe
{
    /** The container may be null (a container that is being made has no way back to it). */
    NestingProbe (const void* containerToFind, int maximumHeight) noexcept
        : container (containerToFind), limit (maximumHeight) {}

    /** The height of the value, or limit + 1 when it is deeper than the limit. */
    int measure (const juce::var& value);

    /** True once a measured value led back to the container. */
    bool reachesContainer() const noexcept   { return foundContainer; }

    /** What identifies a container value: its object or its array; null for other values. */
    static const void* getIdentity (const juce::var& value) noexcept;

    /** Calls back with each child of a container (the elements of an array; the properties of
        an object and the captured values of a function object) until the callback returns
        false.
    */
    template <typename Callback>
    static void forEachChild (const juce::var& value, Callback&& callback)
    {
        if (auto* array = value.getArray())
        {
            for (const auto& element : *array)
                if (! callback (element))
                    return;

            return;
        }

        if (auto* o = value.getDynamicObject())
        {
            for (const auto& property : o->getProperties())
                if (! callback (property.value))
                    return;

            if (auto* f = dynamic_cast<FunctionObject*> (o))
                for (const auto& captured : f->capturedValues)
                    if (! callback (captured.value))
                        return;
        }
    }

private:
    int visit (const juce::var& value, const void* identity, int depth);

    const void* container;
    int limit;
    bool foundContainer = false;

    /** The height of every container walked so far; -1 while its children are walked. Only
        containers with containers inside them are entered, so flat values cost no allocation.
    */
    std::unordered_map<const void*, int> heights;
};

} // namespace kobu
