#pragma once

#include "update/ObjectWithJSONConverter.h"
#include "scripting/api/AssignableObject.h"
#include "tools/debug/DebugableObjectBase.h"
#include "scripting/objects/fixobj/LayoutBase.h"

#include <cstring>
#include <type_traits>

namespace kobu::fixobj
{

/** A fixed-layout record as scripts hold it: a view of one record's bytes inside an allocator
    block, with one member reference per member.

    A record is valid while the layout it belongs to (its factory, or the array or stack that
    holds it) lives and it is bound to a block. Members are read and written through the dot
    operator (`obj.x = 2.7` stores 2 into an int member); a member of several elements is
    indexed (`obj.arr[1] = 5`). Values of the wrong shape are not stored and raise no error.

    Copying (copyFrom) is a value copy between records of the same layout; an unbound record
    becomes a second view of the source's bytes instead. Records of different layouts (their
    layout hashes differ) never copy into each other, so a copy cannot read or write past
    either record.

    The member references are made once, with the record, so member access allocates nothing.
    Reads and writes are plain memory accesses without a lock.
*/
class ObjectReference : public LayoutBase,
                        public juce::ReferenceCountedObject,
                        public juce::ObjectWithJSONConverter,
                        public DebugableObjectBase
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ObjectReference>;

    /** One member of a record, or one element of an array member (index 0 or more). A whole
        array member (index -1) has one child per element.
    */
    class MemberReference : public juce::ReferenceCountedObject,
                            public AssignableObject,
                            public DebugableObjectBase
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<MemberReference>;

        MemberReference (MemoryLayoutItem::Ptr item, juce::uint8* data, int index);
        ~MemberReference() override;

        /** The value: an int, bool or double; the reference itself for an array member; void
            without a block or for an invalid member.
        */
        juce::var getValue() const;

        /** Stores the value into a scalar member or an element; a whole array member ignores it
            (as does a reference without a block, and an array value).
        */
        void setValue (const juce::var& newValue);

        /** Points the reference and its children at another record's bytes (null: none). */
        void setData (juce::uint8* newData) noexcept;

        bool hasChildren() const noexcept                   { return ! children.isEmpty(); }
        MemberReference* getChild (int i) const noexcept    { return children[i].get(); }

        //==============================================================================
        /** `member[i] = v`: stores into element i; an index outside the member stores nothing. */
        void assign (int index, juce::var newValue) override;

        /** `member[i]`: element i's value; void outside the member. */
        juce::var getAssignedValue (int index) const override;

        int getCachedIndex (const juce::var& indexExpression) const override;

        //==============================================================================
        juce::Identifier getObjectName() const override;
        juce::String getValueText() const override;
        juce::String getDisplayName() const override;
        juce::String getCategory() const override;
        int getNumChildElements() const override             { return children.size(); }
        juce::ReferenceCountedObjectPtr<DebugInformationBase> getChildElement (int index) override;

        const MemoryLayoutItem::Ptr item;
        juce::ReferenceCountedArray<MemberReference> children;
        juce::uint8* data = nullptr;
        const int index;

    private:
        juce::uint8* getAddress() const noexcept;

        JUCE_DECLARE_NON_COPYABLE (MemberReference)
    };

    //==============================================================================
    /** Compares one member of two records of the same layout, read straight from their
        bytes: a scalar member of type T (int, bool or float) or, with isArray, the member's
        numElements cells in turn, the first unequal cell deciding. Answers -1, 0 or 1; false
        orders before true, and a float NaN compares equal to everything.
    */
    template <typename T, bool isArray>
    struct NumberComparator
    {
        NumberComparator (int offsetToUse, int numElementsToUse = 1) noexcept
            : offset (offsetToUse), numElements (isArray ? numElementsToUse : 1) {}

        int operator() (ObjectReference* a, ObjectReference* b) const noexcept
        {
            return compareCells<T> (a, b, offset, numElements);
        }

        const int offset;
        const int numElements;
    };

    /** A comparator over two to four members, each described by one key word (bits 0-15 the
        member's byte offset, 16-23 its type code, 24-31 its element count): the first member
        whose values differ decides. A key of another type code counts as equal.
    */
    template <int N>
    struct MultiComparator
    {
        static_assert (N >= 2 && N <= 4, "two to four keys");

        explicit MultiComparator (const juce::uint32 (&keysToUse)[N]) noexcept
        {
            for (int i = 0; i < N; ++i)
                keys[i] = keysToUse[i];
        }

        int operator() (ObjectReference* a, ObjectReference* b) const noexcept
        {
            for (auto key : keys)
            {
                const auto offset = (int) (key & 0xffffu);
                const auto type = (int) ((key >> 16) & 0xffu);
                const auto count = juce::jmax (1, (int) (key >> 24));
                int r = 0;

                if (type == Integer)       r = compareCells<int> (a, b, offset, count);
                else if (type == Boolean)  r = compareCells<bool> (a, b, offset, count);
                else if (type == Float)    r = compareCells<float> (a, b, offset, count);

                if (r != 0)
                    return r;
            }

            return 0;
        }

        juce::uint32 keys[N];
    };

    /** The key word of a member for a MultiComparator, or 0 when its offset or element
        count does not fit into the key (such a member cannot be a key).
    */
    static juce::uint32 makeComparatorKey (const MemoryLayoutItem& item) noexcept;

    /** Compares count 4-byte cells of type T from the offset in both records; records whose
        bytes do not reach that far compare equal.
    */
    template <typename T>
    static int compareCells (ObjectReference* a, ObjectReference* b, int offset, int count) noexcept
    {
        if (a == nullptr || b == nullptr || a->data == nullptr || b->data == nullptr)
            return 0;

        const auto end = (juce::int64) offset + 4 * (juce::int64) count;

        if (offset < 0 || end > a->size || end > b->size)
            return 0;

        for (int i = 0; i < count; ++i)
        {
            const auto* pa = a->data + offset + 4 * i;
            const auto* pb = b->data + offset + 4 * i;
            int r = 0;

            if constexpr (std::is_same_v<T, float>)
            {
                float x, y;
                std::memcpy (&x, pa, 4);
                std::memcpy (&y, pb, 4);
                r = x < y ? -1 : (y < x ? 1 : 0);
            }
            else
            {
                juce::int32 x, y;
                std::memcpy (&x, pa, 4);
                std::memcpy (&y, pb, 4);

                if constexpr (std::is_same_v<T, bool>)
                {
                    x = x != 0 ? 1 : 0;
                    y = y != 0 ? 1 : 0;
                }

                r = x < y ? -1 : (y < x ? 1 : 0);
            }

            if (r != 0)
                return r;
        }

        return 0;
    }

    /** An unbound record ("uninitialised"). */
    ObjectReference();
    ~ObjectReference() override;

    /** Binds the record to the block of the layout: takes the layout's allocator, items and
        hash; when both exist writes the defaults into the block, makes the member references
        and sets the size.
    */
    void init (LayoutBase* layoutToUse, juce::uint8* block);

    /** Copies the source into this record and returns it.

        A valid record takes a copy of a valid source's bytes when both have the same layout
        hash (otherwise nothing changes), and becomes unbound ("uninitialised") when the source
        is not valid. A record that is not valid becomes a second view of the source's bytes,
        taking its layout; a record bound to another layout before refuses a source of a
        different layout.
    */
    ObjectReference& copyFrom (const ObjectReference& source);

    /** True while the layout lives and the record is bound to a block. */
    bool isValid() const noexcept;

    /** Writes every member's default value into the record. */
    void resetToDefaults();

    /** The member reference of that name, or null. */
    MemberReference* getMember (const juce::Identifier& id) const;

    /** The member's value (see MemberReference::getValue()); void for an unknown name. */
    juce::var getMemberValue (const juce::Identifier& id) const;

    //==============================================================================
    /** `{ "a": 1, "b": 0.5 }`: the members in order, floats written as literals ("1."). */
    void writeAsJSON (juce::OutputStream& out, int indentLevel, bool allOnOneLine, int maximumDecimalPlaces) override;

    /** The binary value-stream form: the type byte recordStreamType and nothing else. A record
        views memory that only its layout can make, so it arrives on the other side as an
        empty object (see registerStreamReaders()).
    */
    bool writeToStream (juce::OutputStream& out) override;

    /** The type bytes of records and of arrays (and stacks) in binary value streams. */
    static constexpr juce::uint8 recordStreamType = 4;
    static constexpr juce::uint8 arrayStreamType = 5;

    /** Registers, once per process, the value-stream readers of the two types: each reads
        a record or an array back as an empty object value.
    */
    static void registerStreamReaders();

    /** The one-line JSON text of a record, array or stack (what cloning such a value gives),
        or void for any other value.
    */
    static juce::var toJSONText (const juce::var& value);

    /** True for a value holding a record, an array or a stack of records. */
    static bool isFixedLayoutValue (const juce::var& value) noexcept;

    //==============================================================================
    juce::Identifier getObjectName() const override;
    int getNumChildElements() const override                 { return members.size(); }
    juce::ReferenceCountedObjectPtr<DebugInformationBase> getChildElement (int index) override;

    juce::int64 size = 0;
    juce::uint8* data = nullptr;
    juce::WeakReference<LayoutBase> layout;
    juce::NamedValueSet members;

private:
    void buildMembers();
    void setMemberData (juce::uint8* newData) noexcept;

    JUCE_DECLARE_NON_COPYABLE (ObjectReference)
};

} // namespace kobu::fixobj
