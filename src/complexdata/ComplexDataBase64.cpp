/*
 * Converts blocks to and from Base64 text and reads value trees from it, checking the claimed size
 * before JUCE's decoder allocates memory for it.
 */
#include "complexdata/ComplexDataBase64.h"

#include "update/ValueTreeStreamValidator.h"

namespace kobu
{

bool ComplexDataBase64::decode (const juce::String& text, juce::MemoryBlock& result)
{
    return decode (text, result, maxDecodedSize);
}

bool ComplexDataBase64::decode (const juce::String& text, juce::MemoryBlock& result, juce::uint64 maxSize)
{
    result.reset();

    const int dot = text.indexOfChar ('.');

    // Nine digits at most keep the count below 2^31, so it fits the int that JUCE reads it into; a
    // missing dot gives -1 and fails here too.
    if (dot < 1 || dot > 9 || ! text.substring (0, dot).containsOnly ("0123456789"))
        return false;

    const auto claimed = (juce::uint64) text.substring (0, dot).getLargeIntValue();
    // Six bits a character, rounded up to whole bytes: four characters after the dot give (24 + 7)
    // / 8 = 3, so a claim of 3 passes and a claim of 4 is refused.
    const auto available = ((juce::uint64) (text.length() - dot - 1) * 6u + 7u) / 8u;

    if (claimed > available || claimed > maxSize)
        return false;

    if (! result.fromBase64Encoding (text))
    {
        result.reset();
        return false;
    }

    return true;
}

juce::String ComplexDataBase64::encode (const juce::MemoryBlock& block)
{
    return block.toBase64Encoding();
}

//==============================================================================
juce::ValueTree valueTreeFromBase64String (const juce::String& text)
{
    juce::MemoryBlock block;

    if (! ComplexDataBase64::decode (text, block) || block.isEmpty())
        return {};

    return ValueTreeStreamValidator::readSafely (block.getData(), block.getSize());
}

} // namespace kobu
