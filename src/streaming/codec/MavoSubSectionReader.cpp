/*
 * Presents a range of another reader as a reader of its own, with positions starting at 0. The
 * constructor clamps the range to the source, and each read shifts its position by startInSource
 * before forwarding it. The source is held either as a plain reader or as a memory-mapped mavo
 * reader; only the latter can fill a MavoSampleBuffer directly.
 */
#include "streaming/codec/MavoSubSectionReader.h"

#include "streaming/codec/MavoMemoryMappedAudioFormatReader.h"

#include <cstring>

namespace mavo
{

namespace
{
    // Runs in the initialiser list, before the constructor body can test the source, so it has to
    // accept null itself.
    juce::String subSectionFormatName (const juce::AudioFormatReader* source)
    {
        return source != nullptr ? source->getFormatName() : juce::String ("MAVO");
    }
} // namespace

MavoSubSectionReader::MavoSubSectionReader (MavoMemoryMappedAudioFormatReader* source, juce::int64 start, juce::int64 requestedLength)
    : MavoSubSectionReader (static_cast<juce::AudioFormatReader*> (source), start, requestedLength)
{
    // The delegated constructor stored the pointer as a plain source; moving it leaves just one of
    // the two set, and mappedSource enables the 16-bit paths.
    plainSource = nullptr;
    mappedSource = source;
}

MavoSubSectionReader::MavoSubSectionReader (juce::AudioFormatReader* source, juce::int64 start, juce::int64 requestedLength)
    : juce::AudioFormatReader (nullptr, subSectionFormatName (source)),
      plainSource (source),
      startInSource (juce::jmax ((juce::int64) 0, start))
{
    if (source == nullptr)
        return;

    sampleRate = source->sampleRate;
    bitsPerSample = source->bitsPerSample;
    numChannels = source->numChannels;
    usesFloatingPointData = source->usesFloatingPointData;

    // Start 900 and a requested 300 in a source of 1000 samples give a length of 100; a start past
    // the source's end gives 0.
    length = juce::jmin (juce::jmax ((juce::int64) 0, requestedLength),
                         juce::jmax ((juce::int64) 0, source->lengthInSamples - startInSource));
    lengthInSamples = length;
}

MavoSubSectionReader::~MavoSubSectionReader() = default;

juce::AudioFormatReader* MavoSubSectionReader::getSource() const noexcept
{
    return mappedSource != nullptr ? static_cast<juce::AudioFormatReader*> (mappedSource) : plainSource;
}

bool MavoSubSectionReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                        juce::int64 startSampleInFile, int numSamples)
{
    auto* source = getSource();

    // Clears the whole requested range, then shortens the read so that the source overwrites only
    // the part inside the section. With length 100, a read of 20 from 90 clears 20 samples and
    // fetches 10.
    if (destChannels != nullptr && startSampleInFile + numSamples > length)
    {
        // A memory-mapped mavo source may deliver 16-bit values; every other reader fills
        // 32-bit samples.
        const bool sixteenBit = mappedSource != nullptr && ! mappedSource->getCore().floatOutput;

        // The sample width sets both the byte offset and the byte count, so a wrong choice would
        // clear the wrong part of the destination.
        for (int ch = 0; ch < numDestChannels; ++ch)
            if (destChannels[ch] != nullptr && numSamples > 0)
                std::memset (reinterpret_cast<char*> (destChannels[ch]) + (sixteenBit ? 2 : 4) * startOffsetInDestBuffer,
                             0, (size_t) (sixteenBit ? 2 : 4) * (size_t) numSamples);

        numSamples = (int) juce::jmax ((juce::int64) 0, length - startSampleInFile);
    }

    if (numSamples <= 0 || source == nullptr || startSampleInFile < 0)
        return true;

    return source->readSamples (destChannels, numDestChannels, startOffsetInDestBuffer,
                                startSampleInFile + startInSource, numSamples);
}

bool MavoSubSectionReader::readIntoBuffer (MavoSampleBuffer& dest, int destStart, juce::int64 startSampleInFile, int numSamples)
{
    // False means that this path does not apply and dest is untouched: it needs a mapped source
    // without float output and an integer buffer.
    if (mappedSource == nullptr || mappedSource->getCore().floatOutput || dest.isFloatingPoint())
        return false;

    // Past the section's end stays as the caller left it (silence).
    numSamples = (int) juce::jmin ((juce::int64) numSamples, length - startSampleInFile);

    if (numSamples <= 0 || startSampleInFile < 0)
        return true;

    return mappedSource->readIntoBuffer (dest, destStart, startSampleInFile + startInSource, numSamples);
}

void MavoSubSectionReader::readMaxLevels (juce::int64 startSample, juce::int64 numSamples,
                                          juce::Range<float>* results, int numChannelsToRead)
{
    startSample = juce::jmax ((juce::int64) 0, startSample);
    // Levels cover only samples inside the section: with length 100, 20 samples from 90 become 10,
    // and a start past the end asks the source for 0.
    numSamples = juce::jmax ((juce::int64) 0, juce::jmin (numSamples, length - startSample));

    if (auto* source = getSource())
        source->readMaxLevels (startSample + startInSource, numSamples, results, numChannelsToRead);
}

} // namespace mavo
