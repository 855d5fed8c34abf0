// quillmere-host with a plug-in that reports missing samples (the condition that lays the
// editor's overlay over the interface): a user's home without the demo set's monolith. The host
// says so on stderr and the render is silent; --require-samples makes it an error that writes
// nothing. With the samples installed it says nothing.

#include "PluginHostTestHelpers.h"
#include "support/SourceTree.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace quillmere::test
{

namespace
{
    struct Format
    {
        const char* name;
        const char* bundle;
    };

    const Format formats[] = { { "VST3", QUILLMERE_VST3_BUNDLE }, { "LV2", QUILLMERE_LV2_BUNDLE } };

    /** The host in a home of its own that holds no samples (runHostWith installs them). */
    ProcessResult runHostWithoutSamples (const kobu::test::TemporaryFolder& home, const juce::StringArray& arguments)
    {
        juce::StringArray command { "/usr/bin/env", "HOME=" + home.getFolder().getFullPathName(), QUILLMERE_HOST };
        command.addArray (arguments);
        return runProcess (command);
    }
} // namespace

TEST (PluginHostMissingSamples, TheHostSaysThatThePluginMissesItsSamplesAndThatTheRenderIsSilent)
{
    for (const auto& format : formats)
    {
        SCOPED_TRACE (format.name);
        kobu::test::TemporaryFolder home, out;
        const auto wav = out.getChildFile ("silent.wav");

        const auto r = runHostWithoutSamples (home, { "--plugin", format.bundle, "--output", wav.getFullPathName() });

        ASSERT_EQ (r.exitCode, 0) << r.describeEnd() << "\n" << r.standardError;
        EXPECT_TRUE (r.standardError.contains ("quillmere-host: warning: the plug-in reports missing samples (")) << r.standardError;
        EXPECT_TRUE (r.standardError.contains (": the render is silent")) << r.standardError;

        const auto json = juce::JSON::parse (r.standardOutput.trim());
        EXPECT_EQ ((double) json["peak"], 0.0) << r.standardOutput;
        EXPECT_TRUE (wav.existsAsFile());
    }
}

TEST (PluginHostMissingSamples, RequireSamplesMakesTheMissingSamplesAnErrorThatWritesNothing)
{
    for (const auto& format : formats)
    {
        SCOPED_TRACE (format.name);
        kobu::test::TemporaryFolder home, out;
        const auto wav = out.getChildFile ("silent.wav");

        const auto r = runHostWithoutSamples (home, { "--plugin", format.bundle, "--output", wav.getFullPathName(), "--require-samples" });

        EXPECT_EQ (r.exitCode, 1) << r.describeEnd() << "\n" << r.standardError;
        EXPECT_EQ (juce::StringArray::fromLines (r.standardError.trim()).size(), 1) << r.standardError;
        EXPECT_TRUE (r.standardError.startsWith ("quillmere-host: the plug-in reports missing samples (")) << r.standardError;
        EXPECT_EQ (r.standardOutput, "");
        EXPECT_FALSE (wav.exists());
    }
}

TEST (PluginHostMissingSamples, WithItsSamplesThePluginRendersSoundAndTheHostSaysNothing)
{
    for (const auto& format : formats)
    {
        SCOPED_TRACE (format.name);
        kobu::test::TemporaryFolder home;
        const auto host = runHostWith ({ "HOME=" + home.getFolder().getFullPathName() }, { "--plugin", format.bundle, "--require-samples" });

        EXPECT_EQ (host.exitCode, 0) << host.errors;
        EXPECT_FALSE (host.errors.contains ("missing samples")) << host.errors;
        ASSERT_EQ (host.summaries.size(), 1) << host.output;
        EXPECT_GT ((double) host.summaries[0]["peak"], 0.0);
    }
}

} // namespace quillmere::test
