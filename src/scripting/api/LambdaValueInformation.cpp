#include "scripting/api/LambdaValueInformation.h"

namespace kobu
{

namespace
{
    DebugableObjectBase::Location locationOf (const juce::var& value, const DebugableObjectBase::Location& given)
    {
        if (auto* d = dynamic_cast<DebugableObjectBase*> (value.getObject()))
        {
            auto own = d->getLocation();

            if (own.charNumber != 0)
                return own;
        }

        return given;
    }
}

LambdaValueInformation::LambdaValueInformation (const ValueFunction& f, const juce::Identifier& entryId,
                                                const juce::Identifier& nsId, int kind,
                                                const DebugableObjectBase::Location& l, const juce::String& c)
    : DebugInformation (kind), comment (c), id (entryId), namespaceId (nsId),
      location (locationOf (f(), l)), valueFunction (f)
{
    cachedValue = valueFunction();
}

juce::String LambdaValueInformation::getNameText() const
{
    return namespaceId.isNull() ? id.toString() : namespaceId.toString() + "." + id.toString();
}

juce::var LambdaValueInformation::getValueCopy() const
{
    if (cachedValue.isUndefined())
        cachedValue = valueFunction();

    return cachedValue;
}

juce::String LambdaValueInformation::getValueText() const
{
    cachedValue = valueFunction();
    return getTextForValue (cachedValue);
}

DebugableObjectBase* LambdaValueInformation::getObject()
{
    return dynamic_cast<DebugableObjectBase*> (getValueCopy().getObject());
}

} // namespace kobu
