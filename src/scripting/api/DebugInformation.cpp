#include "scripting/api/DebugInformation.h"

namespace kobu
{

juce::String DebugInformation::getTypeText() const
{
    return getTextForType (type);
}

juce::String DebugInformation::getTextForType (int kind)
{
    switch (kind)
    {
        case RegisterVariable:  return "Register";
        case Variables:         return "Variable";
        case Constant:          return "Constant";
        case InlineFunction:    return "InlineFunction";
        case Globals:           return "Globals";
        case Callback:          return "Callback";
        case ExternalFunction:  return "ExternalFunction";
        case Namespace:         return "Namespace";
        default:                return {};
    }
}

juce::String DebugInformation::getVarType (const juce::var& value)
{
    if (value.isUndefined())    return "undefined";
    if (value.isArray())        return "Array";
    if (value.isBool())         return "bool";
    if (value.isInt() || value.isInt64())   return "int";

    if (value.isObject())
    {
        if (auto* d = dynamic_cast<DebugableObjectBase*> (value.getObject()))
            return d->getCategory();

        return "Object";
    }

    if (value.isDouble())       return "double";
    if (value.isString())       return "String";
    if (value.isMethod())       return "function";

    return "undefined";
}

juce::String DebugInformation::getTextForValue (const juce::var& value)
{
    if (auto* d = dynamic_cast<DebugableObjectBase*> (value.getObject()))
        return d->getValueText();

    if (auto* a = value.getArray())
    {
        constexpr int maxShown = 4;
        juce::StringArray texts;

        for (int i = 0; i < juce::jmin (maxShown, a->size()); ++i)
            texts.add (getTextForValue (a->getReference (i)));

        return "[" + texts.joinIntoString (", ") + (a->size() > maxShown ? ", (...)]" : "]");
    }

    return value.toString();
}

} // namespace kobu
