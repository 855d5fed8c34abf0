/*
 * Sends value trees, texts, files and raw blocks through zstd::ZCompressor and pins the error
 * texts of the frames it refuses. The helpers build their inputs from fixed seeds, so a failing
 * run can be repeated. Typed tests run with and without a dictionary; the plain ones pass frames
 * between compressors of different providers, or build and damage frames by hand. A source goes
 * through compress() into a frame and through expand() into a target, while the static convert()
 * needs no compressor object. Several tests reuse targets and compressors, so that leftovers of an
 * earlier call would show.
 */
#include "resources/zstd/ZCompressor.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <zdict.h>

namespace
{

using NoDictionary = zstd::NoDictionaryProvider<void>;

// The generator comes in by reference, so repeated calls with the same one give different trees.
// Children get rarer with depth: the bound of nextInt is 4 at depths 0 and 1 (up to 3 children), 3
// at depths 2 and 3, 2 at 4 and 5, and 1 at 6, where the result is always 0. So a tree ends at
// depth 6 at the latest.
juce::ValueTree createRandomTree (juce::Random& random, int depth)
{
    juce::ValueTree tree ("Node" + juce::String (random.nextInt (100)));
    // Gives 0 to 15 properties, so nodes without properties can occur as well.
    const auto numProperties = random.nextInt (16);

    for (int i = 0; i < numProperties; ++i)
    {
        // The index makes the names unique within a node; a repeated name would replace the
        // earlier property.
        juce::Identifier id ("p" + juce::String (i));

        if (random.nextBool())
            tree.setProperty (id, "text " + juce::String (random.nextInt (10000)), nullptr);
        else
            tree.setProperty (id, random.nextDouble() * 1000.0, nullptr);
    }

    if (depth < 8)
    {
        const auto numChildren = random.nextInt (juce::jmax (1, 4 - depth / 2));

        for (int i = 0; i < numChildren; ++i)
            tree.appendChild (createRandomTree (random, depth + 1), nullptr);
    }

    return tree;
}

/** A dictionary trained on texts of its own vocabulary, so that each seed gives another one. */
juce::MemoryBlock trainDictionary (int seed)
{
    // The generator only picks the words; the seed also stands inside each word ("word1_7",
    // "word2_7"), which keeps the vocabularies of two seeds apart.
    juce::Random random (seed);
    juce::MemoryBlock samples;
    // ZDICT takes the samples as one run of bytes without separators and finds their borders by
    // these sizes, so each append below needs its matching push_back.
    std::vector<size_t> sizes;

    for (int i = 0; i < 400; ++i)
    {
        juce::String text;

        for (int w = 0; w < 30; ++w)
            text << "word" << seed << "_" << random.nextInt (50) << " ";

        samples.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
        sizes.push_back (text.getNumBytesAsUTF8());
    }

    // 4096 bytes are the capacity offered to the trainer. It returns the size it really used, and
    // setSize cuts the block to that, so that unused zeros do not become part of the dictionary.
    juce::MemoryBlock dictionary (4096, true);
    auto size = ZDICT_trainFromBuffer (dictionary.getData(), dictionary.getSize(), samples.getData(),
                                       sizes.data(), (unsigned) sizes.size());
    EXPECT_FALSE (ZDICT_isError (size)) << ZDICT_getErrorName (size);
    dictionary.setSize (size);
    return dictionary;
}

// A provider for ZCompressor. Each seed is a type of its own with its own static, so a dictionary
// is trained once, at the first call, and later calls get copies of the same bytes. Frames written
// by one compressor can therefore be read by another with the same provider.
template <int Seed>
struct TestDictionary
{
    static juce::MemoryBlock getDictionary()
    {
        static const auto dictionary = trainDictionary (Seed);
        return dictionary;
    }
};

using DictionaryA = TestDictionary<1>;
using DictionaryB = TestDictionary<2>;

// The same size and seed give the same bytes, so a caller can use this as a source and compare
// against it later.
juce::MemoryBlock randomBytes (int numBytes, int seed)
{
    juce::MemoryBlock block ((size_t) numBytes);
    juce::Random random (seed);
    random.fillBitsRandomly (block.getData(), block.getSize());
    return block;
}

// Each call starts again from seed 7, so a shorter text is the beginning of a longer one. The
// letters are ASCII: 2048 letters are 2048 bytes in UTF-8.
juce::String randomLetters (int numLetters)
{
    juce::Random random (7);
    juce::String text;

    for (int i = 0; i < numLetters; ++i)
        text << juce::String::charToString ((juce::juce_wchar) ('a' + random.nextInt (26)));

    return text;
}

//==============================================================================
template <typename Provider>
class ZCompressorRoundTrip : public ::testing::Test
{
protected:
    // GoogleTest makes a new fixture for each test, so a compressor is shared by the steps and
    // loop passes of one test but not between tests.
    zstd::ZCompressor<Provider> compressor;
    kobu::test::TemporaryFolder folder;
};

using Providers = ::testing::Types<NoDictionary, DictionaryA>;
// Runs each typed test once per provider. The fixture is a template base class there, which is why
// the tests reach its members through this->.
TYPED_TEST_SUITE (ZCompressorRoundTrip, Providers);

TYPED_TEST (ZCompressorRoundTrip, NestedTreesSurviveMemoryAndFile)
{
    juce::Random random (42);

    for (int i = 0; i < 10; ++i)
    {
        auto tree = createRandomTree (random, 0);

        juce::MemoryBlock frame;
        ASSERT_TRUE (this->compressor.compress (tree, frame).wasOk());
        juce::ValueTree fromMemory;
        ASSERT_TRUE (this->compressor.expand (frame, fromMemory).wasOk());
        EXPECT_TRUE (fromMemory.isEquivalentTo (tree));

        // Each pass writes to the same name. From the second pass on the file already exists, and
        // bytes left over from a longer earlier frame would spoil the comparison.
        auto file = this->folder.getChildFile ("tree.zst");
        ASSERT_TRUE (this->compressor.compress (tree, file).wasOk());
        juce::ValueTree fromFile;
        ASSERT_TRUE (this->compressor.expand (file, fromFile).wasOk());
        EXPECT_TRUE (fromFile.isEquivalentTo (tree));
    }
}

TYPED_TEST (ZCompressorRoundTrip, TextsAndFilesSurvive)
{
    const auto text = randomLetters (2048);

    juce::MemoryBlock frame;
    ASSERT_TRUE (this->compressor.compress (text, frame).wasOk());
    juce::String fromMemory;
    ASSERT_TRUE (this->compressor.expand (frame, fromMemory).wasOk());
    EXPECT_EQ (fromMemory, text);

    auto source = this->folder.getChildFile ("source.txt");
    ASSERT_TRUE (source.replaceWithText (text));

    // file -> block -> file, and file -> file -> file
    ASSERT_TRUE (this->compressor.compress (source, frame).wasOk());
    // The block held the frame of the text before and now holds the frame of the file; expanding
    // it must give the file's content only.
    auto second = this->folder.getChildFile ("second.txt");
    ASSERT_TRUE (this->compressor.expand (frame, second).wasOk());
    EXPECT_EQ (second.loadFileAsString(), text);

    auto compressedFile = this->folder.getChildFile ("compressed.zst");
    ASSERT_TRUE (this->compressor.compress (source, compressedFile).wasOk());
    // No step of this test creates "sub", so the expansion also has to cope with a target whose
    // folder is not there yet.
    auto third = this->folder.getChildFile ("sub/third.txt");
    ASSERT_TRUE (this->compressor.expand (compressedFile, third).wasOk());
    EXPECT_EQ (third.loadFileAsString(), text);
}

TYPED_TEST (ZCompressorRoundTrip, IncompressibleDataStillCompresses)
{
    // Random bytes do not shrink; the frame is larger than the source and must still fit.
    for (auto size : { 1, 255, 1000, 70000 })
    {
        // The size serves as the seed too. In a zstd header a content size of 255 still fits into
        // one byte, 1000 takes two and 70000 takes four, so the loop covers several header forms.
        auto bytes = randomBytes (size, size);
        juce::MemoryBlock frame, expanded;
        ASSERT_TRUE (this->compressor.compress (bytes, frame).wasOk()) << size;
        ASSERT_TRUE (this->compressor.expand (frame, expanded).wasOk()) << size;
        EXPECT_EQ (expanded, bytes) << size;
    }
}

//==============================================================================
TEST (ZCompressor, ConvertKeepsContentBetweenAllTypes)
{
    kobu::test::TemporaryFolder folder;
    juce::Random random (3);
    auto tree = createRandomTree (random, 0);
    auto file = folder.getChildFile ("a.dat");

    juce::ValueTree treeBack;
    ASSERT_TRUE (zstd::ZCompressorBase::convert (tree, file).wasOk());
    ASSERT_TRUE (zstd::ZCompressorBase::convert (file, treeBack).wasOk());
    EXPECT_TRUE (treeBack.isEquivalentTo (tree));

    // The bytes above 127 make the UTF-8 form longer than the number of characters, so a size
    // taken from the character count would cut the text.
    const juce::String text ("some text with umlauts: \xc3\xa4\xc3\xb6\xc3\xbc");
    juce::String textBack;
    // The file still holds the tree from above; the text has to replace it, not follow it.
    ASSERT_TRUE (zstd::ZCompressorBase::convert (text, file).wasOk());
    ASSERT_TRUE (zstd::ZCompressorBase::convert (file, textBack).wasOk());
    EXPECT_EQ (textBack, text);

    auto textFile = folder.getChildFile ("text.txt");
    ASSERT_TRUE (textFile.replaceWithText ("plain file"));
    juce::String fileText;
    ASSERT_TRUE (zstd::ZCompressorBase::convert (textFile, fileText).wasOk());
    EXPECT_EQ (fileText, "plain file");

    auto copy = folder.getChildFile ("copy.txt");
    ASSERT_TRUE (zstd::ZCompressorBase::convert (textFile, copy).wasOk());
    EXPECT_EQ (copy.loadFileAsString(), "plain file");
}

TEST (ZCompressor, FailuresCarryTheirTexts)
{
    zstd::ZCompressor<NoDictionary> compressor;

    // An empty block has no frame header; the target keeps its content.
    juce::ValueTree target ("Untouched");
    auto r = compressor.expand (juce::MemoryBlock(), target);
    EXPECT_EQ (r.getErrorMessage(), "Can't resolve content size");
    EXPECT_EQ (target.getType().toString(), "Untouched");

    // The empty text compresses (to one zero byte) but does not expand into a text.
    juce::MemoryBlock frame;
    ASSERT_TRUE (compressor.compress (juce::String(), frame).wasOk());
    juce::String text ("previous");
    r = compressor.expand (frame, text);
    EXPECT_EQ (r.getErrorMessage(), "Creation from memory failed");
    // Unlike the tree above, this target loses its old value: the failure comes when the content
    // is turned into a text, not when the header is read.
    EXPECT_TRUE (text.isEmpty());

    // The same frame read as a value tree: a tree without a type is no tree.
    juce::ValueTree tree ("previous");
    EXPECT_EQ (compressor.expand (frame, tree).getErrorMessage(), "Creation from memory failed");
    EXPECT_FALSE (tree.isValid());

    // The block operations throw the same texts.
    EXPECT_THROW (compressor.expandBlock (juce::MemoryBlock()), juce::String);
}

TEST (ZCompressor, AnEmptyResultDeletesTheTargetFile)
{
    kobu::test::TemporaryFolder folder;
    zstd::ZCompressor<NoDictionary> compressor;

    // A frame of no content, expanded into a file that exists: the file goes.
    juce::MemoryBlock emptyFrame;
    ASSERT_TRUE (compressor.compress (juce::MemoryBlock(), emptyFrame).wasOk());

    auto expanded = folder.getChildFile ("expanded.txt");
    ASSERT_TRUE (expanded.replaceWithText ("old content"));
    ASSERT_TRUE (compressor.expand (emptyFrame, expanded).wasOk());
    EXPECT_FALSE (expanded.exists());

    // The same for an empty block converted into a file.
    auto converted = folder.getChildFile ("sub/converted.txt");
    // create() makes the missing parent folder as well. The last check relies on it: the file must
    // go, but its folder must stay.
    ASSERT_TRUE (converted.create().wasOk());
    ASSERT_TRUE (zstd::ZCompressorBase::convert (juce::MemoryBlock(), converted).wasOk());
    EXPECT_FALSE (converted.exists());
    EXPECT_TRUE (converted.getParentDirectory().isDirectory());
}

TEST (ZCompressor, FramesWithoutContentSizeAreRefused)
{
    // A streaming encoder that does not know the size in advance leaves it out of the header.
    const juce::String text ("streamed content");
    // compressBound is the worst case for one-pass compression; the 64 bytes are extra room.
    juce::MemoryBlock frame (ZSTD_compressBound (text.getNumBytesAsUTF8()) + 64);

    auto* context = ZSTD_createCCtx();
    // ZSTD_compress2 gets the whole source and would record its size by default, so the flag has
    // to be off before the call.
    ZSTD_CCtx_setParameter (context, ZSTD_c_contentSizeFlag, 0);
    auto size = ZSTD_compress2 (context, frame.getData(), frame.getSize(), text.toRawUTF8(), text.getNumBytesAsUTF8());
    ZSTD_freeCCtx (context);
    ASSERT_FALSE (ZSTD_isError (size));
    // Cuts the block to the bytes written; the rest of the buffer is no part of the frame.
    frame.setSize (size);

    zstd::ZCompressor<NoDictionary> compressor;
    juce::MemoryBlock expanded;
    EXPECT_EQ (compressor.expand (frame, expanded).getErrorMessage(), "Can't resolve content size");
}

TEST (ZCompressor, FramesNeedTheirOwnDictionary)
{
    zstd::ZCompressor<DictionaryA> withA;
    zstd::ZCompressor<DictionaryB> withB;
    zstd::ZCompressor<NoDictionary> without;

    juce::MemoryBlock frame;
    ASSERT_TRUE (withA.compress (juce::String ("word1_3 word1_4 word1_5"), frame).wasOk());

    juce::String text;
    EXPECT_EQ (withB.expand (frame, text).getErrorMessage(), "Dictionary mismatch");
    EXPECT_EQ (without.expand (frame, text).getErrorMessage(), "Dictionary mismatch");
    // The refusals above must come from the dictionary and not from a broken frame: the compressor
    // that wrote it still reads it.
    EXPECT_TRUE (withA.expand (frame, text).wasOk());
}

TEST (ZCompressor, ACompressorThatOnlyExpandedSoFarCompressesWithItsDictionary)
{
    // The compressing side is made by the first compression: after expansions it must still
    // use the dictionary, and write the frame a fresh compressor writes.
    const juce::String text ("word1_3 word1_4 word1_5 word1_3 word1_4");

    zstd::ZCompressor<DictionaryA> fresh;
    juce::MemoryBlock freshFrame;
    ASSERT_TRUE (fresh.compress (text, freshFrame).wasOk());

    zstd::ZCompressor<DictionaryA> expandedFirst;
    juce::String expanded;
    ASSERT_TRUE (expandedFirst.expand (freshFrame, expanded).wasOk());
    ASSERT_TRUE (expandedFirst.expand (freshFrame, expanded).wasOk());
    EXPECT_EQ (expanded, text);

    juce::MemoryBlock laterFrame;
    ASSERT_TRUE (expandedFirst.compress (text, laterFrame).wasOk());
    // Compares the frames byte by byte, so a different dictionary or level on the late path would
    // show even if the frame still expanded.
    EXPECT_EQ (laterFrame, freshFrame);

    zstd::ZCompressor<NoDictionary> without;
    // Equal frames alone would also result if both compressors ignored their dictionary; the
    // refusal shows that it was used.
    EXPECT_EQ (without.expand (laterFrame, expanded).getErrorMessage(), "Dictionary mismatch");
}

TEST (ZCompressor, ScratchSpaceNeverLeaksIntoResults)
{
    zstd::ZCompressor<NoDictionary> compressor;

    juce::MemoryBlock largeFrame, smallFrame, expanded;
    // The large text goes first in both directions, so space kept from it is larger than the small
    // one needs, and a wrong length would bring old letters into the result.
    ASSERT_TRUE (compressor.compress (randomLetters (50000), largeFrame).wasOk());
    ASSERT_TRUE (compressor.compress (juce::String ("small"), smallFrame).wasOk());

    juce::String text;
    ASSERT_TRUE (compressor.expand (largeFrame, text).wasOk());
    ASSERT_TRUE (compressor.expand (smallFrame, text).wasOk());
    EXPECT_EQ (text, "small");

    // A target that held more than the frame holds exactly the frame afterwards.
    juce::MemoryBlock target = randomBytes (100000, 1);
    // The target shrinks from 100000 bytes to the frame's size; the comparison covers the size as
    // well as the bytes.
    ASSERT_TRUE (compressor.compress (juce::String ("small"), target).wasOk());
    EXPECT_EQ (target, smallFrame);
}

TEST (ZCompressor, DamagedFramesFailCleanly)
{
    zstd::ZCompressor<NoDictionary> compressor;
    juce::MemoryBlock frame;
    ASSERT_TRUE (compressor.compress (randomLetters (5000), frame).wasOk());

    // Truncated frames, flipped bytes and a header claiming a huge content size.
    juce::Random random (11);

    for (int i = 0; i < 200; ++i)
    {
        juce::MemoryBlock damaged (frame);

        // Even passes truncate to 0 to size - 1 bytes, so at least one byte is lost and an empty
        // block is possible. Odd passes XOR one byte with 1 to 255; zero is left out because it
        // would change nothing.
        if (i % 2 == 0)
            damaged.setSize ((size_t) random.nextInt ((int) frame.getSize()));
        else
            static_cast<uint8_t*> (damaged.getData())[random.nextInt ((int) damaged.getSize())] ^= (uint8_t) (1 + random.nextInt (255));

        juce::String text;
        auto r = compressor.expand (damaged, text);
        (void) r; // either fails with a text or decodes to something: it must not crash
    }

    // Magic number, a frame header that declares an 8-byte content size of 2^40, no data.
    const uint8_t hostile[] = { 0x28, 0xb5, 0x2f, 0xfd, 0xc0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0 };
    juce::MemoryBlock expanded;
    auto r = compressor.expand (juce::MemoryBlock (hostile, sizeof (hostile)), expanded);
    // Asks only for a failed result, not for a certain text, so the point at which the frame is
    // refused may change.
    EXPECT_TRUE (r.failed());
}

} // namespace
