#pragma once

#include "scripting/api/WeakCallbackHolder.h"
#include "scripting/objects/fixobj/Stack.h"

#include <memory>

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
    "createStack" (count), "setCompareFunction" (see below); the constant "prototype" is the
    prototype object.

    The compare function decides equality for "indexOf", "contains", "insert", "remove" and
    "set", and the order of "sort", in every array and stack of the factory. It is the default
    comparison (compareRecords()) until "setCompareFunction" is given a member name (that
    member's values), a comma-separated list of two to four member names (the first member
    that differs decides) or a script function of two records that answers a number. The factory keeps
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

    /** The comparison of bytes: 0 for records with the same bytes (or the same record),
        else -1 or 1, ordered by the records' identity.
    */
    static int compare (ObjectReference* a, ObjectReference* b);

    /** The default compare function: the script compare function when one is set and its
        script still runs (its result as an int, 0 when the call fails), else compare().
    */
    int compareRecords (ObjectReference* a, ObjectReference* b);

    /** Chooses the compare function (the script method "setCompareFunction"): a member name,
        a comma-separated list of two to four member names (pieces taken as they are), a
        script function, or anything else for the default. A name list that names no usable
        member, or a number of them other than 2 to 4, keeps the function in force. A script
        function stays with the default comparison until another function replaces it: any
        other value brings the default back, which calls it. The result goes to every array
        and stack of the factory.
    */
    void setCompareFunction (const juce::var& newCompareFunction);

    juce::Identifier getObjectName() const override;

    Array::CompareFunction compareFunction;

private:
    void buildLayout (const juce::var& prototype);

    /** The member of that name, whatever text the name is; none for an empty name. */
    MemoryLayoutItem* findMemberNamed (const juce::String& name) const;

    /** The default compare function, holding the factory weakly (an array may outlive it). */
    Array::CompareFunction makeDefaultCompareFunction();

    std::unique_ptr<WeakCallbackHolder> compareCallback;

    juce::ReferenceCountedArray<ObjectReference> createdObjects;
    juce::ReferenceCountedArray<Array> createdArrays;

    JUCE_DECLARE_NON_COPYABLE (Factory)
};

} // namespace kobu::fixobj
