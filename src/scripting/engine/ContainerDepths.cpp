#include "scripting/engine/ContainerDepths.h"

#include "scripting/engine/NestingProbe.h"

#include <array>
#include <atomic>
#include <typeinfo>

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

    juce::ReferenceCountedObject* getArrayHolder (juce::Array<juce::var>* array) noexcept
    {
        static const ArrayHolderShape shape;
        static const auto offset = reinterpret_cast<const char*> (&shape.array) - reinterpret_cast<const char*> (&shape);

        return reinterpret_cast<juce::ReferenceCountedObject*> (reinterpret_cast<char*> (array) - offset);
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

    /** The object whose reference count tells how many values hold the container, or null
        when that is unknown.
    */
    juce::ReferenceCountedObject* findHolder (const juce::var& container, bool countsArrayHolders)
    {
        if (auto* array = RootObject::NestingProbe::getArray (container))
            return countsArrayHolders ? getArrayHolder (array) : nullptr;

        if (auto* o = RootObject::NestingProbe::getDynamicObject (container))
            return o;

        return container.getObject();
    }
}

RootObject::ContainerDepths::ContainerDepths()
{
    // What the store checks learn about values at their first use is learnt here, on the
    // thread that makes the engine: a first store from the audio thread then allocates
    // nothing.
    countsArrayHolders = canCountArrayHolders();
    NestingProbe::getIdentity (juce::var());
    stamp = makeStamp();
}

std::uint32_t RootObject::ContainerDepths::makeStamp() noexcept
{
    // Each round takes the next number; past the last one, rounds get 0, which keeps every
    // record in the table rather than give two rounds the same stamp.
    static std::atomic<std::uint32_t> next { 1 };
    auto candidate = next.load (std::memory_order_relaxed);

    while (candidate != 0 && ! next.compare_exchange_weak (candidate, candidate + 1, std::memory_order_relaxed))
    {
    }

    return candidate;
}

int RootObject::ContainerDepths::getDepthInTable (const void* identity) const noexcept
{
    // A container that is stored into again and again without being stored anywhere itself
    // (an array of a variable, say) is looked for once.
    if (identity == lastMissing)
        return 0;

    if (const auto index = find (identity); index != notFound)
        return table[index].depth;

    lastMissing = identity;
    return 0;
}

size_t RootObject::ContainerDepths::find (const void* identity) const noexcept
{
    if (table.empty())
        return notFound;

    const auto mask = capacity - 1;

    for (auto index = slotFor (identity, mask);; index = (index + 1) & mask)
    {
        const auto& record = table[index];

        if (record.identity == identity)
            return index;

        if (record.identity == nullptr)
            return notFound;
    }
}

size_t RootObject::ContainerDepths::findOrAdd (const void* identity, const juce::var& container)
{
    if (const auto index = find (identity); index != notFound)
        return index;

    // Each new record pays for looking at a few old ones, so that records of containers the
    // script let go of do not pile up.
    sweepSome();
    makeRoomForOneMore();

    const auto mask = capacity - 1;
    auto index = slotFor (identity, mask);

    while (table[index].identity != nullptr)
        index = (index + 1) & mask;

    fill (table[index], identity, container);
    return index;
}

void RootObject::ContainerDepths::makeRoomForOneMore()
{
    // At most half full, so that a probe ends soon at an empty slot. Before growing, the
    // records that only hold their container go; the table grows only when the live ones
    // would fill more than a quarter of it, so the next full sweep is far off.
    if (2 * (used + 1) > capacity)
    {
        sweepAll();

        if (4 * (used + 1) > capacity)
            rebuild (juce::jmax ((size_t) 64, 2 * capacity));
    }
}

void RootObject::ContainerDepths::fill (Record& record, const void* identity, const juce::var& container)
{
    record.identity = identity;

    if (identity == lastMissing)
        lastMissing = nullptr;

    if (auto* array = NestingProbe::getArray (container))
    {
        record.holder = countsArrayHolders ? getArrayHolder (array) : nullptr;
        record.isArray = true;
    }
    else
    {
        record.holder = findHolder (container, countsArrayHolders);
        record.isArray = false;
    }

    if (record.holder != nullptr)
        record.holder->incReferenceCount();
    else
        keptForever.push_back (container);

    ++used;
}

bool RootObject::ContainerDepths::raiseInTable (const void* identity, const juce::var& container, int depth)
{
    if (! table.empty())
    {
        const auto mask = capacity - 1;

        for (auto index = slotFor (identity, mask);; index = (index + 1) & mask)
        {
            auto& record = table[index];

            if (record.identity == identity)
            {
                if (record.depth >= depth)
                    return false;

                record.depth = depth;
                return true;
            }

            if (record.identity == nullptr)
            {
                // The slot that ends the probe takes the new record, unless the table must
                // first make room (which moves the records).
                if (2 * (used + 1) > capacity)
                    break;

                fill (record, identity, container);
                record.depth = depth;

                // Sweeping may move the new record back, but never drops it: the caller holds
                // its container.
                sweepSome();
                return true;
            }
        }
    }

    const auto index = findOrAdd (identity, container);
    table[index].depth = depth;
    return true;
}

void RootObject::ContainerDepths::rebuild (size_t newCapacity)
{
    auto old = std::move (table);
    table.clear();
    table.resize (newCapacity);
    capacity = newCapacity;
    used = 0;
    ++generation;

    const auto mask = newCapacity - 1;

    for (auto& record : old)
    {
        if (record.identity == nullptr)
            continue;

        auto index = slotFor (record.identity, mask);

        while (table[index].identity != nullptr)
            index = (index + 1) & mask;

        table[index] = record;
        ++used;
    }
}

void RootObject::ContainerDepths::drop (size_t index)
{
    auto& record = table[index];

    // The container is freed only once the table is whole again: freeing it releases its
    // children, which never reach back into this table.
    auto* released = record.holder;
    record = Record();
    --used;
    ++generation;

    // Linear probing: the records after the emptied slot whose home slot does not lie
    // between it and them move back into it, so that every probe still finds its record.
    const auto mask = capacity - 1;
    auto hole = index;

    for (auto next = (hole + 1) & mask; table[next].identity != nullptr; next = (next + 1) & mask)
    {
        const auto home = slotFor (table[next].identity, mask);
        const bool staysPut = hole <= next ? (hole < home && home <= next)
                                           : (hole < home || home <= next);

        if (staysPut)
            continue;

        table[hole] = table[next];
        table[next] = Record();
        hole = next;
    }

    released->decReferenceCount();
}

void RootObject::ContainerDepths::sweepSome (size_t numSlots)
{
    if (used == 0)
        return;

    const auto mask = capacity - 1;

    for (size_t i = 0; i < numSlots; ++i)
    {
        // A slot that took a moved record is looked at again.
        if (table[sweepPosition].identity == nullptr || ! dropIfUnreferenced (sweepPosition))
            sweepPosition = (sweepPosition + 1) & mask;
    }
}

void RootObject::ContainerDepths::sweepAll()
{
    for (size_t index = 0; index < capacity;)
        if (! dropIfUnreferenced (index))
            ++index;
}

void RootObject::ContainerDepths::recordStore (const void* containerIdentity, int containerDepth,
                                                const juce::var& value, const void* valueIdentity)
{
    if (valueIdentity == nullptr)
        return;

    // Sweeps never free the container (the caller holds it), so its identity stays its own
    // and its depth what the caller read.
    // The container stops the walk: a path that leads back to it adds nothing below it. A
    // container that was never stored anywhere needs no record of its own.
    walk (value, valueIdentity, containerDepth + 1, containerIdentity);
}

void RootObject::ContainerDepths::recordShallowStore (int containerDepth, const juce::var& value, const void* valueIdentity,
                                                      const NestingProbe::ShallowChildren& children)
{
    if (valueIdentity == nullptr)
        return;

    // The walk of recordStore, two levels deep: the value's containers have no children to
    // visit and cannot lead back to the value. A value already as deep keeps its children
    // as deep as they are.
    if (! raise (valueIdentity, value, containerDepth + 1))
        return;

    if (! children.overflowed)
    {
        // Sweeps only free containers that nothing but their record holds, so the value's
        // children stay where measureShallow found them.
        for (int i = 0; i < children.num; ++i)
            raise (children.identities[(size_t) i], *children.values[(size_t) i], containerDepth + 2);

        return;
    }

    NestingProbe::forEachChild (value, [&] (const juce::var& child)
    {
        if (const auto* childIdentity = NestingProbe::getIdentity (child))
            raise (childIdentity, child, containerDepth + 2);

        return true;
    });
}

void RootObject::ContainerDepths::walk (const juce::var& value, const void* identity, int depth, const void* stop)
{
    if (identity == nullptr || identity == stop)
        return;

    // Stores were checked against the limit, so an acyclic walk stays within it; the bound
    // only guards the recursion.
    if (depth > maxNestingDepth + 1)
        return;

    if (auto* o = getOwnPlainObject (value))
    {
        // Its record is its own: nothing below can move it. The object stays alive through
        // the walk, held by the value that holds it.
        if (o->onWalk || o->depth >= depth)
            return;

        o->depth = (std::uint16_t) depth;
        o->onWalk = true;

        NestingProbe::forEachChild (value, [&] (const juce::var& child)
        {
            walk (child, NestingProbe::getIdentity (child), depth + 1, stop);
            return true;
        });

        o->onWalk = false;
        return;
    }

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

    // Records added below may have grown the table or moved records back into dropped slots.
    if (generation != generationBefore)
        index = find (identity);

    table[index].onWalk = false;
}

void RootObject::ContainerDepths::noteOrphanInTable (const void* childIdentity, Replaced& replaced) const
{
    if (replaced.numOrphans == Replaced::maxOrphans)
        return;

    if (const auto childIndex = find (childIdentity); childIndex != notFound)
    {
        const auto& childRecord = table[childIndex];

        if (childRecord.holder != nullptr && childRecord.holder->getReferenceCount() == 2)
            replaced.orphans[(size_t) replaced.numOrphans++] = childIdentity;
    }
}

void RootObject::ContainerDepths::noteOrphans (juce::DynamicObject& object, Replaced& replaced) const
{
    // Only plain objects: a function object's captured values are left to the sweeps.
    if (! NestingProbe::isPlainObjectClass (typeid (object)) && typeid (object) != typeid (juce::DynamicObject))
        return;

    for (const auto& property : object.getProperties())
    {
        noteOrphan (property.value, replaced);

        if (replaced.numOrphans == Replaced::maxOrphans)
            return;
    }
}

void RootObject::ContainerDepths::releaseReplaced (Replaced& replaced)
{
    // Its containers that only it and their own records hold are let go of after it, one
    // level down (a long chain is still let go of a record at a time, by the sweeps).
    if (replaced.identity != nullptr)
    {
        const auto index = find (replaced.identity);

        if (index == notFound)
            return;

        const auto& record = table[index];

        if (record.holder == nullptr || record.onWalk || record.holder->getReferenceCount() != 1)
            return;

        if (record.isArray)
        {
            for (const auto& element : *static_cast<const juce::Array<juce::var>*> (record.identity))
            {
                noteOrphan (element, replaced);

                if (replaced.numOrphans == Replaced::maxOrphans)
                    break;
            }
        }
        else
        {
            noteOrphans (*static_cast<juce::DynamicObject*> (const_cast<void*> (record.identity)), replaced);
        }

        drop (index);
    }

    for (int i = 0; i < replaced.numOrphans; ++i)
        if (const auto childIndex = find (replaced.orphans[(size_t) i]); childIndex != notFound)
            dropIfUnreferenced (childIndex);
}

RootObject::ContainerDepths::~ContainerDepths()
{
    clear();
}

void RootObject::ContainerDepths::clear()
{
    // Each container is let go of on its own: its children are held by records of their own
    // or freed with it.
    auto old = std::move (table);
    table.clear();
    capacity = 0;
    used = 0;
    ++generation;
    sweepPosition = 0;
    lastMissing = nullptr;

    // The PlainObjects of the round that ends keep their fields, which no one reads again: a
    // store of one of them from now on records it in the table.
    stamp = makeStamp();

    for (auto& record : old)
        if (record.holder != nullptr)
            record.holder->decReferenceCount();

    keptForever.clear();
}

} // namespace kobu
