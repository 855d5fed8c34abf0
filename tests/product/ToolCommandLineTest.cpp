// Every command-line tool of the project answers --help and -h with its synopsis and options
// (exit code 0, on stdout), and refuses an option or a command it does not know with one line
// on stderr that names the valid ones (exit code 1, nothing on stdout, no file written); each
// tool's manual in docs/tools/ shows the help as the tool prints it. A missing input and a run
// that fails behave the same way in every tool: one line on stderr that starts with the tool's
// name, exit code 1, nothing on stdout, and no file left (one that was there stays as it was).
// An output whose place holds no regular file keeps what is there: a symbolic link is followed
// and stays a link, a device or a FIFO is written through and stays one, a socket is refused.

#include "PluginHostTestHelpers.h"

#include "streaming/codec/KobuLosslessAudioFormat.h"
#include "support/SourceTree.h"
#include "support/SpecialFiles.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <functional>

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
          "--inptu", "(valid: --network, --file, --input, --output,", "mix", "(valid: render, check, edit)" },
        { "quillmere-codec", QUILLMERE_CODEC_TOOL, { "encode", "in.wav", "typo.mavo", "--mdoe", "2" },
          "--mdoe", "(valid: --mode, --rate, --help)", "convert", "(valid: encode, decode, info, verify)" },
        { "quillmere-script", QUILLMERE_SCRIPT_TOOL, { "check.js", "--prnit", "total" },
          "--prnit", "(valid: --print, --timeout-ms, --check-cycles, --help)", nullptr, nullptr },
        { "quillmere-demoset", QUILLMERE_DEMOSET_TOOL, { "install", "typo.ch1", "--force" },
          "--force", "(valid: --help)", "uninstall", "(valid: write, install)" },
        { "quillmere-embed", QUILLMERE_EMBED_TOOL, { "--product", "product", "--output", "typo", "--formta", "array" },
          "--formta", "(valid: --product, --output, --format, --samplemap-pool, --help)", nullptr, nullptr },
    };

    const Tool& findTool (const juce::String& name)
    {
        for (const auto& tool : tools)
            if (name == tool.name)
                return tool;

        ADD_FAILURE() << "no tool " << name;
        return tools[0];
    }

    /** Runs the tool in a folder of its own, so that a file it should not write would show;
        given a home, with that as its home (HOME), so that a file it writes there shows too.
    */
    ProcessResult runTool (const Tool& tool, const juce::StringArray& args, const kobu::test::TemporaryFolder& folder,
                           const kobu::test::TemporaryFolder* home = nullptr)
    {
        juce::StringArray command { "/bin/sh", "-c", "cd \"$0\" && exec \"$@\"", folder.getFolder().getFullPathName() };

        if (home != nullptr)
            command.addArray ({ "/usr/bin/env", "HOME=" + home->getFolder().getFullPathName() });

        command.add (tool.path);
        command.addArray (args);
        return runProcess (command, 60000);
    }

    bool isEmpty (const kobu::test::TemporaryFolder& folder)
    {
        return folder.getFolder().findChildFiles (juce::File::findFilesAndDirectories, true).isEmpty();
    }

    /** The one line of an error that the tool wrote, exit code 1 and nothing on stdout. */
    void expectOneErrorLine (const ProcessResult& r, const juce::String& toolName)
    {
        EXPECT_EQ (r.exitCode, 1) << r.describeEnd() << "\n" << r.standardError;
        EXPECT_EQ (r.standardOutput, "");
        EXPECT_EQ (juce::StringArray::fromLines (r.standardError.trim()).size(), 1) << r.standardError;
        EXPECT_TRUE (r.standardError.startsWith (toolName + ": ")) << r.standardError;
    }

    void writeTone (const juce::File& file, int numSamples)
    {
        juce::AudioBuffer<float> tone (1, numSamples);

        for (int i = 0; i < numSamples; ++i)
            tone.setSample (0, i, 0.25f * std::sin (0.06f * (float) i));

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), 44100.0, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr) << file.getFullPathName();
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (tone, 0, numSamples));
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

        // An option where a tool of commands takes its command is an unknown command there.
        juce::Array<Case> cases;
        cases.add ({ tool.mistyped, "unknown option '" + juce::String (tool.unknownOption) + "' " + tool.validOptions });
        cases.add ({ { "--frobnicate" }, tool.unknownCommand != nullptr ? "unknown command '--frobnicate' " + juce::String (tool.validCommands)
                                                                       : "unknown option '--frobnicate' (valid: " });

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

TEST (ToolCommandLine, AMissingInputIsOneLineThatNamesItExitOneAndNoOutput)
{
    struct Case
    {
        const char* tool;
        juce::StringArray args;
        const char* missing; ///< the input that is not there, as the line names it
    };

    const Case cases[] = {
        { "quillmere-host", { "--plugin", "missing.vst3", "--output", "out.wav" }, "missing.vst3" },
        { "quillmere-host", { "--plugin", QUILLMERE_VST3_BUNDLE, "--midi", "missing.mid", "--output", "out.wav" }, "missing.mid" },
        { "quillmere-host", { "--plugin", QUILLMERE_LV2_BUNDLE, "--state-in", "missing.state", "--output", "out.wav" }, "missing.state" },
        { "quillmere-network", { "render", "--network", "Reverb", "--input", "missing.wav", "--output", "out.wav" }, "missing.wav" },
        { "quillmere-network", { "check", "--file", "missing.xml" }, "missing.xml" },
        { "quillmere-codec", { "encode", "missing.wav", "out.mavo" }, "missing.wav" },
        { "quillmere-codec", { "info", "missing.mavo" }, "missing.mavo" },
        { "quillmere-script", { "missing.js", "--print", "a" }, "missing.js" },
        { "quillmere-demoset", { "install", "missing.ch1" }, "missing.ch1" },
        { "quillmere-embed", { "--product", "missing", "--output", "out" }, "missing" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((juce::String (c.tool) + " " + c.args.joinIntoString (" ")).toStdString());
        kobu::test::TemporaryFolder folder, home;
        const auto r = runTool (findTool (c.tool), c.args, folder, &home);

        expectOneErrorLine (r, c.tool);
        EXPECT_TRUE (r.standardError.contains (folder.getChildFile (c.missing).getFullPathName())) << r.standardError;
        EXPECT_EQ (folder.listContents(), juce::StringArray()) << "the run wrote a file";
        EXPECT_EQ (home.listContents().joinIntoString (", "), "") << "the run wrote into its home";
    }
}

// The demo set's install checks the monolith it is given before it writes anything: a file that
// is not there or can't be read, or one that is not the set's monolith (not a mavo stream, a cut
// one, one of another shape), is one line that names it, and neither its folder nor its home
// changes (finding the sample folder used to record the default one in the product's
// application data first). The set's own monolith installs.
TEST (ToolCommandLine, TheDemoSetsInstallChecksItsMonolithBeforeItWritesAnything)
{
    const auto& demoset = findTool ("quillmere-demoset");
    const juce::File monolith (QUILLMERE_DEMOSET_MONOLITH);
    juce::MemoryBlock monolithBytes;
    ASSERT_TRUE (monolith.loadFileAsData (monolithBytes));

    struct Case
    {
        const char* description;
        const char* file;
        std::function<void (const juce::File&)> make;
        juce::String message;
    };

    const Case cases[] = {
        { "a file that is not there", "missing.ch1", [] (const juce::File&) {}, "can't read '" },
        { "a folder", "folder.ch1", [] (const juce::File& f) { ASSERT_TRUE (f.createDirectory()); }, "can't read '" },
        { "a text", "text.ch1", [] (const juce::File& f) { ASSERT_TRUE (f.replaceWithText ("not a monolith")); },
          "is not a monolith of the demo set: not an intact mavo stream" },
        { "the monolith cut in half", "cut.ch1",
          [&monolithBytes] (const juce::File& f) { ASSERT_TRUE (f.replaceWithData (monolithBytes.getData(), monolithBytes.getSize() / 2)); },
          "is not a monolith of the demo set: not an intact mavo stream" },
        { "a mono stream at 44.1 kHz", "mono.ch1",
          [] (const juce::File& f)
          {
              mavo::KobuLosslessAudioFormat format;
              std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::FileOutputStream (f), 44100.0, 1, 16, {}, 0));
              ASSERT_NE (writer, nullptr);
              juce::AudioBuffer<float> tone (1, 10000);

              for (int i = 0; i < tone.getNumSamples(); ++i)
                  tone.setSample (0, i, 0.25f * std::sin (0.06f * (float) i));

              ASSERT_TRUE (writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples()));
              ASSERT_TRUE (writer->flush());
          },
          "is not a monolith of the demo set: it holds 1 channel at 44100 Hz, the set 2 channels at 48000 Hz" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        kobu::test::TemporaryFolder folder, home;
        const auto file = folder.getChildFile (c.file);
        c.make (file);
        const auto before = folder.listContents();

        const auto r = runTool (demoset, { "install", c.file }, folder, &home);
        expectOneErrorLine (r, demoset.name);
        EXPECT_TRUE (r.standardError.contains (c.message)) << r.standardError;
        EXPECT_TRUE (r.standardError.contains (file.getFullPathName())) << r.standardError;
        EXPECT_EQ (folder.listContents(), before) << "the run wrote a file";
        EXPECT_EQ (home.listContents().joinIntoString (", "), "") << "the run wrote into its home";
    }

    // The set's monolith goes into the default sample folder, which the application data records.
    kobu::test::TemporaryFolder folder, home;
    const auto r = runTool (demoset, { "install", monolith.getFullPathName() }, folder, &home);
    EXPECT_EQ (r.exitCode, 0) << r.standardError;
    EXPECT_TRUE (home.getChildFile ("Music/Quillmere Audio/Quillmere/Samples/DemoSet.ch1").hasIdenticalContentTo (monolith));
    EXPECT_TRUE (home.getChildFile (".config/Quillmere Audio/Quillmere/LinkOSX").existsAsFile()) << home.listContents().joinIntoString ("\n");
    EXPECT_TRUE (isEmpty (folder));
}

TEST (ToolCommandLine, ARunThatFailsLeavesNoFileAndTheOneThatWasThereAsItWas)
{
    // Each run fails after it began its work: its output files may have been begun, and must
    // not be left. An output of the same name that was there before stays as it was.
    struct Case
    {
        const char* description;
        const char* tool;
        juce::StringArray args;
        const char* existingOutput; ///< a file of the run's outputs that is there before it
        const char* message;        ///< a part of the error's line
    };

    const Case cases[] = {
        { "a state that can't be read, with a render asked for", "quillmere-host",
          { "--plugin", QUILLMERE_VST3_BUNDLE, "--output", "out.wav", "--state-in", "missing.state" }, "out.wav", "missing.state" },
        { "a state that can't be saved after the render was written", "quillmere-host",
          { "--plugin", QUILLMERE_VST3_BUNDLE, "--output", "out.wav", "--tail", "0.1", "--state-out", "no-folder/out.state" }, "out.wav",
          "no-folder" },
        { "a second render that is too long after the first was written", "quillmere-network",
          { "render", "--network", "Width", "--input", "in.wav", "--output", "out.wav", "--rate", "1000,768000", "--tail", "600" },
          "out-1000-512.wav", "is larger than" },
        { "an input that ends early", "quillmere-codec", { "encode", "cut.wav", "out.mavo" }, "out.mavo", "ends early" },
        { "a file of the set that can't be written after the monolith was", "quillmere-demoset", { "write", "set" }, "set/DemoSet.ch1",
          "samplemaps.dat" },
        { "the source that can't be written after the items were", "quillmere-embed",
          { "--product", QUILLMERE_PRODUCT_DIR, "--output", "embedded" }, "embedded/preset.zst", "EmbeddedData.cpp" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        kobu::test::TemporaryFolder folder;

        // The inputs: a tone, the same cut off in its sample data, and in place of one file of
        // each set a folder that no file can replace.
        writeTone (folder.getChildFile ("in.wav"), 44100);
        juce::MemoryBlock tone;
        ASSERT_TRUE (folder.getChildFile ("in.wav").loadFileAsData (tone));
        ASSERT_TRUE (folder.getChildFile ("cut.wav").replaceWithData (tone.getData(), tone.getSize() / 2));
        ASSERT_TRUE (folder.getChildFile ("set/samplemaps.dat").createDirectory());
        ASSERT_TRUE (folder.getChildFile ("embedded/EmbeddedData.cpp").createDirectory());

        const auto existing = folder.getChildFile (c.existingOutput);
        ASSERT_TRUE (existing.getParentDirectory().createDirectory());
        ASSERT_TRUE (existing.replaceWithText ("there before"));
        const auto before = folder.listContents();

        const auto r = runTool (findTool (c.tool), c.args, folder);
        expectOneErrorLine (r, c.tool);
        EXPECT_TRUE (r.standardError.contains (c.message)) << r.standardError;

        EXPECT_EQ (folder.listContents(), before) << "the failed run left a file";
        EXPECT_EQ (existing.loadFileAsString(), "there before") << "the failed run replaced " << c.existingOutput;
    }
}

// Every tool's output, at a place that holds no regular file, keeps what the place holds: a
// symbolic link is followed (the file it leads to gets what the tool writes) and stays a link,
// a character device or a FIFO is written through (the FIFO's reader gets the bytes) and stays
// one, a socket is refused with one line that names it. Run as root with "--output /dev/null",
// the tools used to rename a WAV file over the machine's null device.
TEST (ToolCommandLine, AnOutputWhosePlaceHoldsNoFileKeepsWhatItHolds)
{
    struct Writer
    {
        const char* description;
        const char* tool;
        juce::StringArray args;
        const char* place;          ///< the output's place, in the run's folder or, with '~', its home
        bool withSamples = false;   ///< the run's home has the demo set, which the plug-in plays
    };

    const Writer writers[] = {
        { "the host's render", "quillmere-host", { "--plugin", QUILLMERE_VST3_BUNDLE, "--tail", "0.1", "--output", "out.wav" }, "out.wav", true },
        { "the host's saved state", "quillmere-host", { "--plugin", QUILLMERE_LV2_BUNDLE, "--tail", "0", "--state-out", "out.ttl" }, "out.ttl", true },
        { "the network tool's render", "quillmere-network", { "render", "--network", "Width", "--input", "in.wav", "--tail", "0", "--output", "out.wav" },
          "out.wav" },
        { "the codec's decode", "quillmere-codec", { "decode", "in.mavo", "out.wav" }, "out.wav" },
        { "the demo set's monolith", "quillmere-demoset", { "write", "set" }, "set/DemoSet.ch1" },
        { "the demo set's install", "quillmere-demoset", { "install", QUILLMERE_DEMOSET_MONOLITH }, "~Music/Quillmere Audio/Quillmere/Samples/DemoSet.ch1" },
        { "the embedding tool's items", "quillmere-embed", { "--product", QUILLMERE_PRODUCT_DIR, "--output", "embedded" }, "embedded/preset.zst" },
    };

    for (const auto& w : writers)
    {
        SCOPED_TRACE (w.description);
        const auto& tool = findTool (w.tool);

        const auto prepare = [&w] (const kobu::test::TemporaryFolder& folder, const kobu::test::TemporaryFolder& home)
        {
            writeTone (folder.getChildFile ("in.wav"), 44100);
            mavo::KobuLosslessAudioFormat format;
            std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::FileOutputStream (folder.getChildFile ("in.mavo")),
                                                                                     44100.0, 1, 16, {}, 0));
            juce::AudioBuffer<float> tone (1, 10000);

            for (int i = 0; i < tone.getNumSamples(); ++i)
                tone.setSample (0, i, 0.25f * std::sin (0.06f * (float) i));

            EXPECT_TRUE (writer != nullptr && writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples()) && writer->flush());
            writer = nullptr;

            if (w.withSamples)
            {
                EXPECT_TRUE (installDemoSet (home.getFolder()));
            }

            const juce::String place (w.place);
            const auto file = place.startsWith ("~") ? home.getChildFile (place.substring (1)) : folder.getChildFile (place);
            EXPECT_TRUE (file.getParentDirectory().createDirectory());
            return file;
        };

        // What the tool writes where the place is free: what each kind of place must get.
        juce::MemoryBlock expected;
        {
            kobu::test::TemporaryFolder folder, home;
            const auto file = prepare (folder, home);
            const auto r = runTool (tool, w.args, folder, &home);
            ASSERT_EQ (r.exitCode, 0) << r.standardError;
            ASSERT_TRUE (file.loadFileAsData (expected) && expected.getSize() > 0) << file.getFullPathName();
        }

        for (const auto kind : kobu::test::allSpecialFiles)
        {
            SCOPED_TRACE (kobu::test::describe (kind));
            kobu::test::TemporaryFolder folder, home;
            const auto place = prepare (folder, home);
            juce::String reason;

            if (! kobu::test::makeSpecialFile (kind, place, reason))
            {
                // A device node needs the right to make one (root, as the scripts run).
                ASSERT_EQ (kind, kobu::test::SpecialFile::device) << "can't make " << kobu::test::describe (kind) << ": " << reason;
                std::cout << "note: " << kobu::test::describe (kind) << " not tried (" << reason << ")\n";
                continue;
            }

            std::unique_ptr<kobu::test::FifoReader> reader;

            if (kind == kobu::test::SpecialFile::fifo)
            {
                reader = std::make_unique<kobu::test::FifoReader> (place);
                ASSERT_TRUE (reader->isOpen()) << place.getFullPathName();
            }

            const auto r = runTool (tool, w.args, folder, &home);
            const auto readFromFifo = reader != nullptr ? reader->finish() : juce::MemoryBlock();
            EXPECT_TRUE (kobu::test::stillHolds (kind, place));

            switch (kind)
            {
                case kobu::test::SpecialFile::socket:
                    expectOneErrorLine (r, w.tool);
                    EXPECT_TRUE (r.standardError.contains ("can't write '" + place.getFullPathName() + "': it is a socket")) << r.standardError;
                    break;

                case kobu::test::SpecialFile::fifo:
                    EXPECT_EQ (r.exitCode, 0) << r.standardError;
                    EXPECT_TRUE (readFromFifo == expected) << "the FIFO's reader got " << readFromFifo.getSize() << " bytes of "
                                                           << expected.getSize();
                    break;

                case kobu::test::SpecialFile::link:
                {
                    EXPECT_EQ (r.exitCode, 0) << r.standardError;
                    juce::MemoryBlock linked;
                    EXPECT_TRUE (kobu::test::getLinkedFile (place).loadFileAsData (linked));
                    EXPECT_TRUE (linked == expected) << "the file the link leads to holds " << linked.getSize() << " bytes";
                    break;
                }

                case kobu::test::SpecialFile::device:
                    EXPECT_EQ (r.exitCode, 0) << r.standardError;
                    break;
            }

            // No temporary file is left, beside the place or anywhere in the run's folders.
            for (const auto* f : { &folder, &home })
                for (const auto& name : f->listContents())
                    EXPECT_FALSE (name.endsWith (".part")) << name;
        }
    }
}

} // namespace quillmere::test
