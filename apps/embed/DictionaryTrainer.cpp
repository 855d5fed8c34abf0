/*
 * Collects byte samples in the order they are added and turns them into one zstd dictionary. Trees
 * and texts are split into overlapping samples that all pass through addSample. The order matters,
 * because the fallback in build favours the samples added first.
 */
#include "DictionaryTrainer.h"

#include <zdict.h>

namespace quillmere::embed
{

void DictionaryTrainer::addSample (const juce::MemoryBlock& sample)
{
    // With empty blocks dropped here, an empty list in build means there are no bytes at all.
    if (! sample.isEmpty())
        samples.push_back (sample);
}

void DictionaryTrainer::addTreeSamples (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream output;
    // The stream holds the whole subtree, so a grandchild of the root is sampled three times: in
    // the root, in its parent and by itself.
    tree.writeToStream (output);
    addSample (output.getMemoryBlock());

    for (const auto& child : tree)
        addTreeSamples (child);
}

void DictionaryTrainer::addTextSamples (const juce::String& text)
{
    addSample ({ text.toRawUTF8(), text.getNumBytesAsUTF8() });

    auto lines = juce::StringArray::fromLines (text);
    constexpr int linesPerPiece = 8;

    for (int i = 0; i < lines.size(); i += linesPerPiece)
    {
        // Twenty lines give pieces starting at 0, 8 and 16, the last with the four lines left
        // over.
        auto piece = lines.joinIntoString ("\n", i, linesPerPiece);
        addSample ({ piece.toRawUTF8(), piece.getNumBytesAsUTF8() });
    }
}

juce::Result DictionaryTrainer::build (juce::MemoryBlock& dictionary) const
{
    juce::MemoryBlock all;
    std::vector<size_t> sizes;

    for (auto& s : samples)
    {
        // zstd wants the samples back to back, with their sizes in the same order.
        all.append (s.getData(), s.getSize());
        sizes.push_back (s.getSize());
    }

    if (sizes.empty())
        return juce::Result::fail ("No samples to build a dictionary from");

    dictionary.setSize (capacity, true);

    // zstd's trainer needs a reasonable amount of data; small content is finalised instead.
    auto size = ZDICT_trainFromBuffer (dictionary.getData(), capacity, all.getData(),
                                       sizes.data(), (unsigned) sizes.size());

    if (ZDICT_isError (size))
    {
        ZDICT_params_t params {};
        params.compressionLevel = 19;
        params.notificationLevel = 0;
        params.dictID = 0;

        // The content of a finalised dictionary is taken from its end, so the most typical
        // bytes (the whole items, added first) go last.
        juce::MemoryBlock content;

        for (auto it = samples.rbegin(); it != samples.rend(); ++it)
            content.append (it->getData(), it->getSize());

        // A capacity of 16384 keeps at most the last 8192 bytes, leaving room for the header and
        // entropy tables.
        auto contentSize = juce::jmin (content.getSize(), capacity / 2);
        auto* contentStart = static_cast<const char*> (content.getData()) + (content.getSize() - contentSize);

        size = ZDICT_finalizeDictionary (dictionary.getData(), capacity, contentStart, contentSize,
                                         all.getData(), sizes.data(), (unsigned) sizes.size(), params);
    }

    if (ZDICT_isError (size))
        return juce::Result::fail (ZDICT_getErrorName (size));

    // Both zstd calls return the number of bytes used, so the block shrinks from the full capacity
    // to that.
    dictionary.setSize (size);
    return juce::Result::ok();
}

} // namespace quillmere::embed
