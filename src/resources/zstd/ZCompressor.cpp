// Compiled on its own (outside the unity batches): it needs zstd's advanced declarations.
#define ZSTD_STATIC_LINKING_ONLY 1 // for ZSTD_decompressBound()
#include <zstd.h>
#include <zstd_errors.h>

#include "resources/zstd/ZCompressor.h"
#include "resources/zstd/ZStdUnitTests.h"
#include "update/FileReplacement.h"
#include "update/ValueTreeStreamValidator.h"

namespace zstd
{

namespace
{
    const juce::String writingFailed  ("Writing to memory failed");
    const juce::String creationFailed ("Creation from memory failed");
    const juce::String noContentSize  ("Can't resolve content size");

    // Joins JUCE's list of tests when the library is loaded. It lives here because every
    // binary that uses the compressors links this file.
    const ZStdUnitTests zstdUnitTestsInstance;
}

//==============================================================================
void Helpers::checkResult (size_t code)
{
    if (ZSTD_isError (code))
        throw juce::String (ZSTD_getErrorName (code));
}

uint64_t Helpers::getDecompressedSize (const void* data, size_t numBytes)
{
    if (data == nullptr)
        throw noContentSize;

    auto size = ZSTD_getFrameContentSize (data, numBytes);

    if (size == ZSTD_CONTENTSIZE_ERROR || size == ZSTD_CONTENTSIZE_UNKNOWN)
        throw noContentSize;

    // A damaged or hostile header can claim any size: refuse sizes that the compressed bytes
    // cannot possibly produce, before anybody allocates for them.
    auto bound = ZSTD_decompressBound (data, numBytes);

    if (bound == ZSTD_CONTENTSIZE_ERROR || size > bound)
        throw juce::String (ZSTD_getErrorString (ZSTD_error_srcSize_wrong));

    return size;
}

void Helpers::decompressToBlock (const juce::MemoryBlock& source, size_t numBytes,
                                 juce::MemoryBlock& destination, ZSTD_DCtx* context,
                                 const ZSTD_DDict* dictionary)
{
    numBytes = juce::jmin (numBytes, source.getSize());
    auto n = (size_t) getDecompressedSize (source.getData(), numBytes);

    if (destination.getSize() < n)
        destination.setSize (n);

    size_t result;

    if (dictionary != nullptr)
        result = ZSTD_decompress_usingDDict (context, destination.getData(), n, source.getData(), numBytes, dictionary);
    else
        result = ZSTD_decompressDCtx (context, destination.getData(), n, source.getData(), numBytes);

    checkResult (result);
}

size_t Helpers::compressToBlock (ZSTD_CCtx* context, juce::MemoryBlock& destination,
                                 const juce::MemoryBlock& source, const ZSTD_CDict* dictionary,
                                 int level)
{
    // Room for the worst case, so that data which does not shrink still compresses.
    auto capacity = juce::jmax ((size_t) 256, ZSTD_compressBound (source.getSize()));

    if (destination.getSize() < capacity)
        destination.setSize (capacity, true);

    size_t result;

    if (dictionary != nullptr)
        result = ZSTD_compress_usingCDict (context, destination.getData(), destination.getSize(),
                                           source.getData(), source.getSize(), dictionary);
    else
        result = ZSTD_compress_usingDict (context, destination.getData(), destination.getSize(),
                                          source.getData(), source.getSize(), nullptr, 0, level);

    checkResult (result);
    return result;
}

bool Helpers::readValueTreeFromMemory (const void* data, size_t numBytes, juce::ValueTree& target)
{
    // Decompressed data comes from files: its counts are checked before JUCE's reader trusts them.
    target = kobu::ValueTreeStreamValidator::readSafely (data, numBytes);
    return target.isValid();
}

//==============================================================================
void ZCompressorBase::toMemory (const juce::ValueTree& source, juce::MemoryBlock& block)
{
    block.reset();
    juce::MemoryOutputStream output (block, false);
    source.writeToStream (output);
}

void ZCompressorBase::toMemory (const juce::String& source, juce::MemoryBlock& block)
{
    block.reset();
    juce::MemoryOutputStream output (block, false);

    if (! output.writeString (source))
        throw writingFailed;
}

void ZCompressorBase::toMemory (const juce::File& source, juce::MemoryBlock& block)
{
    block.reset();

    auto expectedSize = source.getSize();

    if (expectedSize == 0)
        return;

    juce::FileInputStream input (source);

    if (input.failedToOpen())
        throw writingFailed;

    auto numRead = input.readIntoMemoryBlock (block);

    if ((juce::int64) numRead != expectedSize)
        throw writingFailed;
}

void ZCompressorBase::toMemory (const juce::MemoryBlock& source, juce::MemoryBlock& block)
{
    block.reset();
    juce::MemoryOutputStream output (block, false);

    if (! output.write (source.getData(), source.getSize()))
        throw writingFailed;
}

void ZCompressorBase::fromMemory (const juce::MemoryBlock& block, juce::ValueTree& target)
{
    if (! Helpers::readValueTreeFromMemory (block.getData(), block.getSize(), target))
        throw creationFailed;
}

void ZCompressorBase::fromMemory (const juce::MemoryBlock& block, juce::String& target)
{
    auto* text = static_cast<const char*> (block.getData());
    size_t length = 0;

    while (length < block.getSize() && text[length] != 0)
        ++length;

    target = juce::String::fromUTF8 (text, (int) length);

    if (target.isEmpty())
        throw creationFailed;
}

void ZCompressorBase::fromMemory (const juce::MemoryBlock& block, juce::File& target)
{
    // The folder is made when it is missing, as the file's place.
    if (! target.getParentDirectory().createDirectory())
        throw creationFailed;

    // Nothing to write: the file goes, as a replacement with no data does.
    if (block.isEmpty())
    {
        if (target.exists() && ! target.deleteFile())
            throw creationFailed;

        return;
    }

    if (kobu::FileReplacement::writeData (target, block.getData(), block.getSize(), kobu::FileReplacement::productOptions()).failed())
        throw creationFailed;
}

void ZCompressorBase::fromMemory (const juce::MemoryBlock& block, juce::MemoryBlock& target)
{
    target = block;
}

} // namespace zstd
