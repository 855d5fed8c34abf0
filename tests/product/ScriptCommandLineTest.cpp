// Every script under scripts/ answers --help and -h with its usage (exit code 0, on stdout) and
// refuses an option or an argument it does not take with one line on stderr that starts with
// its name (exit code 2), before it runs anything: the scripts run with a PATH that holds the
// shell's plain tools and, in place of every program that does something (the package manager,
// the build, the tests, git, the X server, the load), a stub that writes down that it ran and
// fails. Their real arguments still take them on to their work, which then reaches a stub.

#include "PluginHostTestHelpers.h"

#include "support/SourceTree.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace quillmere::test
{

namespace
{
    /** The plain tools the scripts read their arguments and files with. */
    const char* const plainTools[] = { "bash", "sh", "dirname", "basename", "sed", "awk", "cat", "grep", "tr", "cut", "head",
                                       "tail", "sort", "wc", "id", "env", "mkdir", "rm", "cp", "ls", "date", "find", "xargs",
                                       "nproc", "readlink", "uname" };

    /** The programs that do something: each is a stub that notes its command line and fails.
        (ccache is left out altogether: build.sh then goes straight to cmake.)
    */
    const char* const stubbedPrograms[] = { "apt-get", "apt", "sudo", "dpkg-query", "cmake", "ninja", "ctest", "git",
                                            "xvfb-run", "stress-ng", "taskset", "mktemp", "df", "du", "c++", "gcc", "g++", "clang",
                                            "clang++", "clang-22", "clang++-22", "make", "chromium", "npm" };

    /** A folder for the PATH of the scripts, and the file where the stubs note their runs. */
    class ScriptSandbox
    {
    public:
        ScriptSandbox()
        {
            EXPECT_TRUE (bin.createDirectory());
            EXPECT_TRUE (build.createDirectory());

            for (const auto* tool : plainTools)
            {
                const juce::File target ("/usr/bin/" + juce::String (tool));
                EXPECT_TRUE (target.existsAsFile()) << target.getFullPathName();
                EXPECT_TRUE (target.createSymbolicLink (bin.getChildFile (tool), true));
            }

            for (const auto* program : stubbedPrograms)
            {
                const auto stub = bin.getChildFile (program);
                EXPECT_TRUE (stub.replaceWithText ("#!/bin/sh\n"
                                                   "echo \"${0##*/} $*\" >> \"$STUB_LOG\"\n"
                                                   "echo \"stub ${0##*/}: must not run here\" >&2\n"
                                                   "exit 97\n", false, false, "\n"));
                EXPECT_TRUE (stub.setExecutePermission (true));
            }
        }

        /** Runs the script with the sandbox's PATH and a home and environment of nothing else. */
        ProcessResult run (const juce::File& script, const juce::StringArray& args) const
        {
            log.deleteFile();
            juce::StringArray command { "/usr/bin/env", "-i", "PATH=" + bin.getFullPathName(), "HOME=" + folder.getFolder().getFullPathName(),
                                        "STUB_LOG=" + log.getFullPathName(), "KOBU_BUILD_DIR=" + build.getFullPathName(),
                                        script.getFullPathName() };
            command.addArray (args);
            return runProcess (command, 60000);
        }

        /** What the stubs noted, one line per run of a program. */
        juce::StringArray getStubRuns() const
        {
            return juce::StringArray::fromLines (log.loadFileAsString().trim());
        }

        bool noStubRan() const    { return ! log.exists(); }

        kobu::test::TemporaryFolder folder;
        const juce::File bin = folder.getChildFile ("bin");
        const juce::File build = folder.getChildFile ("build");
        const juce::File log = folder.getChildFile ("stub-runs.txt");
    };

    juce::Array<juce::File> findScripts()
    {
        auto scripts = kobu::test::getSourceTree().getChildFile ("scripts").findChildFiles (juce::File::findFiles, false, "*.sh");
        scripts.sort();
        return scripts;
    }
} // namespace

TEST (ScriptCommandLine, EveryScriptAnswersHelpAndRefusesAnUnknownOptionBeforeItRunsAnything)
{
    const auto scripts = findScripts();
    ASSERT_GE (scripts.size(), 9) << "build, ci-time, include-matrix, install-deps, interface-screenshot, run, soak-tests, test-costs, test";
    ScriptSandbox sandbox;

    for (const auto& script : scripts)
    {
        const auto name = script.getFileName();

        for (const auto* help : { "--help", "-h" })
        {
            SCOPED_TRACE ((name + " " + help).toStdString());
            const auto r = sandbox.run (script, { help });
            EXPECT_EQ (r.exitCode, 0) << r.describeEnd() << "\n" << r.standardError;
            EXPECT_TRUE (r.standardOutput.startsWith ("usage: scripts/" + name)) << r.standardOutput;
            EXPECT_EQ (r.standardError, "");
            EXPECT_TRUE (sandbox.noStubRan()) << sandbox.getStubRuns().joinIntoString ("\n");
        }

        SCOPED_TRACE ((name + " --frobnicate").toStdString());
        const auto r = sandbox.run (script, { "--frobnicate" });
        EXPECT_EQ (r.exitCode, 2) << r.describeEnd() << "\n" << r.standardError;
        EXPECT_EQ (r.standardOutput, "");
        EXPECT_EQ (juce::StringArray::fromLines (r.standardError.trim()).size(), 1) << r.standardError;
        EXPECT_TRUE (r.standardError.startsWith (name + ": unknown option '--frobnicate' (valid: ")) << r.standardError;
        EXPECT_TRUE (sandbox.noStubRan()) << sandbox.getStubRuns().joinIntoString ("\n");
    }
}

TEST (ScriptCommandLine, ArgumentsAScriptDoesNotTakeAreOneLineBeforeItRunsAnything)
{
    ScriptSandbox sandbox;
    const auto scripts = kobu::test::getSourceTree().getChildFile ("scripts");

    const std::tuple<const char*, juce::StringArray, const char*> cases[] = {
        { "test.sh", { "all" }, "test.sh: unexpected argument 'all' (it takes none)" },
        { "install-deps.sh", { "cmake" }, "install-deps.sh: unexpected argument 'cmake' (it takes none)" },
        { "interface-screenshot.sh", { "out.png" }, "interface-screenshot.sh: unexpected argument 'out.png' (it takes none)" },
        { "build.sh", { "-D" }, "build.sh: -D needs a value" },
        { "build.sh", { "Release" }, "build.sh: unexpected argument 'Release' (it takes cmake options only)" },
        { "run.sh", { "--midi" }, "run.sh: --midi needs a value" },
        { "run.sh", { "--rate", "44100" }, "run.sh: unknown option '--rate' (valid: --midi, --tail, --bypass, --set, --state-in, --state-out, --require-samples, --help)" },
        { "soak-tests.sh", { "many" }, "soak-tests.sh: the number of runs is a whole number from 1, not 'many'" },
        { "soak-tests.sh", { "2", "3" }, "soak-tests.sh: unexpected argument '3' (it takes one number of runs)" },
        { "ci-time.sh", { "--cores" }, "ci-time.sh: --cores needs a value" },
        { "test-costs.sh", {}, "test-costs.sh: no log file given" },
        { "test-costs.sh", { "missing.log" }, "test-costs.sh: can't read the log file 'missing.log'" },
        { "include-matrix.sh", { "--check", "missing-folder" }, "include-matrix.sh: no such folder 'missing-folder'" },
    };

    for (const auto& [name, args, message] : cases)
    {
        SCOPED_TRACE ((juce::String (name) + " " + args.joinIntoString (" ")).toStdString());
        const auto r = sandbox.run (scripts.getChildFile (name), args);
        EXPECT_EQ (r.exitCode, 2) << r.describeEnd() << "\n" << r.standardError;
        EXPECT_EQ (r.standardOutput, "");
        EXPECT_EQ (juce::StringArray::fromLines (r.standardError.trim()).size(), 1) << r.standardError;
        EXPECT_TRUE (r.standardError.startsWith (message)) << r.standardError;
        EXPECT_TRUE (sandbox.noStubRan()) << sandbox.getStubRuns().joinIntoString ("\n");
    }
}

TEST (ScriptCommandLine, TheScriptsRealArgumentsTakeThemOnToTheirWork)
{
    ScriptSandbox sandbox;
    const auto scripts = kobu::test::getSourceTree().getChildFile ("scripts");

    // build.sh passes cmake's configure options on as they are.
    {
        const auto r = sandbox.run (scripts.getChildFile ("build.sh"), { "-DKOBU_BUILD_BENCHMARKS=OFF", "-D", "KOBU_X=1", "--fresh" });
        EXPECT_EQ (r.exitCode, 97) << r.standardError;
        const auto runs = sandbox.getStubRuns();
        ASSERT_FALSE (runs.isEmpty()) << r.standardError;
        EXPECT_TRUE (runs[0].startsWith ("cmake -S ")) << runs[0];
        EXPECT_TRUE (runs[0].endsWith ("-DCMAKE_BUILD_TYPE=Release -DKOBU_BUILD_BENCHMARKS=OFF -D KOBU_X=1 --fresh")) << runs[0];
    }

    // soak-tests.sh takes its number of runs.
    {
        const auto r = sandbox.run (scripts.getChildFile ("soak-tests.sh"), { "2" });
        EXPECT_EQ (r.exitCode, 1) << r.standardError;
        EXPECT_TRUE (r.standardOutput.contains ("=== soak run 1 of 2 (")) << r.standardOutput;
        EXPECT_TRUE (sandbox.getStubRuns().joinIntoString ("\n").contains ("ctest --parallel")) << sandbox.getStubRuns().joinIntoString ("\n");
    }

    // run.sh checks the host's options it passes on, then installs the packages first.
    {
        const auto r = sandbox.run (scripts.getChildFile ("run.sh"), { "--midi", "song.mid", "--set", "Gain=-6", "--require-samples" });
        EXPECT_NE (r.exitCode, 0) << r.standardError;
        const auto runs = sandbox.getStubRuns();
        ASSERT_FALSE (runs.isEmpty()) << r.standardError;
        EXPECT_TRUE (runs[0].startsWith ("dpkg-query ")) << runs[0];
    }

    // include-matrix.sh reads a source folder and checks it.
    {
        kobu::test::TemporaryFolder source;
        ASSERT_TRUE (source.getChildFile ("ui/Panel.h").create());
        ASSERT_TRUE (source.getChildFile ("core/Engine.cpp").create());
        ASSERT_TRUE (source.getChildFile ("core/Engine.cpp").replaceWithText ("#include \"ui/Panel.h\"\n", false, false, "\n"));

        const auto r = sandbox.run (scripts.getChildFile ("include-matrix.sh"), { "--check", source.getFolder().getFullPathName() });
        EXPECT_EQ (r.exitCode, 1) << r.standardError;
        EXPECT_TRUE (r.standardOutput.contains ("core/Engine.cpp includes \"ui/Panel.h\"")) << r.standardOutput;
        EXPECT_TRUE (sandbox.noStubRan()) << sandbox.getStubRuns().joinIntoString ("\n");
    }
}

} // namespace quillmere::test
