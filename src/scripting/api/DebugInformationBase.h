#pragma once

#include "scripting/api/DebugableObjectBase.h"

namespace kobu
{

/** One row of the script watch table: a counted entry that viewers hold and observe weakly.

    Every answer comes from the entry's object (getObject for what may change it,
    getReadOnlyObject for the rest) and has a harmless default when there is none, so an
    entry whose object has gone never fails.
*/
class DebugInformationBase : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<DebugInformationBase>;

    ~DebugInformationBase() override;

    /** The kind of the entry (the kinds of DebugInformation::Type); 0 without an object. */
    virtual int getType() const;

    /** The number of child entries; 0 without an object or when it has none. */
    virtual int getNumChildElements() const;

    virtual Ptr getChildElement (int index);

    virtual juce::String getNameText() const;
    virtual juce::String getExtraText() const;
    virtual DebugableObjectBase::Location getLocation() const;
    virtual juce::String getDataTypeText() const                { return "unknown"; }
    virtual juce::String getTypeText() const;
    virtual juce::String getValueText() const;
    virtual bool isWatchEntry() const;
    virtual bool isCompletionEntry() const;

    /** The expression that a viewer inserts into code for this entry. */
    virtual juce::String getInsertText() const                  { return {}; }

    virtual juce::String getAuxiliaryText() const               { return {}; }

    virtual DebugableObjectBase* getObject()                    { return nullptr; }
    virtual const DebugableObjectBase* getReadOnlyObject() const { return nullptr; }
    virtual juce::var getValueCopy() const                      { return {}; }

    JUCE_DECLARE_WEAK_REFERENCEABLE (DebugInformationBase)
};

} // namespace kobu
