#pragma once

#include "scripting/engine/NestingProbe.h"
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
    new one while it is recorded. A record whose container nothing else holds any more is let
    go of: at once when a store wrote over the container (releaseReplaced, which also lets go
    of the containers directly inside it that only it held), and otherwise soon after, as
    each new record looks at the next few records in turn and drops those, and a table that
    is about to grow is first cleared of all of them. A container is thus freed on its own,
    close to when the script let go of it, and the memory it held is used again at once;
    since its children are recorded too, dropping one never frees a long chain at once.

    The records sit in one open-addressed table keyed by the container's identity (linear
    probing, at most half full; a dropped record's slot is filled by moving the records after
    it back), so a store costs a probe or two and no allocation of its own once the table has
    grown to the script's working set.
*/
struct KobuJavascriptEngine::RootObject::ContainerDepths
{
    ContainerDepths();
    ~ContainerDepths();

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

    /** As recordStore for a value of height 2 (see NestingProbe::measureShallow): its
        containers hold only plain values, and none of them is the container. The children
        are the containers inside it that measureShallow noted.
    */
    void recordShallowStore (int containerDepth, const juce::var& value, const void* valueIdentity,
                             const NestingProbe::ShallowChildren& children);

    /** After a store wrote over a container in a container: if nothing but its record holds
        that container any more, lets go of it at once (and of the containers inside it that
        only it and their records held), as the store would have freed it without the
        record. The identity is that of the value that was written over (see
        NestingProbe::getIdentity), read before the store.
    */
    void releaseReplaced (const void* replacedIdentity);

    /** Forgets every record. */
    void clear();

    /** The number of records (for tests). */
    size_t size() const noexcept   { return used; }

private:
    struct Record
    {
        const void* identity = nullptr;   // null: an empty slot

        // The object that holds the container's contents, whose reference count counts the
        // values that hold the container; the record holds one of them. Null where that
        // object cannot be found (the container is then kept in keptForever).
        juce::ReferenceCountedObject* holder = nullptr;

        int depth = 0;
        bool onWalk = false;
        bool isArray = false;   // the identity is the array of an array value, else an object
    };

    static constexpr size_t notFound = ~(size_t) 0;

    /** How many records each new record looks at for containers that only their record holds. */
    static constexpr size_t slotsSweptPerRecord = 4;

    size_t find (const void* identity) const noexcept;
    size_t findOrAdd (const void* identity, const juce::var& container);

    /** Brings the container's record up to at least the depth, adding a record where there
        is none; true if its depth changed. One probe finds the record or the slot for it.
    */
    bool raise (const void* identity, const juce::var& container, int depth);

    /** Fills an empty slot with a new record of the container. */
    void fill (Record& record, const void* identity, const juce::var& container);

    /** Before a record is added: sweeps a table that would be more than half full, and grows
        one whose live records would fill more than a quarter of it.
    */
    void makeRoomForOneMore();
    void rebuild (size_t newCapacity);
    void walk (const juce::var& value, const void* identity, int depth, const void* stop);

    /** Looks at the next few slots, dropping the records that only hold their container. */
    void sweepSome();

    /** Drops every record that only holds its container. */
    void sweepAll();

    /** Drops the record at the index if nothing but it holds its container; true if it did
        (the slot may then hold a record moved back into it).
    */
    bool dropIfUnreferenced (size_t index)
    {
        const auto& record = table[index];

        if (record.holder == nullptr || record.onWalk || record.holder->getReferenceCount() != 1)
            return false;

        drop (index);
        return true;
    }

    /** Removes the record at the index and lets go of its container. */
    void drop (size_t index);

    static size_t slotFor (const void* identity, size_t mask) noexcept
    {
        // Containers are heap blocks, so the low bits carry little; a multiplicative hash
        // spreads the rest over the table.
        const auto bits = (uint64_t) reinterpret_cast<uintptr_t> (identity) * 0x9e3779b97f4a7c15ull;
        return (size_t) (bits ^ (bits >> 32)) & mask;
    }

    std::vector<Record> table;
    std::vector<juce::var> keptForever;   // recorded containers whose holders cannot be counted
    size_t capacity = 0;      // table.size(), a power of two (kept: records are not a power of two long)
    size_t used = 0;          // slots holding a record
    size_t generation = 0;    // counts changes that move records (growth, dropped records)
    size_t sweepPosition = 0;
    bool countsArrayHolders = false;   // whether an array's holder can be found from it

    JUCE_DECLARE_NON_COPYABLE (ContainerDepths)
};

} // namespace kobu
