/*
 * Adapts a streaming sound's file reader to JUCE's audio reader interface. The factory opens the
 * file and checks its length before constructing; each read then goes through a scratch buffer and
 * is copied to the channels the caller wants.
 */
#include "modules/sampler/SamplerSoundReader.h"

#include "streaming/codec/MavoSampleBuffer.h"

#include <cstring>

namespace kobu
{

std::unique_ptr<SamplerSoundReader> SamplerSoundReader::create (StreamingSamplerSound* sound)
{
    if (sound == nullptr || sound->isMissing())
        return {};

    sound->getFileReader().openReaders();

    if (sound->getFileReader().getReaderLength() <= 0)
        return {};

    return std::unique_ptr<SamplerSoundReader> (new SamplerSoundReader (*sound));
}

SamplerSoundReader::SamplerSoundReader (StreamingSamplerSound& s)
    : juce::AudioFormatReader (nullptr, "Sampler Sound"),
      sound (&s)
{
    auto& fileReader = s.getFileReader();
    sampleRate = s.getSampleRate();
    lengthInSamples = fileReader.getReaderLength();
    numChannels = fileReader.isStereo() ? 2 : 1;
    // Declares 32-bit float data, so the int pointers given to readSamples really address floats.
    bitsPerSample = 32;
    usesFloatingPointData = true;
}

bool SamplerSoundReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                      juce::int64 startSampleInFile, int numSamples)
{
    if (numSamples <= 0)
        return true;

    const int channels = (int) numChannels;

    // Read into a buffer of our own: the caller may leave channels out (null pointers).
    if (scratchSize < numSamples)
    {
        // Grows only. The buffer is shared between reads, so calls on one reader must not overlap.
        scratch.allocate ((size_t) (channels * numSamples), false);
        scratchSize = numSamples;
    }

    // The second channel starts at the capacity, not at numSamples: after a 512-sample stereo
    // read, a 256-sample one still puts it at 512.
    float* pointers[2] = { scratch.get(), scratch.get() + (channels > 1 ? scratchSize : 0) };
    mavo::MavoSampleBuffer view (pointers, channels, numSamples);
    sound->getFileReader().readFromDisk (view, 0, numSamples, startSampleInFile, false);

    // Channels beyond the source's are filled with silence, so a mono sound read into two channels
    // leaves the second at zero.
    for (int ch = 0; ch < numDestChannels; ++ch)
    {
        if (destChannels[ch] == nullptr)
            continue;

        auto* dest = reinterpret_cast<float*> (destChannels[ch]) + startOffsetInDestBuffer;

        if (ch < channels)
            std::memcpy (dest, pointers[ch], sizeof (float) * (size_t) numSamples);
        else
            std::memset (dest, 0, sizeof (float) * (size_t) numSamples);
    }

    return true;
}

} // namespace kobu
