#pragma once

#include "scripting/engine/NestingProbe.h"
#include "scripting/engine/PlainObject.h"
#include "scripting/engine/RootObject.h"

#include <array>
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
    since its children are recorded too, dropping one never frees a long chain at once (the
    objects that keep their records themselves, below, go with their parent, but a chain of
    them is no deeper than the nesting limit).

    The records sit in one open-addressed table keyed by the container's identity (linear
    probing, at most half full; a dropped record's slot is filled by moving the records after
    it back), so a store costs a probe or two and no allocation of its own once the table has
    grown to the script's working set.

    The objects that this engine's object literals make (PlainObject, stamped with getStamp)
    carry their record themselves: the table never holds them, a store reads and writes their
    fields, and they are freed as soon as the script lets go of them (a store that writes
    over one that only its slot holds notes the recorded containers inside it first, to let
    go of them after it). Giving one its first depth counts as a new record for the sweeps.
    Forgetting the records (clear) starts a new round with a new stamp, so the objects of an
    earlier round, like those of other engines, are recorded in the table.
*/
struct KobuJavascriptEngine::RootObject::ContainerDepths
{
    ContainerDepths();
    ~ContainerDepths();

    /** The depth of a container (its identity found with NestingProbe::getIdentity); 0 for
        one that was never stored into another one, and for a null identity.
    */
    int getDepth (const juce::var& container, const void* containerIdentity) const
    {
        if (containerIdentity == nullptr)
            return 0;

        if (const auto* o = getOwnPlainObject (container))
            return o->depth;

        // A container stored into again and again without being stored anywhere itself is
        // told without a call.
        if (containerIdentity == lastMissing)
            return 0;

        return getDepthInTable (containerIdentity);
    }

    /** The stamp that the PlainObjects of this round are made with: their records are kept in
        them. Never 0 (which no round owns) unless the stamps have run out, when every
        container is recorded in the table.
    */
    std::uint32_t getStamp() const noexcept   { return stamp; }

    /** The value's object if it is a PlainObject that carries this round's record of itself. */
    PlainObject* getOwnPlainObject (const juce::var& value) const noexcept
    {
        auto* o = NestingProbe::getPlainObject (value);
        return o != nullptr && o->stamp == stamp && stamp != 0 ? o : nullptr;
    }

    /** The identity of a value that the table may hold a record of (see releaseReplaced):
        null for values that are not containers and for the PlainObjects of this round.
    */
    const void* getTableIdentity (const juce::var& value) const noexcept
    {
        const auto* identity = NestingProbe::getIdentity (value);
        return identity != nullptr && getOwnPlainObject (value) == nullptr ? identity : nullptr;
    }

    /** Records that the value now sits one level below the container, whose depth (read with
        getDepth) the caller passes: the value and the
        containers inside it are at least that deep. The walk stops at the container, at
        containers already on the walk (cycles) and at containers already as deep.
    */
    void recordStore (const void* containerIdentity, int containerDepth, const juce::var& value, const void* valueIdentity);

    /** Brings a PlainObject that carries this round's record of itself (see
        getOwnPlainObject) up to at least the depth; true if its depth changed.
    */
    bool raiseOwnPlainObject (PlainObject& o, int depth)
    {
        if (o.depth >= depth)
            return false;

        // Its first depth counts as a new record, which pays for looking at an old one:
        // a script that stores only such objects still lets go of the records of
        // containers it dropped. It takes no slot, so one is enough.
        if (o.depth == 0 && used > 0)
            sweepSome (1);

        o.depth = (std::uint16_t) depth;
        return true;
    }

    /** Brings an array value up to at least the depth, adding its record to the table where
        there is none (arrays never keep their records themselves); true if its depth changed.
    */
    bool raiseArray (const void* identity, const juce::var& array, int depth)
    {
        return raiseInTable (identity, array, depth);
    }

    /** As recordStore for a value with no containers inside it (see
        NestingProbe::hasContainerChildren), where only the value's own record can change.
    */
    void recordFlatStore (int containerDepth, const juce::var& value, const void* valueIdentity)
    {
        // The walk of recordStore ends at this value: it has no children to visit.
        if (valueIdentity != nullptr)
            raise (valueIdentity, value, containerDepth + 1);
    }

    /** As recordStore for a value of height 2 (see NestingProbe::measureShallow): its
        containers hold only plain values, and none of them is the container. The children
        are the containers inside it that measureShallow noted.
    */
    void recordShallowStore (int containerDepth, const juce::var& value, const void* valueIdentity,
                             const NestingProbe::ShallowChildren& children);

    /** What a store into a container writes over: noted before the store (noteReplaced) and
        let go of after it (releaseReplaced).
    */
    struct Replaced
    {
        static constexpr int maxOrphans = 8;

        const void* identity = nullptr;   // a container that the table may hold a record of
        int numOrphans = 0;

        // Recorded containers inside the value that only it and their records hold; left
        // unset beyond numOrphans.
        std::array<const void*, maxOrphans> orphans;

        bool needsRelease() const noexcept   { return identity != nullptr || numOrphans > 0; }
    };

    /** Before a store writes over the value in a container: notes what the store may leave
        to be held by records alone. A PlainObject of this round that only the slot holds is
        freed by the store itself; the containers inside it that only it and their records
        hold are noted here, while it is still there.
    */
    void noteReplaced (const juce::var& value, Replaced& replaced) const
    {
        const auto* identity = NestingProbe::getIdentity (value);

        if (identity == nullptr)
            return;

        if (auto* o = getOwnPlainObject (value))
        {
            if (used > 0 && o->getReferenceCount() == 1)
                noteOrphans (*o, replaced);

            return;
        }

        replaced.identity = identity;
    }

    /** After the store: if nothing but its record holds the container that was written over,
        lets go of it at once (and of the containers inside it that only it and their records
        held), as the store would have freed it without the record.
    */
    [[gnu::hot]] void releaseReplaced (Replaced& replaced);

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
    static constexpr size_t slotsSweptPerRecord = 2;

    [[gnu::hot]] size_t find (const void* identity) const noexcept;
    [[gnu::hot]] int getDepthInTable (const void* identity) const noexcept;
    size_t findOrAdd (const void* identity, const juce::var& container);

    /** Brings the container's record up to at least the depth, adding a record where there
        is none; true if its depth changed. A PlainObject of this round keeps the depth in
        itself; otherwise one probe finds the record or the slot for it.
    */
    bool raise (const void* identity, const juce::var& container, int depth)
    {
        if (auto* o = getOwnPlainObject (container))
            return raiseOwnPlainObject (*o, depth);

        return raiseInTable (identity, container, depth);
    }

    [[gnu::hot]] bool raiseInTable (const void* identity, const juce::var& container, int depth);

    /** Fills an empty slot with a new record of the container. */
    [[gnu::hot]] void fill (Record& record, const void* identity, const juce::var& container);

    /** Before a record is added: sweeps a table that would be more than half full, and grows
        one whose live records would fill more than a quarter of it.
    */
    void makeRoomForOneMore();
    void rebuild (size_t newCapacity);
    void walk (const juce::var& value, const void* identity, int depth, const void* stop);

    /** Looks at the next few slots, dropping the records that only hold their container. */
    [[gnu::hot]] void sweepSome (size_t numSlots = slotsSweptPerRecord);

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
    [[gnu::hot]] void drop (size_t index);

    /** Notes the child among the replaced value's orphans if only it and its record hold it. */
    void noteOrphan (const juce::var& child, Replaced& replaced) const
    {
        if (const auto* childIdentity = getTableIdentity (child))
            noteOrphanInTable (childIdentity, replaced);
    }

    void noteOrphanInTable (const void* childIdentity, Replaced& replaced) const;

    /** noteOrphan for each property of a plain object. */
    void noteOrphans (juce::DynamicObject& object, Replaced& replaced) const;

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

    // The identity last looked for and not found; fill forgets it when it records it. Only
    // records are added through fill, so it stays without one until then.
    mutable const void* lastMissing = nullptr;
    std::uint32_t stamp = 0;           // of this round's PlainObjects (see getStamp)
    bool countsArrayHolders = false;   // whether an array's holder can be found from it

    /** A stamp no round has had (0 once they have run out). */
    static std::uint32_t makeStamp() noexcept;

    // Depths fit a PlainObject's field: stores deeper than the limit are refused.
    static_assert (maxNestingDepth + 2 < (1 << 16), "a depth fits 16 bits");

    JUCE_DECLARE_NON_COPYABLE (ContainerDepths)
};

} // namespace kobu
