/*
 * Keeps fixed-layout records in one block of memory and gives scripts indexed access, search,
 * fill, sort and Base64 transfer. init() has to follow construction: it takes the layout and
 * allocator from the factory, works out the sizes and binds one ObjectReference to each slice of
 * the block. From then on there are two orders: that of elements, which sort() rearranges, and
 * that of the block, which copy(), toBase64() and fromBase64() address directly. indexOf() finds
 * nothing and sort() does nothing until compareFunction is set.
 */
#include "scripting/objects/fixobj/Array.h"

#include "complexdata/ComplexDataBase64.h"
#include "scripting/api/LambdaValueInformation.h"
#include "scripting/processors/VariantBuffer.h"

#include <cstring>
#include <utility>

namespace kobu::fixobj
{

namespace
{
    Array* asArray (ApiClass* o) noexcept  { return dynamic_cast<Array*> (o); }

    // Numbers, strings, void and objects of other types all give null, which fill(), assign() and
    // indexOf() take as "no record".
    ObjectReference* asRecord (const juce::var& v) noexcept
    {
        return dynamic_cast<ObjectReference*> (v.getObject());
    }
}

// A negative count becomes 0. The count is const, so the "length" constant set here stays right
// for the array's whole life.
Array::Array (ProcessorWithScriptingContent* processor, int numElementsToUse)
    : ConstScriptingObject (processor, 1),
      numElements (juce::jmax (0, numElementsToUse))
{
    ObjectReference::registerStreamReaders();
    addConstant ("length", numElements);

    registerMethod1 ("indexOf", [] (ApiClass* o, const juce::var& v) -> juce::var
    {
        auto* a = asArray (o);
        return a != nullptr ? a->indexOf (v) : -1;
    });

    registerMethod1 ("contains", [] (ApiClass* o, const juce::var& v) -> juce::var
    {
        auto* a = asArray (o);
        return a != nullptr && a->indexOf (v) != -1;
    });

    registerMethod1 ("fill", [] (ApiClass* o, const juce::var& v) -> juce::var
    {
        if (auto* a = asArray (o))
            a->fill (v);

        return juce::var::undefined();
    });

    registerMethod0 ("clear", [] (ApiClass* o) -> juce::var
    {
        if (auto* a = asArray (o))
            a->clear();

        return juce::var::undefined();
    });

    registerMethod0 ("size", [] (ApiClass* o) -> juce::var
    {
        auto* a = asArray (o);
        return a != nullptr ? a->size() : 0;
    });

    registerMethod2 ("copy", [] (ApiClass* o, const juce::var& name, const juce::var& target) -> juce::var
    {
        auto* a = asArray (o);
        return a != nullptr && a->copy (name.toString(), target);
    });

    registerMethod0 ("sort", [] (ApiClass* o) -> juce::var
    {
        if (auto* a = asArray (o))
            a->sort();

        return juce::var::undefined();
    });

    registerMethod0 ("toBase64", [] (ApiClass* o) -> juce::var
    {
        auto* a = asArray (o);
        return a != nullptr ? juce::var (a->toBase64()) : juce::var();
    });

    registerMethod1 ("fromBase64", [] (ApiClass* o, const juce::var& text) -> juce::var
    {
        auto* a = asArray (o);
        return a != nullptr && a->fromBase64 (text.toString());
    });
}

Array::~Array()
{
    elements.clear();
}

void Array::init (LayoutBase* factory)
{
    if (factory != nullptr)
    {
        items = factory->items;
        allocator = factory->allocator;
    }

    // The hash is computed from items, so the layout must have been copied before this.
    layoutHash = computeLayoutHash (items);
    elementSize = getObjectSize();
    // Records of 12 bytes in an array of 4 make a block of 48 bytes, with element 2 starting at
    // byte 24.
    totalSize = elementSize * numElements;

    // With nothing to store or no allocator, data stays null; the functions that touch the block
    // test for that.
    if (totalSize > 0 && allocator != nullptr)
        data = allocator->allocate ((int) totalSize);

    elements.ensureStorageAllocated (numElements);

    // The records are made even without a block, then bound to null, so elements holds numElements
    // entries either way.
    for (int i = 0; i < numElements; ++i)
    {
        auto* element = new ObjectReference();
        element->init (this, data != nullptr ? data + i * elementSize : nullptr);
        elements.add (element);
    }
}

// Walks all of elements and not just those below size(), so an override that reports a smaller
// size still gets every record written.
void Array::fill (const juce::var& value)
{
    auto* source = asRecord (value);

    for (auto* element : elements)
    {
        if (source != nullptr)
            element->copyFrom (*source);
        else if (element->isValid())
            element->resetToDefaults();
    }
}

void Array::clear()
{
    // The empty var is no record, so fill() takes its reset branch.
    fill ({});
}

bool Array::copy (const juce::String& memberName, const juce::var& target)
{
    // The text is tested first because a juce::Identifier must not be built from an empty string;
    // an unsuitable name counts as an unknown member.
    auto* item = juce::Identifier::isValidIdentifier (memberName) ? findItem (juce::Identifier (memberName)) : nullptr;

    if (item != nullptr && item->type == Invalid)
        item = nullptr;

    const auto cellOf = [&] (int i) -> juce::var
    {
        if (item == nullptr || data == nullptr)
            return {};

        // With 12-byte records and a member at offset 8, the cell of record 2 is read at byte 2 *
        // 12 + 8 = 32.
        return MemoryLayoutItem::readElement (data + (juce::int64) i * elementSize + item->offset, item->type);
    };

    if (auto* buffer = juce::VariantBuffer::fromVar (target))
    {
        for (int i = 0; i < numElements; ++i)
        {
            const auto v = cellOf (i);
            buffer->setSample (i, v.isVoid() ? 0.0f : (float) (double) v);
        }

        return true;
    }

    if (auto* values = target.getArray())
    {
        values->ensureStorageAllocated (numElements);

        // Entries past the last record are left alone: a script array of 5 values filled from 3
        // records keeps its values 3 and 4.
        for (int i = 0; i < numElements; ++i)
        {
            if (i < values->size())
                values->getReference (i) = cellOf (i);
            else
                values->add (cellOf (i));
        }

        return true;
    }

    return false;
}

void Array::sort()
{
    if (! compareFunction)
        return;

    // Swapping the raw pointers keeps the reference counts right, since each record is still held
    // by the array exactly once.
    auto** first = elements.data();
    // size() is virtual, so the count is also limited to the records that exist.
    const auto n = juce::jmin (size(), elements.size());

    if (first == nullptr || n < 2)
        return;

    // A heap sort: in place, and every index stays inside the range whatever the compare
    // function answers (a script comparison need not be a consistent order).
    const auto less = [this] (ObjectReference* a, ObjectReference* b) { return compareFunction (a, b) < 0; };

    // Sinks the entry at start until no child below end is greater. The children of entry 1 are 3
    // and 4; the right one is compared only if it lies below end.
    const auto siftDown = [&] (int start, int end)
    {
        auto root = start;

        for (;;)
        {
            auto child = 2 * root + 1;

            if (child >= end)
                return;

            if (child + 1 < end && less (first[child], first[child + 1]))
                ++child;

            if (! less (first[root], first[child]))
                return;

            std::swap (first[root], first[child]);
            root = child;
        }
    };

    // Builds the heap from the last entry that has a child: for n = 5 that is entry 1, as entries
    // 2 to 4 have none.
    for (auto start = n / 2 - 1; start >= 0; --start)
        siftDown (start, n);

    // Moves the greatest entry behind the shrinking heap: 3 1 2 becomes 2 1 3, and the next round
    // gives 1 2 3.
    for (auto end = n - 1; end > 0; --end)
    {
        std::swap (first[0], first[end]);
        siftDown (0, end);
    }
}

// The text holds the records' raw bytes without member names or types, so it has meaning only for
// an array of the same layout. Without a block, an empty one is encoded.
juce::String Array::toBase64() const
{
    juce::MemoryBlock block;

    if (data != nullptr && totalSize > 0)
        block.append (data, (size_t) totalSize);

    return ComplexDataBase64::encode (block);
}

bool Array::fromBase64 (const juce::String& text)
{
    juce::MemoryBlock block;

    if (! ComplexDataBase64::decode (text, block, (juce::uint64) juce::jmax ((juce::int64) 0, totalSize)))
        return false;

    // The size must match before anything is written: a 48-byte block refuses 44 or 52 bytes and
    // keeps its records.
    if ((juce::int64) block.getSize() != totalSize)
        return false;

    // The element records view these same bytes, so they show the new values without being bound
    // again.
    if (totalSize > 0 && data != nullptr)
        std::memcpy (data, block.getData(), (size_t) totalSize);

    return true;
}

int Array::size() const
{
    return numElements;
}

// A linear search in the current element order, so the index found for a record can change after
// sort().
int Array::indexOf (const juce::var& value) const
{
    auto* record = asRecord (value);

    if (record == nullptr || ! compareFunction)
        return -1;

    const auto n = juce::jmin (size(), elements.size());

    for (int i = 0; i < n; ++i)
        if (compareFunction (elements.getObjectPointerUnchecked (i), record) == 0)
            return i;

    return -1;
}

// Copies the values into the existing record instead of storing the reference, so the element
// stays bound to its slice. An index outside the array gives a null element and is ignored.
void Array::assign (int index, juce::var newValue)
{
    if (auto* source = asRecord (newValue))
        if (auto* element = elements[index].get())
            element->copyFrom (*source);
}

juce::var Array::getAssignedValue (int index) const
{
    if (auto* element = elements[index].get())
        return juce::var (element);

    return {};
}

// Only converts the expression; the range is checked where the index is used, in assign() and
// getAssignedValue().
int Array::getCachedIndex (const juce::var& indexExpression) const
{
    return (int) indexExpression;
}

void Array::writeAsJSON (juce::OutputStream& out, int indentLevel, bool allOnOneLine, int maximumDecimalPlaces)
{
    const juce::String lineBreak = allOnOneLine ? juce::String (" ") : juce::String (out.getNewLineString());
    const juce::String indent = allOnOneLine ? juce::String() : juce::String::repeatedString (" ", juce::jmax (0, indentLevel));

    out << indent << "[" << lineBreak;

    // The virtual count lets a subclass write fewer records than the array holds, and the limit
    // keeps the unchecked access below in range.
    const auto n = juce::jmin (getNumElementsToWrite(), elements.size());

    for (int i = 0; i < n; ++i)
    {
        elements.getObjectPointerUnchecked (i)->writeAsJSON (out, indentLevel + 1, allOnOneLine, maximumDecimalPlaces);

        if (i < n - 1)
            out << ",";
    }

    out << indent << "]" << lineBreak;
}

bool Array::writeToStream (juce::OutputStream& out)
{
    out.writeByte ((char) ObjectReference::arrayStreamType);
    return true;
}

juce::Identifier Array::getObjectName() const
{
    static const juce::Identifier name ("FixObjectArray");
    return name;
}

juce::ReferenceCountedObjectPtr<DebugInformationBase> Array::getChildElement (int index)
{
    // Bounded by numElements, as getNumChildElements() is, so records at or above an overridden
    // size() can be inspected too.
    if (! juce::isPositiveAndBelow (index, numElements))
        return nullptr;

    return new LambdaValueInformation (AssignableObject::IndexedValue (*this, index),
                                       juce::Identifier ("%PARENT%[" + juce::String (index) + "]"),
                                       {}, 4, getLocation());
}

} // namespace kobu::fixobj
