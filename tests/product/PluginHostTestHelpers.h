#pragma once

// Runs the command-line host on the built plug-in binaries and reads what it wrote: its JSON
// summaries, its WAV files and the formats' saved states.

#include "support/DemoSetInstall.h"
#include "support/TemporaryFolder.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <future>
#include <vector>

namespace quillmere::test
{

/** The block sizes and sample rates a host may use, which the plug-in tests render at. */
inline constexpr int blockSizes[] = { 1, 7, 64, 441, 512, 4096, 8192 };
inline constexpr double sampleRates[] = { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };

struct HostOutput
{
    int exitCode = -1;
    juce::String output;

    /** One parsed summary for every render the host finished. A host that crashed printed
        fewer (JUCE reports a crashed child's exit code as 0, so the summaries are the proof).
    */
    juce::Array<juce::var> summaries;
};

/** Runs quillmere-host with the arguments; environment settings ("HOME=...") go first. A home
    of its own gets the demo sample set, as the test process's own home has it.
*/
inline HostOutput runHostWith (const juce::StringArray& environment, const juce::StringArray& arguments)
{
    juce::StringArray command;

    for (const auto& setting : environment)
    {
        if (setting.startsWith ("HOME="))
        {
            EXPECT_TRUE (installDemoSet (juce::File (setting.fromFirstOccurrenceOf ("=", false, false))));
        }
    }

    if (! environment.isEmpty())
    {
        command.add ("/usr/bin/env");
        command.addArray (environment);
    }

    command.add (QUILLMERE_HOST);
    command.addArray (arguments);

    auto result = kobu::test::runCommand (command, 600000);
    HostOutput host { result.exitCode, result.output, {} };

    for (auto& line : juce::StringArray::fromLines (result.output))
        if (line.startsWith ("{\"name\""))
            host.summaries.add (juce::JSON::parse (line));

    return host;
}

inline HostOutput runHost (const juce::StringArray& arguments)
{
    return runHostWith ({}, arguments);
}

/** One host process: its environment settings and its arguments. */
struct HostCommand
{
    juce::StringArray environment, arguments;
};

/** Runs independent host processes a few at a time, which keeps tests of many renders short:
    makeCommand (i) says what run i does (called on this thread), check (i, output) reads what
    it printed, in run order. Hosts that run at once need homes of their own (instances write
    their settings there when they end): each command's "HOME=..." is the caller's.
*/
template <typename MakeCommand, typename Check>
void runHostsInBatches (size_t numRuns, MakeCommand&& makeCommand, Check&& check)
{
    constexpr size_t inParallel = 4;

    for (size_t first = 0; first < numRuns; first += inParallel)
    {
        std::vector<std::future<HostOutput>> started;

        for (auto i = first; i < std::min (numRuns, first + inParallel); ++i)
        {
            const HostCommand command = makeCommand (i);
            started.push_back (std::async (std::launch::async, [command] { return runHostWith (command.environment, command.arguments); }));
        }

        for (size_t i = 0; i < started.size(); ++i)
            check (first + i, started[i].get());
    }
}

/** Writes a MIDI file of one note, on at the given second and off 50 ms later. The file's
    clock (1 ms per quarter note, 32767 ticks to the quarter) places it within a thirtieth of
    a microsecond.
*/
inline juce::File writeNoteFile (const juce::File& file, double seconds)
{
    constexpr int ticksPerQuarter = 32767;
    constexpr double ticksPerSecond = ticksPerQuarter * 1000.0;

    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::tempoMetaEvent (1000), 0.0);
    track.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100), std::round (seconds * ticksPerSecond));
    track.addEvent (juce::MidiMessage::noteOff (1, 69), std::round ((seconds + 0.05) * ticksPerSecond));
    track.updateMatchedPairs();

    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (ticksPerQuarter);
    midi.addTrack (track);

    file.deleteFile();
    juce::FileOutputStream out (file);
    EXPECT_TRUE (out.openedOk() && midi.writeTo (out)) << file.getFullPathName();
    return file;
}

inline juce::AudioBuffer<float> readWav (const juce::File& file)
{
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (file.createInputStream().release(), true));

    if (reader == nullptr)
        return {};

    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

/** The index of the first sample of any channel that is not silent, or -1. */
inline int findFirstSound (const juce::AudioBuffer<float>& audio)
{
    for (int i = 0; i < audio.getNumSamples(); ++i)
        for (int c = 0; c < audio.getNumChannels(); ++c)
            if (audio.getSample (c, i) != 0.0f)
                return i;

    return -1;
}

//==============================================================================
/** A format's saved state taken apart: the processor's own bytes, and what the format keeps
    around them, so that the processor's bytes can be changed and the state put together again.
*/
struct FormatState
{
    bool isVst3 = false;

    /** VST3: the component's bytes (the processor's bytes and the wrapper's trailer). LV2: the
        processor's bytes.
    */
    juce::MemoryBlock payload;

    /** LV2: the Turtle text, with the payload's literal. */
    juce::String text;
    juce::String literal;

    static FormatState read (const juce::MemoryBlock& saved)
    {
        FormatState state;

        if (auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize()))
        {
            state.isVst3 = true;

            if (auto* component = xml->getChildByName ("IComponent"))
                state.payload.fromBase64Encoding (component->getAllSubText().trim());

            return state;
        }

        state.text = saved.toString();

        for (auto token : juce::StringArray::fromTokens (state.text, " \t\r\n;", "\""))
        {
            const auto literal = token.unquoted();

            if (literal.length() > 8 && literal.upToFirstOccurrenceOf (".", false, false).containsOnly ("0123456789")
                && state.payload.fromBase64Encoding (literal))
            {
                state.literal = literal;
                break;
            }
        }

        return state;
    }

    /** The processor's bytes as the value tree they hold ("ControlData"). */
    juce::ValueTree readProcessorTree() const
    {
        return juce::ValueTree::readFromData (payload.getData(), payload.getSize());
    }

    /** The saved state with the processor's bytes made from a value tree. */
    juce::MemoryBlock withProcessorTree (const juce::ValueTree& tree) const
    {
        juce::MemoryOutputStream bytes;
        tree.writeToStream (bytes);
        return withPayload (bytes.getMemoryBlock());
    }

    /** The saved state with the payload replaced. */
    juce::MemoryBlock withPayload (const juce::MemoryBlock& newPayload) const
    {
        juce::MemoryBlock result;

        if (isVst3)
        {
            juce::XmlElement xml ("VST3PluginState");
            xml.createNewChildElement ("IComponent")->addTextElement (newPayload.toBase64Encoding());
            juce::AudioProcessor::copyXmlToBinary (xml, result);
            return result;
        }

        const auto replaced = text.replace (literal, newPayload.toBase64Encoding());
        result.append (replaced.toRawUTF8(), replaced.getNumBytesAsUTF8());
        return result;
    }
};

inline juce::MemoryBlock saveState (const kobu::test::TemporaryFolder& folder, const char* bundle)
{
    const auto file = folder.getChildFile (juce::File (bundle).getFileExtension().substring (1) + "-saved.state");
    const auto host = runHost ({ "--plugin", bundle, "--info", "--state-out", file.getFullPathName() });
    EXPECT_EQ (host.summaries.size(), 1) << host.output;

    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return data;
}

inline juce::String formatName (const char* bundle)
{
    return juce::String (bundle).endsWith (".vst3") ? "VST3" : "LV2";
}

} // namespace quillmere::test
