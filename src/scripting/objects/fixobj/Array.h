#pragma once

#include "scripting/api/ConstScriptingObject.h"
#include "scripting/objects/fixobj/ObjectReference.h"

#include <functional>

namespace kobu::fixobj
{

/** A fixed number of fixed-layout records in one block of memory, made by a factory's
    "createArray".

    Element i is a record (ObjectReference) that views the block at i × the record size and has
    the array as its layout; `arr[i]` reads it (void outside the array) and `arr[i] = obj`
    copies a record into it (nothing happens outside the array, or for a value that is no
    record). The element records are made once, with the array.

    Script methods: "indexOf" (first element that the compare function finds equal, or -1),
    "contains", "fill" (a record into every element; anything else resets every element to
    its defaults), "clear" (every element back to its defaults), "size", "copy" (one member of
    every record, in storage order, into a Buffer or a script array), "sort" (the elements by
    the compare function), "toBase64" and "fromBase64" (the whole block as text, in storage
    order); the constant "length" is the number of elements.

    Sorting changes only the order in which the element records are reached by index; the
    records' bytes stay where they are, so "copy" and the Base64 text keep the order of
    creation.
*/
class Array : public LayoutBase,
              public AssignableObject,
              public juce::ObjectWithJSONConverter,
              public ConstScriptingObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<Array>;

    /** Answers 0 for equal records, else -1 or 1. */
    using CompareFunction = std::function<int (ObjectReference*, ObjectReference*)>;

    Array (ProcessorWithScriptingContent* processor, int numElements);
    ~Array() override;

    /** Takes the factory's layout and allocator, and binds every element to its slice of one
        new block.
    */
    void init (LayoutBase* factory);

    //==============================================================================
    /** The record into every element, or (for any other value) every element's defaults. */
    void fill (const juce::var& value);

    /** Every element back to its defaults. */
    virtual void clear();

    /** The number of elements that the script methods cover. */
    virtual int size() const;

    /** The first element (below size()) that compares equal to the record, or -1. */
    int indexOf (const juce::var& value) const;

    /** Copies the first cell of the member of every record (storage order) into the target:
        a Buffer (sample i, which must exist: a shorter buffer throws its index error after
        the samples before) or a script array (value i, replacing or appending). An unknown
        member copies zeros or void values. False for any other target.
    */
    bool copy (const juce::String& memberName, const juce::var& target);

    /** Sorts the elements below size() by the compare function (a before b when it answers a
        negative number). Not stable; any answers of a script comparison keep it in bounds.
    */
    void sort();

    /** The block as JUCE's MemoryBlock Base64 text. */
    juce::String toBase64() const;

    /** Takes the block from a text of toBase64()'s form; false, with the data kept, when the
        text is not in the form or does not hold exactly the block's size.
    */
    bool fromBase64 (const juce::String& text);

    /** The element record at that index, or null. */
    ObjectReference* getElement (int index) const noexcept  { return elements[index].get(); }

    //==============================================================================
    void assign (int index, juce::var newValue) override;
    juce::var getAssignedValue (int index) const override;
    int getCachedIndex (const juce::var& indexExpression) const override;

    /** `[`, each element's record text, `]`. */
    void writeAsJSON (juce::OutputStream& out, int indentLevel, bool allOnOneLine, int maximumDecimalPlaces) override;

    /** The binary value-stream form: the type byte ObjectReference::arrayStreamType only; the
        array arrives on the other side as an empty object.
    */
    bool writeToStream (juce::OutputStream& out) override;

    //==============================================================================
    juce::Identifier getObjectName() const override;
    int getNumChildElements() const override                 { return numElements; }
    juce::ReferenceCountedObjectPtr<DebugInformationBase> getChildElement (int index) override;

    CompareFunction compareFunction;
    juce::int64 elementSize = 0;
    const int numElements;
    juce::int64 totalSize = 0;
    juce::uint8* data = nullptr;
    juce::ReferenceCountedArray<ObjectReference> elements;

protected:
    /** The number of elements written as JSON. */
    virtual int getNumElementsToWrite() const               { return size(); }

private:
    JUCE_DECLARE_NON_COPYABLE (Array)
};

} // namespace kobu::fixobj
