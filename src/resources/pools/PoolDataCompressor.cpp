/*
 * Converts pool entries to their stored bytes and back, with one write() and one create() for each
 * data type. Sample maps become compressed trees, images a PNG or the bytes of their source file,
 * audio FLAC, MIDI a standard MIDI file and texts null-terminated UTF-8. Each write() must produce
 * what its create() accepts, so the two change together. Each create() takes the stream into a
 * smart pointer before anything else, so that every early return deletes it.
 */
#include "resources/pools/PoolBase.h"

#include "resources/images/ImageDecoder.h"
#include "resources/pools/SampleMapDictionary.h"
#include "update/ValueTreeStreamValidator.h"
#include "resources/zstd/ExpandedTreeCache.h"
#include "resources/zstd/ZCompressor.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace kobu
{

namespace PoolDataCompression
{
    using SampleMapCompressor = zstd::ZCompressor<SampleMapDictionaryProvider>;

    /** The one decompressor of sample maps in the process, with its dictionary prepared once.
        Its contexts are shared, so reads take turns.
    */
    struct SharedSampleMapDecompressor
    {
        // Built by the first call; the language guarantees that threads arriving together still
        // get a single instance.
        static SharedSampleMapDecompressor& getInstance()
        {
            static SharedSampleMapDecompressor instance;
            return instance;
        }

        juce::CriticalSection lock;
        SampleMapCompressor compressor;
    };
} // namespace PoolDataCompression

//==============================================================================
void PoolBase::DataProvider::Compressor::write (juce::OutputStream& output, const juce::ValueTree& data, const juce::File&) const
{
    // A compressor of its own for each call, so writing neither takes nor waits for the lock of
    // the shared decompressor.
    PoolDataCompression::SampleMapCompressor compressor;
    juce::MemoryBlock block;

    // A tree that fails to compress writes nothing, which leaves the entry without bytes.
    if (compressor.compress (data, block).wasOk())
        output.write (block.getData(), block.getSize());
}

void PoolBase::DataProvider::Compressor::write (juce::OutputStream& output, const juce::Image& data, const juce::File& source) const
{
    // Stays -1 unless the source file exists and decodes, which makes the comparison below choose
    // the PNG.
    juce::int64 sourceSize = -1;

    juce::Image sourceImage;

    // The decoded picture is not used: decoding only proves that the file can be read back. The
    // limits are the ones create() applies, so a file that would be refused on loading is not
    // stored.
    if (source.existsAsFile()
        && ImageDecoder::decodeFile (source, sourceImage, ImageDecoder::poolMaxBytes, ImageDecoder::defaultMaxPixels).wasOk())
        sourceSize = source.getSize();

    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (data, png);

    // The smaller form wins, and a tie goes to the PNG. With a PNG of 55000 bytes, a source JPEG
    // of 40000 bytes is copied unchanged, while one of 60000 bytes is replaced by the PNG.
    if (sourceSize >= 0 && sourceSize < (juce::int64) png.getDataSize())
    {
        juce::FileInputStream fis (source);

        // A file that can no longer be opened falls through to the PNG, so the entry still gets
        // its bytes.
        if (fis.openedOk())
        {
            output.writeFromInputStream (fis, sourceSize);
            return;
        }
    }

    output.write (png.getData(), png.getDataSize());
}

void PoolBase::DataProvider::Compressor::write (juce::OutputStream& output, const juce::AudioSampleBuffer& data, const juce::File&) const
{
    juce::MemoryBlock block;
    auto* blockStream = new juce::MemoryOutputStream (block, false);

    juce::FlacAudioFormat flac;
    // The buffer knows no sample rate, so a fixed one goes into the header; create() takes only
    // the samples and ignores it. Samples are stored as 24-bit integers, so values beyond full
    // scale are clipped.
    std::unique_ptr<juce::AudioFormatWriter> writer (flac.createWriterFor (blockStream, 44100.0,
                                                                           (unsigned int) data.getNumChannels(),
                                                                           24, {}, 9));

    if (writer == nullptr)
    {
        // A refused writer leaves the stream with the caller.
        delete blockStream;
        return;
    }

    writer->writeFromAudioSampleBuffer (data, 0, data.getNumSamples());
    // Must happen before the block is read: deleting the writer finishes the FLAC data and deletes
    // the stream, which trims the block to the bytes really written.
    writer.reset();

    output.write (block.getData(), block.getSize());
}

void PoolBase::DataProvider::Compressor::write (juce::OutputStream& output, const SharedFileReference<juce::MidiFile>& data, const juce::File&) const
{
    // Type 1 keeps the tracks of the MIDI file separate.
    data.getData().writeTo (output, 1);
}

void PoolBase::DataProvider::Compressor::write (juce::OutputStream& output, const SharedFileReference<juce::String>& data, const juce::File&) const
{
    // Writes UTF-8 with a closing null, the mark at which create() stops.
    output.writeString (data.getData());
}

//==============================================================================
void PoolBase::DataProvider::Compressor::create (juce::MemoryInputStream* input, juce::ValueTree* data) const
{
    std::unique_ptr<juce::MemoryInputStream> stream (input);

    if (stream == nullptr || data == nullptr)
        return;

    juce::MemoryBlock compressed;
    stream->readIntoMemoryBlock (compressed);

    // Every instance loads the same sample maps out of the same pools: a map read before is
    // copied rather than expanded and read again. Bytes that do not expand leave the tree as
    // it was.
    bool expanded = true;

    // The cache runs the function only for bytes it does not hold yet. That is why expanded starts
    // as true: for a map that is already cached nothing sets it.
    auto tree = ExpandedTreeCache::getInstance().getCopy ("sampleMap", compressed, [&expanded] (const juce::MemoryBlock& bytes)
    {
        juce::MemoryBlock content;

        {
            auto& shared = PoolDataCompression::SharedSampleMapDecompressor::getInstance();
            // The lock covers only the expansion, which uses the shared contexts. The tree is read
            // from the local content block, so other threads need not wait for that.
            const juce::ScopedLock sl (shared.lock);
            expanded = shared.compressor.expand (bytes, content).wasOk();
        }

        return expanded ? ValueTreeStreamValidator::readSafely (content.getData(), content.getSize())
                        : juce::ValueTree();
    });

    if (expanded)
        *data = tree;
}

void PoolBase::DataProvider::Compressor::create (juce::MemoryInputStream* input, juce::Image* data) const
{
    std::unique_ptr<juce::MemoryInputStream> stream (input);

    if (stream == nullptr || data == nullptr)
        return;

    // Bytes that no image format understands leave the target as it was; a damaged image of a
    // known format leaves it empty (the decoder never crashes on it).
    const auto start = stream->getPosition();
    juce::uint8 header[8] = {};
    const auto numHeaderBytes = stream->read (header, (int) sizeof (header));
    // The test above consumed up to 8 bytes; the decoder has to start at the first one again.
    stream->setPosition (start);

    // Only the bytes really read count: a stream of 3 bytes is tested with 3, not with the zeros
    // that fill the rest of the header, and a negative read count becomes 0.
    if (! ImageDecoder::isKnownFormat (header, (size_t) juce::jmax (0, numHeaderBytes)))
        return;

    ImageDecoder::decodeStream (*stream, *data, ImageDecoder::poolMaxBytes, ImageDecoder::defaultMaxPixels);
}

void PoolBase::DataProvider::Compressor::create (juce::MemoryInputStream* input, juce::AudioSampleBuffer* data) const
{
    std::unique_ptr<juce::MemoryInputStream> stream (input);

    if (stream == nullptr || data == nullptr)
        return;

    // The length comes from the stream's header. Only a 32-bit count is read, and never more
    // than the stream could hold: a FLAC frame of a few bytes carries at most 65535 samples.
    const auto maxNumSamples = juce::jmin ((juce::int64) std::numeric_limits<int>::max(),
                                           (stream->getTotalLength() + 1024) * 8192);

    juce::FlacAudioFormat flac;
    // Passes the stream on for good: the reader owns it, and the true makes the format delete it
    // when no reader can be made. The limit is computed earlier because stream is null from here
    // on.
    std::unique_ptr<juce::AudioFormatReader> reader (flac.createReaderFor (stream.release(), true));

    if (reader == nullptr)
        return;

    // Checked before the buffer is allocated, since a short stream can declare any length. A
    // stream of 1000 bytes may declare up to (1000 + 1024) * 8192 = 16580608 samples; from 261120
    // bytes on, the largest int is the limit. It also makes the cast to int below lossless.
    if (reader->lengthInSamples < 0 || reader->lengthInSamples > maxNumSamples)
        return;

    const auto numSamples = (int) reader->lengthInSamples;
    // Decoded into a local buffer, so the target keeps its samples on every return above and is
    // replaced in one step.
    juce::AudioSampleBuffer buffer ((int) reader->numChannels, numSamples);
    reader->read (&buffer, 0, numSamples, 0, true, true);
    *data = std::move (buffer);
}

void PoolBase::DataProvider::Compressor::create (juce::MemoryInputStream* input, SharedFileReference<juce::MidiFile>* data) const
{
    std::unique_ptr<juce::MemoryInputStream> stream (input);

    if (stream == nullptr || data == nullptr)
        return;

    data->getData().readFrom (*stream);
}

void PoolBase::DataProvider::Compressor::create (juce::MemoryInputStream* input, SharedFileReference<juce::String>* data) const
{
    std::unique_ptr<juce::MemoryInputStream> stream (input);

    if (stream == nullptr || data == nullptr)
        return;

    juce::MemoryBlock bytes;
    stream->readIntoMemoryBlock (bytes);

    auto* text = static_cast<const char*> (bytes.getData());
    size_t length = 0;

    // Ends at the first null or at the end of the block, so text without a terminator is taken
    // whole: the bytes "abc" give length 3 with or without a null after them. The size is tested
    // first, so an empty block is never read.
    while (length < bytes.getSize() && text[length] != 0)
        ++length;

    data->getData() = juce::String::fromUTF8 (text, (int) length);
}

} // namespace kobu
