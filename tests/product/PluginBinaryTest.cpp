// Loads the built plug-in binaries the way a host does, through the command-line host.

#include "PluginHostTestHelpers.h"
#include "support/SourceTree.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>

namespace
{

struct HostRun
{
    int exitCode = -1;
    juce::var summary;
    juce::String output;
};

/** Runs the host (a host that a signal ends fails the test, see runHostWith); the summary is
    the last one it printed.
*/
HostRun runHost (const juce::StringArray& arguments)
{
    const auto host = quillmere::test::runHostWith ({}, arguments);
    return { host.exitCode, host.summaries.isEmpty() ? juce::var() : host.summaries.getLast(), host.output };
}

class PluginBinary : public ::testing::TestWithParam<const char*>
{
protected:
    kobu::test::TemporaryFolder folder;
};

TEST_P (PluginBinary, LoadsAndRendersThroughTheHost)
{
    auto wav = folder.getChildFile ("out.wav");
    auto run = runHost ({ "--plugin", GetParam(), "--rate", "44100", "--block", "441",
                          "--tail", "0.5", "--output", wav.getFullPathName() });

    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (run.summary["name"].toString(), "Quillmere");
    EXPECT_TRUE ((bool) run.summary["acceptsMidi"]);
    EXPECT_FALSE ((bool) run.summary["producesMidi"]);

    // No input and one stereo output bus.
    EXPECT_EQ (run.summary["inputBuses"].size(), 0);
    ASSERT_EQ (run.summary["outputBuses"].size(), 1);
    EXPECT_EQ ((int) run.summary["outputBuses"][0]["channels"], 2);
    EXPECT_EQ (run.summary["outputBuses"][0]["name"].toString(), "Channel 1+2");

    // The demo phrase lasts 1.9 s; with the tail that is 2.4 s at 44.1 kHz.
    EXPECT_EQ ((int) run.summary["samples"], 105840);
    EXPECT_TRUE (wav.existsAsFile());
}

TEST_P (PluginBinary, TheDemoPhraseRendersAtEveryBlockSizeAndRateWithoutNaN)
{
    using namespace quillmere::test;

    juce::StringArray blockList;

    for (auto b : blockSizes)
        blockList.add (juce::String (b));

    // One host per rate, a fresh instance for every block size; the demo phrase as run.sh
    // renders it into out/demo.wav, with the effect slots the interface script loads.
    auto makeCommand = [this, &blockList] (size_t i)
    {
        const auto rate = juce::String (juce::roundToInt (sampleRates[i]));
        const auto home = folder.getChildFile ("home-" + rate);
        EXPECT_TRUE (home.createDirectory());

        return HostCommand { { "HOME=" + home.getFullPathName() },
                             { "--plugin", GetParam(), "--rate", rate, "--block", blockList.joinIntoString (","),
                               "--tail", "0.5", "--output", folder.getChildFile ("demo.wav").getFullPathName() } };
    };

    runHostsInBatches (std::size (sampleRates), makeCommand, [] (size_t i, const HostOutput& host)
    {
        SCOPED_TRACE ("rate " + juce::String (sampleRates[i]));
        ASSERT_EQ (host.exitCode, 0) << host.output;
        ASSERT_EQ (host.summaries.size(), (int) std::size (blockSizes)) << host.output;

        // 1.9 s of the phrase and the tail, at every size.
        const auto expectedSamples = (int) std::ceil (2.4 * sampleRates[i]);

        for (int b = 0; b < host.summaries.size(); ++b)
        {
            const auto& summary = host.summaries.getReference (b);
            SCOPED_TRACE ("block size " + juce::String (blockSizes[b]));

            EXPECT_EQ ((int) summary["nan"], 0);
            EXPECT_NEAR ((int) summary["samples"], expectedSamples, 1);
            EXPECT_GT ((double) summary["peak"], 0.01) << "the phrase sounds";
            EXPECT_LE ((double) summary["peak"], 4.0);

            const auto audio = readWav (juce::File (summary["output"].toString()));
            EXPECT_EQ (audio.getNumSamples(), (int) summary["samples"]);
            EXPECT_EQ (audio.getNumChannels(), 2);
        }
    });
}

TEST (PluginBinary, Vst3AndLv2RenderTheSameSamples)
{
    kobu::test::TemporaryFolder folder;
    juce::AudioBuffer<float> renders[2];
    int i = 0;

    for (const auto* bundle : { QUILLMERE_VST3_BUNDLE, QUILLMERE_LV2_BUNDLE })
    {
        const auto wav = folder.getChildFile ("render-" + juce::String (i) + ".wav");
        const auto run = runHost ({ "--plugin", bundle, "--rate", "44100", "--block", "441", "--tail", "0.2",
                                    "--output", wav.getFullPathName() });
        ASSERT_EQ (run.exitCode, 0) << run.output;

        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (wav.createInputStream().release(), true));
        ASSERT_NE (reader, nullptr) << bundle;

        auto& audio = renders[i++];
        audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    }

    ASSERT_EQ (renders[0].getNumChannels(), renders[1].getNumChannels());
    ASSERT_EQ (renders[0].getNumSamples(), renders[1].getNumSamples());
    ASSERT_GT (renders[0].getMagnitude (0, renders[0].getNumSamples()), 0.01f);

    for (int c = 0; c < renders[0].getNumChannels(); ++c)
        for (int n = 0; n < renders[0].getNumSamples(); ++n)
            ASSERT_EQ (renders[0].getSample (c, n), renders[1].getSample (c, n)) << "channel " << c << ", sample " << n;
}

TEST_P (PluginBinary, NotesOfEveryChannelEndWithAHostBypass)
{
    // Notes on channels 1, 2 and 16 are held to the end; the host bypasses the plug-in for a
    // moment in the middle, which drops their note-offs, so the plug-in must end them itself.
    // The host tells the plug-in through its bypass parameter: JUCE's VST3 wrapper's, and the
    // LV2's "enabled" port, which JUCE's LV2 hosting leaves to the host to set.
    juce::MidiMessageSequence track;

    for (int channel : { 1, 2, 16 })
        track.addEvent (juce::MidiMessage::noteOn (channel, 57 + channel, (juce::uint8) 100), 480.0);

    track.addEvent (juce::MidiMessage::endOfTrack(), 4800.0);

    juce::MidiFile file;
    file.setTicksPerQuarterNote (960);
    file.addTrack (track);

    // 960 ticks per quarter note at 120 bpm: 1920 ticks per second.
    const auto midiFile = folder.getChildFile ("held.mid");
    {
        juce::FileOutputStream out (midiFile);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (file.writeTo (out));
    }

    // The effect slots are bypassed: a reverb's tail would sound on after the notes.
    const auto state = quillmere::test::writeStateWithEffectSlotsBypassed (folder, GetParam());
    auto wav = folder.getChildFile ("bypass.wav");
    auto run = runHost ({ "--plugin", GetParam(), "--rate", "48000", "--block", "480", "--tail", "0.0",
                          "--midi", midiFile.getFullPathName(), "--bypass", "1.0-1.1", "--output", wav.getFullPathName(),
                          "--state-in", state.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (wav.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);

    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);

    auto peak = [&audio] (double fromSeconds, double toSeconds)
    {
        const auto start = (int) (fromSeconds * 48000.0);
        const auto end = juce::jmin (audio.getNumSamples(), (int) (toSeconds * 48000.0));
        return juce::jmax (audio.getMagnitude (0, start, end - start), audio.getMagnitude (1, start, end - start));
    };

    ASSERT_GE (audio.getNumSamples(), (int) (2.4 * 48000.0));
    EXPECT_GT (peak (0.5, 1.0), 0.01f) << "the notes sound before the bypass";
    EXPECT_EQ (peak (1.6, 2.4), 0.0f) << "every note ended with the bypass";
}

TEST_P (PluginBinary, AHostBypassSilencesThePluginAsItsBypassButtonDoes)
{
    // The demo phrase sounds from its first note to its end; bypassed from 0.5 s to 0.75 s,
    // the plug-in is silent there and sounds again after it.
    juce::AudioBuffer<float> renders[2];

    for (int bypassed = 0; bypassed < 2; ++bypassed)
    {
        const auto wav = folder.getChildFile ("phrase-" + juce::String (bypassed) + ".wav");
        juce::StringArray arguments { "--plugin", GetParam(), "--rate", "48000", "--block", "480", "--tail", "0.2",
                                      "--output", wav.getFullPathName() };

        if (bypassed == 1)
            arguments.addArray ({ "--bypass", "0.5-0.75" });

        const auto run = runHost (arguments);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        renders[bypassed] = quillmere::test::readWav (wav);
        ASSERT_GE (renders[bypassed].getNumSamples(), 96000) << run.output;
    }

    auto peak = [] (const juce::AudioBuffer<float>& audio, double fromSeconds, double toSeconds)
    {
        const auto start = (int) (fromSeconds * 48000.0);
        const auto length = (int) (toSeconds * 48000.0) - start;
        return juce::jmax (audio.getMagnitude (0, start, length), audio.getMagnitude (1, start, length));
    };

    EXPECT_GT (peak (renders[0], 0.5, 0.75), 0.01f) << "the phrase sounds there without the bypass";
    EXPECT_EQ (peak (renders[1], 0.5, 0.75), 0.0f) << "the bypassed blocks are silent";
    EXPECT_GT (peak (renders[1], 0.25, 0.5), 0.01f) << "the phrase sounds before the bypass";
    EXPECT_GT (peak (renders[1], 0.75, 1.9), 0.01f) << "and after it";
}

/** An X display ":n" of the test's own, held as the abstract Unix socket where Xlib looks for
    it first: one that goes away as soon as a program connects to it (it takes each connection
    and closes it at once, counting them), or one that refuses every connection, as a display
    that nothing serves. The number is one that no other socket holds, and above 59535, where
    Xlib's fall-back to TCP port 6000 + n finds no port; nothing is made on disk.
*/
class TestDisplay
{
public:
    explicit TestDisplay (bool acceptsConnections)
    {
        for (number = 60000 + (int) (getpid() % 2000); number < 65000 && listener < 0; ++number)
        {
            const auto fd = socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            const auto path = "/tmp/.X11-unix/X" + std::to_string (number);
            std::memcpy (address.sun_path + 1, path.data(), path.size());
            const auto size = (socklen_t) (offsetof (sockaddr_un, sun_path) + 1 + path.size());

            if (fd >= 0 && bind (fd, reinterpret_cast<const sockaddr*> (&address), size) == 0
                && (! acceptsConnections || listen (fd, 16) == 0))
                listener = fd;
            else if (fd >= 0)
                close (fd);
        }

        --number;
        EXPECT_GE (listener, 0) << "no display number was free";

        if (listener >= 0 && acceptsConnections)
            closer = std::thread ([this]
            {
                while (! stopping.load())
                {
                    pollfd p { listener, POLLIN, 0 };

                    if (poll (&p, 1, 20) > 0)
                        acceptPending();
                }
            });
    }

    ~TestDisplay()
    {
        stopping = true;

        if (closer.joinable())
            closer.join();

        if (listener >= 0)
            close (listener);
    }

    juce::String getName() const        { return ":" + juce::String (number); }

    /** The connections made so far, those still waiting to be taken among them. */
    int getNumConnections()
    {
        const std::lock_guard<std::mutex> lock (acceptLock);

        if (listener >= 0 && closer.joinable())
        {
            const auto flags = fcntl (listener, F_GETFL);
            fcntl (listener, F_SETFL, flags | O_NONBLOCK);
            acceptPendingLocked();
            fcntl (listener, F_SETFL, flags);
        }

        return numConnections;
    }

private:
    void acceptPending()
    {
        const std::lock_guard<std::mutex> lock (acceptLock);
        acceptPendingLocked();
    }

    void acceptPendingLocked()
    {
        pollfd p { listener, POLLIN, 0 };

        while (poll (&p, 1, 0) > 0)
        {
            const auto fd = accept4 (listener, nullptr, nullptr, SOCK_CLOEXEC);

            if (fd < 0)
                break;

            ++numConnections;
            close (fd);
        }
    }

    int number = 0, listener = -1, numConnections = 0;
    std::mutex acceptLock;
    std::atomic<bool> stopping { false };
    std::thread closer;
};

// A render or --info without the editor shows no window, and the plug-in opens no display: with
// DISPLAY naming a display that nothing serves, or one that closes every connection (as a server
// that goes away does, which Xlib answers by ending the program: "XIO: fatal IO error"), the run
// succeeds and nothing connected. The plug-in's message thread used to open the display when it
// started, whatever the host did.
TEST_P (PluginBinary, ARunWithoutTheEditorOpensNoDisplay)
{
    TestDisplay vanishing (true), unserved (false);

    for (const auto& display : { vanishing.getName(), unserved.getName() })
    {
        for (const auto info : { false, true })
        {
            SCOPED_TRACE ("DISPLAY=" + display + (info ? ", --info" : ", a render"));
            const auto wav = folder.getChildFile ("out.wav");
            wav.deleteFile();
            juce::StringArray arguments { "--plugin", GetParam() };
            arguments.addArray (info ? juce::StringArray { "--info" } : juce::StringArray { "--tail", "0.2", "--output", wav.getFullPathName() });

            const auto host = quillmere::test::runHostWith ({ "DISPLAY=" + display }, arguments);
            EXPECT_EQ (host.exitCode, 0) << host.output;
            EXPECT_EQ (host.summaries.size(), 1) << host.output;
            EXPECT_EQ (wav.existsAsFile(), ! info);
        }
    }

    EXPECT_EQ (vanishing.getNumConnections(), 0) << "the plug-in connected to the display";
}

INSTANTIATE_TEST_SUITE_P (Formats, PluginBinary,
                          ::testing::Values (QUILLMERE_VST3_BUNDLE, QUILLMERE_LV2_BUNDLE),
                          [] (const auto& info) { return juce::String (info.param).endsWith (".vst3") ? "VST3" : "LV2"; });

TEST (PluginBinary, Lv2BundleDescribesItsPortsToLilv)
{
    if (! juce::File ("/usr/bin/lv2info").existsAsFile())
        GTEST_SKIP() << "lilv's lv2info is not installed";

    // lv2info finds bundles through LV2_PATH; the system's bundles describe the core classes.
    auto bundle = juce::File (QUILLMERE_LV2_BUNDLE);
    auto path = bundle.getParentDirectory().getFullPathName() + ":/usr/lib/lv2:/usr/lib/x86_64-linux-gnu/lv2";
    auto result = kobu::test::runCommand ({ "/usr/bin/env", "LV2_PATH=" + path, "/usr/bin/lv2info", QUILLMERE_LV2_URI });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    EXPECT_TRUE (result.output.contains ("Name:              Quillmere")) << result.output;
    EXPECT_TRUE (result.output.contains ("Class:             Instrument Plugin")) << result.output;
    EXPECT_TRUE (result.output.contains ("Author Email:      mailto:support@quillmere.example")) << result.output;

    // Two audio outputs, no audio input, and an atom input that carries the MIDI.
    int audioOutputs = 0, audioInputs = 0, atomInputs = 0;

    juce::StringArray ports;
    auto rest = result.output.fromFirstOccurrenceOf ("\tPort ", false, false);

    while (rest.isNotEmpty())
    {
        ports.add (rest.upToFirstOccurrenceOf ("\tPort ", false, false));
        rest = rest.fromFirstOccurrenceOf ("\tPort ", false, false);
    }

    for (auto& block : ports)
    {
        auto isInput = block.contains ("lv2core#InputPort");

        if (block.contains ("lv2core#AudioPort"))
            ++(isInput ? audioInputs : audioOutputs);

        if (isInput && block.contains ("atom#AtomPort"))
            ++atomInputs;
    }

    EXPECT_EQ (audioOutputs, 2) << result.output;
    EXPECT_EQ (audioInputs, 0) << result.output;
    EXPECT_EQ (atomInputs, 1) << result.output;
}

//==============================================================================
// The host's saved state through the real formats: a built VST3 or LV2 saves its state in the
// command-line host, and a new instance that is given that state saves it back the same.

/** The "ControlData" tree inside a format's saved state: the processor's bytes are embedded
    as they are (VST3) or in JUCE's base-64 form inside the LV2 state's Turtle text.
*/
juce::ValueTree findControlData (const juce::MemoryBlock& formatState)
{
    const juce::String marker ("ControlData");

    auto findIn = [&marker] (const juce::MemoryBlock& block) -> juce::ValueTree
    {
        const auto* bytes = static_cast<const char*> (block.getData());
        const auto size = block.getSize();

        for (size_t i = 0; i + (size_t) marker.length() + 1 < size; ++i)
            if (std::memcmp (bytes + i, marker.toRawUTF8(), (size_t) marker.length() + 1) == 0)
                return juce::ValueTree::readFromData (bytes + i, size - i);

        return {};
    };

    // VST3: JUCE's host keeps the component's state base-64 encoded in an XML document that
    // follows the magic word "VC2!" and the text's length.
    std::unique_ptr<juce::XmlElement> xml;

    if (formatState.getSize() > 8 && juce::ByteOrder::littleEndianInt (formatState.getData()) == 0x21324356)
    {
        const auto length = (size_t) juce::ByteOrder::littleEndianInt (static_cast<const char*> (formatState.getData()) + 4);

        if (length <= formatState.getSize() - 8)
            xml = juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (formatState.getData()) + 8, (int) length));
    }

    if (xml != nullptr)
    {
        if (auto* component = xml->getChildByName ("IComponent"))
        {
            juce::MemoryBlock decoded;

            if (decoded.fromBase64Encoding (component->getAllSubText()))
                return findIn (decoded);
        }
    }

    // LV2: the Turtle text holds the state as a "size.base64" literal.
    const auto text = formatState.toString();

    for (auto token : juce::StringArray::fromTokens (text, " \t\r\n;", "\""))
    {
        token = token.unquoted();

        if (token.length() > 8 && token.containsChar ('.') && token.upToFirstOccurrenceOf (".", false, false).containsOnly ("0123456789"))
        {
            juce::MemoryBlock decoded;

            if (decoded.fromBase64Encoding (token))
                if (auto tree = findIn (decoded); tree.isValid())
                    return tree;
        }
    }

    return {};
}

juce::String runHostForState (const juce::StringArray& arguments)
{
    const auto host = quillmere::test::runHostWith ({}, arguments);
    return host.exitCode == 0 ? juce::String() : ("exit " + juce::String (host.exitCode) + ": " + host.output);
}

class PluginState : public ::testing::TestWithParam<const char*>
{
protected:
    kobu::test::TemporaryFolder folder;
};

TEST_P (PluginState, NewInstanceRestoresTheSavedStateToTheSameValues)
{
    const auto first = folder.getChildFile ("first.state");
    const auto second = folder.getChildFile ("second.state");

    auto error = runHostForState ({ "--plugin", GetParam(), "--rate", "44100", "--block", "512", "--tail", "0.1",
                            "--state-out", first.getFullPathName() });
    ASSERT_TRUE (error.isEmpty()) << error;

    error = runHostForState ({ "--plugin", GetParam(), "--rate", "44100", "--block", "512", "--tail", "0.1",
                       "--state-in", first.getFullPathName(), "--state-out", second.getFullPathName() });
    ASSERT_TRUE (error.isEmpty()) << error;

    juce::MemoryBlock firstState, secondState;
    ASSERT_TRUE (first.loadFileAsData (firstState));
    ASSERT_TRUE (second.loadFileAsData (secondState));

    const auto saved = findControlData (firstState);
    const auto restored = findControlData (secondState);

    ASSERT_TRUE (saved.hasType ("ControlData")) << firstState.toString();
    EXPECT_EQ (saved["Version"].toString(), "1.0.0");
    EXPECT_EQ ((int) saved["Program"], 0);
    EXPECT_TRUE (saved.getChildWithName ("InterfaceData").isValid());
    EXPECT_TRUE (saved.getChildWithName ("MPEData").isValid());

    EXPECT_TRUE (restored.isEquivalentTo (saved)) << restored.toXmlString() << "\n" << saved.toXmlString();
}

// A state is restored only when the plug-in took every value it holds. A state cut off inside
// the plug-in's own bytes (a valid encoding of 10, 50 or 90 % of them, as a jalv state or a
// project can hold), a tree of another kind, or a state that holds no values at all used to
// restore with exit code 0 and the defaults or a mix (Gain 0.0 dB where the file had -6); each
// now ends the run with one line and writes nothing. The states that the plug-in and LV2 hosts
// write, and those of an earlier build, still restore their values.
TEST_P (PluginState, AStateThePluginDidNotTakeWholeEndsTheRunAndWritesNothing)
{
    const bool isVst3 = juce::String (GetParam()).endsWith (".vst3");
    const auto gainSetting = isVst3 ? "Gain=-6" : "Gain=0.5";
    const auto savedFile = folder.getChildFile ("saved.state");
    ASSERT_EQ (runHostForState ({ "--plugin", GetParam(), "--tail", "0", "--set", gainSetting, "--state-out", savedFile.getFullPathName() }), "");

    juce::MemoryBlock saved;
    ASSERT_TRUE (savedFile.loadFileAsData (saved));
    const auto format = quillmere::test::FormatState::read (saved);
    ASSERT_GT (format.payload.getSize(), 100u);

    const auto infoOf = [&] (const juce::File& state)
    {
        return quillmere::test::runHostWith ({}, { "--plugin", GetParam(), "--info", "--state-in", state.getFullPathName() });
    };

    const auto savedInfo = infoOf (savedFile);
    ASSERT_EQ (savedInfo.summaries.size(), 1) << savedInfo.output;
    const auto savedGain = quillmere::test::findParameterValue (savedInfo.summaries[0], "Gain");
    ASSERT_LT (savedGain, 0.7) << "the saved gain is not the default";

    const auto cutTo = [&format] (double share)
    {
        return format.withPayload (juce::MemoryBlock (format.payload.getData(), (size_t) ((double) format.payload.getSize() * share)));
    };

    const auto asBytes = [] (const juce::String& text) { return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()); };

    // The plug-in's own bytes as a tree of another kind.
    juce::ValueTree other ("OtherData");
    other.setProperty ("Gain", -6.0, nullptr);

    // A state without values: an LV2 preset that names the plug-in and nothing else; a VST3
    // state without the component's bytes.
    juce::MemoryBlock withoutValues;

    if (isVst3)
    {
        juce::XmlElement xml ("VST3PluginState");
        xml.createNewChildElement ("IEditController")->addTextElement (juce::MemoryBlock ("x", 1).toBase64Encoding());
        juce::AudioProcessor::copyXmlToBinary (xml, withoutValues);
    }
    else
    {
        withoutValues = asBytes ("@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n\n"
                                 "<urn:quillmere:empty>\n\ta pset:Preset ;\n\tlv2:appliesTo <" QUILLMERE_LV2_URI "> .\n");
    }

    struct Case
    {
        const char* description;
        juce::MemoryBlock state;
        const char* error; ///< what the line says after "quillmere-host: ", the file named; null when it restores
    };

    std::vector<Case> cases {
        { "cut to 10 % of its bytes", cutTo (0.1), "the plug-in did not take the state " },
        { "cut in half", cutTo (0.5), "the plug-in did not take the state " },
        { "cut to 90 % of its bytes", cutTo (0.9), "the plug-in did not take the state " },
        { "a tree of another kind", format.withProcessorTree (other), "the plug-in did not take the state " },
        { "no values", withoutValues, "refused the state " },
        { "as saved", saved, nullptr },
    };

    if (isVst3)
    {
        // The plug-in's bytes without the wrapper's own data after them, as a state of an
        // earlier JUCE holds them.
        const auto tree = findControlData (saved);
        ASSERT_TRUE (tree.isValid());
        cases.push_back ({ "the plug-in's bytes without the wrapper's data", format.withProcessorTree (tree), nullptr });
    }
    else
    {
        // The port values written as other hosts write them.
        const auto text = saved.toString();
        ASSERT_TRUE (text.contains ("pset:value 1.0\n")) << text;
        cases.push_back ({ "ports written with six decimals", asBytes (text.replace ("pset:value 1.0\n", "pset:value 1.000000\n")), nullptr });
    }

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        const auto file = folder.getChildFile ("in.state");
        ASSERT_TRUE (file.replaceWithData (c.state.getData(), c.state.getSize()));

        const auto info = infoOf (file);

        if (c.error == nullptr)
        {
            ASSERT_EQ (info.exitCode, 0) << info.output;
            ASSERT_EQ (info.summaries.size(), 1) << info.output;
            EXPECT_NEAR (quillmere::test::findParameterValue (info.summaries[0], "Gain"), savedGain, 1.0e-4) << "the state's gain";
            continue;
        }

        EXPECT_EQ (info.exitCode, 1) << info.output;
        EXPECT_TRUE (info.summaries.isEmpty()) << info.output;
        EXPECT_EQ (juce::StringArray::fromLines (info.errors.trim()).size(), 1) << info.errors;
        EXPECT_TRUE (info.errors.startsWith ("quillmere-host: " + juce::String (c.error) + file.getFullPathName() + ": ")) << info.errors;

        // A render that restores it writes neither the audio nor the state.
        const auto wav = folder.getChildFile ("out.wav"), stateOut = folder.getChildFile ("out.state");
        const auto render = quillmere::test::runHostWith ({}, { "--plugin", GetParam(), "--tail", "0", "--state-in", file.getFullPathName(),
                                                                "--output", wav.getFullPathName(), "--state-out", stateOut.getFullPathName() });
        EXPECT_EQ (render.exitCode, 1) << render.output;
        EXPECT_FALSE (wav.exists());
        EXPECT_FALSE (stateOut.exists());
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, PluginState,
                          ::testing::Values (QUILLMERE_VST3_BUNDLE, QUILLMERE_LV2_BUNDLE),
                          [] (const auto& info) { return juce::String (info.param).endsWith (".vst3") ? "VST3" : "LV2"; });

} // namespace
