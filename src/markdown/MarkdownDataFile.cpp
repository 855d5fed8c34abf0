/*
 * Each failed check answers with an invalid tree, and the stages run cheapest first: file size,
 * stated frame size, expansion, then validation of the tree.
 */
#include "markdown/MarkdownDataFile.h"

#include "resources/zstd/ZCompressor.h"
#include "update/ValueTreeStreamValidator.h"

namespace kobu
{

juce::ValueTree MarkdownDataFile::read (const juce::File& file)
{
    if (! file.existsAsFile() || file.getSize() > maxFileSize)
        return {};

    juce::MemoryBlock bytes;

    if (! file.loadFileAsData (bytes))
        return {};

    return readFromMemory (bytes.getData(), bytes.getSize());
}

juce::ValueTree MarkdownDataFile::readFromMemory (const void* data, size_t numBytes)
{
    if (data == nullptr || numBytes == 0)
        return {};

    try
    {
        // The stated size is tested before expanding, so that a small frame claiming gigabytes
        // costs no memory.
        if (zstd::Helpers::getDecompressedSize (data, numBytes) > maxExpandedSize)
            return {};

        zstd::ZCompressor<zstd::NoDictionaryProvider<void>> compressor;
        const auto content = compressor.expandBlock (juce::MemoryBlock (data, numBytes));
        return ValueTreeStreamValidator::readSafely (content.getData(), content.getSize());
    }
    catch (const juce::String&)
    {
        // A thrown juce::String becomes an invalid tree here; other exceptions reach the caller.
        return {};
    }
}

} // namespace kobu
