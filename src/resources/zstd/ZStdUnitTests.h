#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

namespace zstd
{

/** JUCE's unit test of the compressors ("Zstd Unit Tests", no category): value trees, texts
    and memory blocks of random content survive a compression and expansion unchanged, and a
    damaged frame gives a failed result instead of data.

    The object that registers it with JUCE's list of tests is made when the library is loaded
    (in ZCompressor.cpp, which every user of the compressors links).
*/
class ZStdUnitTests : public juce::UnitTest
{
public:
    ZStdUnitTests();

    void runTest() override;

private:
    juce::String createRandomText (int numCharacters);
    juce::ValueTree createRandomTree (int depth);

    juce::Array<juce::MemoryBlock> blocks;
    juce::StringArray texts;
    juce::Random random { 1 };
};

} // namespace zstd
