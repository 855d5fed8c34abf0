/*
 * Encodes audio into a temporary stream and assembles the finished file in flush(). The header
 * comes first in the file but holds the block count and all block offsets, which are known only
 * when encoding is over, hence the detour. Both write methods feed the same encoder, which fills
 * the caller's block table as it goes. A successful flush() ends the writer's life: the temporary
 * data is dropped and later writes are refused.
 */
#include "streaming/codec/KobuLosslessAudioFormatWriter.h"

#include "streaming/codec/StreamFormat.h"

namespace mavo
{

using namespace StreamFormat;

// The table belongs to the caller and must stay valid until flush() has copied it into the header.
// A null table counts as one of capacity 0.
KobuLosslessAudioFormatWriter::KobuLosslessAudioFormatWriter (juce::OutputStream* output, double rate, unsigned int channels,
                                                              std::uint32_t* blockTable, std::uint32_t tableCapacity)
    : juce::AudioFormatWriter (output, "MAVO", rate, channels, 16),
      temporaryStream (std::make_unique<juce::MemoryOutputStream> (256)),
      blockOffsets (blockTable),
      blockTableCapacity (blockTable != nullptr ? std::min (tableCapacity, maxBlockCount) : 0)
{
    usesFloatingPointData = true;
    random.setSeedRandomly();
}

// The flush has to happen here, before the base class deletes the output. Its result is lost, so a
// caller who needs to know about a failure calls flush() beforehand.
KobuLosslessAudioFormatWriter::~KobuLosslessAudioFormatWriter()
{
    if (! flushed)
        flush();
}

bool KobuLosslessAudioFormatWriter::write (const int** samplesToWrite, int numSamples)
{
    // An empty write needs no sample pointers. Clearing flushed makes flush() go on to write a
    // header, so a stream without blocks can still be produced.
    if (numSamples == 0 && ! everFlushed && temporaryStream != nullptr && isStoredRate (sampleRate))
    {
        flushed = false;
        return true;
    }

    if (! canWrite (numSamples) || samplesToWrite == nullptr || samplesToWrite[0] == nullptr)
        return false;

    // The array ends with a null pointer; a third channel is refused rather than dropped.
    const bool stereo = samplesToWrite[1] != nullptr;

    // Reading entry 2 means that a stereo caller must pass three entries, the last one null.
    if (stereo && samplesToWrite[2] != nullptr)
        return false;

    flushed = false;

    // The int pointers carry floats, as usesFloatingPointData announces. The casts only satisfy
    // the AudioBuffer constructor, which refers to the caller's memory without copying it.
    float* channels[2] = { reinterpret_cast<float*> (const_cast<int*> (samplesToWrite[0])),
                           stereo ? reinterpret_cast<float*> (const_cast<int*> (samplesToWrite[1])) : nullptr };
    const juce::AudioBuffer<float> buffer (channels, stereo ? 2 : 1, numSamples);

    return encoder.encode (buffer, *temporaryStream, blockOffsets, blockTableCapacity);
}

// Hands 16-bit values to the encoder without a detour through float. All arguments are checked
// before any state changes, so a refused call leaves the writer as it was.
bool KobuLosslessAudioFormatWriter::writeInt16 (const std::int16_t* const* channels, int numChannelsToWrite, int numSamples)
{
    if (! canWrite (numSamples) || channels == nullptr || numChannelsToWrite < 1 || numChannelsToWrite != (int) numChannels)
        return false;

    for (int ch = 0; ch < numChannelsToWrite; ++ch)
        if (channels[ch] == nullptr)
            return false;

    flushed = false;
    return numSamples == 0 || encoder.encode (channels, numChannelsToWrite, numSamples, *temporaryStream, blockOffsets, blockTableCapacity);
}

bool KobuLosslessAudioFormatWriter::canWrite (int numSamples) const noexcept
{
    return ! everFlushed && temporaryStream != nullptr && numChannels <= 2 && numSamples >= 0 && isStoredRate (sampleRate);
}

// A rate that cannot be stored fails before anything else is looked at. A repeated call after
// success returns true without writing again, and after an encoder failure nothing reaches the
// output.
bool KobuLosslessAudioFormatWriter::flush()
{
    if (! isStoredRate (sampleRate))
        return false;

    if (flushed)
        return true;

    if (output == nullptr || temporaryStream == nullptr || encoder.hasFailed())
        return false;

    if (! writeHeader() || ! copyData())
        return false;

    output->flush();
    flushed = true;
    everFlushed = true;
    // The stream goes before the file: it may hold the temporary file open, and some systems
    // refuse to delete an open file.
    temporaryStream.reset();
    temporaryFile.reset();
    return true;
}

bool KobuLosslessAudioFormatWriter::writeHeader()
{
    const auto count = encoder.getBlockCount();

    // The fields take 1 + 4 + 1 + 1 + 4 = 11 bytes, followed by 4 bytes per block, so 3 blocks
    // give a header of 23 bytes. It is built in memory and leaves in a single write.
    juce::MemoryOutputStream header ((size_t) fixedHeaderSize + 4 * (size_t) count);
    header.writeByte ((char) writtenVersion);
    header.writeInt ((int) makeRandomCheckValue (random));
    header.writeByte (0);
    header.writeByte ((char) makeSampleDataByte (sampleRate, (int) numChannels, (int) bitsPerSample));
    header.writeInt ((int) count);

    for (std::uint32_t i = 0; i < count; ++i)
        header.writeInt ((int) blockOffsets[i]);

    return output->write (header.getData(), header.getDataSize());
}

bool KobuLosslessAudioFormatWriter::copyData()
{
    // A file stream still holds its last bytes in its buffer. They must be on disk before the file
    // is opened a second time for reading below.
    temporaryStream->flush();

    if (auto* memory = dynamic_cast<juce::MemoryOutputStream*> (temporaryStream.get()))
        return output->write (memory->getData(), memory->getDataSize());

    if (temporaryFile == nullptr)
        return false;

    juce::FileInputStream in (temporaryFile->getFile());

    if (in.failedToOpen())
        return false;

    // The -1 copies up to the end of the file; comparing with the file size catches a copy that
    // stopped early.
    const auto copied = output->writeFromInputStream (in, -1);
    return copied == temporaryFile->getFile().getSize();
}

// Call this before the first write. For a large amount the temporary stream is replaced by a file,
// and anything already encoded into the old one would be lost. Once a file is in use, or after
// flush(), the call does nothing.
void KobuLosslessAudioFormatWriter::preallocateMemory (juce::int64 numSamples, int numChannelsToWrite)
{
    auto* memory = dynamic_cast<juce::MemoryOutputStream*> (temporaryStream.get());

    if (memory == nullptr || numSamples < 0 || numChannelsToWrite < 0)
        return;

    const auto amount = numSamples * numChannelsToWrite;

    if (amount < temporaryFileThreshold)
    {
        // Reserves 4/3 bytes per sample instead of the raw 2: 300,000 stereo samples are 600,000
        // values and reserve 800,000 bytes. This is only a starting size, as the memory stream
        // grows when needed.
        memory->preallocate ((size_t) (amount * 4 / 3));
        return;
    }

    usesTemporaryFile = true;
    temporaryStream.reset();
    temporaryFile.reset();

    if (auto* fileOutput = dynamic_cast<juce::FileOutputStream*> (output))
        temporaryFile = std::make_unique<juce::TemporaryFile> (fileOutput->getFile(), juce::TemporaryFile::putNumbersInBrackets);
    else
        temporaryFile = std::make_unique<juce::TemporaryFile> (juce::File::getCurrentWorkingDirectory(), juce::TemporaryFile::putNumbersInBrackets);

    temporaryStream = std::make_unique<juce::FileOutputStream> (temporaryFile->getFile(), 16384);
}

} // namespace mavo
