/*
 * Gives scripts and the debugger access to one record inside a memory block that the record does
 * not allocate itself. init() copies the layout's description, writes the defaults into the block
 * and builds one MemberReference per item; these find their address from the data pointer and the
 * item's offset, and read or write through the converters of MemoryLayoutItem. Each member keeps
 * its own copy of the pointer, so a change of data has to be followed by setMemberData() or
 * buildMembers(). JSON output reads the block directly.
 */
#include "scripting/objects/fixobj/ObjectReference.h"

#include "nodegraph/core/NumberFormatting.h"
#include "scripting/objects/fixobj/Array.h"
#include "scripting/api/DebugableObjectInformation.h"
#include "scripting/api/LambdaValueInformation.h"
#include "update/json/ValueStream.h"

#include <cstring>

namespace kobu::fixobj
{

namespace
{
    constexpr int watchEntryKind = 4;

    /** The JSON text of one element: ints and bools as decimals, floats as literals. */
    void writeElementText (juce::OutputStream& out, int type, const juce::uint8* address)
    {
        const auto v = LayoutBase::MemoryLayoutItem::readElement (address, type);

        if (type == fixobj::Float)
        {
            // JSON has no infinity or NaN.
            const auto d = (double) v;
            out << (std::isfinite (d) ? vantra::NumberFormatting::toStringWithDecimals (v, vantra::NumberFormatting::DoubleType)
                                      : juce::String ("null"));
        }
        else
        {
            out << vantra::NumberFormatting::toStringWithDecimals (v, 0);
        }
    }
}

//==============================================================================
ObjectReference::MemberReference::MemberReference (MemoryLayoutItem::Ptr itemToUse, juce::uint8* dataToUse, int indexToUse)
    : item (std::move (itemToUse)), data (dataToUse), index (indexToUse)
{
    // Index -1 stands for the whole member. Elements get 0 and up and so make no children of their
    // own, which ends the recursion: a member of 3 elements is one parent and three children.
    if (index == -1 && item != nullptr && item->numElements > 1)
        for (int i = 0; i < item->numElements; ++i)
            children.add (new MemberReference (item, data, i));
}

ObjectReference::MemberReference::~MemberReference()
{
    children.clear();
}

juce::uint8* ObjectReference::MemberReference::getAddress() const noexcept
{
    if (data == nullptr || item == nullptr)
        return nullptr;

    // Element 2 of a member at offset 8 is at byte 16; the whole member starts at 8.
    return data + item->offset + (index == -1 ? 0 : 4 * index);
}

juce::var ObjectReference::MemberReference::getValue() const
{
    // An array member answers with itself, so that its elements are reached through the children.
    // The var needs a non-const pointer.
    if (hasChildren())
        return juce::var (const_cast<MemberReference*> (this));

    if (auto* address = getAddress())
        return MemoryLayoutItem::readElement (address, item->type);

    return {};
}

void ObjectReference::MemberReference::setValue (const juce::var& newValue)
{
    // An array member cannot be replaced as a whole, and an array given to a scalar is ignored.
    if (hasChildren() || newValue.isArray())
        return;

    if (auto* address = getAddress())
        MemoryLayoutItem::storeElement (address, item->type, newValue);
}

void ObjectReference::MemberReference::setData (juce::uint8* newData) noexcept
{
    data = newData;

    for (auto* c : children)
        c->setData (newData);
}

// A ReferenceCountedArray gives null outside its range, so a negative index, or any index on a
// scalar member, is ignored.
void ObjectReference::MemberReference::assign (int i, juce::var newValue)
{
    // Outside the member nothing is written: the next member (or the next record) stays intact.
    if (auto* child = children[i].get())
        child->setValue (newValue);
}

juce::var ObjectReference::MemberReference::getAssignedValue (int i) const
{
    if (auto* child = children[i].get())
        return child->hasChildren() ? juce::var (child) : child->getValue();

    return {};
}

int ObjectReference::MemberReference::getCachedIndex (const juce::var& indexExpression) const
{
    return (int) indexExpression;
}

juce::Identifier ObjectReference::MemberReference::getObjectName() const
{
    static const juce::Identifier name ("FixObjectMember");
    return name;
}

juce::String ObjectReference::MemberReference::getValueText() const
{
    if (hasChildren() || data == nullptr)
        return {};

    return getValue().toString();
}

juce::String ObjectReference::MemberReference::getDisplayName() const
{
    return "%PARENT%." + item->id.toString();
}

juce::String ObjectReference::MemberReference::getCategory() const
{
    // Gives "float[3]" for a member of three floats and "float" for one of its elements.
    juce::String category;

    switch (item->type)
    {
        case Integer:   category = "int"; break;
        case Boolean:   category = "bool"; break;
        case Float:     category = "float"; break;
        default:        break;
    }

    if (hasChildren())
        category << "[" << children.size() << "]";

    return category;
}

juce::ReferenceCountedObjectPtr<DebugInformationBase> ObjectReference::MemberReference::getChildElement (int i)
{
    if (! juce::isPositiveAndBelow (i, children.size()))
        return nullptr;

    // The entry may outlive the member, so it holds it weakly and gives void once it has gone. The
    // child is looked up at each call.
    juce::WeakReference<AssignableObject> parent (this);

    auto valueFunction = [parent, i]() -> juce::var
    {
        if (auto* m = dynamic_cast<MemberReference*> (parent.get()))
            return juce::var (m->getChild (i));

        return {};
    };

    return new LambdaValueInformation (valueFunction, juce::Identifier ("%PARENT%[" + juce::String (i) + "]"),
                                       {}, watchEntryKind, getLocation());
}

//==============================================================================
ObjectReference::ObjectReference()
{
    errorMessage = "uninitialised";
    registerStreamReaders();
}

void ObjectReference::registerStreamReaders()
{
    // A static local is initialised once, so the readers are registered with the first record and
    // not again.
    static const bool registered = []
    {
        const auto emptyObject = [] (juce::InputStream&) -> juce::var { return juce::var (new juce::DynamicObject()); };
        ValueStream::registerObjectReader (recordStreamType, emptyObject);
        ValueStream::registerObjectReader (arrayStreamType, emptyObject);
        return true;
    }();

    juce::ignoreUnused (registered);
}

bool ObjectReference::writeToStream (juce::OutputStream& out)
{
    // The type byte is all that is written, and the reader registered above turns it into an empty
    // object: member values do not pass through the stream.
    out.writeByte ((char) recordStreamType);
    return true;
}

ObjectReference::~ObjectReference()
{
    members.clear();
}

void ObjectReference::init (LayoutBase* layoutToUse, juce::uint8* block)
{
    if (layoutToUse != nullptr)
    {
        // The items and the allocator are shared by reference count, so they stay when the layout
        // itself goes.
        allocator = layoutToUse->allocator;
        items = layoutToUse->items;
        layoutHash = layoutToUse->layoutHash;
    }

    data = block;
    layout = layoutToUse;
    errorMessage = {};

    if (layoutToUse != nullptr && block != nullptr)
    {
        // The order matters: both calls walk the items copied above, and the members take the data
        // pointer as it is now. Values that the block already held for these items are
        // overwritten.
        writeDefaults (block);
        buildMembers();
        size = getObjectSize();
    }
}

void ObjectReference::buildMembers()
{
    members.clear();

    for (auto* item : items)
        members.set (item->id, juce::var (new MemberReference (item, data, -1)));
}

void ObjectReference::setMemberData (juce::uint8* newData) noexcept
{
    for (auto& m : members)
        if (auto* member = dynamic_cast<MemberReference*> (m.value.getObject()))
            member->setData (newData);
}

bool ObjectReference::isValid() const noexcept
{
    return layout.get() != nullptr && data != nullptr;
}

// The state of the target decides first. A valid one keeps its block and takes over the bytes, or
// becomes unbound if the source is invalid. One that is not valid becomes a second view of the
// source's block, so later writes through either show in both.
ObjectReference& ObjectReference::copyFrom (const ObjectReference& source)
{
    if (&source == this)
        return *this;

    if (isValid())
    {
        // The hash leaves out element counts, so the size is compared too; without it the copy
        // could run past the end of a shorter record.
        if (source.isValid())
        {
            // Only a record of the same layout has the same size and members.
            if (source.layoutHash == layoutHash && source.size == size && source.data != data)
                std::memmove (data, source.data, (size_t) size);
        }
        else
        {
            // The items and hash stay, which marks the record as bound before. Clearing the
            // members' pointers makes scalar and element references that a script still holds read
            // as void and ignore writes.
            data = nullptr;
            layout = nullptr;
            size = 0;
            errorMessage = "uninitialised";
            setMemberData (nullptr);
        }

        return *this;
    }

    // A record that was bound to a layout before takes only a view of that layout's records.
    const auto wasBound = ! items.isEmpty();

    if (wasBound && source.layoutHash != layoutHash)
        return *this;

    allocator = source.allocator;
    items = source.items;
    layoutHash = source.layoutHash;
    data = source.data;
    size = source.size;
    layout = source.layout;
    errorMessage = source.errorMessage;
    buildMembers();

    return *this;
}

void ObjectReference::resetToDefaults()
{
    // Tests data alone: the defaults come from the record's own items, so the layout need not be
    // alive.
    if (data != nullptr)
        writeDefaults (data);
}

ObjectReference::MemberReference* ObjectReference::getMember (const juce::Identifier& id) const
{
    // Every entry is a member reference that the constructor made.
    if (auto* v = members.getVarPointer (id))
        return static_cast<MemberReference*> (v->getObject());

    return nullptr;
}

juce::var ObjectReference::getMemberValue (const juce::Identifier& id) const
{
    if (auto* m = getMember (id))
        return m->getValue();

    return {};
}

//==============================================================================
void ObjectReference::writeAsJSON (juce::OutputStream& out, int indentLevel, bool allOnOneLine, int)
{
    // On one line, two int members give { "a": 1, "b": 2 } followed by a space. A negative indent
    // level counts as 0.
    const juce::String lineBreak = allOnOneLine ? juce::String (" ") : juce::String (out.getNewLineString());
    const juce::String indent = allOnOneLine ? juce::String() : juce::String::repeatedString (" ", juce::jmax (0, indentLevel));

    out << "{" << lineBreak;

    for (int i = 0; i < items.size(); ++i)
    {
        auto* item = items.getObjectPointerUnchecked (i);

        out << indent << "\"" << item->id.toString() << "\": ";

        // An invalid member has no bytes of its own, but its name still appears.
        if (data == nullptr || item->type == Invalid)
        {
            out << "null";
        }
        else if (item->numElements == 1)
        {
            // A member declared as [5] is written as a single value, without brackets.
            writeElementText (out, item->type, data + item->offset);
        }
        else
        {
            out << "[";

            for (int e = 0; e < item->numElements; ++e)
            {
                if (e > 0)
                    out << ", ";

                writeElementText (out, item->type, data + item->offset + 4 * e);
            }

            out << "]";
        }

        if (i < items.size() - 1)
            out << ",";

        out << lineBreak;
    }

    out << "}" << lineBreak;
}

juce::var ObjectReference::toJSONText (const juce::var& value)
{
    // getObject() is null for a plain value and a cast of null stays null, so numbers and texts
    // give void.
    auto* converter = dynamic_cast<juce::ObjectWithJSONConverter*> (value.getObject());

    if (converter == nullptr)
        return {};

    juce::MemoryOutputStream out;
    out.setNewLineString ("\n");
    converter->writeAsJSON (out, 0, true, 8);
    return out.toString();
}

bool ObjectReference::isFixedLayoutValue (const juce::var& value) noexcept
{
    auto* o = value.getObject();
    return dynamic_cast<ObjectReference*> (o) != nullptr || dynamic_cast<Array*> (o) != nullptr;
}

juce::uint32 ObjectReference::makeComparatorKey (const MemoryLayoutItem& item) noexcept
{
    if (item.offset < 0 || item.offset > 0xffff || item.numElements < 1 || item.numElements > 0xff
        || item.type < Integer || item.type > Float)
        return 0;

    // Offset 8, Float (2) and 3 elements give 0x03020008. A valid key has a count of at least 1,
    // so it cannot be 0, the answer for a member that does not fit.
    return (juce::uint32) item.offset | ((juce::uint32) item.type << 16) | ((juce::uint32) item.numElements << 24);
}

juce::Identifier ObjectReference::getObjectName() const
{
    static const juce::Identifier name ("FixObject");
    return name;
}

juce::ReferenceCountedObjectPtr<DebugInformationBase> ObjectReference::getChildElement (int i)
{
    if (! juce::isPositiveAndBelow (i, members.size()))
        return nullptr;

    auto* member = dynamic_cast<MemberReference*> (members.getValueAt (i).getObject());

    if (member == nullptr)
        return nullptr;

    return new DebugableObjectInformation (member, juce::Identifier ("%PARENT%." + members.getName (i).toString()),
                                           watchEntryKind);
}

} // namespace kobu::fixobj
