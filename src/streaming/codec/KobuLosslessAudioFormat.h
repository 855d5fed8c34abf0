#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>

namespace mavo
{

/** The audio format through which the system meets the mavo codec: ".mavo" sample files and
    the monolith channel files ".ch1" to ".ch5".

    It creates plain readers, memory-mapped readers and writers. Every writer it creates fills
    the format's one block table (1,048,576 entries), so a format object serves one writer at a
    time and must outlive it. Writers are made for one or two channels at the four rates a
    stream stores (getPossibleSampleRates(): 44100, 48000, 88200 and 96000 Hz); for any other
    rate createWriterFor() gives none, since the stream would label the samples with another
    rate. Readers of streams whose header is invalid are not created (null, as every JUCE
    format answers a stream it cannot read), and neither are memory-mapped readers of files of
    2 GiB or more, whose positions the format cannot address.
*/
class KobuLosslessAudioFormat : public juce::AudioFormat
{
public:
    KobuLosslessAudioFormat();
    ~KobuLosslessAudioFormat() override;

    bool canHandleFile (const juce::File& fileToTest) override;
    juce::Array<int> getPossibleSampleRates() override;
    juce::Array<int> getPossibleBitDepths() override;
    bool canDoStereo() override     { return true; }
    bool canDoMono() override       { return true; }
    bool isCompressed() override    { return true; }
    juce::StringArray getQualityOptions() override;

    juce::AudioFormatReader* createReaderFor (juce::InputStream* sourceStream, bool deleteStreamIfOpeningFails) override;
    juce::MemoryMappedAudioFormatReader* createMemoryMappedReader (const juce::File& file) override;
    juce::MemoryMappedAudioFormatReader* createMemoryMappedReader (juce::FileInputStream* fin) override;

    juce::AudioFormatWriter* createWriterFor (juce::OutputStream* streamToWriteTo, double sampleRateToUse,
                                              unsigned int numberOfChannels, int bitsPerSample,
                                              const juce::StringPairArray& metadataValues, int qualityOptionIndex) override;
    using juce::AudioFormat::createWriterFor;

    /** Channel files must stay below this size: positions inside them are 32-bit. */
    static constexpr juce::int64 maxMappedFileSize = (juce::int64) 1 << 31;

private:
    juce::HeapBlock<std::uint32_t> writerBlockTable;

    JUCE_DECLARE_NON_COPYABLE (KobuLosslessAudioFormat)
};

} // namespace mavo
