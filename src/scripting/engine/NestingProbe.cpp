/*
 * Measures nesting by a depth-first walk that records each entered container's height by identity,
 * so shared values and cycles are not walked again. measure starts at depth 1, and visit takes a
 * container's height from its children's. The heights sit in a small array first, then in a map.
 * Separately, findValueLayout tests sample values to learn whether a var's type and payload can be
 * read from its bytes; the header's static helpers rely on that result.
 */
#include "scripting/engine/NestingProbe.h"

#include "scripting/engine/FunctionObject.h"

#include <cstring>
#include <iterator>
#include <tuple>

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

RootObject::NestingProbe::ValueLayout RootObject::NestingProbe::findValueLayout()
{
    // A stand-alone instance gives the array's offset within its holder; the offset is trusted
    // only if the arrayOf checks below agree with getArray.
    static const NestingProbeArrayHolderShape shape;

    ValueLayout layout;
    layout.arrayOffset = reinterpret_cast<const char*> (&shape.array) - reinterpret_cast<const char*> (&shape);

    const juce::var arrays[] = { juce::Array<juce::var> { 1, 2 }, juce::Array<juce::var> {} };
    // The second object is not a DynamicObject, so the check covers objects of unrelated classes
    // sharing one type pointer.
    const juce::var objects[] = { new juce::DynamicObject(), new NestingProbeArrayHolderShape() };
    // Numbers first: they are most of the plain values that scripts store.
    const juce::var plain[] = { (juce::int64) 1 << 40, 0.5, 1, juce::String ("text"), juce::var(), juce::var::undefined(), true,
                                juce::var (juce::var::NativeFunction ([] (const juce::var::NativeFunctionArgs&) { return juce::var(); })) };

    static_assert (std::size (plain) == std::tuple_size<decltype (layout.plainTypes)>::value, "one type of each kind");

    layout.arrayType = typeOf (arrays[0]);
    layout.objectType = typeOf (objects[0]);

    for (size_t i = 0; i < std::size (plain); ++i)
        layout.plainTypes[i] = typeOf (plain[i]);

    // Every kind must have a type of its own, and read directly, each value must give what
    // its own calls give.
    bool confirmed = layout.arrayType != layout.objectType;

    for (const auto& a : arrays)
        confirmed = confirmed && typeOf (a) == layout.arrayType && a.isArray()
                 && arrayOf (a, layout) == a.getArray();

    for (const auto& o : objects)
        confirmed = confirmed && typeOf (o) == layout.objectType && o.isObject() && ! o.isArray()
                 && payloadOf (o) == o.getObject();

    for (const auto& p : plain)
        confirmed = confirmed && ! p.isObject() && ! p.isArray()
                 && typeOf (p) != layout.arrayType && typeOf (p) != layout.objectType;

    // If one check fails, this stays false and the helpers fall back to the values' own calls.
    layout.readsDirectly = confirmed;

    // The two kinds of number that scripts compute with: told by their type alone and read
    // from the payload, where that gives what their own conversions give.
    const juce::var bigInteger ((juce::int64) -3 << 40), half (-0.5), smallInteger (7);
    // The low 32 bits of -3 << 40 are all zero, so the comparison below succeeds only if the upper
    // half is read as well.
    layout.int64Type = typeOf (bigInteger);
    layout.doubleType = typeOf (half);

    juce::int64 readInteger = 0;
    double readDouble = 0.0;
    std::memcpy (&readInteger, payloadAddress (bigInteger), sizeof (readInteger));
    std::memcpy (&readDouble, payloadAddress (half), sizeof (readDouble));

    // A 32-bit integer must have another type, since readInt64Pair copies eight payload bytes. The
    // last two checks show that the type pointer belongs to the kind, not to one value.
    layout.readsNumbers = bigInteger.isInt64() && half.isDouble() && ! bigInteger.isDouble() && ! half.isInt64()
                       && layout.int64Type != layout.doubleType
                       && typeOf (smallInteger) != layout.int64Type && typeOf (smallInteger) != layout.doubleType
                       && readInteger == (juce::int64) bigInteger && readDouble == (double) half
                       && typeOf (juce::var ((juce::int64) 5)) == layout.int64Type && typeOf (juce::var (2.0)) == layout.doubleType;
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

    // Tested before the depth, so a way back is noticed even one level past the limit.
    if (identity == container)
    {
        foundContainer = true;
        return 0;
    }

    if (depth > limit)
        return limit + 1;

    // A height of -1 marks a container still being walked, which counts as 0: an array holding
    // only itself gets height 1.
    if (auto* known = findHeight (identity))
        return juce::jmax (0, *known);

    if (! hasContainerChildren (value))
        return 1;

    // Must be recorded before the children are visited, or a cycle would recurse until the limit.
    setHeight (identity, -1);
    int deepest = 0;

    forEachChild (value, [&] (const juce::var& child)
    {
        deepest = juce::jmax (deepest, visit (child, getIdentity (child), depth + 1));
        // Siblings after a too deep child are skipped, so a result of limit + 1 does not rule out
        // a way back to the container.
        return deepest <= limit;
    });

    const auto height = juce::jmin (limit + 1, deepest + 1);
    // Looked up afresh, because the recursion may have moved the entries into the map.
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

    // The 17th container moves the first 16 over; from then on the map is not empty and findHeight
    // ignores the array.
    if (heights.empty())
        for (size_t i = 0; i < numFirstHeights; ++i)
            heights.emplace (firstHeights[i].identity, firstHeights[i].height);

    heights[identity] = height;
}

} // namespace kobu
