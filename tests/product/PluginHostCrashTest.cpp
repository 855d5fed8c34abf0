// A host that a plug-in crashes: quillmere-host ends by the signal and prints the stack of the
// thread that received it, and the tests that run the host see such an end and report it with
// the signal's name and the host's stderr (juce::ChildProcess would have reported exit code 0).

#include "PluginHostTestHelpers.h"
#include "support/SourceTree.h"

#include <gtest/gtest-spi.h>

namespace quillmere::test
{

TEST (PluginHostCrash, AHostThatAPluginCrashesEndsByTheSignalAndPrintsItsStack)
{
    const auto result = runProcess ({ QUILLMERE_HOST, "--plugin", QUILLMERE_CRASHING_VST3_BUNDLE, "--info" });
    const auto& errors = result.standardError;

    ASSERT_TRUE (result.started) << errors;
    EXPECT_EQ (result.signal, SIGSEGV) << result.describeEnd() << "\n" << errors;
    EXPECT_EQ (result.exitCode, -1) << result.describeEnd();
    EXPECT_EQ (result.describeEnd(), "ended by signal SIGSEGV (" + juce::String (strsignal (SIGSEGV)) + ")");

    EXPECT_TRUE (errors.contains ("quillmere-host: fatal signal SIGSEGV (segmentation fault) at address 0x0\n")) << errors;
    EXPECT_TRUE (errors.contains ("quillmere-host: stack of the thread that received it:\n")) << errors;
    EXPECT_TRUE (errors.contains ("quillmere-host: end of the stack\n")) << errors;

    // The frames name the plug-in's module and the host's own functions.
    EXPECT_TRUE (errors.contains ("Crashing.so(")) << errors;
    EXPECT_TRUE (errors.contains ("quillmere-host(") && errors.contains ("PluginLoader")) << errors;
    EXPECT_TRUE (errors.contains ("(main+")) << errors;
}

TEST (PluginHostCrash, TheTestsFailAHostRunThatASignalEnded)
{
    EXPECT_NONFATAL_FAILURE (runHost ({ "--plugin", QUILLMERE_CRASHING_VST3_BUNDLE, "--info" }),
                             "quillmere-host ended by signal SIGSEGV");
    EXPECT_NONFATAL_FAILURE (runHost ({ "--plugin", QUILLMERE_CRASHING_VST3_BUNDLE, "--info" }),
                             "quillmere-host: fatal signal SIGSEGV");
}

TEST (PluginHostCrash, AHostThatEndsNormallyIsNoFailure)
{
    const auto host = runHost ({ "--plugin", "/nonexistent.vst3", "--info" });
    EXPECT_EQ (host.exitCode, 1) << host.output;
    EXPECT_EQ (host.signal, 0);
    EXPECT_TRUE (host.errors.contains ("quillmere-host: ")) << host.output;
}

} // namespace quillmere::test

namespace quillmere::test
{

/** Each command line is refused with one line on stderr, exit code 1 and no summary. */
void expectOneLineErrors (std::initializer_list<std::pair<juce::StringArray, const char*>> cases)
{
    for (const auto& [arguments, message] : cases)
    {
        SCOPED_TRACE (arguments.joinIntoString (" "));
        juce::StringArray all { "--plugin", QUILLMERE_VST3_BUNDLE };
        all.addArray (arguments);

        const auto host = runHost (all);
        EXPECT_EQ (host.exitCode, 1) << host.output;
        EXPECT_TRUE (host.summaries.isEmpty()) << host.output;
        EXPECT_TRUE (host.errors.startsWith ("quillmere-host: ") && host.errors.contains (message)) << host.errors;
        EXPECT_EQ (juce::StringArray::fromLines (host.errors.trim()).size(), 1) << host.errors;
    }
}

TEST (PluginHostCrash, SizesWhoseBuffersCannotBeMadeAreAOneLineError)
{
    expectOneLineErrors ({
        { { "--rate", "1000000000", "--tail", "1" }, "is too high" },
        { { "--rate", "192000", "--tail", "3000" }, "is too long" },
        { { "--block", "999999999" }, "the block sizes whole numbers from 1 to" },
        { { "--blocks", "512,3000000000" }, "the block sizes whole numbers from 1 to" },
        { { "--tail", "-1" }, "--tail takes" },
        { { "--tail", "1e9" }, "--tail takes" },
    });
}

TEST (PluginHostCrash, OptionsThatTheRunWouldDoNothingWithAreAOneLineError)
{
    // The editor renders one instance, in blocks of silence; --info renders no music, and saves
    // no state after it (it used to write one).
    kobu::test::TemporaryFolder folder;
    const auto stateOut = folder.getChildFile ("s.ttl");

    expectOneLineErrors ({
        { { "--editor", "--block", "64,512" }, "--editor opens one instance: it takes one --rate and one --block" },
        { { "--editor", "--rate", "44100,48000" }, "--editor opens one instance" },
        { { "--editor", "--output", "out.wav", "--midi", "song.mid" },
          "--editor renders silence while its window is open, not a render: it does not take --output, --midi" },
        { { "--info", "--output", "out.wav" }, "--info describes the plug-in without a render: it does not take --output" },
        { { "--info", "--state-out", stateOut.getFullPathName() }, "--info describes the plug-in without a render: it does not take --state-out" },
    });

    EXPECT_FALSE (stateOut.exists());
}

} // namespace quillmere::test
