#include "scripting/engine/GrowthLimits.h"

#include "scripting/engine/ScriptLocation.h"

#include <cstring>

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

juce::String RootObject::GrowthLimits::joinTexts (const juce::String& a, const juce::String& b, const ScriptLocation& location)
{
    const auto numA = bytesOf (a);
    const auto numB = bytesOf (b);

    checkTextBytes (numA + numB, location);

    if (numB == 0)
        return a;

    if (numA == 0)
        return b;

    // A fresh text of the final size (with room for its terminating zero), written in place:
    // it is held only here until it is returned.
    juce::String result;
    result.preallocateBytes ((size_t) (numA + numB));

    auto* dest = result.getCharPointer().getAddress();
    std::memcpy (dest, a.toRawUTF8(), (size_t) numA);
    std::memcpy (dest + numA, b.toRawUTF8(), (size_t) numB);
    dest[numA + numB] = 0;

    return result;
}

void RootObject::GrowthLimits::appendText (juce::var& target, const juce::var& tail, const ScriptLocation& location)
{
    // Both are held here first: the tail may be the target itself.
    const auto b = tail.toString();
    auto a = target.toString();

    const auto numA = bytesOf (a);
    const auto numB = bytesOf (b);

    checkTextBytes (numA + numB, location);

    if (numB == 0)
        return;

    if (numA == 0)
    {
        target = b;
        return;
    }

    // Let go of the target's hold, so that a text only it held is now held by `a` alone and
    // can grow where it is.
    target = juce::var();

    const auto needed = numA + numB + 1;
    auto capacity = (juce::int64) 64;

    while (capacity < needed)
        capacity *= 2;

    // Room for the terminating zero of the longest allowed text at most.
    a.preallocateBytes ((size_t) juce::jmax (needed, juce::jmin (capacity, (juce::int64) maxTextBytes + 1)) - 1);

    auto* dest = a.getCharPointer().getAddress();
    std::memcpy (dest + numA, b.toRawUTF8(), (size_t) numB);
    dest[numA + numB] = 0;

    target = std::move (a);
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
