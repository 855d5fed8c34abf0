#pragma once

#include "streaming/codec/MavoReaderCore.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace mavo
{

/** Reads a mavo file through a memory mapping of whole blocks.

    Created unmapped by KobuLosslessAudioFormat::createMemoryMappedReader(); reads succeed once
    mapSectionOfFile() has mapped the blocks that hold the wanted samples. Block-coded files
    decode from the mapped bytes (no copy) through the reader core, where block k lies at its
    table entry minus the entry of the first mapped block; legacy files convert their raw
    samples straight from the mapping.

    Positions inside a channel file are 32-bit in the format, so the format refuses files of
    2 GiB or more. A read outside the mapped blocks, or of a damaged block, delivers silence
    and leaves an error that names the file and the block (getLastError()).
*/
class MavoMemoryMappedAudioFormatReader : public juce::MemoryMappedAudioFormatReader
{
public:
    MavoMemoryMappedAudioFormatReader (const juce::File& file, const juce::AudioFormatReader& details,
                                       juce::int64 dataChunkStart, juce::int64 dataChunkLength, int bytesPerFrame);
    ~MavoMemoryMappedAudioFormatReader() override;

    /** Reads the header from the file; false when it is invalid. */
    bool readHeaderFromFile();

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override;

    bool mapSectionOfFile (juce::Range<juce::int64> samplesToMap) override;

    /** With 16-bit output: reads into the buffer's channels from destStart, together with the
        normalisation ranges of what it read (readSamples() delivers the stored values alone).
    */
    bool readIntoBuffer (MavoSampleBuffer& dest, int destStart, juce::int64 startSampleInFile, int numSamples);

    /** Mapped mavo data cannot answer single samples without decoding: writes zeros. */
    void getSample (juce::int64 sampleIndex, float* result) const noexcept override;

    /** Delivers 16-bit samples into the callers' memory instead of floats. */
    void setFloatOutput (bool shouldDeliverFloats) noexcept;

    MavoReaderCore& getCore() noexcept                      { return core; }
    const juce::String& getLastError() const noexcept       { return core.getLastError(); }
    bool isLegacy() const noexcept                          { return legacy; }

private:
    bool readLegacy (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                     juce::int64 startSampleInFile, int numSamples);

    std::unique_ptr<juce::MemoryInputStream> blockStream;
    MavoReaderCore core;
    bool legacy = false;

    JUCE_DECLARE_NON_COPYABLE (MavoMemoryMappedAudioFormatReader)
};

} // namespace mavo
