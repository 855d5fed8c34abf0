#pragma once

#include "scripting/engine/RootObject.h"

#include <cstdint>
#include <vector>

namespace kobu
{

/** How deep each container that scripts stored into another container may sit: at most the
    longest chain of stores from a container that nothing holds down to it.

    A store of a value into a container passes the nesting limit when the container's depth,
    plus one, plus the height of the value is more than the limit. Heights alone miss a chain
    built downwards (each pass writes a new container into the innermost one), which only the
    container's depth shows.

    Depths only grow: a container taken out of its parent keeps the depth it had there. A
    store that closes a reference cycle adds no depth (the container is kept and emptied when
    the cycles are broken, which cuts such chains).

    Each record holds its container, so a freed container's address can never be taken by a
    new one while it is recorded. Containers that only their record still holds are dropped
    from time to time; since their children are recorded too, dropping one never frees a
    long chain at once.

    The records sit in one open-addressed table keyed by the container's identity (linear
    probing, at most half full), so a store costs a probe or two and no allocation of its own
    once the table has grown to the script's working set.
*/
struct KobuJavascriptEngine::RootObject::ContainerDepths
{
    ContainerDepths() = default;

    /** The depth of a container (by its identity, see NestingProbe::getIdentity); 0 for one
        that was never stored into another one, and for a null identity.
    */
    int getDepth (const void* containerIdentity) const;

    /** Records that the value now sits one level below the container, whose depth (read with
        getDepth) the caller passes: the value and the
        containers inside it are at least that deep. The walk stops at the container, at
        containers already on the walk (cycles) and at containers already as deep.
    */
    void recordStore (const void* containerIdentity, int containerDepth, const juce::var& value, const void* valueIdentity);

    /** As recordStore for a value with no containers inside it (see
        NestingProbe::hasContainerChildren), where only the value's own record can change.
    */
    void recordFlatStore (int containerDepth, const juce::var& value, const void* valueIdentity);

    /** Forgets every record. */
    void clear();

    /** The number of records (for tests). */
    size_t size() const noexcept   { return used; }

private:
    struct Record
    {
        const void* identity = nullptr;   // null: an empty slot
        juce::var container;
        int depth = 0;
        bool onWalk = false;
        bool dropped = false;             // only between the start and end of a drop pass
    };

    static constexpr size_t notFound = ~(size_t) 0;

    size_t find (const void* identity) const noexcept;
    size_t findOrAdd (const void* identity, const juce::var& container);
    void rebuild (size_t newCapacity);
    void walk (const juce::var& value, const void* identity, int depth, const void* stop);
    void dropUnreferenced();

    static size_t slotFor (const void* identity, size_t mask) noexcept
    {
        // Containers are heap blocks, so the low bits carry little; a multiplicative hash
        // spreads the rest over the table.
        const auto bits = (uint64_t) reinterpret_cast<uintptr_t> (identity) * 0x9e3779b97f4a7c15ull;
        return (size_t) (bits ^ (bits >> 32)) & mask;
    }

    std::vector<Record> table;
    size_t used = 0;          // slots holding a record
    size_t generation = 0;    // counts rebuilds, which move every record
    size_t dropThreshold = minimumDropThreshold;

    static constexpr size_t minimumDropThreshold = 512;

    JUCE_DECLARE_NON_COPYABLE (ContainerDepths)
};

} // namespace kobu
