#pragma once

#include "core/json/ObjectWithJSONConverter.h"
#include "scripting/api/AssignableObject.h"
#include "scripting/api/DebugableObjectBase.h"
#include "scripting/objects/fixobj/LayoutBase.h"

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
            without a block or for an illegal member.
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

    /** The one-line JSON text of a record, array or stack (what cloning such a value gives),
        or void for any other value.
    */
    static juce::var toJSONText (const juce::var& value);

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
