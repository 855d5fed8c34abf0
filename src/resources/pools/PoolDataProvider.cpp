/*
 * Stores a pool as one stream and reads it back: an 8-byte little-endian length, a compressed
 * value tree as the index, then the bytes of the entries end to end. writePool() builds that
 * layout from the loaded entries, restorePool() reads the index and notes where the data begins,
 * and createInputStream() cuts a single entry out of the kept stream. Writing and reading share
 * indexTree, so indexDescribesInput records whether its offsets belong to the kept stream. Entries
 * can be fetched only between a successful restorePool() and the next writePool().
 */
#include "resources/pools/PoolBase.h"

#include "resources/pools/PoolHelpers.h"
#include "resources/pools/ScriptObjectConversion.h"
#include "update/ValueTreeStreamValidator.h"
#include "resources/zstd/ZCompressor.h"

namespace kobu
{

namespace PoolResourceFile
{
    using IndexCompressor = zstd::ZCompressor<zstd::NoDictionaryProvider<void>>;

    // These names are stored inside the index, so renaming one cuts off pools already written: a
    // missing offset or hash reads as 0. getEmbeddedItemData() spells "ID" and "HashCode" out as
    // literals and has to change with them.
    const juce::Identifier poolDataType ("PoolData");
    const juce::Identifier itemType ("Item");
    const juce::Identifier idProperty ("ID");
    const juce::Identifier hashCodeProperty ("HashCode");
    const juce::Identifier chunkStartProperty ("ChunkStart");
    const juce::Identifier chunkEndProperty ("ChunkEnd");
} // namespace PoolResourceFile

PoolBase::DataProvider::DataProvider (PoolBase* owner)
    : pool (owner),
      compressor (std::make_unique<Compressor>())
{
}

PoolBase::DataProvider::~DataProvider()
{
    compressor.reset();
    input.reset();
    hashCodes.clear();
    indexTree = {};
}

juce::Result PoolBase::DataProvider::restorePool (juce::InputStream* newInput)
{
    using namespace PoolResourceFile;

    pool->clearData();

    // Resetting the pointer to the stream it already holds would delete that stream and keep a
    // dangling pointer. Any other stream is owned from here on.
    if (newInput != input.get())
        input.reset (newInput);

    // Whatever the outcome, nothing of an earlier index describes the new stream.
    indexTree = {};
    hashCodes.clear();
    dataOffset = -1;
    indexDescribesInput = false;

    if (input == nullptr)
        return juce::Result::fail ("No pool data");

    // An empty stream holds no pool; one that ends inside the length field is cut off.
    juce::uint8 lengthBytes[8] = {};
    const auto numLengthBytes = input->read (lengthBytes, (int) sizeof (lengthBytes));

    if (numLengthBytes <= 0)
        return juce::Result::ok();

    if (numLengthBytes < (int) sizeof (lengthBytes))
        return juce::Result::fail ("Truncated pool data");

    const auto indexLength = (juce::int64) juce::ByteOrder::littleEndianInt64 (lengthBytes);

    // A zero length counts as an empty pool and succeeds, but the index stays invalid, so
    // createInputStream() returns null for every name.
    if (indexLength == 0)
        return juce::Result::ok();

    if (indexLength < 0)
        return juce::Result::fail ("Invalid index length " + juce::String (indexLength));

    // Reads at most what the stream holds, however large the stored length is.
    juce::MemoryBlock compressedIndex;
    input->readIntoMemoryBlock (compressedIndex, (ssize_t) indexLength);

    juce::MemoryBlock content;
    IndexCompressor indexCompressor;
    auto result = indexCompressor.expand (compressedIndex, content);

    if (result.failed())
        return result;

    auto tree = ValueTreeStreamValidator::readSafely (content.getData(), content.getSize());
    indexTree = tree;

    if (! tree.isValid())
        return juce::Result::fail ("Creation from memory failed");

    // The hashes keep the order of the index's children; an item without one adds 0.
    for (const auto& item : indexTree)
        hashCodes.add ((juce::int64) item.getProperty (hashCodeProperty, 0));

    // Chunk offsets count from here, not from the start of the stream. With a 272-byte index read
    // from position 0 this is 8 + 272 = 280, so a chunk of 100 to 150 lies at 380 to 430.
    dataOffset = input->getPosition();
    indexDescribesInput = true;
    return juce::Result::ok();
}

juce::MemoryInputStream* PoolBase::DataProvider::createInputStream (const juce::String& referenceString)
{
    using namespace PoolResourceFile;

    // After a write, the index describes the written file, not the kept stream.
    if (! indexTree.isValid() || ! indexDescribesInput)
        return nullptr;

    juce::ValueTree item;

    for (const auto& c : indexTree)
    {
        if (c.getProperty (idProperty).toString() == referenceString)
        {
            item = c;
            break;
        }
    }

    if (! item.isValid() || input == nullptr || dataOffset < 0)
        return nullptr;

    const auto chunkStart = (juce::int64) item.getProperty (chunkStartProperty, 0);
    const auto chunkEnd = (juce::int64) item.getProperty (chunkEndProperty, 0);

    // Offsets come from the file: refuse the ones that no entry can have.
    if (chunkStart < 0 || chunkEnd < chunkStart)
        return nullptr;

    const auto totalLength = input->getTotalLength();

    // Subtracting instead of adding dataOffset to chunkStart keeps a huge stored offset from
    // overflowing.
    if (totalLength < 0 || chunkStart >= totalLength - dataOffset)
        return nullptr;

    input->setPosition (chunkStart + dataOffset);

    juce::MemoryBlock bytes;
    // A chunk end beyond the stream is not refused; the block then just holds the bytes that were
    // left.
    input->readIntoMemoryBlock (bytes, (ssize_t) (chunkEnd - chunkStart));

    // The caller owns the result, which stays usable when the kept stream is moved or replaced.
    return PoolHelpers::createStreamWithCopy (bytes);
}

juce::Result PoolBase::DataProvider::writePool (juce::OutputStream* outputToUse, double* progress)
{
    using namespace PoolResourceFile;

    // Owned from the first line, so the stream is also deleted when the write aborts or fails.
    std::unique_ptr<juce::OutputStream> output (outputToUse);

    juce::MemoryOutputStream dataSection;
    // The former index is gone from here on, even if the write is aborted later.
    indexTree = juce::ValueTree (poolDataType);
    indexDescribesInput = false;

    // The entries are collected in memory because the index precedes them in the output and needs
    // their offsets. Nothing reaches the output before the index is compressed, so an abort leaves
    // it untouched.
    for (int i = 0; i < pool->getNumLoadedFiles(); ++i)
    {
        if (progress != nullptr)
            *progress = (double) i / (double) pool->getNumLoadedFiles();

        if (juce::Thread::currentThreadShouldExit())
            return juce::Result::fail ("Aborted");

        auto ref = pool->getReference (i);
        auto item = scriptObjectToValueTree (pool->getAdditionalData (ref), itemType);

        // Set after the conversion, so both replace properties of the same name in the additional
        // data.
        item.setProperty (idProperty, ref.getReferenceString(), nullptr);
        item.setProperty (hashCodeProperty, ref.getHashCode(), nullptr);

        juce::MemoryOutputStream entry;
        pool->writeItemToOutput (entry, ref);

        // The end is exclusive and equals the next start: entries of 100 and 50 bytes get 0 to 100
        // and 100 to 150.
        item.setProperty (chunkStartProperty, (juce::int64) dataSection.getDataSize(), nullptr);
        dataSection.write (entry.getData(), entry.getDataSize());
        item.setProperty (chunkEndProperty, (juce::int64) dataSection.getDataSize(), nullptr);

        indexTree.appendChild (item, nullptr);
    }

    if (juce::Thread::currentThreadShouldExit())
        return juce::Result::fail ("Aborted");

    juce::MemoryBlock compressedIndex;
    IndexCompressor indexCompressor;
    auto result = indexCompressor.compress (indexTree, compressedIndex);

    if (result.failed())
        return result;

    if (output == nullptr)
        return juce::Result::fail ("No output stream");

    output->writeInt64 ((juce::int64) compressedIndex.getSize());
    output->write (compressedIndex.getData(), compressedIndex.getSize());
    output->write (dataSection.getData(), dataSection.getDataSize());
    output->flush();

    return juce::Result::ok();
}

juce::Array<PoolHelpers::Reference> PoolBase::DataProvider::getListOfEmbeddedReferences() const
{
    juce::Array<PoolHelpers::Reference> list;

    if (! indexTree.isValid())
        return list;

    // Needs only the names, not the offsets, so it works after a write as well as after a restore.
    for (const auto& item : indexTree)
        list.add (PoolHelpers::Reference::createEmbeddedReference (item.getProperty (PoolResourceFile::idProperty).toString(),
                                                                   pool, pool->getBaseDirectoryType()));

    return list;
}

} // namespace kobu
