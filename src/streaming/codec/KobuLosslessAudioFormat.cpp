/*
 * Creates the readers and writers of the codec and rejects whatever they could not handle. Each
 * reader is built first and then asked whether its header was valid, so most of the code settles
 * who owns the stream when the answer is no. Writers share one block table, which is allocated for
 * the first of them and zeroed again for each later one.
 */
#include "streaming/codec/KobuLosslessAudioFormat.h"

#include "streaming/codec/KobuLosslessAudioFormatReader.h"
#include "streaming/codec/KobuLosslessAudioFormatWriter.h"
#include "streaming/codec/MavoMemoryMappedAudioFormatReader.h"
#include "streaming/codec/StreamFormat.h"

namespace mavo
{

KobuLosslessAudioFormat::KobuLosslessAudioFormat()
    : juce::AudioFormat ("MAVO", juce::StringArray (".mavo", ".ch1", ".ch2", ".ch3", ".ch4", ".ch5"))
{
}

KobuLosslessAudioFormat::~KobuLosslessAudioFormat() = default;

bool KobuLosslessAudioFormat::canHandleFile (const juce::File& f)
{
    const auto extension = f.getFileExtension();

    if (extension == ".mavo")
        return true;

    // Monolith channel files: ".ch1" to ".ch5", and the split parts such as ".ch2b".
    return extension.contains ("ch");
}

juce::Array<int> KobuLosslessAudioFormat::getPossibleSampleRates()
{
    juce::Array<int> rates;

    for (auto rate : StreamFormat::storedRates)
        rates.add ((int) rate);

    return rates;
}

juce::Array<int> KobuLosslessAudioFormat::getPossibleBitDepths()
{
    return { 16 };
}

juce::StringArray KobuLosslessAudioFormat::getQualityOptions()
{
    return { "EncodeMode" };
}

// The reader owns the stream as soon as it is constructed, and its base class deletes input in its
// destructor. Setting input to null before the failed reader goes away is what leaves the stream
// with a caller who asked to keep it.
juce::AudioFormatReader* KobuLosslessAudioFormat::createReaderFor (juce::InputStream* sourceStream, bool deleteStreamIfOpeningFails)
{
    if (sourceStream == nullptr)
        return nullptr;

    auto reader = std::make_unique<KobuLosslessAudioFormatReader> (sourceStream);

    if (reader->isValid())
        return reader.release();

    if (! deleteStreamIfOpeningFails)
        reader->input = nullptr;

    return nullptr;
}

juce::MemoryMappedAudioFormatReader* KobuLosslessAudioFormat::createMemoryMappedReader (const juce::File& f)
{
    // A file that cannot be opened gives a null stream here, which the other overload answers with
    // null.
    return createMemoryMappedReader (f.createInputStream().release());
}

juce::MemoryMappedAudioFormatReader* KobuLosslessAudioFormat::createMemoryMappedReader (juce::FileInputStream* fin)
{
    if (fin == nullptr)
        return nullptr;

    // The stream is taken over at once, so it is deleted on every path out of this method, whether
    // or not a reader results.
    const std::unique_ptr<juce::FileInputStream> stream (fin);

    if (stream->failedToOpen() || stream->getTotalLength() >= maxMappedFileSize)
        return nullptr;

    const auto file = stream->getFile();
    // This temporary reader only parses the header. It would delete the stream that the unique_ptr
    // above already owns, so its input is cleared before the first return that follows.
    KobuLosslessAudioFormatReader details (stream.get());
    details.input = nullptr;

    if (! details.isValid())
        return nullptr;

    auto reader = std::make_unique<MavoMemoryMappedAudioFormatReader> (file, details, 0, details.lengthInSamples, 1);

    if (! reader->readHeaderFromFile())
        return nullptr;

    return reader.release();
}

// When null is returned the output stream has not been deleted and still belongs to the caller.
// The requested bit depth is ignored, as the writer always codes 16 bits.
juce::AudioFormatWriter* KobuLosslessAudioFormat::createWriterFor (juce::OutputStream* streamToWriteTo, double rate,
                                                                   unsigned int numberOfChannels, int /*bitsPerSample*/,
                                                                   const juce::StringPairArray& metadataValues, int /*qualityOptionIndex*/)
{
    // A rate that the stream does not store gets no writer: its code would name another rate,
    // and the samples would play at another pitch.
    if (streamToWriteTo == nullptr || numberOfChannels < 1 || numberOfChannels > 2 || ! StreamFormat::isStoredRate (rate))
        return nullptr;

    // Looked up for callers that pass it; the writer codes the same way whatever it says.
    juce::ignoreUnused (metadataValues.getValue ("EncodeMode", "Diff"));

    // The table takes 4 MiB (1,048,576 entries of 4 bytes), so it is allocated only once a writer
    // is wanted. Clearing it wipes the offsets of an earlier writer, which must have been flushed
    // by then because flush() copies them into its header.
    if (writerBlockTable == nullptr)
        writerBlockTable.calloc (StreamFormat::maxBlockCount);
    else
        writerBlockTable.clear (StreamFormat::maxBlockCount);

    return new KobuLosslessAudioFormatWriter (streamToWriteTo, rate, numberOfChannels,
                                              writerBlockTable.get(), StreamFormat::maxBlockCount);
}

} // namespace mavo
