#include "scripting/engine/DynamicObjectDebugInformation.h"

#include "scripting/api/LambdaValueInformation.h"
#include "scripting/processors/VariantBuffer.h"

namespace kobu
{

juce::String DynamicObjectDebugInformation::getTypeText() const
{
    if (object == nullptr)
        return "dangling";

    return getVarType (getValueCopy());
}

juce::String DynamicObjectDebugInformation::getValueText() const
{
    if (object == nullptr)
        return {};

    return getTextForValue (getValueCopy());
}

bool DynamicObjectDebugInformation::isWatchEntry() const
{
    static const juce::Identifier hidden[] = { "Array", "String", "Buffer", "Libraries" };

    for (auto& h : hidden)
        if (propertyName == h)
            return false;

    return true;
}

juce::var DynamicObjectDebugInformation::getValueCopy() const
{
    if (object == nullptr)
        return {};

    return object->getProperty (propertyName);
}

DebugableObjectBase* DynamicObjectDebugInformation::getObject()
{
    if (auto* o = getValueCopy().getDynamicObject())
    {
        cachedWrapper = std::make_unique<DynamicDebugableObjectWrapper> (o, propertyName, propertyName);
        return cachedWrapper.get();
    }

    return nullptr;
}

int DynamicObjectDebugInformation::getNumChildElements() const
{
    const auto value = getValueCopy();

    if (auto* d = dynamic_cast<DebugableObjectBase*> (value.getObject()))
        if (const auto n = d->getNumChildElements(); n != -1)
            return n;

    if (auto* b = juce::VariantBuffer::fromVar (value))
        return b->size() <= LambdaValueInformation::maxBufferChildren ? b->size() : 0;

    if (auto* o = value.getDynamicObject())
        return o->getProperties().size();

    if (auto* a = value.getArray())
        return juce::jmin (a->size(), LambdaValueInformation::maxArrayChildren);

    return 0;
}

DebugInformationBase::Ptr DynamicObjectDebugInformation::getChildElement (int index)
{
    const auto value = getValueCopy();

    if (auto* d = dynamic_cast<DebugableObjectBase*> (value.getObject()))
        if (index >= 0 && index < d->getNumChildElements())
            return d->getChildElement (index);

    const juce::WeakReference<DebugInformationBase> parent (this);
    const auto name = propertyName.toString();

    const auto parentValue = [parent]
    {
        auto* p = parent.get();
        return p != nullptr ? p->getValueCopy() : juce::var();
    };

    const auto makeChild = [this] (const juce::String& childName, LambdaValueInformation::ValueFunction f) -> Ptr
    {
        return new LambdaValueInformation (f, childName, {}, getType(), getLocation());
    };

    if (juce::VariantBuffer::isBuffer (value))
    {
        return makeChild ("%PARENT%[" + juce::String (index) + "]", [parentValue, index]
        {
            if (auto* b = juce::VariantBuffer::fromVar (parentValue()))
                if (juce::isPositiveAndBelow (index, b->size()))
                    return juce::var ((double) b->getReadPointer()[index]);

            return juce::var (0.0);
        });
    }

    if (auto* o = value.getDynamicObject())
    {
        if (! juce::isPositiveAndBelow (index, o->getProperties().size()))
            return new DebugInformationBase();

        const auto childProperty = o->getProperties().getName (index);

        return makeChild (name + "." + childProperty.toString(), [parentValue, childProperty]
        {
            return parentValue().getProperty (childProperty, {});
        });
    }

    if (value.isArray())
    {
        return makeChild (name + "[" + juce::String (index) + "]", [parentValue, index]
        {
            if (auto* a = parentValue().getArray())
                if (juce::isPositiveAndBelow (index, a->size()))
                    return a->getReference (index);

            return juce::var();
        });
    }

    return new DebugInformationBase();
}

} // namespace kobu
