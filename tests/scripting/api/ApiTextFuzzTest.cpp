// The script API's text fuzz target run over a corpus: Base64 texts whose count before the
// "." is negative, huge or larger than the characters can hold, compressed JSON and encoded
// trees that are damaged or claim to expand to a gigabyte, encrypted object files of the
// wrong length, and random mutations of valid texts. Each reader must answer an empty result
// without a crash or a huge allocation (and, in the sanitizer builds, without a memory error).

#include "complexdata/ComplexDataBase64.h"
#include "core/effects/dynamic_matrix.h"
#include "core/modules/ProcessorHelpers.h"
#include "scripting/api/engine/EngineEncodedData.h"
#include "scripting/objects/ScriptFile.h"
#include "scripting/processors/JavascriptProcessor.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace kobu::fuzz
{
int runApiTextInput (const std::uint8_t* data, std::size_t size);
}

namespace kobu::test
{

namespace
{
    using ScriptingApi::EngineEncodedData;
    using ScriptingObjects::ScriptFile;

    int runApiText (int reader, const juce::String& text)
    {
        juce::MemoryBlock input;
        input.append ("", 1);
        static_cast<char*> (input.getData())[0] = (char) reader;
        input.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
        return fuzz::runApiTextInput (static_cast<const std::uint8_t*> (input.getData()), input.getSize());
    }

    /** A zstd frame that claims the content size and carries it as run-length blocks of
        128 KiB: a few bytes for each block.
    */
    juce::MemoryBlock makeRunLengthFrame (juce::uint64 contentSize)
    {
        juce::MemoryOutputStream out;
        out.writeInt ((int) 0xFD2FB528);
        out.writeByte ((char) 0xE0);           // eight-byte content size, single segment
        out.writeInt64 ((juce::int64) contentSize);

        constexpr juce::uint32 blockSize = 128 * 1024;
        const auto numBlocks = (contentSize + blockSize - 1) / blockSize;

        for (juce::uint64 i = 0; i < numBlocks; ++i)
        {
            const auto size = (juce::uint32) juce::jmin ((juce::uint64) blockSize, contentSize - i * blockSize);
            const auto header = (i + 1 == numBlocks ? 1u : 0u) | (1u << 1) | (size << 3);
            out.writeByte ((char) (header & 0xff));
            out.writeByte ((char) ((header >> 8) & 0xff));
            out.writeByte ((char) ((header >> 16) & 0xff));
            out.writeByte ('{');
        }

        return out.getMemoryBlock();
    }

    juce::String encodeTreeForFuzz (const juce::ValueTree& tree)
    {
        juce::MemoryOutputStream out;
        tree.writeToStream (out);
        return out.getMemoryBlock().toBase64Encoding();
    }

    juce::StringArray makeApiTextSeeds()
    {
        juce::ValueTree tree ("Preset");
        tree.setProperty ("Name", "Pad", nullptr);
        tree.addChild (juce::ValueTree ("Child"), -1, nullptr);

        juce::var object (new juce::DynamicObject());
        object.getDynamicObject()->setProperty ("list", juce::Array<juce::var> { 1, 2.5, "x" });

        return { encodeTreeForFuzz (tree),
                 EngineEncodedData::compressJSON (object),
                 ScriptFile::encryptObject (object, "key"),
                 "-1.abc", "3000000000.abc", "999999999.AAAA", "12.", ".", "5.\xc3\xa4\xc3\xb6", "0.", "4.AAAAAAAAAAAAAA",
                 "2147483648.A", "1e3.AAAA", " 8.AAAAAAAAAAA", "8.++++++++++++", "" };
    }
} // namespace

TEST (ApiTextFuzz, CountsThatTheTextCannotHoldGiveEmptyResults)
{
    for (auto* text : { "-1.abc", "3000000000.abc", "999999999.A", "4294967296.AAAA", "abc" })
    {
        juce::MemoryBlock block;
        EXPECT_FALSE (ComplexDataBase64::decode (text, block)) << text;
        EXPECT_TRUE (block.isEmpty());

        EXPECT_FALSE (valueTreeFromBase64String (text).isValid()) << text;
        EXPECT_EQ (EngineEncodedData::decodeBase64ValueTree (text), "") << text;
        EXPECT_TRUE (EngineEncodedData::uncompressJSON (text).isVoid()) << text;
        EXPECT_TRUE (ScriptFile::decryptObject (text, "key").isVoid()) << text;
        EXPECT_FALSE (ProcessorHelpers::decodeStateFromBase64 (text).isValid()) << text;
        EXPECT_EQ (JavascriptProcessor::decodeCompressedScript (text), "") << text;
        EXPECT_FALSE (vantra::routing::dynamic_matrix::decodeEmbeddedData (text).isValid()) << text;
    }
}

TEST (ApiTextFuzz, AFrameThatClaimsAGigabyteIsNotExpanded)
{
    // The frame is honest: its blocks do make the size. Only the limit stops it.
    const auto small = makeRunLengthFrame (300 * 1024);
    const auto json = EngineEncodedData::uncompressJSON (small.toBase64Encoding());
    EXPECT_TRUE (json.isVoid()) << "300 KiB of '{' are no JSON, but the frame expands";

    const auto huge = makeRunLengthFrame ((juce::uint64) 1 << 30).toBase64Encoding();
    EXPECT_TRUE (EngineEncodedData::uncompressJSON (huge).isVoid());
}

TEST (ApiTextFuzz, SeedsAndTheirMutationsEndWithoutACrash)
{
    const auto seeds = makeApiTextSeeds();
    juce::Random random (62);

    for (const auto& seed : seeds)
        for (int reader = 0; reader < 8; ++reader)
            EXPECT_EQ (runApiText (reader, seed), 0) << reader << " " << seed;

    for (int round = 0; round < 3000; ++round)
    {
        auto text = seeds[random.nextInt (seeds.size())];
        const auto numChanges = 1 + random.nextInt (4);

        for (int c = 0; c < numChanges && text.isNotEmpty(); ++c)
        {
            const auto pos = random.nextInt (text.length());

            switch (random.nextInt (4))
            {
                case 0:  text = text.replaceSection (pos, 1, juce::String::charToString ((juce::juce_wchar) (32 + random.nextInt (95)))); break;
                case 1:  text = text.replaceSection (pos, 1 + random.nextInt (6), {}); break;
                case 2:  text = text.replaceSection (pos, 0, juce::String (random.nextInt (100000))); break;
                default: text = text.replaceSection (pos, 0, "-."); break;
            }
        }

        EXPECT_EQ (runApiText (random.nextInt (8), text), 0) << text;
    }
}

} // namespace kobu::test
