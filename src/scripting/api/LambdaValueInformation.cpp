#include "scripting/api/LambdaValueInformation.h"

#include "scripting/processors/VariantBuffer.h"

namespace kobu
{

namespace
{
    DebugableObjectBase::Location ownLocationOr (const juce::var& value, const DebugableObjectBase::Location& given)
    {
        if (auto* d = dynamic_cast<DebugableObjectBase*> (value.getObject()))
        {
            auto own = d->getLocation();

            if (own.charNumber != 0)
                return own;
        }

        return given;
    }

    /** What an entry may keep of a value: anything but a script object. A watch entry lives
        until the next rebuild of the watch table, and a script object that it kept would
        outlive the script's last reference to it (a dropped preset handler went on hearing
        about every preset load): such values are asked for again each time.
    */
    juce::var keepableWatchValue (const juce::var& value)
    {
        return dynamic_cast<DebugableObjectBase*> (value.getObject()) != nullptr ? juce::var::undefined() : value;
    }

    /** The current value of the parent entry, or void once the entry is gone. */
    juce::var parentValue (const juce::WeakReference<DebugInformationBase>& parent)
    {
        if (auto* p = parent.get())
            return p->getValue();

        return {};
    }
}

LambdaValueInformation::LambdaValueInformation (const ValueFunction& f, const juce::Identifier& entryId,
                                                const juce::Identifier& nsId, int kind,
                                                const DebugableObjectBase::Location& l, const juce::String& c)
    : DebugInformation (kind), comment (c), id (entryId), namespaceId (nsId),
      valueFunction (f),
      cachedValue (valueFunction()),
      location (ownLocationOr (cachedValue, l)),
      description (makeDescription (c))
{
    cachedValue = keepableWatchValue (cachedValue);
}

juce::String LambdaValueInformation::getTextForName() const
{
    return namespaceId.isNull() ? id.toString() : namespaceId.toString() + "." + id.toString();
}

juce::var LambdaValueInformation::getValue() const
{
    if (! cachedValue.isUndefined())
        return cachedValue;

    const auto value = valueFunction();
    cachedValue = keepableWatchValue (value);
    return value;
}

juce::String LambdaValueInformation::getTextForValue() const
{
    const auto value = valueFunction();
    cachedValue = keepableWatchValue (value);
    return getVarText (value);
}

bool LambdaValueInformation::getSecondFlag() const
{
    if (overrideCompletion)
        return completionAnswer;

    return getValue().isObject();
}

DebugableObjectBase* LambdaValueInformation::getObject()
{
    // The entry keeps no script object: only one that something else holds outlives this call.
    const auto value = getValue();
    auto* o = value.getObject();
    return o != nullptr && o->getReferenceCount() > 1 ? dynamic_cast<DebugableObjectBase*> (o) : nullptr;
}

int LambdaValueInformation::getNumChildElements() const
{
    return getNumChildrenOfValue (getValue());
}

DebugInformationBase::Ptr LambdaValueInformation::getChildElement (int index)
{
    return createChildOfValue (*this, getValue(), index, id.toString(), namespaceId, type, location);
}

int LambdaValueInformation::getNumChildrenOfValue (const juce::var& value)
{
    if (auto* d = dynamic_cast<DebugableObjectBase*> (value.getObject()))
    {
        const auto n = d->getNumChildElements();

        if (n != -1)
            return n;
    }

    if (auto* b = juce::VariantBuffer::fromVar (value))
        return b->size() <= maxBufferChildren ? b->size() : 0;

    if (auto* o = value.getDynamicObject())
        return o->getProperties().size();

    if (auto* a = value.getArray())
        return juce::jmin (a->size(), maxArrayChildren);

    return 0;
}

DebugInformationBase::Ptr LambdaValueInformation::createChildOfValue (DebugInformationBase& parentEntry, const juce::var& value,
                                                                      int index, const juce::String& name,
                                                                      const juce::Identifier& childNamespace, int kind,
                                                                      const DebugableObjectBase::Location& location)
{
    if (auto* d = dynamic_cast<DebugableObjectBase*> (value.getObject()))
        if (index >= 0 && index < d->getNumChildElements())
            return d->getChildElement (index);

    const juce::WeakReference<DebugInformationBase> parent (&parentEntry);

    const auto makeChild = [&] (const juce::String& childName, ValueFunction f, const juce::Identifier& ns) -> Ptr
    {
        return new LambdaValueInformation (f, childName, ns, kind, location);
    };

    // A sample's name stands for the parent's expression, which the viewer puts in place of
    // "%PARENT%" only at the start of a name: the namespace is in that expression already.
    if (juce::VariantBuffer::isBuffer (value))
    {
        return makeChild ("%PARENT%[" + juce::String (index) + "]", [parent, index]
        {
            if (auto* b = juce::VariantBuffer::fromVar (parentValue (parent)))
                if (juce::isPositiveAndBelow (index, b->size()))
                    return juce::var ((double) b->getReadPointer()[index]);

            return juce::var (0.0);
        }, {});
    }

    if (auto* o = value.getDynamicObject())
    {
        if (! juce::isPositiveAndBelow (index, o->getProperties().size()))
            return new DebugInformationBase();

        const auto propertyName = o->getProperties().getName (index);

        return makeChild (name + "." + propertyName.toString(), [parent, propertyName]
        {
            return parentValue (parent).getProperty (propertyName, {});
        }, childNamespace);
    }

    if (value.isArray())
    {
        return makeChild (name + "[" + juce::String (index) + "]", [parent, index]
        {
            if (auto* a = parentValue (parent).getArray())
                if (juce::isPositiveAndBelow (index, a->size()))
                    return a->getReference (index);

            return juce::var();
        }, childNamespace);
    }

    return new DebugInformationBase();
}

} // namespace kobu
