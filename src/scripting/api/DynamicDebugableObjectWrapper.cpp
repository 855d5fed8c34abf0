/*
 * Sorts the properties of a plain object into methods and constants for the debug tools. One test,
 * isFunctionValue(), decides for both lists, so a property lands in exactly one of them. The
 * properties are read at each call, so later additions show up, and a null object yields empty
 * lists and void values.
 */
#include "scripting/api/DynamicDebugableObjectWrapper.h"

#include "scripting/api/DebugInformation.h"

namespace kobu
{

namespace
{
    /** A native method or a script function (whose type text is "function"). */
    bool isFunctionValue (const juce::var& v)
    {
        // Relies on the type text that DebugInformation gives; a change of that word would turn
        // methods into constants.
        return DebugInformation::getVarType (v) == "function";
    }
}

DynamicDebugableObjectWrapper::DynamicDebugableObjectWrapper (juce::DynamicObject::Ptr o, const juce::Identifier& n,
                                                              const juce::Identifier& i)
    : object (std::move (o)), name (n), instanceId (i)
{
}

void DynamicDebugableObjectWrapper::addMethodNames (juce::Array<juce::Identifier>& names) const
{
    if (object != nullptr)
        for (const auto& p : object->getProperties())
            if (isFunctionValue (p.value))
                names.add (p.name);
}

void DynamicDebugableObjectWrapper::addConstantNames (juce::Array<juce::Identifier>& names) const
{
    if (object != nullptr)
        for (const auto& p : object->getProperties())
            if (! isFunctionValue (p.value))
                names.add (p.name);
}

juce::var DynamicDebugableObjectWrapper::getConstantValue (int index) const
{
    // The index follows the order of the property list: with two properties, 0 and 1 give values,
    // while -1 and 2 give void.
    if (object != nullptr && juce::isPositiveAndBelow (index, object->getProperties().size()))
        return object->getProperties().getValueAt (index);

    return {};
}

} // namespace kobu
