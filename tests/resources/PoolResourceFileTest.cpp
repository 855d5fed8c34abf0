// The pool resource file: its exact layout, reading entries back, progress and abortion of a
// write, and damaged or hostile files that must fail cleanly.

#include "PoolTestHelpers.h"

#include "resources/zstd/ZCompressor.h"

namespace kobu::test
{

using IndexCompressor = zstd::ZCompressor<zstd::NoDictionaryProvider<void>>;

/** A text pool that records the progress value each time it writes an entry. */
class ProgressRecordingPool : public AdditionalDataPool
{
public:
    using AdditionalDataPool::AdditionalDataPool;

    // Reads the value before handing on to the base class, so each number recorded is the progress
    // as it stood when that entry's turn came, not after its bytes were written.
    void writeItemToOutput (juce::OutputStream& output, const PoolHelpers::Reference& r) override
    {
        // Without a pointer the pool writes as usual and records nothing.
        if (progress != nullptr)
            progressValues.add (*progress);

        AdditionalDataPool::writeItemToOutput (output, r);
    }

    // Not owned. It must point at the same variable that is passed to writePool, and that variable
    // must outlive the write.
    double* progress = nullptr;
    juce::Array<double> progressValues;
};

// The controller and the folder are made anew for every test. Pools are locals of the test bodies,
// so they are gone before the controller they refer to is destroyed.
class PoolResourceFileTest : public ProductFolderTest
{
protected:
    /** Loads text files with the given contents into the pool, in order. */
    template <typename PoolType>
    juce::StringArray loadTexts (PoolType& pool, const juce::StringArray& contents)
    {
        juce::StringArray references;

        for (int i = 0; i < contents.size(); ++i)
        {
            // The name depends on the index alone. A second call within one test overwrites the
            // earlier files and returns the same reference texts for them, which the test with two
            // pool files makes use of.
            auto f = temp.getChildFile ("text" + juce::String (i) + ".txt");
            f.replaceWithText (contents[i]);

            PoolHelpers::Reference r (&mc, f.getFullPathName(), FileHandlerBase::AdditionalSourceCode);
            // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot
            // be used in a function that returns one. The handle is dropped at once, so
            // CacheStrong has to keep the entry in the pool until the write.
            EXPECT_TRUE (pool.loadFromReference (r, CacheStrong));
            references.add (r.getReferenceString());
        }

        return references;
    }

    // Takes ownership of the stream and deletes it. A null stream gives an empty block, just as an
    // entry of zero bytes does, so a test that must tell the two apart has to check the pointer
    // itself.
    static juce::MemoryBlock readAll (juce::InputStream* s)
    {
        std::unique_ptr<juce::InputStream> stream (s);
        juce::MemoryBlock block;

        if (stream != nullptr)
            stream->readIntoMemoryBlock (block);

        return block;
    }

    /** A pool resource file whose index is the given tree, followed by the data section. */
    static juce::MemoryBlock createFileWithIndex (const juce::ValueTree& index, const juce::MemoryBlock& dataSection)
    {
        IndexCompressor compressor;
        juce::MemoryBlock frame;
        EXPECT_TRUE (compressor.compress (index, frame).wasOk());

        juce::MemoryOutputStream out;
        // The length is a little-endian 64-bit number that counts the compressed index only, not
        // itself or the data section.
        out.writeInt64 ((juce::int64) frame.getSize());
        // Memory blocks are streamed as raw bytes without a size of their own, so the data section
        // starts directly after the frame. Chunk offsets count from there, not from the start of
        // the file.
        out << frame << dataSection;
        return out.getMemoryBlock();
    }

    // Declared before the controller and so destroyed after it: the files still exist while the
    // controller shuts down.
    TemporaryFolder temp;
    PoolTestController mc;
};

TEST_F (PoolResourceFileTest, AnEmptyPoolIsTwentyEightBytesThatTheZstdToolExpandsToPoolData)
{
    SampleMapPool pool (&mc, &mc.getProject());
    auto data = writePoolToMemory (pool);

    // 8 bytes of length and a frame of 20 bytes, with no data section.
    ASSERT_EQ (data.getSize(), (size_t) 28);

    juce::MemoryInputStream in (data, false);
    EXPECT_EQ (in.readInt64(), 20);

    // The frame is a standard zstd frame.
    auto frameFile = temp.getChildFile ("index.zst");
    auto treeFile = temp.getChildFile ("index.bin");
    // Skips the 8 length bytes, which are not part of the frame and would make the tool reject the
    // file.
    frameFile.replaceWithData (static_cast<const char*> (data.getData()) + 8, 20);

    auto zstdResult = runCommand ({ "zstd", "-q", "-d", frameFile.getFullPathName(), "-o", treeFile.getFullPathName() });

    // Skipping returns from the test, so the restore checks at the end do not run either on a
    // machine without the tool.
    if (zstdResult.exitCode == -1)
        GTEST_SKIP() << "the zstd tool is not installed";

    ASSERT_EQ (zstdResult.exitCode, 0) << zstdResult.output;

    juce::MemoryBlock treeBytes;
    ASSERT_TRUE (treeFile.loadFileAsData (treeBytes));
    // "PoolData" with its terminating zero takes 9 bytes, and the counts of properties and
    // children, both 0, take one byte each.
    EXPECT_EQ (treeBytes.getSize(), (size_t) 11);

    auto tree = juce::ValueTree::readFromData (treeBytes.getData(), treeBytes.getSize());
    EXPECT_EQ (tree.getType().toString(), "PoolData");
    EXPECT_EQ (tree.getNumProperties(), 0);
    EXPECT_EQ (tree.getNumChildren(), 0);

    // Restored, it lists nothing and opens nothing.
    SampleMapPool restored (&mc, &mc.getProject());
    ASSERT_TRUE (restorePoolFromMemory (restored, data).wasOk());
    EXPECT_EQ (restored.getDataProvider()->getIndexTree().getNumChildren(), 0);
    EXPECT_TRUE (restored.getDataProvider()->getHashCodes().isEmpty());
    EXPECT_EQ (restored.getDataProvider()->createInputStream ("anything"), nullptr);
}

TEST_F (PoolResourceFileTest, EntriesAreStoredBackToBackAndReadBackExactly)
{
    AdditionalDataPool pool (&mc, &mc.getProject());
    // The empty text is there on purpose: it still occupies one byte, its terminator, and so can
    // be opened although it comes last.
    const juce::StringArray contents { "first entry", "the second, longer entry", "" };
    auto references = loadTexts (pool, contents);

    auto data = writePoolToMemory (pool);

    AdditionalDataPool restored (&mc, &mc.getProject());
    ASSERT_TRUE (restorePoolFromMemory (restored, data).wasOk());

    auto* provider = restored.getDataProvider();
    const auto& index = provider->getIndexTree();
    ASSERT_EQ (index.getNumChildren(), contents.size());

    // Each chunk must start where the one before it ended. The texts take 12, 25 and 1 bytes with
    // their terminators, so the starts are 0, 12 and 37, and the last end is 38.
    juce::int64 expectedStart = 0;

    for (int i = 0; i < contents.size(); ++i)
    {
        auto item = index.getChild (i);
        EXPECT_EQ (item.getType().toString(), "Item");
        EXPECT_EQ (item["ID"].toString(), references[i]);
        EXPECT_EQ ((juce::int64) item["HashCode"], PoolHelpers::Reference::getHashForText (references[i]));
        EXPECT_EQ ((juce::int64) item["ChunkStart"], expectedStart);
        expectedStart = (juce::int64) item["ChunkEnd"];

        // A text is stored as its UTF-8 bytes and a zero byte.
        auto bytes = readAll (provider->createInputStream (references[i]));
        juce::MemoryBlock expected (contents[i].toRawUTF8(), contents[i].getNumBytesAsUTF8() + 1);
        EXPECT_EQ (bytes, expected) << references[i];
    }

    EXPECT_EQ (provider->getHashCodes().size(), contents.size());

    // The text must match exactly.
    EXPECT_EQ (provider->createInputStream (references[0].toUpperCase()), nullptr);
    EXPECT_EQ (provider->createInputStream ("not there"), nullptr);
}

TEST_F (PoolResourceFileTest, AnEntryWithoutBytesIsEmptyInsideTheFileAndMissingAtItsEnd)
{
    auto good = temp.getChildFile ("good.wav");
    auto bad = temp.getChildFile ("bad.wav");
    writeWavFile (good, 1, 100, 44100.0);
    bad.replaceWithText ("no audio here");

    // An undecodable file gives an entry with an empty buffer, which writes no bytes.
    for (bool emptyFirst : { true, false })
    {
        SCOPED_TRACE (emptyFirst ? "empty entry first" : "empty entry last");

        AudioSampleBufferPool pool (&mc, &mc.getProject());
        auto first = emptyFirst ? bad : good;
        auto second = emptyFirst ? good : bad;

        // The result is not checked, since one of the two files cannot be decoded. The load order
        // matters, as it decides the order of the chunks in the file.
        pool.loadFromReference ({ &mc, first.getFullPathName(), FileHandlerBase::AudioFiles }, CacheStrong);
        pool.loadFromReference ({ &mc, second.getFullPathName(), FileHandlerBase::AudioFiles }, CacheStrong);

        AudioSampleBufferPool restored (&mc, &mc.getProject());
        ASSERT_TRUE (restorePoolFromMemory (restored, writePoolToMemory (pool)).wasOk());

        // The files lie outside the project, so the full path is the reference text under which
        // the entry is found.
        std::unique_ptr<juce::MemoryInputStream> emptyEntry (restored.getDataProvider()->createInputStream (bad.getFullPathName()));

        if (emptyFirst)
        {
            // Stored first, the empty chunk starts at 0 with the other entry's bytes behind it, so
            // a stream of length 0 can be opened.
            ASSERT_NE (emptyEntry, nullptr);
            EXPECT_EQ (emptyEntry->getTotalLength(), 0);
        }
        else
        {
            // Stored last, the chunk starts exactly at the end of the file, where no byte is left
            // to read, and that counts as missing.
            EXPECT_EQ (emptyEntry, nullptr);
        }
    }
}

TEST_F (PoolResourceFileTest, AnIndexOnlyOpensEntriesOfTheStreamItWasReadFrom)
{
    AdditionalDataPool first (&mc, &mc.getProject());
    auto firstReferences = loadTexts (first, { "first a", "first b" });
    const auto firstFile = writePoolToMemory (first);

    AdditionalDataPool second (&mc, &mc.getProject());
    juce::StringArray secondTexts;

    // Far more entries than in the first file, so an index left over or merged from it would show
    // in the counts below.
    for (int i = 0; i < 40; ++i)
        secondTexts.add ("second entry " + juce::String (i));

    loadTexts (second, secondTexts);
    const auto secondFile = writePoolToMemory (second);

    // A second restore starts from nothing: only the new file's entries are known.
    AdditionalDataPool pool (&mc, &mc.getProject());
    ASSERT_TRUE (restorePoolFromMemory (pool, firstFile).wasOk());
    ASSERT_TRUE (restorePoolFromMemory (pool, secondFile).wasOk());

    // The provider stays the same object through the restores and the write that follow, so the
    // pointer is fetched once.
    auto* provider = pool.getDataProvider();
    EXPECT_EQ (provider->getHashCodes().size(), secondTexts.size());

    // After a write the index describes the written file: the kept stream (the first file)
    // is not read with its offsets.
    ASSERT_TRUE (restorePoolFromMemory (pool, firstFile).wasOk());
    // Writes text0.txt and text1.txt again, so the first two reference texts equal those of the
    // first file. The null streams below therefore cannot be explained by an unknown name.
    auto writtenReferences = loadTexts (pool, secondTexts);
    writePoolToMemory (pool);

    ASSERT_EQ (provider->getIndexTree().getNumChildren(), secondTexts.size());
    EXPECT_EQ (provider->createInputStream (writtenReferences[0]), nullptr);
    EXPECT_EQ (provider->createInputStream (firstReferences[0]), nullptr);

    // A failed restore leaves no index behind either.
    EXPECT_TRUE (restorePoolFromMemory (pool, juce::MemoryBlock (firstFile.getData(), 12)).failed());
    // The 12 bytes given hold the whole length but only 4 bytes of the frame, so the restore fails
    // while reading the index.
    EXPECT_FALSE (provider->getIndexTree().isValid());
    EXPECT_TRUE (provider->getHashCodes().isEmpty());
    EXPECT_EQ (provider->createInputStream (firstReferences[0]), nullptr);
}

TEST_F (PoolResourceFileTest, AdditionalDataIsStoredWithTheItemAndItsIdKeepsItsPlace)
{
    auto mapFile = temp.getChildFile ("Map.xml");
    writeSampleMapFile (mapFile, createSampleMap ("MyMap", { "a.wav", "b.wav" }));

    SampleMapPool pool (&mc, &mc.getProject());
    PoolHelpers::Reference r (&mc, mapFile.getFullPathName(), FileHandlerBase::SampleMaps);
    ASSERT_TRUE (pool.loadFromReference (r, CacheStrong));

    auto data = writePoolToMemory (pool);
    // Writing leaves the new index in the provider, so the item can be examined without restoring
    // the data first.
    auto item = pool.getDataProvider()->getIndexTree().getChild (0);

    // The summary's "ID" comes first and now holds the reference text.
    EXPECT_EQ (item.getPropertyName (0).toString(), "ID");
    EXPECT_EQ (item["ID"].toString(), r.getReferenceString());
    EXPECT_EQ ((int) item["Samples"], 2);
    EXPECT_EQ (item["Sample Mode"].toString(), "Single files");

    const juce::StringArray lastFour { "HashCode", "ChunkStart", "ChunkEnd" };
    const int n = item.getNumProperties();

    // Setting a property that exists keeps its position, while new ones are appended. The storage
    // properties must therefore be the last ones, in the order they were set.
    for (int i = 0; i < lastFour.size(); ++i)
        EXPECT_EQ (item.getPropertyName (n - lastFour.size() + i).toString(), lastFour[i]);
}

TEST_F (PoolResourceFileTest, ProgressRunsFromZeroInStepsOfOneOverN)
{
    ProgressRecordingPool pool (&mc, &mc.getProject());
    loadTexts (pool, { "a", "b", "c", "d" });

    // A value that no write produces, so it shows whether the variable was touched.
    double progress = -1.0;
    pool.progress = &progress;

    juce::MemoryBlock block;
    // The provider takes over the stream, but the stream writes into the local block, which has to
    // stay alive until the write is done.
    ASSERT_TRUE (pool.getDataProvider()->writePool (new juce::MemoryOutputStream (block, false), &progress).wasOk());
    // With four entries, entry i sees i / 4. These fractions are exact in binary, so comparing
    // doubles for equality is reliable here.
    EXPECT_EQ (pool.progressValues, juce::Array<double> ({ 0.0, 0.25, 0.5, 0.75 }));

    // Without entries the value is not touched.
    ProgressRecordingPool empty (&mc, &mc.getProject());
    progress = -1.0;
    ASSERT_TRUE (empty.getDataProvider()->writePool (new juce::MemoryOutputStream (block, false), &progress).wasOk());
    EXPECT_EQ (progress, -1.0);
}

TEST_F (PoolResourceFileTest, AThreadThatWasAskedToStopWritesNothing)
{
    AdditionalDataPool pool (&mc, &mc.getProject());
    loadTexts (pool, { "a" });

    // The write has to run on a juce::Thread: writePool is given no thread, so it can only learn
    // of the request to stop from the thread it runs on.
    struct Writer : public juce::Thread
    {
        explicit Writer (PoolBase& p) : juce::Thread ("pool writer"), pool (p) {}

        void run() override
        {
            // Holds the write back until the request to stop has been made; otherwise the single
            // small entry could be written first.
            go.wait (kobu::test::defaultTimeoutMilliseconds);
            result = pool.getDataProvider()->writePool (new juce::MemoryOutputStream (block, false));
        }

        PoolBase& pool;
        juce::WaitableEvent go;
        juce::MemoryBlock block;
        // Starts as success, so the error checked below can only come from the write.
        juce::Result result = juce::Result::ok();
    } writer (pool);

    writer.startThread();
    // Must come after startThread, which resets the exit flag, and before the event that releases
    // the write.
    writer.signalThreadShouldExit();
    writer.go.signal();
    // The members are read only once the thread has ended, so they need no lock.
    ASSERT_TRUE (writer.waitForThreadToExit (kobu::test::defaultTimeoutMilliseconds));

    EXPECT_EQ (writer.result.getErrorMessage(), "Aborted");
    EXPECT_EQ (writer.block.getSize(), (size_t) 0);
}

TEST_F (PoolResourceFileTest, DamagedFilesFailWithAClearErrorAndLeaveThePoolEmpty)
{
    AdditionalDataPool source (&mc, &mc.getProject());
    loadTexts (source, { "one", "two" });
    const auto valid = writePoolToMemory (source);

    auto withLength = [&] (juce::int64 length)
    {
        juce::MemoryBlock copy (valid);
        // Matches the byte order of writeInt64, so the altered length is read back as intended on
        // every platform.
        auto le = juce::ByteOrder::swapIfBigEndian ((juce::uint64) length);
        copy.copyFrom (&le, 0, 8);
        return copy;
    };

    auto garbageFrame = [&]
    {
        juce::MemoryBlock copy (valid);
        auto* bytes = static_cast<juce::uint8*> (copy.getData());

        // Alters the first 12 bytes of the frame, where its header lies, and leaves the length
        // correct, so the failure must come from decompression.
        for (size_t i = 8; i < 20; ++i)
            bytes[i] ^= 0x5a;

        return copy;
    };

    struct Case
    {
        const char* name;
        juce::MemoryBlock data;
    };

    const Case cases[] =
    {
        { "truncated inside the index",   juce::MemoryBlock (valid.getData(), 15) },
        { "only half a length",           juce::MemoryBlock (valid.getData(), 4) },
        { "length beyond the file",       withLength (1 << 30) },
        { "enormous length",              withLength (std::numeric_limits<juce::int64>::max()) },
        { "negative length",              withLength (-12) },
        { "length too short",             withLength (5) },
        { "garbage frame",                garbageFrame() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // The pool held entries: a restore clears it whatever the outcome.
        AdditionalDataPool pool (&mc, &mc.getProject());
        loadTexts (pool, { "kept" });

        auto result = restorePoolFromMemory (pool, c.data);

        EXPECT_TRUE (result.failed());
        EXPECT_TRUE (result.getErrorMessage().isNotEmpty());
        EXPECT_EQ (pool.getNumLoadedFiles(), 0);
        EXPECT_TRUE (pool.getDataProvider()->getHashCodes().isEmpty());
        EXPECT_EQ (pool.getDataProvider()->createInputStream ("one"), nullptr);
    }

    // The texts name what went wrong.
    AdditionalDataPool pool (&mc, &mc.getProject());
    // After the 8 length bytes, 10 bytes leave 2 of the frame, too few for its header, and 15
    // leave 7, enough for the header but not for the content. With 4 bytes even the length is
    // incomplete.
    EXPECT_EQ (restorePoolFromMemory (pool, juce::MemoryBlock (valid.getData(), 10)).getErrorMessage(), "Can't resolve content size");
    EXPECT_EQ (restorePoolFromMemory (pool, juce::MemoryBlock (valid.getData(), 15)).getErrorMessage(), "Src size is incorrect");
    EXPECT_EQ (restorePoolFromMemory (pool, juce::MemoryBlock (valid.getData(), 4)).getErrorMessage(), "Truncated pool data");

    // A length of 0 means no index, and an empty stream no pool: success, and nothing is read.
    EXPECT_TRUE (restorePoolFromMemory (pool, withLength (0)).wasOk());
    EXPECT_EQ (pool.getDataProvider()->createInputStream ("one"), nullptr);
    EXPECT_TRUE (restorePoolFromMemory (pool, juce::MemoryBlock()).wasOk());
}

TEST_F (PoolResourceFileTest, HostileIndexContentIsRefusedWithoutReservingMemory)
{
    // A valid frame whose tree claims two billion children (or properties): read as it is,
    // the tree reader would reserve gigabytes before it notices the end of the data.
    for (const int which : { 0, 1 })
    {
        SCOPED_TRACE (which == 0 ? "children" : "properties");

        juce::MemoryOutputStream tree;
        // Writes the binary form of a ValueTree by hand: type name, number of properties, number
        // of children. One count is the largest int, and no data follows to back it.
        tree.writeString ("PoolData");
        tree.writeCompressedInt (which == 0 ? 0 : std::numeric_limits<int>::max());
        tree.writeCompressedInt (which == 0 ? std::numeric_limits<int>::max() : 0);

        IndexCompressor compressor;
        juce::MemoryBlock frame;
        ASSERT_TRUE (compressor.compress (tree.getMemoryBlock(), frame).wasOk());

        juce::MemoryOutputStream file;
        file.writeInt64 ((juce::int64) frame.getSize());
        file << frame;

        AdditionalDataPool pool (&mc, &mc.getProject());
        auto result = restorePoolFromMemory (pool, file.getMemoryBlock());

        // The frame itself is valid, so the error has to be the one for building the tree and not
        // one of the decompression errors.
        EXPECT_EQ (result.getErrorMessage(), "Creation from memory failed");
        EXPECT_FALSE (pool.getDataProvider()->getIndexTree().isValid());
    }
}

TEST_F (PoolResourceFileTest, ChunkOffsetsThatNoEntryCanHaveOpenNothing)
{
    juce::ValueTree index ("PoolData");

    auto addItem = [&] (const juce::String& id, juce::int64 start, juce::int64 end)
    {
        juce::ValueTree item ("Item");
        item.setProperty ("ID", id, nullptr);
        // Computed as for a real entry, so that the offsets alone decide whether an item can be
        // opened.
        item.setProperty ("HashCode", PoolHelpers::Reference::getHashForText (id), nullptr);
        item.setProperty ("ChunkStart", start, nullptr);
        item.setProperty ("ChunkEnd", end, nullptr);
        index.appendChild (item, nullptr);
    };

    // The end is exclusive: 0 to 4 covers "abcd" of the eight data bytes.
    addItem ("good", 0, 4);
    addItem ("negative start", -8, 4);
    addItem ("end before start", 3, 1);
    addItem ("start beyond the end", 100, 104);
    // Adding the position of the data section to this start would exceed the 64-bit range, so the
    // start has to be checked before it is used in a sum.
    addItem ("huge start", std::numeric_limits<juce::int64>::max() - 2, std::numeric_limits<juce::int64>::max());
    // The start is valid and only the end is too large. Of the eight bytes, six remain from offset
    // 2.
    addItem ("long chunk", 2, std::numeric_limits<juce::int64>::max());

    AdditionalDataPool pool (&mc, &mc.getProject());
    ASSERT_TRUE (restorePoolFromMemory (pool, createFileWithIndex (index, juce::MemoryBlock ("abcdefgh", 8))).wasOk());

    auto* provider = pool.getDataProvider();
    EXPECT_EQ (readAll (provider->createInputStream ("good")), juce::MemoryBlock ("abcd", 4));

    for (auto id : { "negative start", "end before start", "start beyond the end", "huge start" })
        EXPECT_EQ (provider->createInputStream (id), nullptr) << id;

    // A chunk that claims more than the file holds gives what is there.
    EXPECT_EQ (readAll (provider->createInputStream ("long chunk")), juce::MemoryBlock ("cdefgh", 6));
}

} // namespace kobu::test
