#pragma once

#include "scripting/api/DebugInformation.h"

namespace kobu
{

/** A watch-table entry that shows a debuggable object held weakly, with a kind of its own or,
    for a negative kind, the object's.

    With a kind (0 and above) the row shows that kind and its type text ("Callback" for 5);
    with a negative kind the object's type number and category. Texts and children come from
    the object while it lives; once it is gone both object accessors answer null. The entry has
    no place in a script: its location is the empty one.
*/
class ObjectDebugInformation : public DebugInformation
{
public:
    ObjectDebugInformation (DebugableObjectBase* o, int kind) : DebugInformation (kind), object (o) {}

    int getType() const override
    {
        if (type >= 0)
            return type;

        auto* o = getReadOnlyObject();
        return o != nullptr ? o->getTypeNumber() : 0;
    }

    juce::String getTypeText() const override
    {
        return type >= 0 ? DebugInformation::getTypeText() : DebugInformationBase::getTypeText();
    }

    juce::String getInsertText() const override
    {
        auto* o = getReadOnlyObject();
        return o != nullptr ? o->getInstanceName().toString() : juce::String();
    }

    DebugableObjectBase::Location getLocation() const override      { return {}; }

    /** The object's own reaction, as for any entry of an object. */
    void onDoubleClick (const juce::MouseEvent& e, juce::Component* c) override
    {
        DebugInformationBase::onDoubleClick (e, c);
    }

    DebugableObjectBase* getObject() override                      { return object.get(); }
    const DebugableObjectBase* getReadOnlyObject() const override   { return object.get(); }

    juce::WeakReference<DebugableObjectBase> object;
};

} // namespace kobu
