// The build date that the about page and the scripts' project info show: the build writes the
// day into a header in the compiler's date form, which BuildDate turns into the shown text.

#include "frontend/util/BuildDate.h"
#include "support/SourceTree.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace kobu::test
{

TEST (BuildDate, CompilerDatesBecomeDayMonthAndYear)
{
    struct Case { const char* compilerDate; const char* shown; };
    const Case cases[] = { { "Mar  5 2024", "5 Mar 2024" }, { "Dec 24 2023", "24 Dec 2023" },
                           { "yesterday", "yesterday" } };

    for (const auto& c : cases)
        EXPECT_EQ (BuildDate::fromCompilerDate (c.compilerDate), c.shown) << c.compilerDate;
}

// The header is written by the build's own script; a day given through SOURCE_DATE_EPOCH (as a
// reproducible build gives it) shows which day it writes, in the form the compiler uses.
TEST (BuildDate, TheBuildWritesTheDayInTheCompilersFormAndOnlyWhenItChanges)
{
    TemporaryFolder folder;
    const auto header = folder.getChildFile ("kobu_build_date.h");
    const juce::String script (inSourceTree ("cmake/KobuBuildDate.cmake"));

    const auto runAt = [&] (const char* epoch, const char* zone = "UTC")
    {
        juce::ChildProcess p;
        const juce::StringArray command { "env", juce::String ("SOURCE_DATE_EPOCH=") + epoch, juce::String ("TZ=") + zone,
                                          "cmake", "-DOUTPUT=" + header.getFullPathName(), "-P", script };
        ASSERT_TRUE (p.start (command)) << "cmake could not be started";
        const auto output = p.readAllProcessOutput();
        ASSERT_EQ (p.getExitCode(), 0u) << output;
    };

    // The day is the one in UTC wherever the build runs, as a reproducible build needs (the
    // POSIX zone "UTC-14" is 14 hours ahead of UTC, "UTC+5" 5 hours behind).
    struct Case { const char* epoch; const char* zone; const char* date; };
    const Case cases[] = { { "1709640000", "UTC", "Mar  5 2024" },      // 2024-03-05 12:00 UTC
                           { "1709640000", "UTC-14", "Mar  5 2024" },   // already Mar 6 there
                           { "1709596800", "UTC+5", "Mar  5 2024" },    // 00:00 UTC, still Mar 4 there
                           { "1703419200", "UTC", "Dec 24 2023" } };    // 2023-12-24 12:00 UTC

    for (const auto& c : cases)
    {
        runAt (c.epoch, c.zone);
        EXPECT_TRUE (header.loadFileAsString().contains (juce::String ("#define KOBU_BUILD_DATE \"") + c.date + "\""))
            << c.zone << ": " << header.loadFileAsString();
    }

    // The same day again leaves the header as it is: the files that include it do not compile
    // again at every build.
    header.setLastModificationTime (juce::Time (2020, 0, 1, 0, 0));
    const auto before = header.getLastModificationTime();
    runAt ("1703419200");
    EXPECT_EQ (header.getLastModificationTime(), before);
}

} // namespace kobu::test
