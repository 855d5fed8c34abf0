#pragma once

#include "scripting/api/DebugInformation.h"

namespace kobu
{

/** A watch-table entry that shows a debuggable object held weakly, with a kind of its own or,
    for a negative kind, the object's.

    With a kind of its own the row shows that kind's type text ("Callback" for a callback's
    entry) and no location; with the object's kind, the object's category and location.
    Everything else the row shows comes from the object while it lives (its display name, its
    value, help text, children, popup and double click),
    and answers as a row without an object once it is gone. The insert text is the object's
    instance name.
*/
class ObjectDebugInformation : public DebugInformationBase
{
public:
    ObjectDebugInformation (DebugableObjectBase* o, int kind) : typeOverride (kind), object (o) {}

    int getType() const override
    {
        if (typeOverride >= 0)
            return typeOverride;

        return DebugInformationBase::getType();
    }

    /** An entry of a kind of its own shows that kind's type text (DebugInformation's), and
        the object's category otherwise.
    */
    juce::String getTextForTypeName() const override
    {
        if (typeOverride >= 0)
            return DebugInformation::getTextForType (typeOverride);

        return DebugInformationBase::getTextForTypeName();
    }

    /** An entry of a kind of its own has no place in the code (the object it shows, a
        callback's function say, has its own); otherwise the object's location.
    */
    DebugableObjectBase::Location getLocation() const override
    {
        if (typeOverride >= 0)
            return {};

        return DebugInformationBase::getLocation();
    }

    juce::String getExpression() const override
    {
        auto* o = getReadOnlyObject();
        return o != nullptr ? o->getInstanceName().toString() : juce::String();
    }

    DebugableObjectBase* getObject() override                      { return object.get(); }
    const DebugableObjectBase* getReadOnlyObject() const override   { return object.get(); }

    /** The kind; negative for the object's own type number. */
    const int typeOverride;

    juce::WeakReference<DebugableObjectBase> object;
};

} // namespace kobu
