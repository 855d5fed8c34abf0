// The Sampler object's fuzz target run over a corpus: Base64 maps (valid, cut, with JUCE's
// "size.data" forms that lie about the size, zstd frames that claim a huge content, other
// data), JSON lists (valid, of numbers, nested, cut) and WAV and AIFF files (with loop and
// cue metadata, cut in their chunks), and random mutations of each. None may break the
// target's rules or crash.

#include "scripting/api/ScriptingApiSampler.h"

#include "resources/zstd/ZCompressor.h"

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace kobu::fuzz
{
// The test builds a corpus of inputs, passes each to this function unchanged, then passes randomly
// damaged copies, and expects 0 every time. An input's first byte picks the kind (0 for an encoded
// map, 1 for JSON, 2 for WAV, 3 for AIFF) and the rest is the payload, so the helpers put that
// byte in front and the mutations leave it alone.
int runSamplerInput (const std::uint8_t* data, std::size_t size);
}

namespace kobu::test
{

namespace
{
    using Bytes = std::vector<std::uint8_t>;

    Bytes withKind (int kind, const void* data, size_t size)
    {
        Bytes b;
        b.reserve (size + 1);
        b.push_back ((std::uint8_t) kind);

        for (size_t i = 0; i < size; ++i)
            b.push_back (static_cast<const std::uint8_t*> (data)[i]);

        return b;
    }

    Bytes textInput (int kind, const juce::String& text)
    {
        // The byte count leaves out the terminating zero, so the target gets text that ends only
        // where its size says.
        return withKind (kind, text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    Bytes audioInput (int kind, juce::AudioFormat& format, const juce::StringPairArray& meta)
    {
        juce::MemoryBlock block;
        {
            // The writer owns the stream. Both must be gone before the block is read, because
            // their destruction completes the file's header and trims the block to the bytes
            // written; the inner scope ensures that.
            std::unique_ptr<juce::AudioFormatWriter> w (format.createWriterFor (new juce::MemoryOutputStream (block, false),
                                                                                44100.0, 1, 16, meta, 0));
            juce::AudioBuffer<float> b (1, 500);
            b.clear();
            w->writeFromAudioSampleBuffer (b, 0, 500);
        }
        return withKind (kind, block.getData(), block.getSize());
    }

    std::vector<Bytes> makeSeeds()
    {
        juce::ValueTree map ("samplemap");
        map.setProperty ("ID", "Seed", nullptr);
        juce::ValueTree s ("sample");
        s.setProperty ("FileName", "{PROJECT_FOLDER}a.wav", nullptr);
        map.appendChild (s, nullptr);
        const auto valid = ScriptingApi::Sampler::encodeSampleMap (map);

        // A frame that claims far more content than it holds.
        juce::MemoryBlock huge (1 << 20, true);
        juce::MemoryBlock frame;
        // A mebibyte of zeros shrinks to a tiny frame, so a few input bytes ask for a large
        // output.
        zstd::ZCompressor<zstd::NoDictionaryProvider<void>>().compress (huge, frame);

        juce::StringPairArray wavMeta;
        wavMeta.set ("NumSampleLoops", "1");
        // Loop points must lie within the 500 frames that audioInput writes; 10 to 400 does.
        wavMeta.set ("Loop0Start", "10");
        wavMeta.set ("Loop0End", "400");

        juce::StringPairArray aiffMeta;
        // AIFF loops name cues instead of positions: start identifier 1 leads to Cue0 at offset
        // 10, end identifier 2 to Cue1 at 400. The first pair is spelled out to give the list its
        // element type.
        for (const auto& [k, v] : { std::pair { "MidiUnityNote", "61" }, { "Loop0Type", "1" }, { "Loop0StartIdentifier", "1" },
                                    { "Loop0EndIdentifier", "2" }, { "NumCuePoints", "2" }, { "NumCueLabels", "2" },
                                    { "Cue0Identifier", "1" }, { "Cue0Offset", "10" }, { "Cue1Identifier", "2" },
                                    { "Cue1Offset", "400" }, { "CueLabel0Identifier", "1" }, { "CueLabel0Text", "a" },
                                    { "CueLabel1Identifier", "2" }, { "CueLabel1Text", "b" } })
            aiffMeta.set (k, v);

        juce::WavAudioFormat wav;
        juce::AiffAudioFormat aiff;

        // In the "size.data" texts the number is the claimed byte count: -1 is negative,
        // 3000000000 exceeds a 32-bit int, and 12 is more than the 3 bytes four characters can
        // hold.
        return { textInput (0, valid), textInput (0, valid.substring (0, valid.length() / 2)), textInput (0, "-1.abc"),
                 textInput (0, "3000000000.abcd"), textInput (0, frame.toBase64Encoding()), textInput (0, "12.AAAA"),
                 textInput (1, R"([{"FileName": "a.wav", "Root": 60}, 3, [1, 2], {"LoKey": "x"}])"), textInput (1, "[]"),
                 textInput (1, "[{\"a\": "), textInput (1, "5"), textInput (1, juce::String::repeatedString ("[", 500)),
                 audioInput (2, wav, wavMeta), audioInput (3, aiff, aiffMeta), audioInput (2, wav, {}) };
    }
} // namespace

TEST (SamplerInputFuzz, SeedsAndTheirMutationsKeepTheRules)
{
    const auto seeds = makeSeeds();
    // The fixed seed makes every run draw the same mutations, so a reported round can be repeated.
    juce::Random random (89);

    for (const auto& seed : seeds)
        EXPECT_EQ (fuzz::runSamplerInput (seed.data(), seed.size()), 0) << (int) seed[0];

    for (int round = 0; round < 4000; ++round)
    {
        // This is a copy, so changes never pile up in the seeds.
        auto input = seeds[(size_t) random.nextInt ((int) seeds.size())];
        const auto numChanges = 1 + random.nextInt (6);

        // Once only the kind byte is left there is no position to draw, so the loop ends early.
        for (int c = 0; c < numChanges && input.size() > 1; ++c)
        {
            // For 5 bytes this gives 1 to 4, never 0, which keeps the kind.
            const auto pos = 1 + (size_t) random.nextInt ((int) input.size() - 1);

            switch (random.nextInt (3))
            {
                case 0:  input[pos] = (std::uint8_t) random.nextInt (256); break;
                // Removes 1 to 16 bytes, stopping at the end: at position 3 of 10, a draw of 15
                // removes 7.
                case 1:  input.erase (input.begin() + (std::ptrdiff_t) pos, input.begin() + (std::ptrdiff_t) std::min (input.size(), pos + 1 + (size_t) random.nextInt (16))); break;
                default: input.resize (pos); break;
            }
        }

        EXPECT_EQ (fuzz::runSamplerInput (input.data(), input.size()), 0) << "round " << round << ", kind " << (int) input[0];
    }
}

} // namespace kobu::test
