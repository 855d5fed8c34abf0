// Loads the built plug-in binaries the way a host does, through the command-line host.

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace
{

struct HostRun
{
    int exitCode = -1;
    juce::var summary;
    juce::String output;
};

HostRun runHost (const juce::StringArray& arguments)
{
    juce::StringArray command { QUILLMERE_HOST };
    command.addArray (arguments);

    auto result = kobu::test::runCommand (command);
    HostRun run { result.exitCode, {}, result.output };

    // The summary is the last line of the output.
    auto lines = juce::StringArray::fromLines (result.output.trim());
    run.summary = juce::JSON::parse (lines[lines.size() - 1]);
    return run;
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

} // namespace
