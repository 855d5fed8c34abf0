#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace mavo::test
{

/** The 16-bit values of each channel of a sound. */
using Int16Channels = std::vector<std::vector<std::int16_t>>;

/** A 16-bit signal in 1024-sample stretches that take turns: noise over the whole 16-bit range
    (-32768 to 32767), quiet noise (which normalisation mode 2 shifts up by 8 bits), moderate
    noise (shifted by 4), and the ends of the range beside zeros. Each channel has its own
    noise.
*/
inline Int16Channels makeInt16Signal (int numChannels, int numSamples, juce::int64 seed = 1)
{
    Int16Channels channels ((size_t) numChannels, std::vector<std::int16_t> ((size_t) numSamples));
    juce::Random random (seed);

    for (auto& channel : channels)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            int v = 0;

            switch ((i / 1024) % 4)
            {
                case 0:  v = random.nextInt ({ -32768, 32768 }); break;
                case 1:  v = random.nextInt ({ -127, 128 }); break;
                case 2:  v = random.nextInt ({ -2047, 2048 }); break;
                default: v = i % 3 == 0 ? 32767 : (i % 3 == 1 ? -32768 : 0); break;
            }

            channel[(size_t) i] = (std::int16_t) v;
        }
    }

    return channels;
}

/** The format object of "wav", "aiff" or "flac". */
inline std::unique_ptr<juce::AudioFormat> makeSoundFileFormat (const juce::String& kind)
{
    if (kind == "aiff")
        return std::make_unique<juce::AiffAudioFormat>();

    if (kind == "flac")
        return std::make_unique<juce::FlacAudioFormat>();

    return std::make_unique<juce::WavAudioFormat>();
}

/** The bytes of a 16-bit sound file of that kind ("wav", "aiff" or "flac") holding exactly
    these values.
*/
inline juce::MemoryBlock writeInt16SoundFile (const juce::String& kind, const Int16Channels& channels, double rate = 44100.0)
{
    juce::MemoryBlock bytes;
    auto format = makeSoundFileFormat (kind);
    auto* stream = new juce::MemoryOutputStream (bytes, false);
    std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream, rate, (unsigned int) channels.size(), 16, {}, 0));

    if (writer == nullptr)
    {
        delete stream;
        ADD_FAILURE() << "no " << kind << " writer";
        return bytes;
    }

    // The writers take whole-range 32-bit values.
    const int numSamples = channels.empty() ? 0 : (int) channels[0].size();
    std::vector<std::vector<int>> wide (channels.size(), std::vector<int> ((size_t) numSamples));
    std::vector<const int*> pointers;

    for (size_t ch = 0; ch < channels.size(); ++ch)
    {
        for (int i = 0; i < numSamples; ++i)
            wide[ch][(size_t) i] = (int) channels[ch][(size_t) i] * 65536;

        pointers.push_back (wide[ch].data());
    }

    pointers.push_back (nullptr);

    if (numSamples > 0)
    {
        EXPECT_TRUE (writer->write (pointers.data(), numSamples));
    }

    writer.reset();
    return bytes;
}

/** Every 16-bit value of a 16-bit sound file, as JUCE's readers read it. */
inline Int16Channels readInt16SoundFile (std::unique_ptr<juce::InputStream> stream)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::move (stream)));

    if (reader == nullptr)
    {
        ADD_FAILURE() << "not a sound file";
        return {};
    }

    EXPECT_EQ (reader->bitsPerSample, 16u);
    const int numSamples = (int) reader->lengthInSamples;
    const int numChannels = (int) reader->numChannels;
    std::vector<std::vector<int>> wide ((size_t) numChannels, std::vector<int> ((size_t) numSamples));
    std::vector<int*> pointers;

    for (auto& w : wide)
        pointers.push_back (w.data());

    EXPECT_TRUE (reader->read (pointers.data(), numChannels, 0, numSamples, false));

    Int16Channels channels ((size_t) numChannels, std::vector<std::int16_t> ((size_t) numSamples));

    for (size_t ch = 0; ch < channels.size(); ++ch)
        for (int i = 0; i < numSamples; ++i)
            channels[ch][(size_t) i] = (std::int16_t) (wide[ch][(size_t) i] >> 16);

    return channels;
}

inline Int16Channels readInt16SoundFile (const juce::File& file)
{
    return readInt16SoundFile (std::unique_ptr<juce::InputStream> (file.createInputStream()));
}

/** Fails unless the decoded channels begin with the input's values and hold silence after
    them, to the end of the last 4096-sample block.
*/
inline void expectExactWithBlockPadding (const Int16Channels& input, const Int16Channels& decoded)
{
    ASSERT_EQ (decoded.size(), input.size());

    for (size_t ch = 0; ch < input.size(); ++ch)
    {
        const auto& in = input[ch];
        const auto& out = decoded[ch];
        ASSERT_EQ (out.size(), (in.size() + 4095) / 4096 * 4096) << "channel " << ch;

        size_t numDiffering = 0, firstDiffering = 0;

        for (size_t i = 0; i < out.size(); ++i)
        {
            const auto expected = i < in.size() ? in[i] : (std::int16_t) 0;

            if (out[i] != expected && numDiffering++ == 0)
                firstDiffering = i;
        }

        EXPECT_EQ (numDiffering, 0u) << "channel " << ch << ", first at sample " << firstDiffering;
    }
}

} // namespace mavo::test
