#include "complexdata/ComplexDataBase64.h"

namespace kobu
{

bool ComplexDataBase64::decode (const juce::String& text, juce::MemoryBlock& result)
{
    result.reset();

    const int dot = text.indexOfChar ('.');

    if (dot < 1 || dot > 9 || ! text.substring (0, dot).containsOnly ("0123456789"))
        return false;

    const auto claimed = (juce::uint64) text.substring (0, dot).getLargeIntValue();
    const auto available = ((juce::uint64) (text.length() - dot - 1) * 6u + 7u) / 8u;

    if (claimed > available || claimed > maxDecodedSize)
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

} // namespace kobu
