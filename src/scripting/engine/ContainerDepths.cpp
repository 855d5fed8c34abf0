#include "scripting/engine/ContainerDepths.h"

#include "scripting/engine/NestingProbe.h"

namespace kobu
{

using RootObject = KobuJavascriptEngine::RootObject;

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
        containerRecord = &records.try_emplace (identity, Record { container }).first->second;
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

    auto& record = records.try_emplace (identity, Record { value }).first->second;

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
        if (entry.second.container.getObject()->getReferenceCount() == 1)
            work.push_back (entry.first);

    while (! work.empty())
    {
        const auto* identity = work.back();
        work.pop_back();

        auto found = records.find (identity);

        if (found == records.end() || found->second.container.getObject()->getReferenceCount() != 1)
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
