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

        if (auto* array = container.getArray())
            if (canCountArrayHolders())
                return getArrayHolder (array)->getReferenceCount();

        return -1;
    }
}

int RootObject::ContainerDepths::getDepth (const juce::var& container) const
{
    if (auto* identity = NestingProbe::getIdentity (container))
        if (auto found = records.find (identity); found != records.end())
            return found->second.depth;

    return 0;
}

void RootObject::ContainerDepths::recordStore (const juce::var& container, const juce::var& value)
{
    if (NestingProbe::getIdentity (value) == nullptr)
        return;

    if (records.size() >= dropThreshold)
        dropUnreferenced();

    // The container stops the walk: a path that leads back to it adds nothing below it.
    Record* containerRecord = nullptr;

    if (auto* identity = NestingProbe::getIdentity (container))
    {
        auto [position, isNew] = records.try_emplace (identity);
        containerRecord = &position->second;

        if (isNew)
            containerRecord->container = container;

        containerRecord->onWalk = true;
    }

    const auto depth = containerRecord != nullptr ? containerRecord->depth + 1 : 1;
    walk (value, depth);

    // Records never move when others are added to an unordered map, so the pointer still holds.
    if (containerRecord != nullptr)
        containerRecord->onWalk = false;
}

void RootObject::ContainerDepths::walk (const juce::var& value, int depth)
{
    auto* identity = NestingProbe::getIdentity (value);

    if (identity == nullptr)
        return;

    // Stores were checked against the limit, so an acyclic walk stays within it; the bound
    // only guards the recursion.
    if (depth > maxNestingDepth + 1)
        return;

    auto [position, isNew] = records.try_emplace (identity);
    auto& record = position->second;

    if (isNew)
        record.container = value;

    if (record.onWalk || record.depth >= depth)
        return;

    record.depth = depth;
    record.onWalk = true;

    NestingProbe::forEachChild (value, [&] (const juce::var& child)
    {
        walk (child, depth + 1);
        return true;
    });

    record.onWalk = false;
}

void RootObject::ContainerDepths::dropUnreferenced()
{
    // A record whose container has no other holder is dropped; that may leave its children
    // with no other holder, so they are looked at next. Each container is freed on its own.
    std::vector<const void*> work;

    for (const auto& entry : records)
        if (countHolders (entry.second.container) == 1)
            work.push_back (entry.first);

    while (! work.empty())
    {
        const auto* identity = work.back();
        work.pop_back();

        auto found = records.find (identity);

        if (found == records.end() || countHolders (found->second.container) != 1)
            continue;

        NestingProbe::forEachChild (found->second.container, [&] (const juce::var& child)
        {
            if (auto* childIdentity = NestingProbe::getIdentity (child))
                work.push_back (childIdentity);

            return true;
        });

        records.erase (found);
    }

    dropThreshold = juce::jmax (minimumDropThreshold, 2 * records.size());
}

void RootObject::ContainerDepths::clear()
{
    records.clear();
    dropThreshold = minimumDropThreshold;
}

} // namespace kobu
