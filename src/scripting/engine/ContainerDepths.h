#pragma once

#include "scripting/engine/RootObject.h"

#include <unordered_map>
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
*/
struct KobuJavascriptEngine::RootObject::ContainerDepths
{
    ContainerDepths() = default;

    /** The depth of a container; 0 for one that was never stored into another one. */
    int getDepth (const juce::var& container) const;

    /** Records that the value now sits one level below the container: the value and the
        containers inside it are at least that deep. The walk stops at the container, at
        containers already on the walk (cycles) and at containers already as deep.
    */
    void recordStore (const juce::var& container, const juce::var& value);

    /** Forgets every record. */
    void clear();

    /** The number of records (for tests). */
    size_t size() const noexcept   { return records.size(); }

private:
    struct Record
    {
        juce::var container;
        int depth = 0;
        bool onWalk = false;
    };

    void walk (const juce::var& value, int depth);
    void dropUnreferenced();

    std::unordered_map<const void*, Record> records;
    size_t dropThreshold = minimumDropThreshold;

    static constexpr size_t minimumDropThreshold = 4096;

    JUCE_DECLARE_NON_COPYABLE (ContainerDepths)
};

} // namespace kobu
