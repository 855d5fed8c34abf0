#pragma once

#include "scripting/api/DebugInformationBase.h"

namespace kobu
{

/** A watch-table entry that shows a debuggable object held weakly, with a kind of its own or,
    for a negative kind, the object's type number.
*/
class ObjectDebugInformation : public DebugInformationBase
{
public:
    ObjectDebugInformation (DebugableObjectBase* o, int kind) : object (o), type (kind) {}

    int getType() const override
    {
        if (type >= 0)
            return type;

        auto* o = getReadOnlyObject();
        return o != nullptr ? o->getTypeNumber() : 0;
    }

    juce::String getInsertText() const override
    {
        auto* o = getReadOnlyObject();
        return o != nullptr ? o->getInstanceName().toString() : juce::String();
    }

    DebugableObjectBase* getObject() override                      { return object.get(); }
    const DebugableObjectBase* getReadOnlyObject() const override   { return object.get(); }

    juce::WeakReference<DebugableObjectBase> object;
    const int type;
};

} // namespace kobu
