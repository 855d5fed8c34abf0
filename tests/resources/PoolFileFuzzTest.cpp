// The pool-file fuzz target run over a corpus of damaged pool resource files: cut off, with
// wrong lengths, with garbage frames, with hostile index trees and randomly mutated. Each must
// be handled without a crash (and, in the sanitizer builds, without a memory error).

#include "PoolTestHelpers.h"

#include "resources/zstd/ZCompressor.h"

namespace kobu::fuzz
{
int runPoolFileInput (const std::uint8_t* data, std::size_t size);
}

namespace kobu::test
{

class PoolFileFuzzTest : public ProductFolderTest
{
protected:
    static int run (const juce::MemoryBlock& data)
    {
        return fuzz::runPoolFileInput (static_cast<const std::uint8_t*> (data.getData()), data.getSize());
    }

    /** A valid pool resource file of two sample maps. */
    juce::MemoryBlock createValidFile()
    {
        SampleMapPool pool (&mc, &mc.getProject());

        for (int i = 0; i < 2; ++i)
        {
            auto f = temp.getChildFile ("map" + juce::String (i) + ".xml");
            writeSampleMapFile (f, createSampleMap ("Map" + juce::String (i), { "{PROJECT_FOLDER}a.wav", "{PROJECT_FOLDER}b.wav" }));
            pool.loadFromReference ({ &mc, f.getFullPathName(), FileHandlerBase::SampleMaps }, CacheStrong);
        }

        return writePoolToMemory (pool);
    }

    static juce::MemoryBlock withLength (const juce::MemoryBlock& file, juce::int64 length)
    {
        juce::MemoryBlock copy (file);
        auto le = juce::ByteOrder::swapIfBigEndian ((juce::uint64) length);
        copy.copyFrom (&le, 0, 8);
        return copy;
    }

    /** A file whose index is the given tree bytes, compressed as they are. */
    static juce::MemoryBlock withIndexBytes (const juce::MemoryBlock& treeBytes, const juce::MemoryBlock& data = {})
    {
        zstd::ZCompressor<zstd::NoDictionaryProvider<void>> compressor;
        juce::MemoryBlock frame;
        compressor.compress (treeBytes, frame);

        juce::MemoryOutputStream out;
        out.writeInt64 ((juce::int64) frame.getSize());
        out << frame << data;
        return out.getMemoryBlock();
    }

    TemporaryFolder temp;
    PoolTestController mc;
};

TEST_F (PoolFileFuzzTest, TheValidFileDecodesItsEntries)
{
    auto valid = createValidFile();
    EXPECT_EQ (run (valid), 0);

    SampleMapPool pool (&mc, &mc.getProject());
    ASSERT_TRUE (restorePoolFromMemory (pool, valid).wasOk());
    auto handle = pool.loadFromReference (pool.getDataProvider()->getListOfEmbeddedReferences()[1], CacheWeak);
    ASSERT_TRUE (handle);
    EXPECT_EQ (dataOf (handle).getNumChildren(), 2);
}

TEST_F (PoolFileFuzzTest, DamagedFilesAreHandledCleanly)
{
    const auto valid = createValidFile();
    juce::Array<juce::MemoryBlock> corpus;

    // Every cut.
    for (size_t n = 0; n < valid.getSize(); ++n)
        corpus.add (juce::MemoryBlock (valid.getData(), n));

    // Wrong lengths.
    for (auto length : { (juce::int64) -1, (juce::int64) 1, (juce::int64) 7, (juce::int64) 100000,
                         std::numeric_limits<juce::int64>::min(), std::numeric_limits<juce::int64>::max() })
        corpus.add (withLength (valid, length));

    // Garbage in the frame, in the data section, and after the file.
    juce::Random random (4711);

    for (size_t start : { (size_t) 8, (size_t) 12, (size_t) 20, valid.getSize() / 2, valid.getSize() - 8 })
    {
        juce::MemoryBlock copy (valid);

        for (size_t i = start; i < juce::jmin (copy.getSize(), start + 16); ++i)
            static_cast<juce::uint8*> (copy.getData())[i] = (juce::uint8) random.nextInt (256);

        corpus.add (copy);
    }

    // Hostile index trees in valid frames: counts far beyond the data, deep nesting, binary
    // and array values that claim gigabytes, offsets that point anywhere.
    {
        auto tree = [] (std::function<void (juce::MemoryOutputStream&)> body)
        {
            juce::MemoryOutputStream out;
            out.writeString ("PoolData");
            body (out);
            return out.getMemoryBlock();
        };

        const int huge = std::numeric_limits<int>::max();

        corpus.add (withIndexBytes (tree ([&] (auto& o) { o.writeCompressedInt (0); o.writeCompressedInt (huge); })));
        corpus.add (withIndexBytes (tree ([&] (auto& o) { o.writeCompressedInt (huge); })));
        corpus.add (withIndexBytes (tree ([&] (auto& o) { o.writeCompressedInt (-huge); })));

        corpus.add (withIndexBytes (tree ([&] (auto& o)
        {
            o.writeCompressedInt (1);
            o.writeString ("blob");
            o.writeCompressedInt (huge);   // a binary value of two gigabytes
            o.writeByte (8);
        })));

        corpus.add (withIndexBytes (tree ([&] (auto& o)
        {
            o.writeCompressedInt (1);
            o.writeString ("list");
            o.writeCompressedInt (5);
            o.writeByte (7);               // an array of two billion elements
            o.writeCompressedInt (huge);
        })));

        corpus.add (withIndexBytes (tree ([&] (auto& o)
        {
            o.writeCompressedInt (0);

            for (int depth = 0; depth < 100000; ++depth)
            {
                o.writeCompressedInt (1);  // one child, which has one child, ...
                o.writeString ("Item");
                o.writeCompressedInt (0);
            }

            o.writeCompressedInt (0);
        })));

        juce::ValueTree index ("PoolData");

        for (auto [start, end] : { std::pair<juce::int64, juce::int64> { -5, 3 }, { 2, 1 },
                                   { std::numeric_limits<juce::int64>::max() - 1, std::numeric_limits<juce::int64>::max() },
                                   { 0, std::numeric_limits<juce::int64>::max() } })
        {
            juce::ValueTree item ("Item");
            item.setProperty ("ID", "item" + juce::String (index.getNumChildren()), nullptr);
            item.setProperty ("ChunkStart", start, nullptr);
            item.setProperty ("ChunkEnd", end, nullptr);
            index.appendChild (item, nullptr);
        }

        juce::MemoryOutputStream indexBytes;
        index.writeToStream (indexBytes);
        corpus.add (withIndexBytes (indexBytes.getMemoryBlock(), juce::MemoryBlock ("garbage data", 12)));
    }

    // Random mutations of the valid file.
    for (int i = 0; i < 1500; ++i)
    {
        juce::MemoryBlock copy (valid);
        auto* bytes = static_cast<juce::uint8*> (copy.getData());
        const int numChanges = 1 + random.nextInt (8);

        for (int c = 0; c < numChanges; ++c)
        {
            const auto position = (size_t) random.nextInt ((int) copy.getSize());

            switch (random.nextInt (3))
            {
                case 0:  bytes[position] = (juce::uint8) random.nextInt (256); break;
                case 1:  bytes[position] ^= (juce::uint8) (1 << random.nextInt (8)); break;
                default: bytes[position] = (juce::uint8) (random.nextBool() ? 0 : 0xff); break;
            }
        }

        corpus.add (copy);
    }

    for (int i = 0; i < corpus.size(); ++i)
    {
        SCOPED_TRACE (i);
        ASSERT_EQ (run (corpus.getReference (i)), 0);
    }
}

} // namespace kobu::test
