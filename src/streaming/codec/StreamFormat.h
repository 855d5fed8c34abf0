#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

/** The fixed numbers of the mavo stream layout, shared by every reader and writer.

    A stream is a header (version, check value, reserved byte, sample-data byte, block count and
    block table) followed by coded blocks of 4096 samples per channel. All multi-byte fields are
    little-endian.
*/
namespace mavo::StreamFormat
{
    constexpr int samplesPerBlock = 4096;
    constexpr int samplesPerSegment = 1024;
    constexpr int segmentsPerBlock = samplesPerBlock / samplesPerSegment;
    constexpr int maxBlockBytes = 8192;
    constexpr std::uint32_t maxBlockCount = 1048576;
    constexpr int fixedHeaderSize = 11;
    constexpr std::uint8_t writtenVersion = 3;
    constexpr std::uint8_t firstBlockCodedVersion = 2;
    constexpr std::uint8_t firstNormalisedVersion = 3;

    constexpr std::uint8_t plainSubBlockFlag = 0x20;
    constexpr std::uint8_t diffSubBlockFlag = 0xC0;
    constexpr std::uint8_t firstDiffHeader = 0x40;
    constexpr std::uint8_t rawBlockHeader = 0x30;

    constexpr float int16ToFloat = 1.0f / 32767.0f;
    constexpr float legacyInt16ToFloat = 1.0f / 32768.0f;

    /** True when a check value is not 0 and its upper 16 bits equal the product of its two
        lowest bytes.
    */
    inline bool isValidCheckValue (std::uint32_t value) noexcept
    {
        return value != 0 && (value >> 16) == ((value & 0xFF) * ((value >> 8) & 0xFF));
    }

    /** Builds a check value from v (2 to 65534): v | ((v & 0xFF) * (v >> 8)) << 16. */
    inline std::uint32_t makeCheckValue (std::uint32_t v) noexcept
    {
        v &= 0xFFFF;
        return v | (((v & 0xFF) * (v >> 8)) << 16);
    }

    /** A fresh check value from a randomly seeded generator: v lies within 2 ... 65534, and
        neither of its two bytes is 0. With a byte of 0 the product is 0 whatever the other
        byte holds, so a flipped bit of that other byte would leave a valid check value; with
        both bytes above 0 every single flipped bit of the four bytes breaks the rule. The high
        byte stays below 255, so that v never reaches 65535.
    */
    inline std::uint32_t makeRandomCheckValue (juce::Random& random) noexcept
    {
        const auto low = (std::uint32_t) (random.nextInt (255) + 1);
        const auto high = (std::uint32_t) (random.nextInt (254) + 1);
        return makeCheckValue (low | (high << 8));
    }

    /** The sample rates a stream stores, by their code in bits 6 and 7 of the sample-data
        byte. A stream has no room for any other rate: a writer refuses one rather than label
        the samples with another rate (which would play them at another pitch).
    */
    constexpr double storedRates[] = { 44100.0, 48000.0, 88200.0, 96000.0 };

    /** The sample-rate code of bits 6 and 7 of the sample-data byte; -1 for a rate that a
        stream does not store (only these four exact rates are stored).
    */
    inline int getRateCode (double sampleRate) noexcept
    {
        for (int code = 0; code < 4; ++code)
            if (sampleRate == storedRates[code])
                return code;

        return -1;
    }

    inline bool isStoredRate (double sampleRate) noexcept     { return getRateCode (sampleRate) >= 0; }

    inline double getSampleRateForCode (int code) noexcept
    {
        return storedRates[code & 3];
    }

    /** The stored rates as a user reads them: "44100, 48000, 88200 or 96000 Hz". */
    inline juce::String describeStoredRates()
    {
        juce::StringArray rates;

        for (auto rate : storedRates)
            rates.add (juce::String ((int) rate));

        return rates.joinIntoString (", ", 0, 3) + " or " + rates[3] + " Hz";
    }

    /** Why a rate can't be written: "a rate of 22050 Hz, which a mavo stream can't store (it
        stores 44100, 48000, 88200 or 96000 Hz)".
    */
    inline juce::String describeUnstoredRate (double sampleRate)
    {
        const bool whole = std::abs (sampleRate) < 1.0e15 && sampleRate == std::floor (sampleRate);
        return "a rate of " + (whole ? juce::String ((juce::int64) sampleRate) : juce::String (sampleRate)) + " Hz, which a mavo stream "
               "can't store (it stores " + describeStoredRates() + ")";
    }

    /** The sample-data byte of a stream at a stored rate (isStoredRate()). */
    inline std::uint8_t makeSampleDataByte (double sampleRate, int numChannels, int bitsPerSample) noexcept
    {
        jassert (isStoredRate (sampleRate));

        return (std::uint8_t) ((juce::jmax (0, getRateCode (sampleRate)) << 6)
                               | ((numChannels << 2) & 0x3C)
                               | (bitsPerSample == 24 ? 2 : 0)
                               | 1);
    }

    /** Clears count samples from offset of a destination channel of floats or of 16-bit values. */
    inline void clearSamples (void* channel, int offset, int count, bool floats) noexcept
    {
        if (channel == nullptr || count <= 0)
            return;

        if (floats)
            std::fill_n (static_cast<float*> (channel) + offset, count, 0.0f);
        else
            std::fill_n (static_cast<std::int16_t*> (channel) + offset, count, (std::int16_t) 0);
    }

    /** Copies one channel of interleaved little-endian 16-bit frames (legacy files): as floats
        scaled by 1/32768, or as the 16-bit values themselves.
    */
    inline void copyLegacySamples (void* channel, int offset, const std::uint8_t* firstValue, int frameSize,
                                   int count, bool floats) noexcept
    {
        if (channel == nullptr)
            return;

        for (int i = 0; i < count; ++i)
        {
            const auto* p = firstValue + i * frameSize;
            const auto value = (std::int16_t) (std::uint16_t) (p[0] | (p[1] << 8));

            if (floats)
                static_cast<float*> (channel)[offset + i] = (float) value * legacyInt16ToFloat;
            else
                static_cast<std::int16_t*> (channel)[offset + i] = value;
        }
    }
} // namespace mavo::StreamFormat
