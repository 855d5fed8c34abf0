#pragma once

#include "scripting/api/DebugInformationBase.h"

namespace kobu
{

/** A watch-table entry that shows a debuggable object held weakly, with a kind of its own or,
    for a negative kind, the object's.

    Everything else the row shows comes from the object while it lives (its display name, its
    category as the type, its value, location, help text, children, popup and double click),
    and answers as a row without an object once it is gone. The insert text is the object's
    instance name.
*/
class ObjectDebugInformation : public DebugInformationBase
{
public:
    ObjectDebugInformation (DebugableObjectBase* o, int kind) : type (kind), object (o) {}

    int getType() const override
    {
        if (type >= 0)
            return type;

        return DebugInformationBase::getType();
    }

    juce::String getInsertText() const override
    {
        auto* o = getReadOnlyObject();
        return o != nullptr ? o->getInstanceName().toString() : juce::String();
    }

    DebugableObjectBase* getObject() override                      { return object.get(); }
    const DebugableObjectBase* getReadOnlyObject() const override   { return object.get(); }

    /** The kind; negative for the object's own type number. */
    const int type;

    juce::WeakReference<DebugableObjectBase> object;
};

} // namespace kobu
