#pragma once

#include <juce_core/juce_core.h>

namespace kobu
{

/** The zstd dictionary with which sample maps are stored in pool resource files.

    It is a standard zstd dictionary (dictionary id 19283) trained on the binary value-tree form
    of sample maps: their type and property names, wildcard file names and typical numbers.
    Data compressed with it can only be expanded with it, so its bytes never change.
*/
struct SampleMapDictionaryProvider
{
    static juce::MemoryBlock getDictionary();
};

} // namespace kobu
