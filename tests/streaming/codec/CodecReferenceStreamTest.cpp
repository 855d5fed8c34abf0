// The encoder's bytes and the decoder's samples against digests recorded from the codec as it
// was before its packers and loops were made faster: any change to what is written or read,
// for any bit width, sub-block kind, normalisation mode or read window, changes a digest.
// Check values are random: they are zeroed before the bytes are hashed.

#include "MavoTestHelpers.h"

#include <cstring>
#include <limits>

namespace mavo::test
{

namespace
{
    /** 64-bit FNV-1a over bytes. */
    std::uint64_t fnv1a (const void* data, size_t numBytes, std::uint64_t hash = 0xcbf29ce484222325ull)
    {
        const auto* bytes = static_cast<const std::uint8_t*> (data);

        for (size_t i = 0; i < numBytes; ++i)
            hash = (hash ^ bytes[i]) * 0x100000001b3ull;

        return hash;
    }

    /** Signals that reach every packer width and both sub-block kinds. */
    Channels makeReferenceSignal (const juce::String& kind, int numChannels, int numSamples)
    {
        if (kind != "widths" && kind != "tone" && kind != "specials")
            return makeSignal (kind, numChannels, numSamples, 7);

        Channels channels ((size_t) numChannels, std::vector<float> ((size_t) numSamples));
        juce::Random random (99);

        for (int ch = 0; ch < numChannels; ++ch)
        {
            for (int i = 0; i < numSamples; ++i)
            {
                const double t = (double) i / 44100.0;
                double v = 0.0;

                if (kind == "specials")
                {
                    // Not-a-number, infinities, values beyond full scale and halves of a step.
                    const double specials[] = { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                                -std::numeric_limits<double>::infinity(), 1.0001, -1.5, 0.5 / 32767.0,
                                                -2.5 / 32767.0, 32766.5 / 32767.0 };
                    v = (i % 5) == 0 ? specials[(i / 5) % 8] : 0.01 * (random.nextDouble() - 0.5);
                }
                else if (kind == "widths")
                {
                    // Each quarter block has its own depth, 0 to 16 bits, as noise, a slow
                    // curve or both (the curve makes diff sub-blocks worth it).
                    const int quarter = i / 1024;
                    const int depth = (quarter * 5 + ch * 3) % 17;
                    const double amplitude = depth == 0 ? 0.0 : (double) ((1 << (depth - 1)) - 1) / 32767.0;
                    const double curve = std::sin ((double) i * 0.003 * (ch + 1));
                    const double noise = random.nextDouble() * 2.0 - 1.0;
                    v = amplitude * ((quarter % 3) == 0 ? noise : ((quarter % 3) == 1 ? curve : 0.9 * curve + 0.1 * noise));
                }
                else
                {
                    const double envelope = std::exp (-std::fmod (t, 0.5) * 14.0);

                    for (int h = 1; h <= 6; ++h)
                        v += std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * h * (1.0 + 0.001 * ch) * t) / h;

                    v = 0.45 * envelope * v + (random.nextDouble() - 0.5) * 0.002;
                }

                channels[(size_t) ch][(size_t) i] = (float) v;
            }
        }

        return channels;
    }

    /** The bytes of a mono stream with the header's and every block's check value zeroed. */
    std::uint64_t maskedStreamDigest (juce::MemoryBlock m)
    {
        const auto blocks = readLE32 (m, 7);
        const size_t headerSize = 11 + 4 * (size_t) blocks;
        std::memset (static_cast<char*> (m.getData()) + 1, 0, 4);

        for (std::uint32_t k = 0; k < blocks; ++k)
        {
            const auto pos = headerSize + readLE32 (m, 11 + 4 * (size_t) k);

            if (pos + 8 <= m.getSize())
                std::memset (static_cast<char*> (m.getData()) + pos + 4, 0, 4);
        }

        return fnv1a (m.getData(), m.getSize());
    }

    /** The floats of whole-stream and windowed reads. */
    std::uint64_t decodedDigest (const juce::MemoryBlock& bytes, int numChannels, int numSamples,
                                 VectorLevel level = getBestVectorLevel())
    {
        auto reader = readerFor (bytes);
        reader->getCore().decoder.setVectorLevel (level);
        std::uint64_t hash = fnv1a (nullptr, 0);

        const std::pair<juce::int64, int> windows[] = {
            { 0, numSamples }, { 1000, 3333 }, { 4095, 4098 }, { (juce::int64) numSamples - 17, 17 }, { 8190, 5 },
        };

        for (const auto& w : windows)
        {
            const auto floats = readFloats (*reader, w.first, w.second, numChannels);

            for (const auto& channel : floats)
                hash = fnv1a (channel.data(), channel.size() * sizeof (float), hash);
        }

        // The 16-bit values as the streaming voices read them.
        auto values = readerFor (bytes);
        values->getCore().decoder.setVectorLevel (level);
        values->setFloatOutput (false);
        std::vector<std::vector<std::int16_t>> int16s ((size_t) numChannels, std::vector<std::int16_t> ((size_t) numSamples));
        int* pointers[2] = { reinterpret_cast<int*> (int16s[0].data()),
                             numChannels > 1 ? reinterpret_cast<int*> (int16s[1].data()) : nullptr };
        values->readSamples (pointers, numChannels, 0, 0, numSamples);

        for (const auto& channel : int16s)
            hash = fnv1a (channel.data(), channel.size() * sizeof (std::int16_t), hash);

        return hash;
    }

    struct ReferenceCase
    {
        const char* signal;
        std::uint8_t mode;
        std::uint64_t encoded;    // the mono stream, check values zeroed
        std::uint64_t decoded;    // mono and stereo reads, as floats and as 16-bit values
    };

    juce::String hex (std::uint64_t v)    { return "0x" + juce::String::toHexString ((juce::int64) v) + "ull"; }
} // namespace

TEST (CodecReferenceStream, EncodedBytesAndDecodedSamplesMatchTheRecordedDigests)
{
    const ReferenceCase cases[] = {
        { "widths",     0, 0xc9a2b57f8d3550ccull, 0xf115879cd1b30e83ull },
        { "widths",     2, 0x2521fd2786598b9dull, 0x65e266f7e49d51f5ull },
        { "tone",       0, 0xf6604bdad7aae6a4ull, 0x4e77f14e2455e934ull },
        { "tone",       2, 0x597ae099daee243eull, 0xf0b79ef23c138078ull },
        { "noise",      0, 0x627fc98b88ec278cull, 0xe913ef3ec2237c4aull },
        { "quietnoise", 2, 0x2bd3e01a75e32620ull, 0xa68f0d3e852e9f30ull },
        { "quietsine",  0, 0xa9dd1b6a2a67db65ull, 0x27f37a4b1a6ac32bull },
        { "quietsine",  2, 0xc920f3c85716d547ull, 0xfbb31fddd4acb517ull },
        { "fullscale",  0, 0xa287b56cf4357596ull, 0xb02b04c3c1f28c63ull },
        { "overrange",  2, 0xdbcf378cf78724e6ull, 0xe66c270a5566dd6cull },
        { "specials",   0, 0x7143159d3df18220ull, 0xb3aa424c10126a14ull },
        { "silence",    0, 0x4e4b5a1e08d1cda7ull, 0xdb208076298840caull },
    };

    constexpr int numSamples = 6 * StreamFormat::samplesPerBlock + 1234;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.signal) + " mode " + juce::String (c.mode));

        const auto mono = encode (makeReferenceSignal (c.signal, 1, numSamples), 44100.0, c.mode);
        const auto stereo = encode (makeReferenceSignal (c.signal, 2, numSamples), 44100.0, c.mode);
        const auto encoded = maskedStreamDigest (mono);
        const auto decoded = decodedDigest (mono, 1, numSamples) ^ (3 * decodedDigest (stereo, 2, numSamples));

        EXPECT_EQ (encoded, c.encoded) << hex (encoded);
        EXPECT_EQ (decoded, c.decoded) << hex (decoded);
    }
}

} // namespace mavo::test

namespace mavo::test
{

TEST (CodecReferenceStream, EveryVectorLevelDecodesTheSamplesOfTheScalarCode)
{
    // Every packer width, plain and diff sub-blocks, normalised and plain streams, mono and
    // stereo, floats and 16-bit values, whole and windowed reads: the decoder's vector paths
    // against its scalar code. The levels the processor lacks are capped, so they repeat one
    // that it has; avx512 lies above the decoder's own forms and decodes with its highest.
    const struct { const char* signal; std::uint8_t mode; } cases[] = {
        { "widths", 0 }, { "widths", 2 }, { "tone", 0 }, { "tone", 2 }, { "quietsine", 2 }, { "overrange", 2 }, { "noise", 0 },
    };

    constexpr int numSamples = 6 * StreamFormat::samplesPerBlock + 1234;

    for (const auto& c : cases)
    {
        for (int numChannels : { 1, 2 })
        {
            SCOPED_TRACE (juce::String (c.signal) + " mode " + juce::String (c.mode) + ", channels " + juce::String (numChannels));

            const auto bytes = encode (makeReferenceSignal (c.signal, numChannels, numSamples), 44100.0, c.mode);
            const auto scalar = decodedDigest (bytes, numChannels, numSamples, VectorLevel::scalar);

            for (auto level : { VectorLevel::ssse3, VectorLevel::avx2, VectorLevel::avx512 })
                EXPECT_EQ (decodedDigest (bytes, numChannels, numSamples, level), scalar) << "level " << (int) level;
        }
    }
}

} // namespace mavo::test
