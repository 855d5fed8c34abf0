/*
 * Synthesizes 16-bit audio, codes it as FLAC, and lays out archives in memory so that a test can
 * write them to disk and read back what an extraction reports. A test takes the bytes of a
 * signal's toFlac() and hands them to the builder's monolith(), which may spread them over several
 * parts. Builder calls append to the newest part in call order, so that order is the layout of the
 * archive. Nothing reaches the disk until write() is called.
 */
#pragma once

#include "streaming/codec/MavoArchiver.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace mavo::test
{

/** 16-bit PCM synthesized for archive tests, coded as FLAC by libFLAC (through JUCE). */
struct PcmSignal
{
    int numChannels = 2;
    double sampleRate = 44100.0;
    std::vector<std::vector<std::int16_t>> samples;

    static PcmSignal make (int numChannels, int numSamples, int seed)
    {
        PcmSignal s;
        s.numChannels = numChannels;
        s.samples.assign ((size_t) numChannels, std::vector<std::int16_t> ((size_t) numSamples));
        juce::Random random (seed);

        // The sine peaks at 12000 and the noise adds -100 to 100, so a sample stays within 12100
        // either way and the cast can't overflow. Equal arguments give equal samples.
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < numSamples; ++i)
                s.samples[(size_t) ch][(size_t) i] = (std::int16_t) (12000.0 * std::sin (i * 0.013 * (ch + 1 + seed))
                                                                      + random.nextInt (201) - 100);

        return s;
    }

    int getNumSamples() const { return samples.empty() ? 0 : (int) samples[0].size(); }

    juce::MemoryBlock toFlac() const
    {
        juce::MemoryBlock bytes;
        juce::FlacAudioFormat flac;
        std::unique_ptr<juce::AudioFormatWriter> writer (flac.createWriterFor (new juce::MemoryOutputStream (bytes, false),
                                                                              sampleRate, (unsigned int) numChannels, 16, {}, 5));
        EXPECT_NE (writer, nullptr);

        juce::AudioBuffer<float> buffer (numChannels, getNumSamples());

        // Dividing by 32768, a power of two, is exact in float, so no precision is lost here.
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < getNumSamples(); ++i)
                buffer.setSample (ch, i, (float) samples[(size_t) ch][(size_t) i] / 32768.0f);

        EXPECT_TRUE (writer->writeFromAudioSampleBuffer (buffer, 0, getNumSamples()));
        // The writer must go before bytes is returned: its destructor finishes the FLAC stream and
        // releases the memory stream that fills the block.
        writer.reset();
        return bytes;
    }
};

/** Writes archive part files flag by flag. */
class ArchiveBuilder
{
public:
    explicit ArchiveBuilder (const juce::File& firstPartToUse) : firstPart (firstPartToUse) { startPart (1); }

    ArchiveBuilder& flag (int f)                              { current().writeInt (f); return *this; }
    // The terminating zero is written too, so "abc" takes 4 bytes.
    ArchiveBuilder& text (const juce::String& s)              { current().write (s.toRawUTF8(), s.getNumBytesAsUTF8() + 1); return *this; }
    ArchiveBuilder& int64 (juce::int64 v)                     { current().writeInt64 (v); return *this; }
    ArchiveBuilder& bytes (const void* data, size_t n)        { current().write (data, n); return *this; }

    ArchiveBuilder& metadata (const juce::String& m = "Library 1.0")
    {
        return flag (0).text (m).flag (1);
    }

    ArchiveBuilder& extraFile (const juce::String& name, const juce::String& content)
    {
        // The byte count comes ahead of the name, and the content has no terminator, so that count
        // alone marks its end.
        return flag (15).int64 ((juce::int64) content.getNumBytesAsUTF8()).text (name).bytes (content.toRawUTF8(), content.getNumBytesAsUTF8()).flag (16);
    }

    /** A monolith whose FLAC data is cut into one piece per part (a new part file per piece). */
    ArchiveBuilder& monolith (const juce::String& name, const juce::MemoryBlock& flac, int numPieces = 1,
                              const juce::String& time = "2020-01-01T00:00:00.000Z")
    {
        flag (2).text (name).flag (3).flag (4).text (time).flag (5);
        const size_t pieceSize = flac.getSize() / (size_t) numPieces;

        for (int p = 0; p < numPieces; ++p)
        {
            const size_t start = (size_t) p * pieceSize;
            // The last piece takes the remainder of the division: 10 bytes in 3 pieces give 3, 3
            // and 4.
            const size_t length = p == numPieces - 1 ? flac.getSize() - start : pieceSize;

            flag (6).int64 ((juce::int64) length).flag (7).flag (p == 0 ? 8 : 11);
            bytes (static_cast<const char*> (flac.getData()) + start, length);

            if (p < numPieces - 1)
            {
                // This flag has to precede startPart(), after which current() is already the next
                // part.
                flag (10);
                startPart (partIndex + 1);
            }
        }

        return flag (9);
    }

    ArchiveBuilder& end()                                     { return flag (12); }

    /** Writes every part file; returns the first. */
    juce::File write()
    {
        for (size_t i = 0; i < parts.size(); ++i)
        {
            // Names are built from the base name, so x.kr1 gives x.kr1, x.kr2 and so on. The
            // returned file is the first one written only if the constructor was given a .kr1
            // name.
            const auto f = firstPart.getSiblingFile (firstPart.getFileNameWithoutExtension() + ".kr" + juce::String ((int) i + 1));
            EXPECT_TRUE (f.replaceWithData (parts[i]->getData(), parts[i]->getDataSize()));
        }

        return firstPart;
    }

    juce::MemoryBlock getFirstPartBytes() const               { return parts.front()->getMemoryBlock(); }

private:
    // The constructor starts part 1, so there is a last element from the beginning.
    juce::MemoryOutputStream& current()                       { return *parts.back(); }

    void startPart (int index)
    {
        parts.push_back (std::make_unique<juce::MemoryOutputStream>());
        partIndex = index;
    }

    juce::File firstPart;
    std::vector<std::unique_ptr<juce::MemoryOutputStream>> parts;
    int partIndex = 1;
};

/** Collects the messages of an extraction. */
struct RecordingListener : MavoArchiver::Listener
{
    void statusMessage (const juce::String& m) override   { status.add (m); }
    void detailMessage (const juce::String& m) override   { details.add (m); }
    void errorMessage (const juce::String& m) override    { errors.add (m); }

    juce::StringArray status, details, errors;
};

} // namespace mavo::test
