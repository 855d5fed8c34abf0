#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace quillmere::embed
{

/** Builds standard zstd dictionaries from sample data.

    With enough samples the dictionary is trained (zstd's cover algorithm); with too few it is
    finalised from the samples' own bytes, which zstd turns into a dictionary with proper
    entropy tables. Both are deterministic: the same samples give the same dictionary, and the
    dictionary ID is derived from the content.
*/
class DictionaryTrainer
{
public:
    explicit DictionaryTrainer (size_t maximumSize) : capacity (maximumSize) {}

    /** Adds one sample. */
    void addSample (const juce::MemoryBlock& sample);

    /** Adds the serialised form of the tree and of each of its subtrees. */
    void addTreeSamples (const juce::ValueTree& tree);

    /** Adds the text, and the text in pieces of a few lines each. */
    void addTextSamples (const juce::String& text);

    /** Builds the dictionary. Fails with zstd's error text when no dictionary can be made. */
    juce::Result build (juce::MemoryBlock& dictionary) const;

private:
    size_t capacity;
    std::vector<juce::MemoryBlock> samples;
};

} // namespace quillmere::embed
