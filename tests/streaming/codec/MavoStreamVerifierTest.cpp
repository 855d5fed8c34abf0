// The verifier of whole mavo streams: every stream the writer writes keeps every rule it checks
// (any signal, mode, channel count, length and way of writing), and a hand-built stream of the
// forms that the writer never writes but a reader still decodes is refused with the rule it
// breaks. The damage that files pick up is tested through the tool (CodecToolTest).

#include "MavoTestHelpers.h"

#include "streaming/codec/MavoStreamVerifier.h"

namespace mavo::test
{

namespace
{
    MavoStreamVerifier::Report verifyBytes (const juce::MemoryBlock& bytes)
    {
        juce::MemoryInputStream in (bytes, false);
        return MavoStreamVerifier::verify (in);
    }
} // namespace

TEST (MavoStreamVerifier, EveryStreamTheWriterWritesKeepsEveryRule)
{
    for (const juce::String kind : { "silence", "fullscale", "noise", "quietnoise", "sine", "quietsine", "overrange" })
    {
        for (const int numChannels : { 1, 2 })
        {
            for (const int length : { 1, 4095, 4096, 3 * 4096 + 904 })
            {
                for (const std::uint8_t mode : { 0, 2 })
                {
                    for (const bool blockWrites : { false, true })
                    {
                        SCOPED_TRACE ((kind + ", " + juce::String (numChannels) + " channels, " + juce::String (length) + " samples, mode "
                                       + juce::String (mode) + (blockWrites ? ", written block by block" : "")).toStdString());

                        const auto bytes = encode (makeSignal (kind, numChannels, length), 48000.0, mode, blockWrites);
                        const auto report = verifyBytes (bytes);

                        EXPECT_TRUE (report.isIntact()) << report.damage;
                        EXPECT_EQ (report.numChannels, numChannels);
                        EXPECT_EQ (report.numBlocks, (length + 4095) / 4096);
                        EXPECT_EQ (report.version, 3);
                    }
                }
            }
        }
    }
}

TEST (MavoStreamVerifier, FormsThatOnlyReadersKnowAreRefusedWithTheRuleTheyBreak)
{
    struct Case
    {
        const char* name;
        std::function<void (juce::MemoryOutputStream&)> writeBlock;
        const char* damage;
    };

    const Case cases[] = {
        { "a sub-block that repeats the cycle (header below 0x20)",
          [] (auto& out) { writeBlockStart (out); out.writeByte (0x00); out.writeShort (4096); },
          "block 0: a sub-block has the header 0x00, a kind the writer never writes" },
        { "an odd width",
          [] (auto& out) { writeBlockStart (out); out.writeByte (0x20 | 3); out.writeShort (4096); out.writeRepeatedByte (0, 2048); },
          "block 0: a sub-block has the width 3, which the writer never writes" },
        { "a plain sub-block of no samples",
          [] (auto& out) { writeBlockStart (out); out.writeByte (0x20); out.writeShort (0); out.writeByte (0x20); out.writeShort (4096); },
          "block 0: a plain sub-block holds no samples" },
        { "zeros stored with 8 bits",
          [] (auto& out) { writeBlockStart (out); out.writeByte (0x20 | 8); out.writeShort (4096); out.writeRepeatedByte (0, 4096); },
          "block 0: a sub-block's values that need 0 bits are stored with 8" },
        { "a diff header of another form",
          [] (auto& out) { writeBlockStart (out); out.writeByte (0x40); out.writeShort (12); },
          "block 0: a diff sub-block has the header 0x40" },
        { "a normalisation amount of 9",
          [] (auto& out) { writeBlockStart (out, 9); out.writeByte (0x20); out.writeShort (4096); },
          "block 0: the normalisation amount of samples 0 to 1023 is 9" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::MemoryOutputStream block;
        c.writeBlock (block);

        juce::MemoryOutputStream stream;
        writeHeader (stream, 1, { 0 });
        stream.write (block.getData(), block.getDataSize());

        const auto report = verifyBytes (stream.getMemoryBlock());
        EXPECT_TRUE (report.damage.startsWith (c.damage)) << report.damage;
        EXPECT_EQ (report.damagedBlock, 0);
    }
}

} // namespace mavo::test
