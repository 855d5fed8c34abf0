/*
 * Stands in for the system's opener program with a shell script placed first on PATH, and keeps
 * two records of what is opened. The launch handler notes each argument list and then really
 * starts the program; the script writes down the arguments that reached it. The final check opens
 * addresses full of shell syntax and compares both records with what was expected. PATH and the
 * working directory belong to the whole process, so they stay changed for as long as a FakeOpener
 * exists.
 */
#include "support/FakeOpener.h"

#include "support/MessageLoop.h"
#include "update/ProcessLauncher.h"

#include <cstdlib>

namespace kobu::test
{

FakeOpener::FakeOpener()
{
    const auto bin = folder.getChildFile ("bin");
    const auto runs = folder.getChildFile ("runs");
    bin.createDirectory();
    runs.createDirectory();

    // Each run writes its arguments, each ended by a zero byte, into a file of its own and
    // gives it its final name only once it is complete.
    const auto program = bin.getChildFile (SystemOpener::getOpenerProgram());
    // While a run is writing, its file lacks the .argv ending, so getRecords() passes over it. The
    // "\n" line endings matter: a carriage return after /bin/sh would become part of the
    // interpreter's name.
    program.replaceWithText ("#!/bin/sh\n"
                             "record=$(mktemp '" + runs.getFullPathName() + "/run.XXXXXX') || exit 1\n"
                             "printf '%s\\0' \"$@\" > \"$record\"\n"
                             "mv \"$record\" \"$record.argv\"\n",
                             false, false, "\n");
    program.setExecutePermission (true);

    previousFolder = juce::File::getCurrentWorkingDirectory();
    folder.getFolder().setAsCurrentWorkingDirectory();

    // The old PATH stays behind the new folder because the script itself needs mktemp and mv.
    previousPath = juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin");
    ::setenv ("PATH", (bin.getFullPathName() + ":" + previousPath).toRawUTF8(), 1);

    launch = std::make_unique<SystemOpener::ScopedLaunch> ([this] (const juce::StringArray& argv)
    {
        // Noted before the start, so a launch that fails is still listed.
        launches.push_back (argv);
        return ProcessLauncher::start (argv);
    });
}

FakeOpener::~FakeOpener()
{
    // The handler goes first, while PATH still leads to the script.
    launch.reset();
    ::setenv ("PATH", previousPath.toRawUTF8(), 1);
    previousFolder.setAsCurrentWorkingDirectory();
}

std::vector<juce::StringArray> FakeOpener::getLaunches() const
{
    return launches;
}

// Finished runs only, in no useful order: mktemp picks the names at random.
juce::Array<juce::File> FakeOpener::getRecords() const
{
    return folder.getChildFile ("runs").findChildFiles (juce::File::findFiles, false, "*.argv");
}

::testing::AssertionResult FakeOpener::waitForRuns (int n)
{
    // More than n runs also pass, so callers compare the contents afterwards.
    return runMessageLoopUntil ("the opener to run " + std::to_string (n) + " time(s)",
                                [this, n] { return getRecords().size() >= n; });
}

std::vector<juce::StringArray> FakeOpener::getRuns() const
{
    std::vector<juce::StringArray> result;

    for (const auto& record : getRecords())
    {
        juce::MemoryBlock bytes;
        record.loadFileAsData (bytes);

        juce::StringArray args;
        const auto* data = static_cast<const char*> (bytes.getData());
        size_t start = 0;

        for (size_t i = 0; i < bytes.getSize(); ++i)
        {
            // Splitting at zero bytes alone keeps newlines and spaces inside an argument. For "a",
            // 0, "bc", 0 the zeros at 1 and 4 give "a" and "bc".
            if (data[i] == 0)
            {
                args.add (juce::String::fromUTF8 (data + start, (int) (i - start)));
                start = i + 1;
            }
        }

        result.push_back (args);
    }

    return result;
}

void FakeOpener::clear()
{
    launches.clear();

    for (const auto& record : getRecords())
        record.deleteFile();
}

// Each address carries a command that creates the marker if a shell interprets it. The flag tells
// whether the address should open at all.
std::vector<InjectionCase> getShellInjectionCases (const juce::File& marker)
{
    const auto touch = "touch " + marker.getFullPathName();

    return {
        { "https://example.org/\"; " + touch + "; exit 0; \"", true },
        { "https://example.org/'; " + touch + "; exit 0; '", true },
        { "https://example.org/$(" + touch + ")", true },
        { "https://example.org/`" + touch + "`", true },
        { "https://example.org/a;" + touch + ";b", true },
        { "HTTP://example.org/\" || " + touch + " || \"", true },
        { "mailto:someone@example.org\"; " + touch + "; \"", true },
        { "\"; " + touch + "; exit 0; \"", false },
        { "$(" + touch + ")", false },
        { "`" + touch + "`", false },
        { "file:///tmp/\"; " + touch + "; \"", false },
        { "javascript:alert(1)\"; " + touch + "; \"", false },
        { "https:\"; " + touch + "; \"", false },
        { "https://example.org/\n" + touch, false },
    };
}

void expectEveryCaseOpensAsOneArgument (FakeOpener& opener,
                                        const std::function<void (const juce::String&)>& open,
                                        std::function<juce::String (const InjectionCase&)> expectedAddress)
{
    // An empty result means that nothing may open for the case.
    if (expectedAddress == nullptr)
        expectedAddress = [] (const InjectionCase& c) { return c.opens ? c.address : juce::String(); };

    const juce::String plain ("https://example.org/plain");

    for (const auto& c : getShellInjectionCases (opener.getMarker()))
    {
        opener.clear();
        open (c.address);
        open (plain);

        juce::StringArray expected;

        if (const auto a = expectedAddress (c); a.isNotEmpty())
            expected.add (a);

        // A refused case expects one run, an accepted one two.
        expected.add (expectedAddress ({ plain, true }));

        // The plain address comes last: once it has run, a start of the case came before.
        if (! opener.waitForRuns (expected.size()))
        {
            ADD_FAILURE() << "nothing opened for " << c.address;
            continue;
        }

        juce::StringArray launched, ran;

        for (const auto& argv : opener.getLaunches())
        {
            // The program and one address make two here; the script's own arguments leave out the
            // program, hence one below.
            EXPECT_EQ (argv.size(), 2) << argv.joinIntoString ("|");
            EXPECT_EQ (argv[0], SystemOpener::getOpenerProgram());
            launched.add (argv[1]);
        }

        for (const auto& args : opener.getRuns())
        {
            EXPECT_EQ (args.size(), 1) << args.joinIntoString ("|");
            ran.add (args.joinIntoString ("|"));
        }

        // Launches are compared in order, but the processes may finish in any order, so runs are
        // compared sorted.
        ran.sort (false);
        auto sortedExpected = expected;
        sortedExpected.sort (false);

        EXPECT_EQ (launched.joinIntoString ("\n"), expected.joinIntoString ("\n")) << "for " << c.address;
        EXPECT_EQ (ran.joinIntoString ("\n"), sortedExpected.joinIntoString ("\n")) << "for " << c.address;
    }

    // Checked once, after all cases, including those that timed out.
    EXPECT_FALSE (opener.getMarker().exists()) << "a shell ran an address";
}

} // namespace kobu::test
