#include "scripting/engine/NestingProbe.h"

#include "scripting/engine/FunctionObject.h"

namespace kobu
{

using RootObject = KobuJavascriptEngine::RootObject;

const void* RootObject::NestingProbe::getIdentity (const juce::var& value) noexcept
{
    if (! value.isObject())
        return nullptr;

    if (auto* array = value.getArray())
        return array;

    return value.getDynamicObject();
}

int RootObject::NestingProbe::measure (const juce::var& value)
{
    return visit (value, getIdentity (value), 1);
}

int RootObject::NestingProbe::visit (const juce::var& value, const void* identity, int depth)
{
    if (identity == nullptr)
        return 0;

    if (identity == container)
    {
        foundContainer = true;
        return 0;
    }

    if (depth > limit)
        return limit + 1;

    if (auto known = heights.find (identity); known != heights.end())
        return juce::jmax (0, known->second);

    bool hasContainers = false;

    forEachChild (value, [&] (const juce::var& child)
    {
        hasContainers = getIdentity (child) != nullptr;
        return ! hasContainers;
    });

    if (! hasContainers)
        return 1;

    heights[identity] = -1;
    int deepest = 0;

    forEachChild (value, [&] (const juce::var& child)
    {
        deepest = juce::jmax (deepest, visit (child, getIdentity (child), depth + 1));
        return deepest <= limit;
    });

    const auto height = juce::jmin (limit + 1, deepest + 1);
    heights[identity] = height;
    return height;
}

} // namespace kobu
