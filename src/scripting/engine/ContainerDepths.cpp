#include "scripting/engine/ContainerDepths.h"

#include "scripting/engine/NestingProbe.h"

namespace kobu
{

using RootObject = KobuJavascriptEngine::RootObject;

namespace
{
    /** The shape of the object that holds an array value: `juce::var` keeps its elements in a
        reference-counted object whose only member is the array, and only hands out the array.
    */
    struct ArrayHolderShape : public juce::ReferenceCountedObject
    {
        juce::Array<juce::var> array;
    };

    const juce::ReferenceCountedObject* getArrayHolder (const juce::Array<juce::var>* array) noexcept
    {
        static const ArrayHolderShape shape;
        static const auto offset = reinterpret_cast<const char*> (&shape.array) - reinterpret_cast<const char*> (&shape);

        return reinterpret_cast<const juce::ReferenceCountedObject*> (reinterpret_cast<const char*> (array) - offset);
    }

    /** Whether the holder of an array value can be found that way: one value holds a new
        array once, a copy twice.
    */
    bool canCountArrayHolders()
    {
        static const bool canCount = []
        {
            juce::var one (juce::Array<juce::var> { 1, 2 });
            const auto* holder = getArrayHolder (one.getArray());

            if (holder->getReferenceCount() != 1)
                return false;

            const juce::var two (one);
            return holder->getReferenceCount() == 2;
        }();

        return canCount;
    }

    /** How many values hold the container, or -1 when that is unknown. */
    int countHolders (const juce::var& container)
    {
        if (auto* o = container.getObject())
            return o->getReferenceCount();

        if (auto* array = RootObject::NestingProbe::getArray (container))
            if (canCountArrayHolders())
                return getArrayHolder (array)->getReferenceCount();

        return -1;
    }
}

int RootObject::ContainerDepths::getDepth (const void* containerIdentity) const
{
    if (containerIdentity != nullptr)
        if (const auto index = find (containerIdentity); index != notFound)
            return table[index].depth;

    return 0;
}

size_t RootObject::ContainerDepths::find (const void* identity) const noexcept
{
    if (table.empty())
        return notFound;

    const auto mask = table.size() - 1;

    for (auto index = slotFor (identity, mask);; index = (index + 1) & mask)
    {
        const auto& record = table[index];

        if (record.identity == identity)
            return record.dropped ? notFound : index;

        if (record.identity == nullptr)
            return notFound;
    }
}

size_t RootObject::ContainerDepths::findOrAdd (const void* identity, const juce::var& container)
{
    // At most half full, so that a probe ends soon at an empty slot.
    if (2 * (used + 1) > table.size())
        rebuild (juce::jmax ((size_t) 64, 2 * table.size()));

    const auto mask = table.size() - 1;
    auto index = slotFor (identity, mask);

    for (;; index = (index + 1) & mask)
    {
        auto& record = table[index];

        if (record.identity == identity)
            return index;

        if (record.identity == nullptr)
            break;
    }

    auto& record = table[index];
    record.identity = identity;
    record.container = container;
    ++used;
    return index;
}

void RootObject::ContainerDepths::rebuild (size_t newCapacity)
{
    auto old = std::move (table);
    table.clear();
    table.resize (newCapacity);
    used = 0;
    ++generation;

    const auto mask = newCapacity - 1;

    for (auto& record : old)
    {
        if (record.identity == nullptr || record.dropped)
            continue;

        auto index = slotFor (record.identity, mask);

        while (table[index].identity != nullptr)
            index = (index + 1) & mask;

        table[index] = std::move (record);
        ++used;
    }

    // The old table goes here; dropped records hold no container by now.
}

void RootObject::ContainerDepths::recordStore (const void* containerIdentity, int containerDepth,
                                                const juce::var& value, const void* valueIdentity)
{
    if (valueIdentity == nullptr)
        return;

    // The drop never frees the container (the caller holds it), so its identity stays its own
    // and its depth what the caller read.
    if (used >= dropThreshold)
        dropUnreferenced();

    // The container stops the walk: a path that leads back to it adds nothing below it. A
    // container that was never stored anywhere needs no record of its own.
    walk (value, valueIdentity, containerDepth + 1, containerIdentity);
}

void RootObject::ContainerDepths::recordFlatStore (int containerDepth, const juce::var& value, const void* valueIdentity)
{
    if (valueIdentity == nullptr)
        return;

    if (used >= dropThreshold)
        dropUnreferenced();

    // The walk of recordStore ends at this value: it has no children to visit.
    auto& record = table[findOrAdd (valueIdentity, value)];
    record.depth = juce::jmax (record.depth, containerDepth + 1);
}

void RootObject::ContainerDepths::walk (const juce::var& value, const void* identity, int depth, const void* stop)
{
    if (identity == nullptr || identity == stop)
        return;

    // Stores were checked against the limit, so an acyclic walk stays within it; the bound
    // only guards the recursion.
    if (depth > maxNestingDepth + 1)
        return;

    auto index = findOrAdd (identity, value);

    {
        auto& record = table[index];

        if (record.onWalk || record.depth >= depth)
            return;

        record.depth = depth;
        record.onWalk = true;
    }

    const auto generationBefore = generation;

    NestingProbe::forEachChild (value, [&] (const juce::var& child)
    {
        walk (child, NestingProbe::getIdentity (child), depth + 1, stop);
        return true;
    });

    // Records added below may have grown the table, which moves every record.
    if (generation != generationBefore)
        index = find (identity);

    table[index].onWalk = false;
}

void RootObject::ContainerDepths::dropUnreferenced()
{
    // A record whose container has no other holder is dropped; that may leave its children
    // with no other holder, so they are looked at next. Each container is freed on its own.
    // Dropped records stay in the table (marked) until the pass ends, so that the probes of
    // the others still find them; the table is then rebuilt without them.
    std::vector<const void*> work;
    size_t dropped = 0;

    const auto drop = [&] (Record& record)
    {
        NestingProbe::forEachChild (record.container, [&] (const juce::var& child)
        {
            if (auto* childIdentity = NestingProbe::getIdentity (child))
                work.push_back (childIdentity);

            return true;
        });

        // Marked first: freeing the container releases its children, which never reach back
        // into this table, so the record stays where it is.
        record.dropped = true;
        auto released = std::move (record.container);
        record.container = juce::var();
        released = juce::var();
        ++dropped;
    };

    // One pass over the table drops what only its record holds; children that this leaves
    // without another holder come after it in the pass or from the work list.
    for (auto& record : table)
        if (record.identity != nullptr && ! record.dropped && countHolders (record.container) == 1)
            drop (record);

    while (! work.empty())
    {
        const auto* identity = work.back();
        work.pop_back();

        const auto index = find (identity);

        if (index != notFound && countHolders (table[index].container) == 1)
            drop (table[index]);
    }

    // The next pass comes when the records have doubled: the table gets room for that many
    // at once, so that the stores until then never grow it.
    dropThreshold = juce::jmax (minimumDropThreshold, 2 * (used - dropped));
    size_t capacity = 64;

    while (capacity < 2 * (dropThreshold + 1))
        capacity *= 2;

    rebuild (capacity);
}

void RootObject::ContainerDepths::clear()
{
    table.clear();
    used = 0;
    ++generation;
    dropThreshold = minimumDropThreshold;
}

} // namespace kobu
