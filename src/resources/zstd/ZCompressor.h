#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <zstd.h>

namespace zstd
{

/** The dictionary provider for data that is compressed without a dictionary.

    A dictionary provider is a stateless policy type with one static function,
    getDictionary(), that returns the bytes of a zstd dictionary or an empty block for none.
*/
template <typename Unused>
struct NoDictionaryProvider
{
    static juce::MemoryBlock getDictionary() { return {}; }
};

namespace Helpers
{
    /** Returns if the code is not a zstd error, otherwise throws zstd's name for the error. */
    void checkResult (size_t code);

    /** The content size recorded in a frame header. Throws "Can't resolve content size" when
        the header is invalid, incomplete or does not record the size, and zstd's "Src size is
        incorrect" when the frame's blocks cannot produce the size the header claims.
    */
    uint64_t getDecompressedSize (const void* data, size_t numBytes);

    /** Expands the first numBytes of the source into the start of the destination, which grows
        to the content size when needed. Throws the error text on failure.
    */
    void decompressToBlock (const juce::MemoryBlock& source, size_t numBytes,
                            juce::MemoryBlock& destination, ZSTD_DCtx* context,
                            const ZSTD_DDict* dictionary);

    /** Compresses the source into the start of the destination and returns the frame's size.
        Throws the error text on failure.
    */
    size_t compressToBlock (ZSTD_CCtx* context, juce::MemoryBlock& destination,
                            const juce::MemoryBlock& source, const ZSTD_CDict* dictionary,
                            int level);

    /** Reads a value tree from the bytes into the target (replacing it), returns its validity. */
    bool readValueTreeFromMemory (const void* data, size_t numBytes, juce::ValueTree& target);
}

//==============================================================================
/** A prepared zstd dictionary, for compression or for decompression, with its own copy of
    the dictionary bytes.
*/
template <typename DataType>
class ZDictionary : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ZDictionary>;

    enum class Direction { compression, decompression };

    ZDictionary (const DataType& bytes, Direction direction, int level)
        : data (bytes)
    {
        if (direction == Direction::compression)
            compressionDictionary = ZSTD_createCDict (data.getData(), data.getSize(), level);
        else
            decompressionDictionary = ZSTD_createDDict (data.getData(), data.getSize());
    }

    ~ZDictionary() override
    {
        ZSTD_freeCDict (compressionDictionary);
        ZSTD_freeDDict (decompressionDictionary);
    }

    const ZSTD_CDict* getCompressionDictionary() const noexcept   { return compressionDictionary; }
    const ZSTD_DDict* getDecompressionDictionary() const noexcept { return decompressionDictionary; }

private:
    DataType data;
    ZSTD_CDict* compressionDictionary = nullptr;
    ZSTD_DDict* decompressionDictionary = nullptr;

    JUCE_DECLARE_NON_COPYABLE (ZDictionary)
};

//==============================================================================
/** The part of a compressor that does not depend on its dictionary: conversions of the
    supported data types to and from memory blocks.

    The supported types are juce::ValueTree, juce::String, juce::File and juce::MemoryBlock.
*/
class ZCompressorBase
{
public:
    virtual ~ZCompressorBase() = default;

    /** Converts between two of the supported types through a memory block, uncompressed. */
    template <typename SourceType, typename TargetType>
    static juce::Result convert (const SourceType& source, TargetType& target)
    {
        try
        {
            juce::MemoryBlock block;
            toMemory (source, block);
            fromMemory (block, target);
            return juce::Result::ok();
        }
        catch (const juce::String& error)
        {
            return juce::Result::fail (error);
        }
    }

protected:
    // Each of these throws its error text as a juce::String.
    static void toMemory (const juce::ValueTree& source, juce::MemoryBlock& block);
    static void toMemory (const juce::String& source, juce::MemoryBlock& block);
    static void toMemory (const juce::File& source, juce::MemoryBlock& block);
    static void toMemory (const juce::MemoryBlock& source, juce::MemoryBlock& block);

    static void fromMemory (const juce::MemoryBlock& block, juce::ValueTree& target);
    static void fromMemory (const juce::MemoryBlock& block, juce::String& target);
    static void fromMemory (const juce::MemoryBlock& block, juce::File& target);
    static void fromMemory (const juce::MemoryBlock& block, juce::MemoryBlock& target);
};

//==============================================================================
/**
    Compresses value trees, texts, files and memory blocks into single zstd frames and expands
    them again, with the dictionary that its provider type supplies.

    Frames record their content size and carry no checksum; compression is done in one shot
    at level 19, expansion in one shot into a buffer sized from the frame header. Failures come
    back as a failed juce::Result with the error text; only compressBlock() and expandBlock()
    throw (the text, as a juce::String).

    An instance serves one thread at a time: its contexts and scratch block are reused.

    @code
    zstd::ZCompressor<zstd::NoDictionaryProvider<void>> compressor;
    juce::MemoryBlock frame;
    auto result = compressor.compress (tree, frame);
    @endcode
*/
template <typename DictionaryProvider>
class ZCompressor : public ZCompressorBase
{
public:
    using Dictionary = ZDictionary<juce::MemoryBlock>;

    /** Prepares the expanding side at once; the compressing side (a context and, with a
        dictionary, its prepared form for level 19, which costs far more to make than the
        expanding one) is made by the first compression, since most compressors only expand.
    */
    ZCompressor()
    {
        dictionaryBytes = DictionaryProvider::getDictionary();
        decompressionContext = ZSTD_createDCtx();

        if (! dictionaryBytes.isEmpty())
            decompressionDictionary = new Dictionary (dictionaryBytes, Dictionary::Direction::decompression, level);
    }

    ~ZCompressor() override
    {
        ZSTD_freeCCtx (compressionContext);
        ZSTD_freeDCtx (decompressionContext);
        compressionDictionary = nullptr;
        decompressionDictionary = nullptr;
    }

    /** Converts the source to memory, compresses it and writes the frame to the target. */
    template <typename SourceType, typename TargetType>
    juce::Result compress (const SourceType& source, TargetType& target)
    {
        try
        {
            juce::MemoryBlock block;
            toMemory (source, block);
            auto frame = compressBlock (block);
            fromMemory (frame, target);
            return juce::Result::ok();
        }
        catch (const juce::String& error)
        {
            return juce::Result::fail (error);
        }
    }

    /** Reads a frame from the source, expands it and converts the content to the target. */
    template <typename SourceType, typename TargetType>
    juce::Result expand (const SourceType& source, TargetType& target)
    {
        try
        {
            juce::MemoryBlock block;
            toMemory (source, block);
            auto content = expandBlock (block);
            fromMemory (content, target);
            return juce::Result::ok();
        }
        catch (const juce::String& error)
        {
            return juce::Result::fail (error);
        }
    }

    /** Returns the source compressed into one frame. Throws the error text on failure. */
    juce::MemoryBlock compressBlock (const juce::MemoryBlock& source)
    {
        prepareCompression();

        if (scratch.getSize() < source.getSize())
            scratch.setSize (source.getSize());

        auto numBytes = Helpers::compressToBlock (compressionContext, scratch, source,
                                                  compressionDictionary != nullptr ? compressionDictionary->getCompressionDictionary() : nullptr,
                                                  level);
        scratch.setSize (numBytes);
        return scratch;
    }

    /** Returns the content of one frame. Throws the error text on failure. */
    juce::MemoryBlock expandBlock (const juce::MemoryBlock& source)
    {
        auto numBytes = (size_t) Helpers::getDecompressedSize (source.getData(), source.getSize());

        if (scratch.getSize() < numBytes)
            scratch.setSize (numBytes);

        Helpers::decompressToBlock (source, source.getSize(), scratch, decompressionContext,
                                    decompressionDictionary != nullptr ? decompressionDictionary->getDecompressionDictionary() : nullptr);

        return { scratch.getData(), numBytes };
    }

private:
    void prepareCompression()
    {
        if (compressionContext != nullptr)
            return;

        compressionContext = ZSTD_createCCtx();

        if (compressionContext == nullptr)
            throw juce::String ("Allocation error");

        if (! dictionaryBytes.isEmpty())
            compressionDictionary = new Dictionary (dictionaryBytes, Dictionary::Direction::compression, level);
    }

    const int level = 19;
    juce::MemoryBlock dictionaryBytes;
    juce::MemoryBlock scratch;
    ZSTD_CCtx* compressionContext = nullptr;
    ZSTD_DCtx* decompressionContext = nullptr;
    Dictionary::Ptr compressionDictionary;
    Dictionary::Ptr decompressionDictionary;

    JUCE_DECLARE_NON_COPYABLE (ZCompressor)
};

} // namespace zstd
