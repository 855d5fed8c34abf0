#include "scripting/engine/NestingProbe.h"

#include "scripting/engine/FunctionObject.h"

#include <cstring>

namespace kobu
{

using RootObject = KobuJavascriptEngine::RootObject;

namespace
{
    /** The shape of the object that holds an array value: a reference-counted object whose
        only member is the array.
    */
    struct NestingProbeArrayHolderShape : public juce::ReferenceCountedObject
    {
        juce::Array<juce::var> array;
    };
}

RootObject::NestingProbe::ArrayLayout RootObject::NestingProbe::findArrayLayout()
{
    static const NestingProbeArrayHolderShape shape;

    ArrayLayout layout;
    layout.arrayOffset = reinterpret_cast<const char*> (&shape.array) - reinterpret_cast<const char*> (&shape);

    // The array read through the holder pointer that follows the value's type pointer.
    const auto readDirectly = [&] (const juce::var& value)
    {
        char* holder = nullptr;
        std::memcpy (&holder, reinterpret_cast<const char*> (&value) + sizeof (void*), sizeof (holder));
        return holder != nullptr ? reinterpret_cast<juce::Array<juce::var>*> (holder + layout.arrayOffset) : nullptr;
    };

    const juce::var one (juce::Array<juce::var> { 1, 2 });
    const juce::var two (juce::Array<juce::var> {});
    layout.readsDirectly = readDirectly (one) == one.getArray() && readDirectly (two) == two.getArray();
    return layout;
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

    if (auto* known = findHeight (identity))
        return juce::jmax (0, *known);

    if (! hasContainerChildren (value))
        return 1;

    setHeight (identity, -1);
    int deepest = 0;

    forEachChild (value, [&] (const juce::var& child)
    {
        deepest = juce::jmax (deepest, visit (child, getIdentity (child), depth + 1));
        return deepest <= limit;
    });

    const auto height = juce::jmin (limit + 1, deepest + 1);
    setHeight (identity, height);
    return height;
}

int* RootObject::NestingProbe::findHeight (const void* identity)
{
    if (heights.empty())
    {
        for (size_t i = 0; i < numFirstHeights; ++i)
            if (firstHeights[i].identity == identity)
                return &firstHeights[i].height;

        return nullptr;
    }

    auto known = heights.find (identity);
    return known != heights.end() ? &known->second : nullptr;
}

void RootObject::NestingProbe::setHeight (const void* identity, int height)
{
    if (auto* known = findHeight (identity))
    {
        *known = height;
        return;
    }

    if (heights.empty() && numFirstHeights < inlineHeights)
    {
        firstHeights[numFirstHeights++] = { identity, height };
        return;
    }

    if (heights.empty())
        for (size_t i = 0; i < numFirstHeights; ++i)
            heights.emplace (firstHeights[i].identity, firstHeights[i].height);

    heights[identity] = height;
}

} // namespace kobu
