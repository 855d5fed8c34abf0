#pragma once

// Runs the command-line host on the built plug-in binaries and reads what it wrote: its JSON
// summaries, its WAV files and the formats' saved states.

#include "support/DemoSetInstall.h"
#include "support/TemporaryFolder.h"
#include "support/SourceTree.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <future>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace quillmere::test
{

/** The block sizes and sample rates a host may use, which the plug-in tests render at. */
inline constexpr int blockSizes[] = { 1, 7, 64, 441, 512, 4096, 8192 };
inline constexpr double sampleRates[] = { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };

/** What a child process did: how it ended and what it wrote. */
struct ProcessResult
{
    /** The exit status, or -1 when the process did not exit (a signal ended it, it did not
        finish in time, or it could not be started).
    */
    int exitCode = -1;

    /** The signal that ended the process, or 0. */
    int signal = 0;

    bool timedOut = false;
    bool started = false;
    juce::String standardOutput, standardError;

    /** How the process ended, in words: "exit code 1", "signal SIGSEGV (Segmentation fault)". */
    juce::String describeEnd() const
    {
        if (! started)
            return "could not be started";

        if (timedOut)
            return "did not finish in time and was killed";

        if (signal != 0)
        {
            const auto* abbreviation = sigabbrev_np (signal);
            return "ended by signal " + (abbreviation != nullptr ? "SIG" + juce::String (abbreviation) : juce::String (signal))
                 + " (" + juce::String (strsignal (signal)) + ")";
        }

        return "exit code " + juce::String (exitCode);
    }
};

/** Starts a program (posix_spawn, with this process's environment), reads its stdout and
    stderr until both close and waits for it (waitpid). Unlike juce::ChildProcess, which
    answers 0 for a child that a signal killed, it says how the child ended. A child still
    running after the time-out is killed.
*/
inline ProcessResult runProcess (const juce::StringArray& command, int timeoutMs = 600000)
{
    ProcessResult result;
    std::vector<std::string> arguments;

    for (const auto& argument : command)
        arguments.push_back (argument.toStdString());

    std::vector<char*> argv;

    for (auto& argument : arguments)
        argv.push_back (argument.data());

    argv.push_back (nullptr);

    int outPipe[2], errPipe[2];

    if (argv.size() < 2 || pipe2 (outPipe, O_CLOEXEC) != 0)
        return result;

    if (pipe2 (errPipe, O_CLOEXEC) != 0)
    {
        close (outPipe[0]);
        close (outPipe[1]);
        return result;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2 (&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2 (&actions, errPipe[1], STDERR_FILENO);

    pid_t pid = 0;
    const auto spawned = posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);
    close (outPipe[1]);
    close (errPipe[1]);

    if (spawned != 0)
    {
        close (outPipe[0]);
        close (errPipe[0]);
        result.standardError = "posix_spawn " + command[0] + ": " + juce::String (strerror (spawned));
        return result;
    }

    result.started = true;
    std::string out, err;
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    pollfd fds[2] = { { outPipe[0], POLLIN, 0 }, { errPipe[0], POLLIN, 0 } };
    int numOpen = 2;

    while (numOpen > 0)
    {
        const auto left = deadline - juce::Time::getMillisecondCounterHiRes();

        if (left <= 0)
        {
            kill (pid, SIGKILL);
            result.timedOut = true;
            break;
        }

        if (poll (fds, 2, (int) juce::jmin (left, 1000.0)) < 0 && errno != EINTR)
            break;

        for (int i = 0; i < 2; ++i)
        {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;

            char buffer[65536];
            const auto numRead = read (fds[i].fd, buffer, sizeof (buffer));

            if (numRead > 0)
            {
                (i == 0 ? out : err).append (buffer, (size_t) numRead);
            }
            else if (numRead == 0 || errno != EINTR)
            {
                close (fds[i].fd);
                fds[i].fd = -1;
                --numOpen;
            }
        }
    }

    for (auto& fd : fds)
        if (fd.fd >= 0)
            close (fd.fd);

    int status = 0;

    while (waitpid (pid, &status, 0) < 0 && errno == EINTR)
    {
    }

    if (WIFEXITED (status))
        result.exitCode = WEXITSTATUS (status);
    else if (WIFSIGNALED (status) && ! result.timedOut)
        result.signal = WTERMSIG (status);

    result.standardOutput = juce::String::fromUTF8 (out.data(), (int) out.size());
    result.standardError = juce::String::fromUTF8 (err.data(), (int) err.size());
    return result;
}

/** The normalised value of the named parameter in an --info summary (-1 when missing). */
inline double findParameterValue (const juce::var& summary, const juce::String& name)
{
    if (auto* list = summary["parameters"].getArray())
        for (const auto& p : *list)
            if (p["name"].toString() == name)
                return (double) p["value"];

    return -1.0;
}

struct HostOutput
{
    /** The host's exit status; -1 when it did not exit (see signal). */
    int exitCode = -1;

    /** The signal that ended the host, or 0. A host that ends by a signal is a test failure
        of its own, reported with the host's stderr (where the host prints its stack then).
    */
    int signal = 0;

    /** What the host printed: its stdout, then its stderr. */
    juce::String output;

    juce::String errors;

    /** One parsed summary for every render the host finished. */
    juce::Array<juce::var> summaries;
};

/** Runs quillmere-host with the arguments; environment settings ("HOME=...") go first. A home
    of its own gets the demo sample set, as the test process's own home has it. A host that a
    signal ends, or that does not finish, fails the test, with the signal's name and what the
    host wrote to stderr.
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

    const auto result = runProcess (command);
    HostOutput host { result.exitCode, result.signal, result.standardOutput + result.standardError, result.standardError, {} };

    if (result.signal != 0 || result.timedOut || ! result.started)
        ADD_FAILURE() << "quillmere-host " << result.describeEnd() << "\n"
                      << "arguments: " << arguments.joinIntoString (" ").substring (0, 2000) << "\n"
                      << "stderr:\n" << result.standardError.getLastCharacters (20000);

    for (auto& line : juce::StringArray::fromLines (result.standardOutput))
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

/** The state that a new instance saves after a render of the host's phrase (--info, which
    renders nothing, saves none).
*/
inline juce::MemoryBlock saveState (const kobu::test::TemporaryFolder& folder, const char* bundle)
{
    const auto file = folder.getChildFile (juce::File (bundle).getFileExtension().substring (1) + "-saved.state");
    const auto host = runHost ({ "--plugin", bundle, "--tail", "0", "--state-out", file.getFullPathName() });
    EXPECT_EQ (host.summaries.size(), 1) << host.output;

    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return data;
}

/** Writes a state of the plug-in in which the nine effect slots are bypassed, so that a test
    hears the instrument without the networks that the interface script loads; the file.
*/
inline juce::File writeStateWithEffectSlotsBypassed (const kobu::test::TemporaryFolder& folder, const char* bundle)
{
    const auto format = FormatState::read (saveState (folder, bundle));
    auto tree = format.readProcessorTree();
    auto modules = tree.getChildWithName ("Modules");

    for (int slot = 1; slot <= 9; ++slot)
    {
        auto stored = modules.getChildWithProperty ("ID", "Effect Slot " + juce::String (slot));
        EXPECT_TRUE (stored.isValid()) << slot;
        stored.setProperty ("Bypassed", true, nullptr);
    }

    const auto file = folder.getChildFile (juce::File (bundle).getFileExtension().substring (1) + "-slots-bypassed.state");
    const auto data = format.withProcessorTree (tree);
    EXPECT_TRUE (file.replaceWithData (data.getData(), data.getSize()));
    return file;
}

inline juce::String formatName (const char* bundle)
{
    return juce::String (bundle).endsWith (".vst3") ? "VST3" : "LV2";
}

} // namespace quillmere::test
