// The verifier of whole mavo streams: every stream the writer writes keeps every rule it checks
// (any signal, mode, channel count, length and way of writing, and stretches at the edges of
// every bit depth), and a hand-built stream of the forms that the writer never writes but a
// reader still decodes is refused with the rule it breaks. Every bit of a stream's header and of
// each block's leading words and sub-block headers flipped in turn: verify reports each change
// that alters the decoded samples, except the changes of a normalisation amount that the manual
// names as unseen (docs/tools/quillmere-codec.md), which it then does not report. The damage
// that files pick up is tested through the tool too (CodecToolTest).

#include "MavoTestHelpers.h"

#include "streaming/codec/BitCompressorSet.h"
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

// In normalisation mode 2 the writer picks each stretch's amount from its peak: stretches whose
// peak sits just at, above and below the edges of every bit depth (where rounding and the
// shifted conversion decide) keep the verifier's bounds of the stored values.
TEST (MavoStreamVerifier, StretchesAtTheEdgesOfEveryDepthKeepTheRules)
{
    std::vector<float> samples;
    juce::Random random (11);

    for (int depth = 1; depth <= 16; ++depth)
    {
        // The converted peak of a stretch of this depth lies from 2^(d - 2) - 0.5 (rounded to
        // even) to below 2^(d - 1) - 0.5.
        const double lowest = depth == 1 ? 0.5 : (double) (1 << (depth - 2)) - 0.5;
        const double highest = (double) (1 << (depth - 1)) - 0.5;

        for (const double edge : { lowest, highest })
        {
            for (const int step : { -2, -1, 0, 1, 2 })
            {
                auto peak = (float) (edge / 32767.0);

                for (int i = 0; i < std::abs (step); ++i)
                    peak = std::nextafter (peak, step < 0 ? 0.0f : 1.0f);

                for (const float sign : { 1.0f, -1.0f })
                {
                    for (int i = 0; i < 1024; ++i)
                        samples.push_back (i == 517 ? sign * peak : sign * peak * random.nextFloat());
                }
            }
        }
    }

    for (const std::uint8_t mode : { 0, 2 })
    {
        const auto report = verifyBytes (encode ({ samples, samples }, 48000.0, mode));
        EXPECT_TRUE (report.isIntact()) << "mode " << (int) mode << ": " << report.damage;
    }
}

namespace
{
    /** Where a stream's header words, its blocks' leading words (normalisation word and check
        value) and its sub-block headers lie.
    */
    struct StreamLayout
    {
        struct Part
        {
            size_t position, size;
            juce::String name;
            int block = -1, channel = 0;
        };

        std::vector<Part> parts;
        std::vector<size_t> normalisationWords;     // by block and channel
    };

    StreamLayout walkStream (const juce::MemoryBlock& bytes)
    {
        StreamLayout layout;
        const int numChannels = (byteAt (bytes, 6) >> 2) & 0x0F;
        const auto numBlocks = (int) readLE32 (bytes, 7);
        const size_t headerSize = 11 + 4 * (size_t) numBlocks;
        layout.parts.push_back ({ 0, headerSize, "the stream header" });
        BitCompressorSet compressors;

        for (int k = 0; k < numBlocks; ++k)
        {
            auto position = headerSize + readLE32 (bytes, 11 + 4 * (size_t) k);

            for (int ch = 0; ch < numChannels; ++ch)
            {
                layout.normalisationWords.push_back (position);
                layout.parts.push_back ({ position, 4, "the normalisation word", k, ch });
                layout.parts.push_back ({ position + 4, 4, "the block check value", k, ch });
                position += 8;

                for (int decoded = 0; decoded < 4096;)
                {
                    const int h = byteAt (bytes, position), p = readLE16 (bytes, position + 1);
                    layout.parts.push_back ({ position, 3, "a sub-block header", k, ch });
                    position += 3;

                    if (h < 0x40)
                    {
                        position += (size_t) compressors.getCompressor (h & 0x1F).getPackedSize (p);
                        decoded += p;
                    }
                    else
                    {
                        const int n = 1 << (p & 0x1F), m = n / 4, errorWidth = (p >> 8) & 0x1F;
                        position += (size_t) compressors.getCompressor (h & 0x1F).getPackedSize (m + 1);
                        position += errorWidth == 0 ? 0 : (size_t) compressors.getCompressor (errorWidth).getPackedSize (n - m - 1);
                        decoded += n;
                    }
                }
            }
        }

        EXPECT_EQ (layout.parts.back().position + 3 <= bytes.getSize(), true);
        return layout;
    }

    /** What a reader decodes: the channel count, the rate and every sample as a float. */
    struct Decoded
    {
        int numChannels = 0;
        double rate = 0;
        Channels samples;

        bool sameSamples (const Decoded& other) const   { return numChannels == other.numChannels && samples == other.samples; }
    };

    Decoded decodeAll (const juce::MemoryBlock& bytes, juce::int64 expectedLength)
    {
        Decoded d;
        auto reader = readerFor (bytes);

        if (! reader->isValid())
            return d;

        d.numChannels = (int) reader->numChannels;
        d.rate = reader->sampleRate;

        if (reader->lengthInSamples == expectedLength && (d.numChannels == 1 || d.numChannels == 2))
            d.samples = readFloats (*reader, 0, (int) expectedLength, d.numChannels);

        return d;
    }

    /** The manual's table: the largest stored value of a stretch of 1024 samples to which the
        writer gives each amount from 4 to 8.
    */
    bool isWrittenPeakForAmount (int peak, int amount)
    {
        const struct { int amount, lowest, highest; } table[] = {
            { 4, 16376, 32760 }, { 5, 16368, 32752 }, { 6, 16352, 32736 }, { 7, 16320, 32704 }, { 8, 128, 32640 },
        };

        for (const auto& row : table)
            if (row.amount == amount)
                return peak >= row.lowest && peak <= row.highest;

        return false;
    }
} // namespace

TEST (MavoStreamVerifier, EveryFlippedBitOfTheHeadersThatChangesTheSamplesIsReportedOrNamedAsUnseen)
{
    constexpr int length = 4 * 4096 + 1000;
    juce::Random random (5);

    // A steady tone, as sound files often are.
    const auto tone = [] (int ch, int i) { return 0.5f * std::sin (0.0655f * (float) i + (float) ch); };

    // The tone whose last 10,000 samples fade to near silence.
    const auto fading = [tone] (int ch, int i) { return tone (ch, i) * (i < length - 10000 ? 1.0f : 0.02f); };

    // The tone with one stretch of 1024 samples, or two, at a largest stored value of about 650
    // (below 2048, and at least the 128 that an amount of 8 needs). With one, that stretch's own
    // amount becoming 8 cannot be seen (the stream then reads as one that normalises its only
    // quiet stretch); with two, every changed amount is.
    const auto quietStretches = [tone] (int numQuiet)
    {
        return [tone, numQuiet] (int ch, int i)
        {
            const bool quiet = i / 1024 == 5 && (ch == 0 || numQuiet > 1);
            return tone (ch, i) * (quiet ? 0.04f : 1.0f);
        };
    };

    // Stretches at levels that give every amount in mode 2 (none for the loud and for silence).
    const float levels[] = { 0.9f, 0.2f, 0.05f, 0.02f, 0.01f, 0.006f, 0.001f, 0.0f, 0.0001f };
    const auto levelled = [&levels, &random] (int ch, int i)
    {
        return levels[(size_t) ((i / 1024 + ch) % 9)] * (random.nextFloat() * 2.0f - 1.0f);
    };

    // One- and two-block streams hold a block count of one set bit: flipped, it names no block,
    // and the whole stream is data that the table does not account for.
    const struct
    {
        const char* name;
        std::function<float (int, int)> signal;
        std::uint8_t mode;
        bool everyChangeSeen;
        int numSamples = length;
    } fixtures[] = {
        { "a steady tone, mode 0", tone, 0, false },
        { "a tone with a quiet tail, mode 0", fading, 0, true },
        { "stretches of every amount, mode 2", levelled, 2, false },
        { "a tone with one quiet stretch, mode 0", quietStretches (1), 0, false },
        { "a tone with two quiet stretches, mode 0", quietStretches (2), 0, true },
        { "one block of a tone, mode 0", tone, 0, false, 3000 },
        { "two blocks of stretches of every amount, mode 2", levelled, 2, false, 4096 + 1000 },
    };

    for (const auto& fixture : fixtures)
    {
        SCOPED_TRACE (fixture.name);
        Channels channels (2, std::vector<float> ((size_t) fixture.numSamples));

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < fixture.numSamples; ++i)
                channels[(size_t) ch][(size_t) i] = fixture.signal (ch, i);

        const auto intact = encode (channels, 48000.0, fixture.mode);
        ASSERT_TRUE (verifyBytes (intact).isIntact());
        const auto layout = walkStream (intact);
        const auto numBlocks = (int) readLE32 (intact, 7);
        const auto streamLength = (juce::int64) numBlocks * 4096;
        const auto original = decodeAll (intact, streamLength);

        // Each stretch's amount and largest stored value, by block, channel and stretch.
        const auto amountAt = [&] (const juce::MemoryBlock& b, size_t word, int q) { return (int) byteAt (b, layout.normalisationWords[word] + (size_t) q); };
        const auto peakOf = [&] (size_t word, int q)
        {
            const auto k = (size_t) word / 2, ch = word % 2;
            const auto gain = (double) (1 << amountAt (intact, word, q)) * 32767.0;
            int peak = 0;

            for (size_t i = 0; i < 1024; ++i)
                peak = std::max (peak, (int) std::lround (std::abs (original.samples[ch][k * 4096 + (size_t) q * 1024 + i] * gain)));

            return peak;
        };

        // The manual's unseen changes: an amount changed to one the writer gives a stretch of
        // that largest stored value, in a stream that still gives an amount to every stretch
        // below 2048, or to none.
        const auto isNamedUnseen = [&] (const juce::MemoryBlock& damaged, size_t word, int q)
        {
            const int to = amountAt (damaged, word, q), peak = peakOf (word, q);

            if (to != 0 && ! isWrittenPeakForAmount (peak, to))
                return false;

            bool normalises = false, quietWithout = false;

            for (size_t w = 0; w < layout.normalisationWords.size(); ++w)
            {
                for (int r = 0; r < 4; ++r)
                {
                    const int amount = amountAt (damaged, w, r), p = peakOf (w, r);
                    normalises = normalises || amount != 0;
                    quietWithout = quietWithout || (amount == 0 && p > 0 && p < 2048);
                }
            }

            return ! (normalises && quietWithout);
        };

        int numFlipped = 0, numChanging = 0, numUnseen = 0;

        for (const auto& part : layout.parts)
        {
            for (size_t byte = part.position; byte < part.position + part.size; ++byte)
            {
                for (int bit = 0; bit < 8; ++bit)
                {
                    juce::MemoryBlock damaged (intact);
                    static_cast<std::uint8_t*> (damaged.getData())[byte] ^= (std::uint8_t) (1 << bit);

                    const auto report = verifyBytes (damaged);
                    const auto decoded = decodeAll (damaged, streamLength);
                    const bool changesSamples = ! decoded.sameSamples (original);
                    const auto where = part.name + " of block " + juce::String (part.block) + ", channel " + juce::String (part.channel)
                                     + ", byte " + juce::String ((int) byte) + ", bit " + juce::String (bit);

                    const bool inWord = part.name == "the normalisation word";
                    const auto word = (size_t) (part.block * 2 + part.channel);
                    const bool unseen = inWord && isNamedUnseen (damaged, word, (int) (byte - part.position));

                    ++numFlipped;
                    numChanging += changesSamples ? 1 : 0;
                    numUnseen += changesSamples && unseen ? 1 : 0;

                    if (changesSamples && ! unseen)
                    {
                        EXPECT_FALSE (report.isIntact()) << where << " changes the samples but verify finds nothing";
                    }

                    // The one change that keeps the samples and is not seen either: the rate
                    // code, since every code names a rate the format stores.
                    if (! changesSamples && report.isIntact())
                    {
                        EXPECT_TRUE (byte == 6 && bit >= 6) << where << " is not seen";
                        EXPECT_NE (decoded.rate, original.rate) << where;
                    }

                    if (unseen)
                    {
                        EXPECT_TRUE (report.isIntact()) << where << " is one of the manual's unseen changes, but verify says: " << report.damage;
                    }
                }
            }
        }

        EXPECT_GT (numChanging, numFlipped / 2) << "of " << numFlipped << " flipped bits";

        if (fixture.everyChangeSeen)
        {
            EXPECT_EQ (numUnseen, 0);
        }
        else
        {
            EXPECT_GT (numUnseen, 0) << "the fixture shows the unseen kind of change";
        }
    }
}

// A legacy file is its version byte and 16-bit frames of any value: only its length can be
// wrong. A block-coded stream whose version byte lost a bit reads as one, and is told apart by
// the header that follows its version byte.
TEST (MavoStreamVerifier, ALegacyFileIsFramesOfAnyValueButNotABlockCodedStreamUnderAnotherVersion)
{
    juce::Random random (9);

    for (const int version : { 0, 1 })
    {
        SCOPED_TRACE (version);
        juce::MemoryOutputStream legacy;
        legacy.writeByte ((char) version);

        for (int i = 0; i < 4000; ++i)
            legacy.writeShort ((short) random.nextInt());

        EXPECT_TRUE (verifyBytes (legacy.getMemoryBlock()).isIntact()) << verifyBytes (legacy.getMemoryBlock()).damage;

        auto relabelled = encode (makeSignal ("sine", 2 - version, 4096 + 10));
        static_cast<std::uint8_t*> (relabelled.getData())[0] = (std::uint8_t) version;

        // Whole frames (of 4 bytes for version 0's two channels, 2 for version 1's one), so that
        // the length keeps the legacy rule.
        const char zero = 0;

        while ((relabelled.getSize() - 1) % (version == 0 ? 4u : 2u) != 0)
            relabelled.append (&zero, 1);

        EXPECT_EQ (verifyBytes (relabelled).damage, "the version byte is " + juce::String (version) + " (a legacy file), but the bytes "
                                                    "after it are the header of a block-coded stream (version 2 or 3)");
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
