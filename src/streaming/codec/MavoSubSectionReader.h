#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace mavo
{

class MavoMemoryMappedAudioFormatReader;
class MavoSampleBuffer;

/** Presents the stretch [startInSource, startInSource + length) of another reader (one sample of
    a monolith channel file) as a reader of its own. The source is not owned and must outlive
    the section. Reads past the section's end deliver silence for the missing samples.
*/
class MavoSubSectionReader : public juce::AudioFormatReader
{
public:
    /** A section of a memory-mapped mavo reader. */
    MavoSubSectionReader (MavoMemoryMappedAudioFormatReader* source, juce::int64 startInSource, juce::int64 length);

    /** A section of any other reader. */
    MavoSubSectionReader (juce::AudioFormatReader* source, juce::int64 startInSource, juce::int64 length);

    ~MavoSubSectionReader() override;

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override;

    /** A 16-bit read of a memory-mapped mavo section into the buffer's channels from destStart,
        with the normalisation ranges of what it read; false when the source cannot (another
        reader, float output), and the caller then reads through readSamples().
    */
    bool readIntoBuffer (MavoSampleBuffer& dest, int destStart, juce::int64 startSampleInFile, int numSamples);

    void readMaxLevels (juce::int64 startSample, juce::int64 numSamples,
                        juce::Range<float>* results, int numChannelsToRead) override;
    using juce::AudioFormatReader::readMaxLevels;

    juce::int64 getStartInSource() const noexcept          { return startInSource; }

private:
    juce::AudioFormatReader* getSource() const noexcept;

    MavoMemoryMappedAudioFormatReader* mappedSource = nullptr;
    juce::AudioFormatReader* plainSource = nullptr;
    juce::int64 startInSource = 0;
    juce::int64 length = 0;

    JUCE_DECLARE_NON_COPYABLE (MavoSubSectionReader)
};

} // namespace mavo
