// Audio files: writing a buffer or buffers as a file, loading a file and reading its metadata.

#include "scripting/objects/ScriptFile.h"

#include "scripting/processors/VariantBuffer.h"
#include "update/FileReplacement.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace kobu::ScriptingObjects
{

// Audio files

namespace
{
    /** The sample frames of one read or write at most (a gigabyte of floats): a damaged header
        that claims more gives an error instead of an allocation that cannot be made.
    */
    constexpr juce::int64 maxAudioFloats = (juce::int64) 1 << 28;

    void registerBasicAudioFormats (juce::AudioFormatManager& manager)
    {
        manager.registerBasicFormats();
    }

    /** Whether what a reader's header claims can be true: JUCE's readers take a damaged
        header's channel count and length as they come (an AIFF count of 65535 reads as
        4294967295 channels, a length can be negative).
    */
    bool hasPlausibleShape (const juce::AudioFormatReader& reader) noexcept
    {
        return reader.numChannels >= 1 && reader.numChannels <= 1024 && reader.lengthInSamples >= 0
                 && std::isfinite (reader.sampleRate) && reader.sampleRate > 0.0;
    }

    /** A value that is not a normal finite float (an infinity, NaN or a denormal) is 0. */
    float toWritableSample (const juce::var& v) noexcept
    {
        const auto x = (float) (double) v;
        return std::isnormal (x) ? x : 0.0f;
    }
} // namespace

bool ScriptFile::writeAudioFile (const juce::var& data, double sampleRate, int bitDepth) const
{
    if (f.isDirectory())
    {
        reportScriptError ("Can't write audio data to a directory target");
        return false;
    }

    // The shape: a Buffer, an array of numbers (one channel each), or an array of Buffers or
    // arrays of one length (one channel per element).
    juce::Array<juce::var> channelValues;

    if (juce::VariantBuffer::isBuffer (data))
    {
        channelValues.add (data);
    }
    else if (auto* list = data.getArray(); list != nullptr && ! list->isEmpty())
    {
        const auto& first = list->getReference (0);

        if (juce::VariantBuffer::isBuffer (first) || first.isArray())
            channelValues = *list;
        else
            channelValues.add (data);
    }

    const auto lengthOf = [] (const juce::var& channel) -> int
    {
        if (auto* b = juce::VariantBuffer::fromVar (channel))
            return b->size();

        if (auto* a = channel.getArray())
            return a->size();

        return -1;
    };

    int numSamples = channelValues.isEmpty() ? -1 : lengthOf (channelValues.getReference (0));

    for (int c = 1; c < channelValues.size() && numSamples >= 0; ++c)
    {
        if (const auto length = lengthOf (channelValues.getReference (c)); length != numSamples)
        {
            if (length >= 0)
            {
                reportScriptError ("Size mismatch at channel " + juce::String (c));
                return false;
            }

            numSamples = -1;
        }
    }

    if (numSamples < 0 || (juce::int64) numSamples * channelValues.size() > maxAudioFloats)
    {
        reportScriptError ("Incompatible data");
        return false;
    }

    juce::AudioFormatManager formats;
    registerBasicAudioFormats (formats);
    auto* format = formats.findFormatForFileExtension (f.getFileExtension());

    if (format == nullptr)
    {
        reportScriptError ("Can't find audio format for file extension " + f.getFileExtension());
        return false;
    }

    // A rate the formats would store as garbage is refused before a writer is asked for.
    if (! std::isfinite (sampleRate) || sampleRate <= 0.0 || sampleRate > 10000000.0)
        return false;

    const int numChannels = channelValues.size();
    juce::HeapBlock<const float*> pointers ((size_t) numChannels);
    juce::AudioBuffer<float> copies;

    for (int c = 0; c < numChannels; ++c)
    {
        const auto& channel = channelValues.getReference (c);

        if (auto* b = juce::VariantBuffer::fromVar (channel))
        {
            pointers[c] = b->getReadPointer();
            continue;
        }

        if (copies.getNumChannels() == 0)
            copies.setSize (numChannels, juce::jmax (1, numSamples));

        auto* dest = copies.getWritePointer (c);
        const auto* values = channel.getArray();

        for (int i = 0; i < numSamples; ++i)
            dest[i] = toWritableSample (values->getReference (i));

        pointers[c] = dest;
    }

    // Everything goes into a hidden sibling that replaces the target only after a good write,
    // so that a writer that cannot be made (or a failed write) leaves the old file as it was.
    FileReplacement temp (f, FileReplacement::productOptions());
    bool written = false;

    if (temp.begin().failed())
        return false;

    {
        auto stream = std::make_unique<juce::FileOutputStream> (temp.getTemporary(), 16384);

        if (! stream->openedOk())
            return false;

        std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels,
                                                                                  bitDepth, {}, 9));

        if (writer == nullptr)
            return false;

        stream.release();   // the writer owns it now

        // A zero-length buffer gives no pointer; the writer then writes nothing.
        written = numSamples == 0 || writer->writeFromFloatArrays (pointers.get(), numChannels, numSamples);
    }

    return written && temp.commit().wasOk();
}

juce::var ScriptFile::loadAsAudioFile() const
{
    if (! f.existsAsFile())
        throw juce::String ("File " + f.getFullPathName() + " does not exist");

    juce::MemoryBlock bytes;

    if (! f.loadFileAsData (bytes))
        throw juce::String ("File " + f.getFileName() + " can not be opened");

    juce::AudioFormatManager formats;
    registerBasicAudioFormats (formats);

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::make_unique<juce::MemoryInputStream> (bytes, false)));

    if (reader == nullptr)
        throw juce::String ("File " + f.getFileName() + " can not be opened");

    // A header that claims what cannot be, or more than can be held, is damaged (or too big
    // to load here).
    if (! hasPlausibleShape (*reader) || reader->lengthInSamples * (juce::int64) reader->numChannels > maxAudioFloats)
        throw juce::String ("File " + f.getFileName() + " can not be opened");

    const auto numChannels = (int) reader->numChannels;
    const auto length = reader->lengthInSamples;

    if (length == 0)
        reportScriptError ("No valid audio file");

    juce::Array<juce::var> channels;
    juce::HeapBlock<int*> destinations ((size_t) juce::jmax (1, numChannels));

    for (int c = 0; c < numChannels; ++c)
    {
        auto* b = new juce::VariantBuffer ((int) length);
        channels.add (juce::var (b));
        destinations[c] = reinterpret_cast<int*> (b->getWritePointer());
    }

    if (numChannels > 0 && length > 0)
    {

        // Reading straight into the buffers; a reader of integer samples is converted after.
        reader->read (destinations.get(), numChannels, 0, (int) length, true);

        if (! reader->usesFloatingPointData)
            for (int c = 0; c < numChannels; ++c)
                juce::FloatVectorOperations::convertFixedToFloat (reinterpret_cast<float*> (destinations[c]), destinations[c],
                                                                  1.0f / (float) 0x7fffffff, (int) length);

        // Whatever the file holds, no NaN or infinity reaches the script.
        for (int c = 0; c < numChannels; ++c)
        {
            auto* d = reinterpret_cast<float*> (destinations[c]);

            for (juce::int64 i = 0; i < length; ++i)
                if (! std::isfinite (d[i]))
                    d[i] = 0.0f;
        }
    }

    if (numChannels == 1)
        return channels.getReference (0);

    return juce::var (channels);
}

juce::var ScriptFile::loadAudioMetadata (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};

    auto input = std::make_unique<juce::FileInputStream> (file);

    if (! input->openedOk())
        return {};

    // Every format is asked for the data in turn, as the load asks them: the file's extension
    // decides nothing, so a file that loads is also described.
    juce::AudioFormatManager formats;
    registerBasicAudioFormats (formats);
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::move (input)));

    if (reader == nullptr || ! hasPlausibleShape (*reader))
        return {};

    auto* o = new juce::DynamicObject();
    juce::var result (o);
    o->setProperty ("SampleRate", reader->sampleRate);
    o->setProperty ("NumChannels", (juce::int64) reader->numChannels);
    o->setProperty ("NumSamples", (juce::int64) reader->lengthInSamples);
    o->setProperty ("BitDepth", (juce::int64) reader->bitsPerSample);
    o->setProperty ("Format", reader->getFormatName());
    o->setProperty ("File", file.getFullPathName());

    auto* metadata = new juce::DynamicObject();
    o->setProperty ("Metadata", juce::var (metadata));

    for (const auto& key : reader->metadataValues.getAllKeys())
        metadata->setProperty (key, reader->metadataValues[key]);

    return result;
}

} // namespace kobu::ScriptingObjects
