#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

namespace juce
{
class Component;
class MouseEvent;
}

namespace kobu
{

class DebugInformationBase;

/** The interface through which the script debugger lists, names and describes any object a
    script can hold.

    Every operation has a harmless default, so a class overrides only what its debug view
    needs; only the type name is required. The weak-reference master lets debug entries and
    callback lists hold the object without keeping it alive.
*/
class DebugableObjectBase
{
public:
    /** Where an object was defined: a file name and a character position (0 = none). */
    struct Location
    {
        juce::String fileName;
        int charNumber = 0;
    };

    virtual ~DebugableObjectBase();

    /** The type name of the object. */
    virtual juce::Identifier getObjectName() const = 0;

    /** The text of the value column. */
    virtual juce::String getValueText() const                      { return {}; }

    virtual juce::String getDisplayName() const                    { return getInstanceName().toString(); }

    /** The type text shown for the object. */
    virtual juce::String getCategory() const                       { return getDisplayName(); }

    /** The help text of the object's debug entry. */
    virtual juce::AttributedString getDescription() const          { return {}; }

    virtual juce::String getExtraText() const                      { return {}; }
    virtual void* getDebugPointer() const                          { return nullptr; }

    /** The kind of debug entry the object makes. */
    virtual int getTypeNumber() const                              { return 0; }

    virtual bool isWatchEntry() const                              { return true; }
    virtual bool isCompletionEntry() const                         { return true; }

    /** The number of child entries, or -1 for none. */
    virtual int getNumChildElements() const                        { return -1; }

    /** The child entry at that index, or null. */
    virtual juce::ReferenceCountedObjectPtr<DebugInformationBase> getChildElement (int index);

    virtual juce::Identifier getInstanceName() const               { return getObjectName(); }

    /** An entry that documents one member of the object, or null. */
    virtual juce::ReferenceCountedObjectPtr<DebugInformationBase> getMemberDescription (const juce::Identifier& memberName) const;

    virtual void addMethodNames (juce::Array<juce::Identifier>&) const   {}
    virtual void addConstantNames (juce::Array<juce::Identifier>&) const {}
    virtual juce::var getConstantValue (int) const                 { return {}; }

    /** True for an object that a name lookup of the tools passes over (the next object of
        that name is taken instead).
    */
    virtual bool isExcludedFromLookup() const                      { return false; }

    /** What a double click on the object's debug entry does (nothing here). The engine never
        includes a GUI module: the event and component come from the viewer.
    */
    virtual void onDoubleClick (const juce::MouseEvent&, juce::Component*)  {}

    /** A popup component for the object's debug entry, owned by the caller; null for none. */
    virtual juce::Component* createPopupComponent (const juce::MouseEvent&, juce::Component*) { return nullptr; }

    virtual Location getLocation() const                           { return {}; }

    /** The insert text of the object's debug entry, stored just before a popup is asked for. */
    juce::String currentPopupExpression;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (DebugableObjectBase)
};

} // namespace kobu
