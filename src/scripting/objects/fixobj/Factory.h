#pragma once

#include "scripting/objects/fixobj/Stack.h"

namespace kobu::fixobj
{

/** Declares a fixed-layout record type from a prototype object and makes records, arrays and
    stacks of it (the script call `Engine.createFixObjectFactory (prototype)`).

    Every property of the prototype becomes a member, in property order: an int becomes an int
    member, a bool a bool member, a double a float member, and an array of them a member of as
    many elements (typed by its first entry). Anything else makes the layout unusable, with an
    error text ("illegal data type: \"...\"", "illegal type", "No data" for a prototype without
    properties); the factory is made all the same, and its "create", "createArray" and
    "createStack" then give void.

    Script methods: "create" (a record with the prototype's values), "createArray" (count),
    "createStack" (count); the constant "prototype" is the prototype object. The factory keeps
    everything it made alive for its own lifetime; all of it shares the factory's allocator.
*/
class Factory : public LayoutBase,
                public ConstScriptingObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<Factory>;

    /** The most bytes that one array or stack may take. */
    static constexpr juce::int64 maxBlockBytes = 64 * 1024 * 1024;

    /** The most member references (one per member, and one per element of an array member)
        that the records of one array or stack may have together.
    */
    static constexpr juce::int64 maxMemberReferences = 1 << 20;

    Factory (ProcessorWithScriptingContent* processor, const juce::var& prototype);
    ~Factory() override;

    /** A new record bound to a fresh block with the prototype's values; void on a layout error. */
    juce::var create();

    /** A new array (or stack) of that many records; void on a layout error. Throws a text (a
        script error at the call) for a negative count, or one whose block would exceed
        maxBlockBytes or whose records would have more than maxMemberReferences members.
    */
    juce::var createArray (const juce::var& numElements, bool asStack);

    /** The default compare function: 0 for records with the same bytes (or the same record),
        else -1 or 1, ordered by the records' identity.
    */
    static int compare (ObjectReference* a, ObjectReference* b);

    juce::Identifier getObjectName() const override;

    Array::CompareFunction compareFunction;

private:
    void buildLayout (const juce::var& prototype);

    juce::ReferenceCountedArray<ObjectReference> createdObjects;
    juce::ReferenceCountedArray<Array> createdArrays;

    JUCE_DECLARE_NON_COPYABLE (Factory)
};

} // namespace kobu::fixobj
