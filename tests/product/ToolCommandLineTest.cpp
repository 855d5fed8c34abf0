// Every command-line tool of the project answers --help and -h with its synopsis and options
// (exit code 0, on stdout), and refuses an option or a command it does not know with one line
// on stderr that names the valid ones (exit code 1, nothing on stdout, no file written); each
// tool's manual in docs/tools/ shows the help as the tool prints it.

#include "PluginHostTestHelpers.h"

#include "support/SourceTree.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace quillmere::test
{

namespace
{
    struct Tool
    {
        const char* name;
        const char* path;

        /** A command line with an option that the tool does not know (typed wrong), the option,
            and the start of the list of valid options that its error names.
        */
        juce::StringArray mistyped;
        const char* unknownOption;
        const char* validOptions;

        /** For a tool of commands: a command it does not know, and the valid ones. */
        const char* unknownCommand;
        const char* validCommands;
    };

    const Tool tools[] = {
        { "quillmere-host", QUILLMERE_HOST, { "--plugin", QUILLMERE_VST3_BUNDLE, "--ouptut", "typo.wav", "--sett", "Gain=-6" },
          "--ouptut", "(valid: --plugin, --output, --midi,", nullptr, nullptr },
        { "quillmere-network", QUILLMERE_NETWORK_TOOL, { "render", "--network", "Reverb", "--inptu", "in.wav", "--output", "typo.wav" },
          "--inptu", "(valid: --network, --file, --input, --output,", "mix", "(valid: render, check)" },
        { "quillmere-codec", QUILLMERE_CODEC_TOOL, { "encode", "in.wav", "typo.mavo", "--mdoe", "2" },
          "--mdoe", "(valid: --mode, --rate, --help)", "convert", "(valid: encode, decode, info, verify)" },
        { "quillmere-script", QUILLMERE_SCRIPT_TOOL, { "check.js", "--prnit", "total" },
          "--prnit", "(valid: --print, --timeout-ms, --help)", nullptr, nullptr },
        { "quillmere-demoset", QUILLMERE_DEMOSET_TOOL, { "install", "typo.ch1", "--force" },
          "--force", "(valid: --help)", "uninstall", "(valid: write, install)" },
        { "quillmere-embed", QUILLMERE_EMBED_TOOL, { "--product", "product", "--output", "typo", "--formta", "array" },
          "--formta", "(valid: --product, --output, --format, --samplemap-pool, --help)", nullptr, nullptr },
    };

    /** Runs the tool in a folder of its own, so that a file it should not write would show. */
    ProcessResult runTool (const Tool& tool, const juce::StringArray& args, const kobu::test::TemporaryFolder& folder)
    {
        juce::StringArray command { "/bin/sh", "-c", "cd \"$0\" && exec \"$@\"", folder.getFolder().getFullPathName(), tool.path };
        command.addArray (args);
        return runProcess (command, 60000);
    }

    bool isEmpty (const kobu::test::TemporaryFolder& folder)
    {
        return folder.getFolder().findChildFiles (juce::File::findFilesAndDirectories, true).isEmpty();
    }
} // namespace

TEST (ToolCommandLine, EveryToolAnswersHelpWithItsSynopsisAndOptions)
{
    kobu::test::TemporaryFolder folder;

    for (const auto& tool : tools)
    {
        // Alone, or after other arguments (a mistyped option among them): the help is all the
        // tool does.
        auto afterOthers = tool.mistyped;
        afterOthers.add ("-h");

        for (const auto& args : { juce::StringArray { "--help" }, juce::StringArray { "-h" }, afterOthers })
        {
            SCOPED_TRACE (std::string (tool.name) + " " + args.joinIntoString (" ").toStdString());
            const auto r = runTool (tool, args, folder);

            EXPECT_EQ (r.exitCode, 0) << r.standardError;
            EXPECT_TRUE (r.standardOutput.startsWith ("usage: " + juce::String (tool.name) + " ")) << r.standardOutput;
            EXPECT_TRUE (r.standardOutput.contains ("-h, --help")) << r.standardOutput;
            EXPECT_EQ (r.standardError, "");
        }
    }

    EXPECT_TRUE (isEmpty (folder)) << "a tool that printed its help wrote a file";
}

TEST (ToolCommandLine, AnUnknownOptionOrCommandIsOneLineNamingTheValidOnesExitOneAndNoOutput)
{
    for (const auto& tool : tools)
    {
        struct Case
        {
            juce::StringArray args;
            juce::String expected;
        };

        juce::Array<Case> cases { { tool.mistyped, "unknown option '" + juce::String (tool.unknownOption) + "' " + tool.validOptions } };

        if (tool.unknownCommand != nullptr)
            cases.add ({ { tool.unknownCommand, "x" }, "unknown command '" + juce::String (tool.unknownCommand) + "' " + tool.validCommands });

        for (const auto& c : cases)
        {
            SCOPED_TRACE ((tool.name + (" " + c.args.joinIntoString (" "))).toStdString());
            kobu::test::TemporaryFolder folder;
            const auto r = runTool (tool, c.args, folder);

            EXPECT_EQ (r.exitCode, 1) << r.standardError;
            EXPECT_EQ (r.standardOutput, "");
            EXPECT_EQ (juce::StringArray::fromLines (r.standardError.trim()).size(), 1) << r.standardError;
            EXPECT_TRUE (r.standardError.startsWith (juce::String (tool.name) + ": " + c.expected)) << r.standardError;
            EXPECT_TRUE (isEmpty (folder)) << "the refused command line wrote a file";
        }
    }
}

// The codec tool's errors on real standard streams: a missing input of each command, an unknown
// first word and an encode that fails after reading its input are one line on stderr that begins
// with the tool's name (info printed its error on stdout), exit code 1, nothing on stdout, and
// no file written.
TEST (ToolCommandLine, TheCodecsErrorsAreOneLineOnStandardErrorThatNamesIt)
{
    const auto& codec = tools[2];
    ASSERT_STREQ (codec.name, "quillmere-codec");

    struct Case
    {
        juce::StringArray args;
        const char* file;       // the file the error names (in the tool's folder), or null
        juce::String expected;
    };

    const Case cases[] = {
        { { "info", "missing.mavo" }, "missing.mavo", "can't be opened" },
        { { "verify", "missing.mavo" }, "missing.mavo", "can't be opened" },
        { { "decode", "missing.mavo", "out.wav" }, "missing.mavo", "can't be opened" },
        { { "encode", "missing.wav", "out.mavo" }, "missing.wav", "can't be opened" },
        { { "encode", "r22.wav", "out.mavo" }, "r22.wav", "has a rate of 22050 Hz, which a mavo stream can't store" },
        { { "--frobnicate" }, nullptr, "unknown command '--frobnicate' (valid: encode, decode, info, verify)" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        kobu::test::TemporaryFolder folder;

        {
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (folder.getChildFile ("r22.wav")),
                                                                                 22050.0, 1, 16, {}, 0));
            ASSERT_NE (writer, nullptr);
            juce::AudioBuffer<float> silence (1, 2205);
            silence.clear();
            ASSERT_TRUE (writer->writeFromAudioSampleBuffer (silence, 0, silence.getNumSamples()));
        }

        const auto r = runTool (codec, c.args, folder);
        const auto named = c.file != nullptr ? folder.getChildFile (c.file).getFullPathName() + ": " : juce::String();

        EXPECT_EQ (r.exitCode, 1) << r.standardError;
        EXPECT_EQ (r.standardOutput, "");
        EXPECT_EQ (juce::StringArray::fromLines (r.standardError.trim()).size(), 1) << r.standardError;
        EXPECT_TRUE (r.standardError.startsWith ("quillmere-codec: " + named + c.expected)) << r.standardError;
        EXPECT_EQ (folder.getFolder().findChildFiles (juce::File::findFilesAndDirectories, true).size(), 1)
            << "the failed command wrote a file";
    }
}

TEST (ToolCommandLine, EachToolsManualShowsItsHelpAsTheToolPrintsIt)
{
    kobu::test::TemporaryFolder folder;

    for (const auto& tool : tools)
    {
        SCOPED_TRACE (tool.name);
        const auto manual = kobu::test::getSourceTree().getChildFile ("docs/tools").getChildFile (juce::String (tool.name) + ".md");
        const auto help = runTool (tool, { "--help" }, folder).standardOutput;

        ASSERT_TRUE (manual.existsAsFile()) << manual.getFullPathName();
        EXPECT_TRUE (manual.loadFileAsString().contains ("```text\n" + help + "```\n"))
            << manual.getFullPathName() << " should show, in a text block, what --help prints:\n" << help;
    }
}

} // namespace quillmere::test
