#pragma once

#include "tools/debug/DebugableObjectBase.h"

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

    /** Passes a double click on the row to the object (nothing without an object). */
    virtual void performAction (const juce::MouseEvent& event, juce::Component* component);

    /** The object's popup, owned by the caller, after the object was told the row's insert
        text (so that a viewer can find the value again); null without an object.
    */
    virtual juce::Component* createViewerComponent (const juce::MouseEvent& event, juce::Component* component);

    /** The kind of the entry (the kinds of DebugInformation::Type); 0 without an object. */
    virtual int getType() const;

    /** The number of child entries; 0 without an object or when it has none. */
    virtual int getNumChildElements() const;

    virtual Ptr getChildElement (int index);

    virtual juce::String getTextForName() const;

    /** The object's extra text (empty without an object). */
    virtual juce::String getCategory() const;

    virtual DebugableObjectBase::Location getLocation() const;
    virtual juce::String getTextForValueType() const            { return "unknown"; }
    virtual juce::String getTextForTypeName() const;
    virtual juce::String getTextForValue() const;

    /** Whether the row belongs in the watch table (the object's isWatchEntry); true without
        an object.
    */
    virtual bool getFirstFlag() const;

    /** Whether code completion offers the row (the object's isCompletionEntry); true without
        an object.
    */
    virtual bool getSecondFlag() const;

    /** The expression that a viewer inserts into code for this entry. */
    virtual juce::String getExpression() const                  { return {}; }

    virtual juce::String getAuxiliaryText() const               { return {}; }

    /** The help text of the row; the object's, or an empty text without an object. */
    virtual juce::AttributedString getDescription() const;

    virtual DebugableObjectBase* getObject()                    { return nullptr; }
    virtual const DebugableObjectBase* getReadOnlyObject() const { return nullptr; }
    virtual juce::var getValue() const                          { return {}; }

    JUCE_DECLARE_WEAK_REFERENCEABLE (DebugInformationBase)
};

} // namespace kobu
