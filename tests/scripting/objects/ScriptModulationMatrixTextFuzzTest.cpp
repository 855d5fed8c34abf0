// The modulation matrix's stored-text fuzz target run over a corpus: valid texts and their
// cut, padded and re-counted forms, JUCE's "size.data" form with counts it cannot hold, zstd
// frames whose header claims more than the limit, frames of things that are no matrix, and
// random mutations of the text and of the frame's bytes. Each must be refused or read as a
// matrix of connections without a crash (and, in the sanitizer build, without reading past
// the text).

#include "core/modulation/MatrixIds.h"
#include "resources/zstd/ZCompressor.h"
#include "scripting/objects/ScriptModulationMatrix.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace kobu::fuzz
{
int runModulationMatrixTextInput (const std::uint8_t* data, std::size_t size);
}

namespace kobu::test
{

namespace
{
    using StoredMatrix = ScriptingObjects::ScriptModulationMatrix;

    int runMatrixText (const juce::String& text)
    {
        return fuzz::runModulationMatrixTextInput (reinterpret_cast<const std::uint8_t*> (text.toRawUTF8()), text.getNumBytesAsUTF8());
    }

    juce::ValueTree makeMatrixRows (int numConnections)
    {
        juce::ValueTree data (MatrixIds::MatrixData);

        for (int i = 0; i < numConnections; ++i)
            MatrixIds::Helpers::addConnection (data, "Target" + juce::String (i % 3), i);

        return data;
    }

    /** The text of a frame of the block's bytes (whatever they hold). */
    juce::String matrixFrameText (const juce::MemoryBlock& content)
    {
        zstd::ZCompressor<zstd::NoDictionaryProvider<void>> compressor;
        juce::MemoryBlock frame;
        EXPECT_TRUE (compressor.compress (content, frame).wasOk());
        return frame.toBase64Encoding();
    }

    /** A frame header that claims 2^40 bytes of content, followed by a few bytes. */
    juce::String hugeClaimMatrixText()
    {
        const std::uint8_t bytes[] = { 0x28, 0xB5, 0x2F, 0xFD, 0xC0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0 };
        return juce::MemoryBlock (bytes, sizeof (bytes)).toBase64Encoding();
    }

    juce::String matrixTreeText (const juce::ValueTree& tree)
    {
        juce::MemoryOutputStream out;
        tree.writeToStream (out);
        return matrixFrameText (out.getMemoryBlock());
    }
} // namespace

TEST (ScriptModulationMatrixTextFuzz, TextsThatAreNoMatrixOfConnectionsAreRefused)
{
    juce::ValueTree stranger (MatrixIds::MatrixData);
    stranger.appendChild (makeMatrixRows (1).getChild (0).createCopy(), nullptr);
    stranger.appendChild (juce::ValueTree ("Stranger"), nullptr);

    const auto valid = StoredMatrix::writeStoredText (makeMatrixRows (4));

    const struct { const char* name; juce::String text; bool accepted; } cases[] = {
        { "a matrix of four",              valid,                                                    true },
        { "an empty matrix",               StoredMatrix::writeStoredText (makeMatrixRows (0)),                  true },
        { "with blanks around",            "  " + valid + "\n",                                      true },
        { "nothing",                       "",                                                       false },
        { "a negative count",              "-1.abc",                                                 false },
        { "a count past 32 bits",          "3000000000.abc",                                         false },
        { "a count past the limit",        juce::String ((juce::int64) StoredMatrix::maxStoredSize + 1) + "." + valid.fromFirstOccurrenceOf (".", false, false), false },
        { "the first half",                valid.substring (0, valid.length() / 2),                  false },
        { "a frame claiming 2^40 bytes",   hugeClaimMatrixText(),                                          false },
        { "a frame of text",               matrixFrameText (juce::MemoryBlock ("not a tree", 10)),          false },
        { "a tree of another type",        matrixTreeText (juce::ValueTree ("Preset")),                    false },
        { "a row of another type",         matrixTreeText (stranger),                                      false },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (StoredMatrix::readStoredText (c.text).isValid(), c.accepted) << c.name;
        EXPECT_EQ (runMatrixText (c.text), 0) << c.name;
    }

    EXPECT_TRUE (StoredMatrix::readStoredText (valid).isEquivalentTo (makeMatrixRows (4)));
}

TEST (ScriptModulationMatrixTextFuzz, SeedsAndTheirMutationsKeepTheReadersRules)
{
    const juce::StringArray seeds { StoredMatrix::writeStoredText (makeMatrixRows (3)), StoredMatrix::writeStoredText (makeMatrixRows (40)),
                                    StoredMatrix::writeStoredText (makeMatrixRows (0)), hugeClaimMatrixText(), matrixTreeText (juce::ValueTree ("Preset")),
                                    "12.AAAA", "0.", "." };
    juce::Random random (140);

    for (int round = 0; round < 3000; ++round)
    {
        auto text = seeds[random.nextInt (seeds.size())];

        if (random.nextBool())
        {
            // Damage the frame's bytes and write a text that decodes.
            juce::MemoryBlock block;

            if (block.fromBase64Encoding (text) && block.getSize() > 0)
            {
                for (int c = 1 + random.nextInt (4); --c >= 0;)
                    block[(size_t) random.nextInt ((int) block.getSize())] = (char) random.nextInt (256);

                text = block.toBase64Encoding();
            }
        }
        else
        {
            for (int c = 1 + random.nextInt (4); --c >= 0 && text.isNotEmpty();)
            {
                const auto pos = random.nextInt (text.length());

                switch (random.nextInt (3))
                {
                    case 0:  text = text.replaceSection (pos, 1, juce::String::charToString ((juce::juce_wchar) (32 + random.nextInt (95)))); break;
                    case 1:  text = text.replaceSection (pos, 1 + random.nextInt (6), {}); break;
                    default: text = text.replaceSection (pos, 0, text.substring (0, random.nextInt (200))); break;
                }
            }
        }

        ASSERT_EQ (runMatrixText (text), 0) << text.substring (0, 120);
    }
}

} // namespace kobu::test
