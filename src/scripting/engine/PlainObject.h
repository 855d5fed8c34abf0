#pragma once

#include "scripting/engine/RootObject.h"

#include <cstdint>

namespace kobu
{

/** The object that an object literal (`{ a: 1 }`) makes: a juce::DynamicObject that also
    carries its own record for the store checks of the engine that made it.

    The store checks learn how deep each container sits that a script stores into another
    one (see ContainerDepths). For most containers that record sits in a table keyed by the
    container, which holds the container so that its address is never taken by another one
    while it is recorded. An object of this class keeps the record in itself instead: it is
    freed with it, so a store reads and writes two fields, and nothing needs to be let go of
    when the script drops the object.

    The record belongs to one round of one engine's checks, named by the stamp that the
    object was made with (ContainerDepths::getStamp): a round ends when the engine forgets
    its records (after breaking the reference cycles). Any other engine, or a later round,
    keeps its own record of the object in its table, as for any other container, so every
    engine sees the depths that its own stores made. The stamp never changes, so reading it
    from another engine's thread is safe; the depth and the walk mark are only touched by the
    engine whose stamp the object carries.

    Apart from that record it is a plain DynamicObject: it adds no methods, and the engine's
    fast paths for plain objects take it too (NestingProbe::isPlainObjectClass).
*/
struct KobuJavascriptEngine::RootObject::PlainObject final : public juce::DynamicObject
{
    /** An object whose record belongs to the round of that stamp; 0 belongs to none. */
    explicit PlainObject (std::uint32_t ownerStamp) noexcept : stamp (ownerStamp) {}
    [[gnu::hot]] ~PlainObject() override;

    /** The round whose checks keep their record of this object here. */
    const std::uint32_t stamp;

    /** How deep the owner's stores have put it (see ContainerDepths). */
    std::uint16_t depth = 0;

    /** Set while the owner's depth walk is below this object (a way back to it is a cycle). */
    bool onWalk = false;

private:
    JUCE_DECLARE_NON_COPYABLE (PlainObject)
};

} // namespace kobu
