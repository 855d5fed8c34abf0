#pragma once

#include <juce_core/juce_core.h>

#include <cstring>

namespace kobu::test
{

/** Makes one to four random edits to a script's bytes, the way the script fuzz tests grow
    their corpus from a seed: a random byte, a punctuation character, a removed run of up to
    eight bytes, or an inserted run of up to eight bytes taken from `pieces` (a text that
    suits what the test aims at). The edits follow the generator's sequence only, so a seed
    and a generator state always give the same script.
*/
inline void mutateScriptBytes (juce::Random& random, juce::MemoryBlock& bytes, const char* pieces)
{
    const auto numPieceBytes = (int) std::strlen (pieces) + 1;
    auto* data = static_cast<char*> (bytes.getData());
    const auto numChanges = 1 + random.nextInt (4);

    for (int c = 0; c < numChanges && bytes.getSize() > 0; ++c)
    {
        const auto pos = random.nextInt ((int) bytes.getSize());

        switch (random.nextInt (4))
        {
            case 0:  data[pos] = (char) random.nextInt (256); break;
            case 1:  data[pos] = "(){}[];,.=+-*/%<>!&|^?:'\"\\0x1e"[random.nextInt (30)]; break;
            case 2:  bytes.removeSection ((size_t) pos, 1 + (size_t) random.nextInt (8)); data = static_cast<char*> (bytes.getData()); break;
            default:
            {
                const auto start = random.nextInt (numPieceBytes - 9);
                bytes.insert (pieces + start, 1 + (size_t) random.nextInt (8), (size_t) pos);
                data = static_cast<char*> (bytes.getData());
                break;
            }
        }
    }
}

} // namespace kobu::test
