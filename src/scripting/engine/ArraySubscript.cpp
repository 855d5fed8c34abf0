#include "scripting/engine/ArraySubscript.h"

#include "scripting/processors/VariantBuffer.h"

namespace kobu
{

using RootObject = KobuJavascriptEngine::RootObject;

juce::Identifier RootObject::ArraySubscript::getKey (const Scope& s) const
{
    const auto constantKey = index->isConstant();

    if (constantKey && ! cachedKey.isNull())
        return cachedKey;

    const auto text = index->evaluate (s).toString();

    if (text.isEmpty())
        return {};

    juce::Identifier key (text);

    if (constantKey)
        cachedKey = key;

    return key;
}

juce::var RootObject::ArraySubscript::evaluate (const Scope& s) const
{
    const auto v = object->evaluate (s);

    if (auto* buffer = juce::VariantBuffer::fromVar (v))
    {
        const auto i = (int) index->evaluate (s);

        try
        {
            return (double) (*buffer)[i];
        }
        catch (const juce::String& message)
        {
            location.raiseError (message);
        }
    }

    if (auto* array = v.getArray())
    {
        const auto i = (juce::int64) index->evaluate (s);
        return juce::isPositiveAndBelow (i, (juce::int64) array->size()) ? array->getReference ((int) i) : juce::var();
    }

    if (auto* o = v.getDynamicObject())
    {
        const auto key = getKey (s);
        return key.isNull() ? juce::var() : o->getProperty (key);
    }

    return juce::var::undefined();
}

void RootObject::ArraySubscript::assign (const Scope& s, const juce::var& newValue) const
{
    const auto v = object->evaluate (s);

    if (auto* buffer = juce::VariantBuffer::fromVar (v))
    {
        const auto i = (int) index->evaluate (s);

        try
        {
            (*buffer)[i] = juce::VariantBuffer::sanitise ((float) (double) newValue);
            buffer->isClear = false;
        }
        catch (const juce::String& message)
        {
            location.raiseError (message);
        }

        return;
    }

    if (auto* array = v.getArray())
    {
        const auto i = (juce::int64) index->evaluate (s);

        if (i < 0)
            return;

        if (i >= maxArrayLength)
            location.raiseError ("Array index " + juce::String (i) + " is beyond the limit of "
                                 + juce::String (maxArrayLength) + " elements");

        array->ensureStorageAllocated ((int) i + 1);

        while (array->size() < i)
            array->add (juce::var::undefined());

        if (i < array->size())
            array->getReference ((int) i) = newValue;
        else
            array->add (newValue);

        return;
    }

    if (auto* o = v.getDynamicObject())
    {
        const auto key = getKey (s);

        if (key.isNull())
            location.raiseError ("An empty text cannot name a property");

        o->setProperty (key, newValue);
        return;
    }

    location.raiseError ("Cannot assign to this expression!");
}

} // namespace kobu
