// The fuzz target of the files that a script's File object reads as audio, MIDI or a zip
// archive: files from anywhere on the user's disk, damaged, cut or made up.
//
// runScriptFileMediaInput() takes the first byte as the file's kind (its extension: ".wav",
// ".aif", ".flac", ".ogg", ".mid" or ".zip") and writes the rest as the file, then reads it
// every way a script can: its audio metadata, its samples, its MIDI metadata, two of its MIDI
// tracks and its number of zip entries. The rules:
//   - reading never changes the file;
//   - the samples are one buffer, or a list of buffers of one length, and hold no NaN or
//     infinity; when the metadata reads too, it names as many channels and samples;
//   - audio metadata is an empty value or names at least one channel and no negative length;
//   - a MIDI track read is an empty value or an object of a time signature and a list of
//     events; the zip entry count is not negative.
// A refusal is a thrown text (a script error), never a crash. A non-zero result is a broken
// rule (the libFuzzer binary stops on it). The test run calls it over a corpus
// (ScriptFileMediaFuzzTest.cpp); compiled with KOBU_SCRIPT_FILE_MEDIA_FUZZER, this file also
// provides the entry point of a libFuzzer binary.

#include "scripting/api/ApiClass.h"
#include "scripting/objects/ScriptFile.h"
#include "scripting/processors/VariantBuffer.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace kobu::fuzz
{

namespace scriptFileMedia
{
    /** Calls one of the File object's script methods as a script would; a thrown text (the
        method's script error) gives an empty value.
    */
    juce::var callFileMethod (const juce::var& file, const char* name, const juce::Array<juce::var>& arguments)
    {
        auto* api = dynamic_cast<ApiClass*> (file.getObject());

        if (api == nullptr)
            return {};

        const auto slot = api->findMethod (juce::Identifier (name));

        if (! slot.exists() || slot.numArguments != arguments.size())
            return {};

        try
        {
            return api->callFunction (slot.index, arguments.begin(), arguments.size());
        }
        catch (const juce::String&)
        {
            return {};
        }
    }

    /** The length of a buffer value whose samples are all finite, or -1. */
    int finiteBufferLength (const juce::var& value)
    {
        auto* buffer = dynamic_cast<juce::VariantBuffer*> (value.getObject());

        if (buffer == nullptr)
            return -1;

        const auto* samples = buffer->getReadPointer();

        for (int i = 0; i < buffer->size(); ++i)
            if (! std::isfinite (samples[i]))
                return -1;

        return buffer->size();
    }
} // namespace scriptFileMedia

int runScriptFileMediaInput (const std::uint8_t* data, std::size_t size)
{
    using namespace scriptFileMedia;

    if (size == 0)
        return 0;

    static const char* const extensions[] = { ".wav", ".aif", ".flac", ".ogg", ".mid", ".zip" };
    const auto* extension = extensions[data[0] % 6];
    const juce::MemoryBlock contents (data + 1, size - 1);

    const juce::TemporaryFile temporary (extension);
    const auto target = temporary.getFile();

    // (JUCE's replaceWithData deletes the file for no bytes.)
    if (contents.isEmpty() ? ! target.create() : ! target.replaceWithData (contents.getData(), contents.getSize()))
        return 0;

    const auto file = ScriptingObjects::ScriptFile::create (nullptr, target);

    // The audio side: the metadata and the samples agree where both read the file.
    const auto metadata = ScriptingObjects::ScriptFile::loadAudioMetadata (target);
    const auto samples = callFileMethod (file, "loadAsAudioFile", {});

    if (auto* m = metadata.getDynamicObject())
    {
        if ((int) m->getProperty ("NumChannels") < 1 || (juce::int64) m->getProperty ("NumSamples") < 0)
            return 1;
    }
    else if (! metadata.isVoid())
    {
        return 2;
    }

    if (! samples.isVoid())
    {
        juce::Array<juce::var> channels;

        if (auto* list = samples.getArray())
            channels = *list;
        else
            channels.add (samples);

        if (channels.isEmpty())
            return 3;

        const auto length = finiteBufferLength (channels.getFirst());

        for (const auto& channel : channels)
            if (finiteBufferLength (channel) != length || length < 0)
                return 4;

        if (auto* m = metadata.getDynamicObject())
            if ((int) m->getProperty ("NumChannels") != channels.size() || (juce::int64) m->getProperty ("NumSamples") != length)
                return 5;
    }

    // The MIDI side.
    const auto midiMetadata = ScriptingObjects::ScriptFile::loadMidiMetadata (target);

    if (! midiMetadata.isVoid() && ! midiMetadata.isObject())
        return 6;

    for (int track : { 0, 1 })
    {
        const auto events = callFileMethod (file, "loadAsMidiFile", { track });

        if (! events.isVoid() && ! (events.isObject() && events["Events"].isArray() && events["TimeSignature"].isObject()))
            return 7;
    }

    // The archive side.
    if (ScriptingObjects::ScriptFile::getNumZippedItems (target) < 0)
        return 8;

    // Nothing of the reading wrote to the file.
    juce::MemoryBlock after;

    if (! target.loadFileAsData (after) || after != contents)
        return 9;

    return 0;
}

} // namespace kobu::fuzz

#if KOBU_SCRIPT_FILE_MEDIA_FUZZER
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // A broken rule is a finding as much as a crash.
    if (kobu::fuzz::runScriptFileMediaInput (data, size) != 0)
        __builtin_trap();

    return 0;
}
#endif
