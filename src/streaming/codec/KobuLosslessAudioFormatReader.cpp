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
        lengthInSamples = total > 1 ? (total - 1) / (juce::int64) numChannels / 2 : 0;
    }
    else
    {
        lengthInSamples = (juce::int64) core.header.blockCount * samplesPerBlock;
    }
}

KobuLosslessAudioFormatReader::~KobuLosslessAudioFormatReader() = default;

void KobuLosslessAudioFormatReader::setFloatOutput (bool shouldDeliverFloats) noexcept
{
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

    const auto clearChannels = [&] (int offset, int count)
    {
        for (int ch = 0; ch < numDestChannels; ++ch)
            if (destChannels[ch] != nullptr)
                juce::FloatVectorOperations::clear (reinterpret_cast<float*> (destChannels[ch]) + offset, count);
    };

    if (destChannels != nullptr && startSampleInFile + numSamples > lengthInSamples)
    {
        clearChannels (startOffsetInDestBuffer, numSamples);
        numSamples = (int) juce::jmax ((juce::int64) 0, lengthInSamples - startSampleInFile);
    }

    if (numSamples <= 0 || destChannels == nullptr || startSampleInFile < 0)
        return true;

    if (! input->setPosition (startSampleInFile * frameSize + 1))
    {
        clearChannels (startOffsetInDestBuffer, numSamples);
        return true;
    }

    constexpr int chunkBytes = 5760;
    alignas (4) std::uint8_t chunk[chunkBytes];
    const int framesPerChunk = chunkBytes / frameSize;

    while (numSamples > 0)
    {
        const int frames = std::min (framesPerChunk, numSamples);
        const int wanted = frames * frameSize;
        const int got = std::max (0, input->read (chunk, wanted));

        if (got < wanted)
            std::fill (chunk + got, chunk + wanted, (std::uint8_t) 0);

        for (int ch = 0; ch < std::min (numDestChannels, channels); ++ch)
        {
            auto* dest = reinterpret_cast<float*> (destChannels[ch]);

            if (dest == nullptr)
                continue;

            dest += startOffsetInDestBuffer;

            for (int i = 0; i < frames; ++i)
            {
                const auto* p = chunk + i * frameSize + ch * 2;
                dest[i] = (float) (std::int16_t) (std::uint16_t) (p[0] | (p[1] << 8)) * legacyInt16ToFloat;
            }
        }

        for (int ch = channels; ch < numDestChannels; ++ch)
            if (destChannels[ch] != nullptr)
                juce::FloatVectorOperations::clear (reinterpret_cast<float*> (destChannels[ch]) + startOffsetInDestBuffer, frames);

        startOffsetInDestBuffer += frames;
        numSamples -= frames;
    }

    return true;
}

} // namespace mavo
