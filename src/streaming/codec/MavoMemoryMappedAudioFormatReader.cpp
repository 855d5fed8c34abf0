/*
 * Serves samples from a memory-mapped file in one of two layouts, which the header decides. Legacy
 * files hold interleaved 16-bit frames, so their samples are copied straight from the mapping.
 * Other files are mapped in whole blocks, and the shared core decodes these through a memory
 * stream laid over the mapping. The header must be read first and a section mapped next, since
 * reads of samples fail until then.
 */
#include "streaming/codec/MavoMemoryMappedAudioFormatReader.h"

#include "streaming/codec/StreamFormat.h"

namespace mavo
{

using namespace StreamFormat;

MavoMemoryMappedAudioFormatReader::MavoMemoryMappedAudioFormatReader (const juce::File& f, const juce::AudioFormatReader& details,
                                                                      juce::int64 chunkStart, juce::int64 chunkLength, int frameBytes)
    : juce::MemoryMappedAudioFormatReader (f, details, chunkStart, chunkLength, frameBytes)
{
    core.sourceName = f.getFullPathName();
    core.decoder.version = 3;
}

MavoMemoryMappedAudioFormatReader::~MavoMemoryMappedAudioFormatReader()
{
    // The core points at the block stream, which reads the mapping's memory, so they are let go
    // from user to owner.
    core.input = nullptr;
    blockStream.reset();
    map.reset();
}

bool MavoMemoryMappedAudioFormatReader::readHeaderFromFile()
{
    juce::FileInputStream in (file);

    if (in.failedToOpen())
    {
        core.header.valid = false;
        core.header.error = "the file can't be opened";
        return false;
    }

    core.readHeader (in);
    core.seekFromHeaderEnd = true;
    legacy = core.header.valid && core.header.legacy;

    if (legacy)
    {
        const int channels = core.header.getNumChannels();
        // A frame holds two bytes per channel and the frames start at byte 1, so stereo sample 10
        // lies at byte 1 + 10 * 4 = 41.
        bytesPerFrame = 2 * channels;
        dataChunkStart = 1;
        dataLength = file.getSize() - 1;
    }

    return core.header.valid;
}

void MavoMemoryMappedAudioFormatReader::setFloatOutput (bool shouldDeliverFloats) noexcept
{
    // Both flags must agree: callers use the second to tell whether the int pointers they passed
    // now hold floats.
    core.floatOutput = shouldDeliverFloats;
    usesFloatingPointData = shouldDeliverFloats;
}

void MavoMemoryMappedAudioFormatReader::getSample (juce::int64, float* result) const noexcept
{
    if (result != nullptr)
        for (unsigned int ch = 0; ch < juce::jmax (1u, numChannels); ++ch)
            result[ch] = 0.0f;
}

bool MavoMemoryMappedAudioFormatReader::mapSectionOfFile (juce::Range<juce::int64> samplesToMap)
{
    if (! core.header.valid)
        return false;

    if (legacy)
    {
        dataChunkStart = 1;
        dataLength = file.getSize() - 1;
        return juce::MemoryMappedAudioFormatReader::mapSectionOfFile (samplesToMap);
    }

    const auto& header = core.header;
    const auto fileSize = file.getSize();
    const auto headerSize = (juce::int64) header.headerSize;

    // Block offsets count from the end of the header, so the header's size is added to get a file
    // position.
    dataChunkStart = header.blockCount > 0 ? header.getBlockOffset (0) + headerSize : 0;
    dataLength = fileSize - dataChunkStart;

    // A negative start becomes 0, and an end before the start gives an empty range, which still
    // maps the block it falls in.
    const auto a = juce::jmax ((juce::int64) 0, samplesToMap.getStart());
    const auto b = juce::jmax (a, samplesToMap.getEnd());
    const auto firstBlock = a / samplesPerBlock;

    if (firstBlock >= (juce::int64) header.blockCount)
        return false;

    const auto startPosition = header.getBlockOffset (firstBlock) + headerSize;
    // With 4096-sample blocks, a request for 5000 to 9000 starts in block 1 and stops before block
    // 9000 / 4096 + 1 = 3, so blocks 1 and 2 are mapped whole.
    const auto blockAfterEnd = b / samplesPerBlock + 1;
    const auto endPosition = (b >= lengthInSamples || blockAfterEnd >= (juce::int64) header.blockCount)
                                 ? fileSize
                                 : header.getBlockOffset (blockAfterEnd) + headerSize;

    // From here on the old section is gone: if the new mapping fails, block reads return false
    // until another call succeeds.
    core.input = nullptr;
    blockStream.reset();
    map.reset();

    if (endPosition <= startPosition)
        return false;

    map = std::make_unique<juce::MemoryMappedFile> (file, juce::Range<juce::int64> (startPosition, endPosition),
                                                    juce::MemoryMappedFile::readOnly);

    // The system may start a mapping earlier than asked, to meet its alignment; only a later start
    // is refused.
    if (map->getData() == nullptr || map->getSize() == 0 || map->getRange().getStart() > startPosition)
    {
        map.reset();
        return false;
    }

    const auto lastBlock = juce::jmin ((juce::int64) header.blockCount, blockAfterEnd) ;
    mappedSection = { firstBlock * samplesPerBlock,
                      juce::jmax (firstBlock * samplesPerBlock, juce::jmin (lastBlock * samplesPerBlock, lengthInSamples)) };

    // Skips the bytes added by alignment: a start at 10000 mapped from 8192 skips 1808. The stream
    // doesn't copy the data, so the map must outlive it.
    const auto skipInMap = (size_t) (startPosition - map->getRange().getStart());
    blockStream = std::make_unique<juce::MemoryInputStream> (juce::addBytesToPointer (map->getData(), skipInMap),
                                                             map->getSize() - skipInMap, false);

    core.input = blockStream.get();
    core.seekFromHeaderEnd = false;
    // Byte 0 of the stream is the first byte of firstBlock, so the base offset and the decoder's
    // position must both name that block.
    core.mappedBase = header.getBlockOffset (firstBlock);
    core.decoder.streamPosition = firstBlock * samplesPerBlock;
    return true;
}

bool MavoMemoryMappedAudioFormatReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                                     juce::int64 startSampleInFile, int numSamples)
{
    if (legacy)
        return readLegacy (destChannels, numDestChannels, startOffsetInDestBuffer, startSampleInFile, numSamples);

    if (blockStream == nullptr)
        return false;

    core.read (reinterpret_cast<void* const*> (destChannels), numDestChannels, startOffsetInDestBuffer,
               startSampleInFile, numSamples);
    return true;
}

bool MavoMemoryMappedAudioFormatReader::readIntoBuffer (MavoSampleBuffer& dest, int destStart, juce::int64 startSampleInFile, int numSamples)
{
    // Only integer output is served here; a refusal leaves the destination untouched.
    if (dest.isFloatingPoint() || core.floatOutput)
        return false;

    if (legacy)
    {
        // The old format stores no normalisation: its values are all there is.
        int* channels[2] = { reinterpret_cast<int*> (dest.getChannel (0).getData()),
                             dest.getNumChannels() > 1 ? reinterpret_cast<int*> (dest.getChannel (1).getData()) : nullptr };
        // A mono destination is passed as one channel, so the null second pointer is never used.
        return readLegacy (channels, channels[1] != nullptr ? 2 : 1, destStart, startSampleInFile, numSamples);
    }

    if (blockStream == nullptr)
        return false;

    core.read (dest, destStart, startSampleInFile, numSamples);
    return true;
}

bool MavoMemoryMappedAudioFormatReader::readLegacy (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                                     juce::int64 startSampleInFile, int numSamples)
{
    const bool floats = core.floatOutput;

    if (destChannels != nullptr && startSampleInFile + numSamples > lengthInSamples)
    {
        // The whole span is cleared before the count shrinks: with 1000 samples in the file, 200
        // from 900 gives 100 copied samples, then 100 of silence.
        for (int ch = 0; ch < numDestChannels; ++ch)
            clearSamples (destChannels[ch], startOffsetInDestBuffer, numSamples, floats);

        numSamples = (int) juce::jmax ((juce::int64) 0, lengthInSamples - startSampleInFile);
    }

    if (numSamples <= 0 || destChannels == nullptr)
        return true;

    if (map == nullptr || startSampleInFile < 0
        || ! mappedSection.contains (juce::Range<juce::int64> (startSampleInFile, startSampleInFile + numSamples)))
        return false;

    // The mapping must really hold the bytes: a file cut after the header was measured is refused.
    const auto firstByte = sampleToFilePos (startSampleInFile);
    const auto endByte = sampleToFilePos (startSampleInFile + numSamples);

    if (firstByte < map->getRange().getStart() || endByte > map->getRange().getEnd())
        return false;

    const int channels = (int) numChannels;
    const auto* frames = static_cast<const std::uint8_t*> (sampleToPointer (startSampleInFile));

    // Channels are two bytes apart within a frame: in stereo the first takes bytes 0, 4, 8 and the
    // second 2, 6, 10. Destination channels the file lacks become silence.
    for (int ch = 0; ch < numDestChannels; ++ch)
    {
        if (ch < channels)
            copyLegacySamples (destChannels[ch], startOffsetInDestBuffer, frames + ch * 2, bytesPerFrame, numSamples, floats);
        else
            clearSamples (destChannels[ch], startOffsetInDestBuffer, numSamples, floats);
    }

    return true;
}

} // namespace mavo
