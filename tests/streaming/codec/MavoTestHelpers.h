/*
 * Turns float test signals into encoded streams and back, and builds streams by hand byte by byte.
 * A round trip goes from makeSignal through encode and readerFor to readFloats, with expectedMode0
 * giving the value to compare against. For hand-made streams the calls must follow the byte order
 * of the format: writeHeader once, then writeBlockStart and writeSubBlockHeader for a block.
 * Nothing is shared between calls, so the helpers can be mixed freely.
 */
#pragma once

#include "streaming/codec/KobuLosslessAudioFormat.h"
#include "streaming/codec/KobuLosslessAudioFormatReader.h"
#include "streaming/codec/KobuLosslessAudioFormatWriter.h"
#include "streaming/codec/StreamFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace mavo::test
{

/** Float channels of a test signal. */
using Channels = std::vector<std::vector<float>>;

/** Codes the channels with a writer of the format (written in one call unless blockWrites is
    set, then in calls of 4096) and returns the stream's bytes.
*/
inline juce::MemoryBlock encode (const Channels& channels, double sampleRate = 44100.0,
                                 std::uint8_t normalisationMode = 0, bool blockWrites = false)
{
    juce::MemoryBlock result;
    KobuLosslessAudioFormat format;
    // Writes into result, which may be larger than the data until the stream is flushed or
    // destroyed. The writer takes the stream over once it has been created.
    auto* out = new juce::MemoryOutputStream (result, false);
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (out, sampleRate, (unsigned int) channels.size(), 16, {}, 0));

    if (writer == nullptr)
    {
        // Without a writer nobody has taken over the stream, so it is freed here.
        delete out;
        ADD_FAILURE() << "no writer";
        return result;
    }

    auto& mavoWriter = dynamic_cast<KobuLosslessAudioFormatWriter&> (*writer);
    // Must come before the first write, so that the whole signal is coded with the same settings.
    mavoWriter.setEncoderSettings (EncoderSettings::writerPreset (normalisationMode));

    const int numSamples = channels.empty() ? 0 : (int) channels[0].size();
    // At least 1, so that the loop advances for an empty signal too. With blockWrites, 5000
    // samples go out as 4096 and then 904.
    const int step = blockWrites ? StreamFormat::samplesPerBlock : std::max (numSamples, 1);

    // An empty signal still makes one pass, with a write of 0 samples, and leaves through the
    // break below.
    for (int start = 0; start < numSamples || (numSamples == 0 && start == 0); start += step)
    {
        const int n = std::min (step, numSamples - start);
        // A null-terminated list with room for two channels; the float data is handed over bit for
        // bit through the int pointers that JUCE's interface asks for.
        const float* pointers[3] = { channels[0].data() + start,
                                     channels.size() > 1 ? channels[1].data() + start : nullptr, nullptr };
        EXPECT_TRUE (writer->write (reinterpret_cast<const int**> (pointers), n));

        if (numSamples == 0)
            break;
    }

    EXPECT_TRUE (writer->flush());
    // Destroys the writer and its stream while result, which the stream refers to, is still alive.
    writer.reset();
    return result;
}

/** The value a float sample reads back as in mode 0. */
inline float expectedMode0 (float x)
{
    // Scales in double and clamps symmetrically, so -32768 never occurs: 1.7 gives 32767 and -1.7
    // gives -32767. Ties go to the even value in the default rounding mode: 0.5 becomes 16383.5
    // and then 16384.
    const double y = (double) x * 32767.0;
    const double q = y <= -32767.0 ? -32767.0 : (y >= 32767.0 ? 32767.0 : std::nearbyint (y));
    return (float) q * StreamFormat::int16ToFloat;
}

// The caller must keep pos + 4 within the block; the position needs no alignment.
inline std::uint32_t readLE32 (const juce::MemoryBlock& b, size_t pos)
{
    return juce::ByteOrder::littleEndianInt (static_cast<const char*> (b.getData()) + pos);
}

inline std::uint16_t readLE16 (const juce::MemoryBlock& b, size_t pos)
{
    return juce::ByteOrder::littleEndianShort (static_cast<const char*> (b.getData()) + pos);
}

inline std::uint8_t byteAt (const juce::MemoryBlock& b, size_t pos)
{
    return static_cast<const std::uint8_t*> (b.getData())[pos];
}

/** A reader over a copy of the bytes. */
inline std::unique_ptr<KobuLosslessAudioFormatReader> readerFor (const juce::MemoryBlock& bytes)
{
    // The stream's own copy lets the reader outlive the block passed in, even a temporary one.
    return std::make_unique<KobuLosslessAudioFormatReader> (new juce::MemoryInputStream (bytes, true));
}

/** Reads numSamples from start through readSamples into float channels (pre-filled with a
    marker, so that untouched samples show).
*/
inline Channels readFloats (juce::AudioFormatReader& reader, juce::int64 start, int numSamples, int numChannels, float marker = 0.0f)
{
    Channels result ((size_t) numChannels, std::vector<float> ((size_t) numSamples, marker));
    // The reader writes float bits through these int pointers, so it must be in float output.
    // numChannels must be 1 or 2.
    int* pointers[3] = { reinterpret_cast<int*> (result[0].data()),
                         numChannels > 1 ? reinterpret_cast<int*> (result[1].data()) : nullptr, nullptr };
    reader.readSamples (pointers, numChannels, 0, start, numSamples);
    return result;
}

/** A stream header (version 3 unless given) with the given table; the check value is valid. */
inline void writeHeader (juce::MemoryOutputStream& out, int numChannels, const std::vector<std::uint32_t>& table,
                         std::uint8_t version = 3, std::uint8_t rateCode = 0)
{
    // The fixed part takes 11 bytes (1 + 4 + 1 + 1 + 4), so table entry k starts at byte 11 + 4k.
    // JUCE writes the integers little-endian, as readLE32 expects them.
    out.writeByte ((char) version);
    out.writeInt ((int) StreamFormat::makeCheckValue (0x0302));
    out.writeByte (0);
    // Rate code from bit 6, channel count from bit 2, lowest bit set: two channels with rate code
    // 1 give 64 + 8 + 1 = 73.
    out.writeByte ((char) ((rateCode << 6) | (numChannels << 2) | 1));
    out.writeInt ((int) table.size());

    for (auto entry : table)
        out.writeInt ((int) entry);
}

/** A block's leading words: normalisation word (version 3) and a check value. */
inline void writeBlockStart (juce::MemoryOutputStream& out, std::uint32_t normalisationWord = 0, bool withWord = true)
{
    // With the word a block starts with 8 bytes, without it with 4.
    if (withWord)
        out.writeInt ((int) normalisationWord);

    out.writeInt ((int) StreamFormat::makeCheckValue (0x1234));
}

// Three bytes: the header byte, then the parameter in little-endian order.
inline void writeSubBlockHeader (juce::MemoryOutputStream& out, std::uint8_t header, std::uint16_t parameter)
{
    out.writeByte ((char) header);
    out.writeShort ((short) parameter);
}

/** Signals for round trips. */
inline Channels makeSignal (const juce::String& kind, int numChannels, int numSamples, std::uint32_t seed = 1)
{
    Channels channels ((size_t) numChannels, std::vector<float> ((size_t) numSamples));
    // One generator runs on through the channels, so noise differs between them, yet the same seed
    // and sizes repeat the same signal. An unknown kind gives silence.
    juce::Random random ((juce::int64) seed);

    for (int ch = 0; ch < numChannels; ++ch)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            float v = 0.0f;

            if (kind == "silence")
                v = 0.0f;
            else if (kind == "fullscale")
                v = (i / 7 + ch) % 2 == 0 ? 1.0f : -1.0f;
            else if (kind == "noise")
                v = random.nextFloat() * 2.0f - 1.0f;
            else if (kind == "quietnoise")
                v = (random.nextFloat() * 2.0f - 1.0f) * 0.002f;
            else if (kind == "sine")
                v = 0.8f * std::sin ((float) i * 0.031f * (float) (ch + 1));
            else if (kind == "quietsine")
                v = 0.01f * std::sin ((float) i * 0.01f + (float) ch);
            else if (kind == "overrange")
                v = 1.7f * std::sin ((float) i * 0.05f);

            channels[(size_t) ch][(size_t) i] = v;
        }
    }

    return channels;
}

} // namespace mavo::test
