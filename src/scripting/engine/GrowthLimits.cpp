#include "scripting/engine/GrowthLimits.h"

#include "scripting/engine/ScriptLocation.h"

namespace kobu
{

using RootObject = KobuJavascriptEngine::RootObject;

void RootObject::GrowthLimits::checkArrayLength (juce::int64 numElements)
{
    if (numElements > maxArrayLength)
        throw getArrayLimitMessage (numElements);
}

void RootObject::GrowthLimits::checkArrayLength (juce::int64 numElements, const ScriptLocation& location)
{
    if (numElements > maxArrayLength)
        location.raiseError (getArrayLimitMessage (numElements));
}

void RootObject::GrowthLimits::checkTextBytes (juce::int64 numBytes)
{
    if (numBytes > maxTextBytes)
        throw getTextLimitMessage (numBytes);
}

void RootObject::GrowthLimits::checkTextBytes (juce::int64 numBytes, const ScriptLocation& location)
{
    if (numBytes > maxTextBytes)
        location.raiseError (getTextLimitMessage (numBytes));
}

juce::String RootObject::GrowthLimits::getArrayLimitMessage (juce::int64 numElements)
{
    return "An array of " + juce::String (numElements) + " elements is beyond the limit of "
         + juce::String (maxArrayLength) + " elements";
}

juce::String RootObject::GrowthLimits::getTextLimitMessage (juce::int64 numBytes)
{
    return "A text of " + juce::String (numBytes) + " bytes is beyond the limit of "
         + juce::String (maxTextBytes) + " bytes";
}

} // namespace kobu
