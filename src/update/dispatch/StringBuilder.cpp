#include "update/dispatch/StringBuilder.h"

#include <cstring>

namespace kobu
{

StringBuilder::StringBuilder() noexcept
    : text (inlineData)
{
    inlineData[0] = 0;
}

StringBuilder::StringBuilder (const char* initialText)
    : StringBuilder()
{
    *this << initialText;
}

StringBuilder::StringBuilder (const StringBuilder& other)
    : StringBuilder()
{
    append (other.text, other.numBytes);
}

StringBuilder& StringBuilder::operator= (const StringBuilder& other)
{
    if (this != &other)
    {
        clear();
        append (other.text, other.numBytes);
    }

    return *this;
}

StringBuilder& StringBuilder::append (const char* newText, size_t bytesToAdd)
{
    if (newText == nullptr || bytesToAdd == 0)
        return *this;

    ensureCapacity (numBytes + bytesToAdd + 1);
    std::memcpy (text + numBytes, newText, bytesToAdd);
    numBytes += bytesToAdd;
    text[numBytes] = 0;
    return *this;
}

StringBuilder& StringBuilder::operator<< (const char* newText)
{
    return newText != nullptr ? append (newText, std::strlen (newText)) : *this;
}

StringBuilder& StringBuilder::operator<< (const juce::String& newText)
{
    return append (newText.toRawUTF8(), newText.getNumBytesAsUTF8());
}

void StringBuilder::clear() noexcept
{
    numBytes = 0;
    text[0] = 0;
}

void StringBuilder::ensureCapacity (size_t bytesNeeded)
{
    if (bytesNeeded <= capacity)
        return;

    auto newCapacity = juce::jmax (bytesNeeded, capacity * 2);
    juce::HeapBlock<char> newData (newCapacity);
    std::memcpy (newData.get(), text, numBytes + 1);
    heapData.swapWith (newData);
    text = heapData.get();
    capacity = newCapacity;
}

} // namespace kobu
