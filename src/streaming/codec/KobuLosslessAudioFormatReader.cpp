/*
 * Presents a mavo stream as a JUCE reader. The constructor parses the header through the core and
 * derives the length from it, and readSamples() then sends each request either to the core, for
 * block-coded streams, or to readLegacy(), for raw ones. The core and the JUCE base class use the
 * same input stream, which the base class owns. The destination pointers are typed int* by JUCE
 * but hold floats or 16-bit samples, depending on the core's floatOutput flag.
 */
#include "streaming/codec/KobuLosslessAudioFormatReader.h"

#include "streaming/codec/StreamFormat.h"

namespace mavo
{

using namespace StreamFormat;

KobuLosslessAudioFormatReader::KobuLosslessAudioFormatReader (juce::InputStream* sourceStream)
    : juce::AudioFormatReader (sourceStream, "MAVO")
{
    core.input = sourceStream;

    if (auto* fileStream = dynamic_cast<juce::FileInputStream*> (sourceStream))
        core.sourceName = fileStream->getFile().getFullPathName();

    if (sourceStream != nullptr)
        core.readHeader (*sourceStream);

    core.seekFromHeaderEnd = true;
    core.floatOutput = true;

    numChannels = (unsigned int) core.header.getNumChannels();
    bitsPerSample = (unsigned int) core.header.getBitsPerSample();
    sampleRate = core.header.getSampleRate();
    usesFloatingPointData = true;

    if (! core.header.valid)
    {
        numChannels = 0;
        lengthInSamples = 0;
    }
    else if (core.header.legacy)
    {
        const auto total = sourceStream->getTotalLength();
        // One version byte comes first, then 2 bytes per sample and channel: a stereo stream of
        // 4001 bytes has 4000 / 2 / 2 = 1000 samples. Bytes of an incomplete last frame are not
        // counted.
        lengthInSamples = total > 1 ? (total - 1) / (juce::int64) numChannels / 2 : 0;
    }
    else
    {
        // The length is a whole number of blocks, so whatever fills up the last block counts as
        // samples too. The cast comes before the multiplication to keep the product in 64 bits.
        lengthInSamples = (juce::int64) core.header.blockCount * samplesPerBlock;
    }
}

KobuLosslessAudioFormatReader::~KobuLosslessAudioFormatReader() = default;

void KobuLosslessAudioFormatReader::setFloatOutput (bool shouldDeliverFloats) noexcept
{
    // Both flags have to change together: the first decides what is written to the destination
    // memory, the second tells JUCE code how to interpret it.
    core.floatOutput = shouldDeliverFloats;
    usesFloatingPointData = shouldDeliverFloats;
}

bool KobuLosslessAudioFormatReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                                 juce::int64 startSampleInFile, int numSamples)
{
    if (core.header.valid && core.header.legacy)
        return readLegacy (destChannels, numDestChannels, startOffsetInDestBuffer, startSampleInFile, numSamples);

    core.read (reinterpret_cast<void* const*> (destChannels), numDestChannels, startOffsetInDestBuffer,
               startSampleInFile, numSamples);

    // A damaged stream delivers silence; getLastError() tells what happened.
    return core.header.valid;
}

bool KobuLosslessAudioFormatReader::readLegacy (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                                juce::int64 startSampleInFile, int numSamples)
{
    const int channels = (int) numChannels;
    const int frameSize = channels * 2;
    const bool floats = core.floatOutput;

    const auto clearChannels = [&] (int offset, int count)
    {
        for (int ch = 0; ch < numDestChannels; ++ch)
            clearSamples (destChannels[ch], offset, count, floats);
    };

    if (destChannels != nullptr && startSampleInFile + numSamples > lengthInSamples)
    {
        // The whole range is silenced first and the request then cut to what exists. With 1000
        // samples in the stream, a read of 300 from 900 clears 300 and goes on to fill the first
        // 100; a start beyond the end leaves nothing to read.
        clearChannels (startOffsetInDestBuffer, numSamples);
        numSamples = (int) juce::jmax ((juce::int64) 0, lengthInSamples - startSampleInFile);
    }

    if (numSamples <= 0 || destChannels == nullptr || startSampleInFile < 0)
        return true;

    // The added 1 skips the version byte, so sample 900 of a stereo stream is at byte 3601. Each
    // call seeks for itself and does not depend on where the last read ended.
    if (! input->setPosition (startSampleInFile * frameSize + 1))
    {
        clearChannels (startOffsetInDestBuffer, numSamples);
        return true;
    }

    // 5760 bytes hold 2880 mono or 1440 stereo frames exactly, so no frame is split between two
    // chunks.
    constexpr int chunkBytes = 5760;
    std::uint8_t chunk[chunkBytes];
    const int framesPerChunk = chunkBytes / frameSize;

    while (numSamples > 0)
    {
        const int frames = std::min (framesPerChunk, numSamples);
        const int wanted = frames * frameSize;
        const int got = std::max (0, input->read (chunk, wanted));

        // A short or failed read is filled up with zeros, so it turns into silence and the loop
        // still advances by the full number of frames.
        if (got < wanted)
            std::fill (chunk + got, chunk + wanted, (std::uint8_t) 0);

        for (int ch = 0; ch < numDestChannels; ++ch)
        {
            // Samples are interleaved, so channel ch starts 2 * ch bytes into the chunk and
            // repeats every frameSize bytes. Destination channels that the stream does not have
            // get silence.
            if (ch < channels)
                copyLegacySamples (destChannels[ch], startOffsetInDestBuffer, chunk + ch * 2, frameSize, frames, floats);
            else
                clearSamples (destChannels[ch], startOffsetInDestBuffer, frames, floats);
        }

        startOffsetInDestBuffer += frames;
        numSamples -= frames;
    }

    return true;
}

} // namespace mavo
