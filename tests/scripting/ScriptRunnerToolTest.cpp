// quillmere-script: runs script files outside the plug-in and prints the variables asked for;
// the exit codes and messages of script errors, time-outs and bad command lines.

#include "support/TemporaryFolder.h"
#include "support/SourceTree.h"

#include <gtest/gtest.h>

namespace kobu::test
{

namespace
{
    // Puts the tool's path in front of the arguments and runs the command. The tests compare
    // script values and error messages with the one output text of the result, so stray output of
    // the tool would break the exact comparisons.
    CommandResult script (const juce::StringArray& args)
    {
        juce::StringArray command { QUILLMERE_SCRIPT_TOOL };
        command.addArray (args);
        return runCommand (command);
    }

    /** Writes the text to a file of the folder and returns its path. */
    juce::String writeScript (TemporaryFolder& folder, const juce::String& name, const juce::String& text)
    {
        // A file of the same name is replaced, which the loops below count on when they write one
        // name per pass. A failed write is reported but doesn't end the test, so the path comes
        // back either way.
        const auto f = folder.getChildFile (name);
        EXPECT_TRUE (f.replaceWithText (text));
        return f.getFullPathName();
    }
}

TEST (ScriptRunnerToolTest, PrintsTheNamedVariablesAsJSONInTheOrderAsked)
{
    TemporaryFolder temp;
    // The loop adds 0 to 9, so n ends at 45. The variables are declared in a different order from
    // the one they are asked for in, which shows that the output follows the command line and not
    // the script.
    const auto file = writeScript (temp, "values.js",
        "var n = 0; for (var i = 0; i < 10; i++) { n += i; }\n"
        "var text = 'a\"b';\n"
        "var list = [1, 2.5, 'x', [false]];\n"
        "var o = { k: null };\n"
        "const var c = 7;\n"
        "reg r = 3;\n"
        "var empty;\n"
        "Console.print('not run');\n");

    const auto r = script ({ file, "--print", "list", "--print", "n", "--print", "text", "--print", "o",
                             "--print", "c", "--print", "r", "--print", "empty" });

    EXPECT_EQ (r.exitCode, 0) << r.output;
    // The comparison covers the whole output, so the Console.print text would show up as a
    // failure. The false inside the nested array is expected as 0, and the variable without a
    // value as null.
    EXPECT_EQ (r.output, "list=[1, 2.5, \"x\", [0]]\n"
                         "n=45\n"
                         "text=\"a\\\"b\"\n"
                         "o={\"k\": null}\n"
                         "c=7\n"
                         "r=3\n"
                         "empty=null\n");
}

TEST (ScriptRunnerToolTest, AScriptIncludesAFileByItsAbsolutePathOnce)
{
    TemporaryFolder temp;
    // The library pushes to an array that main.js declares before its include. Its one push adds 0
    // + 1 = 1; a second run would add 2, so the array tells how often the file ran.
    const auto library = writeScript (temp, "library.js", "counter.push(counter.length + 1);\nconst var fromLibrary = 5;\n");
    const auto file = writeScript (temp, "main.js",
        "var counter = [];\n"
        "include(\"" + library + "\");\n"
        "include(\"" + library + "\");\n"
        "var total = fromLibrary + counter.length;\n");

    // total is fromLibrary plus the array length, 5 + 1 = 6. Had the second include run the
    // library again, counter would be [1, 2] and total 7.
    const auto r = script ({ file, "--print", "counter", "--print", "total" });

    EXPECT_EQ (r.exitCode, 0) << r.output;
    EXPECT_EQ (r.output, "counter=[1]\ntotal=6\n");
}

TEST (ScriptRunnerToolTest, TheCycleCheckNamesTheFirstValueThatReachesItself)
{
    TemporaryFolder temp;

    struct Case
    {
        // Used for the trace of a failing row, not passed to the tool.
        const char* what;
        const char* text;
        // The whole expected output including the line break, not a part of it.
        const char* printed;
        int exitCode;
    };

    // The text after the arrow is the path walked from the named variable. Two objects holding
    // each other end where a comes round again (a.b.a), while a value that holds itself shows its
    // step twice (a.self.self). A value captured by a function appears under its captured name, as
    // in o.list[0].o. Reaching one value by two paths is no cycle. In the deep row, i runs from 1
    // to 249, which puts 249 objects below the first and so passes the 200 levels; clearing cursor
    // leaves deep as the variable that holds the chain.
    const Case cases[] = {
        { "an object that holds itself", "var a = {}; a.self = a;", "cyclic reference: Reference: a -> a.self.self\n", 1 },
        { "an array that holds itself", "var arr = []; arr[0] = arr;", "cyclic reference: Reference: arr -> arr[0][0]\n", 1 },
        { "two objects that hold each other", "var a = {}; var b = {}; a.b = b; b.a = a;", "cyclic reference: Reference: a -> a.b.a\n", 1 },
        { "a constant of a namespace", "namespace N { const var o = {}; } N.o.me = N.o;", "cyclic reference: Reference: N.o -> N.o.me.me\n", 1 },
        { "one value held twice", "var c = { x: 1 }; var p = { l: c, r: c };", "cyclic references: none\n", 0 },
        { "an object held by a function it holds, through the function's capture list",
          "var a = {v:1}; var f = function[a]() { return a.v; }; a.f = f;", "cyclic reference: Reference: a -> a.f.a\n", 1 },
        { "a function that captured an object reaching it through an array",
          "var o = { list: [] }; var g = function[o]() { return 1; }; o.list.push(g);",
          "cyclic reference: Reference: o -> o.list[0].o\n", 1 },
        { "a function that captured a plain object", "var d = { v: 1 }; var h = function[d]() { return d.v; };",
          "cyclic references: none\n", 0 },
        { "values nested too deep",
          "var deep = {}; var cursor = deep; for (i = 1; i < 250; i++) { cursor.next = {}; cursor = cursor.next; } cursor = 0;",
          "cyclic reference check stopped: values nested more than 200 levels deep\n", 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto file = writeScript (temp, "cycles.js", c.text);
        const auto r = script ({ file, "--check-cycles" });

        // A cycle, or a check that had to stop, ends with 1 although the script itself ran without
        // an error.
        EXPECT_EQ (r.exitCode, c.exitCode) << r.output;
        EXPECT_EQ (r.output, c.printed);
    }

    // The variables asked for come first.
    const auto file = writeScript (temp, "cycles.js", "var a = {}; a.self = a; var n = 3;");
    const auto r = script ({ file, "--print", "n", "--check-cycles" });
    EXPECT_EQ (r.output, "n=3\ncyclic reference: Reference: a -> a.self.self\n");
}

TEST (ScriptRunnerToolTest, AScriptErrorIsOneLineNamingTheToolFileLineAndColumn)
{
    TemporaryFolder temp;

    struct Case
    {
        const char* text;
        // Follows the file path directly in the output, so it starts with the colon before the
        // line number.
        const char* location;
        const char* message;
    };

    // Columns count from 1. In "var b = (a + ;" the semicolon is the 14th character, and in "if
    // (a) .lock(1);" the dot is the 8th. A scoped statement is located at its dot, so the indented
    // .call gives 3:3.
    const Case cases[] = {
        { "var a = 1;\nvar b = (a + ;\n",                  ":2:14: ",  "Found ';' when expecting an expression" },
        { "var a = 1;\n  missingFunction();\n",            ":2:",      "" },
        { "var a = 1;\n{\n  .call(5);\n}\n",               ":3:3: ",   "expression is not a callable object" },
        { "var a = 1;\nif (a) .lock(1);\n",                ":2:8: ",   "Scoped block statements must be written inside a block in braces." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto file = writeScript (temp, "broken.js", c.text);
        const auto r = script ({ file, "--print", "a" });

        EXPECT_EQ (r.exitCode, 1);
        EXPECT_TRUE (r.output.startsWith ("quillmere-script: " + file + c.location)) << r.output;
        EXPECT_TRUE (r.output.contains (c.message)) << r.output;
        // Trimming takes off the final line break, which could otherwise count as a further line.
        // A call stack or a second message would make the size larger than 1.
        EXPECT_EQ (juce::StringArray::fromLines (r.output.trim()).size(), 1) << r.output;
        // In the .call row the assignment to a comes before the failing statement, so a value
        // would be there to print; the error still suppresses it.
        EXPECT_FALSE (r.output.contains ("a=")) << "nothing is printed after an error";
    }
}

TEST (ScriptRunnerToolTest, ValuesGrowingWithoutEndAreScriptErrorsUnderAMemoryLimit)
{
    // With the address space of the process limited to about 2 GB, as a small machine or a
    // host may have it, each script ends with its script error at the growing statement, not
    // with a failed allocation or a crash.
    TemporaryFolder temp;

    struct Case
    {
        const char* text;
        const char* location;
        const char* message;
    };

    // The sizes follow from the growth of each script. Doubling an array from 1 passes through the
    // allowed 1048576 and fails at 2097152, while push and insert fail at the first element over,
    // 1048577. Doubled texts may reach 33554432 bytes and fail at 67108864. s.concat(s, s) triples
    // the text, so 3^16 = 43046721 is the first size over. The replace turns n bytes into 2n - 1,
    // from 2 to 3, 5, 9 and so on up to 33554433.
    const Case cases[] = {
        { "var a=[1]; for (i=0;i<32;i++) a.concat(a);\n",                                ":1:", "An array of 2097152 elements is beyond the limit" },
        { "var a = [];\nfor (i = 0; i < 2000000; i++) a.push(i);\n",                     ":2:", "An array of 1048577 elements is beyond the limit" },
        { "var a = [];\nfor (i = 0; i < 2000000; i++) a.insert(-1, i);\n",               ":2:", "An array of 1048577 elements is beyond the limit" },
        { "var s = 'a';\nfor (i = 0; i < 40; i++) s += s;\n",                            ":2:", "A text of 67108864 bytes is beyond the limit" },
        { "var s = 'a';\nfor (i = 0; i < 31; i++) s = s + s;\nvar n = s.length;\n",     ":2:", "A text of 67108864 bytes is beyond the limit" },
        { "var s = 'a';\nfor (i = 0; i < 40; i++) s = [s, s].join('');\n",               ":2:", "A text of 67108864 bytes is beyond the limit" },
        { "var s = 'a';\nfor (i = 0; i < 40; i++) s = s.concat(s, s);\n",                ":2:", "is beyond the limit of 33554432 bytes" },
        { "var s = 'ab';\nfor (i = 0; i < 40; i++) s = s.replace('b', s);\n",            ":2:", "A text of 33554433 bytes is beyond the limit" },
        { "var s = [1];\nfor (j = 0; j < 40; j++) s = [s, s];\nvar t = trace(s);\n",     ":3:", "would be longer than 33554432 bytes" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto file = writeScript (temp, "grow.js", c.text);
        // ulimit -v counts in units of 1024 bytes and holds for the shell and what it starts. The
        // argument after the -c text becomes $0, here the tool, and the rest becomes "$@". With
        // exec the tool takes the shell's place, so the exit code is the tool's own.
        const auto r = runCommand ({ "bash", "-c", "ulimit -v 2000000; exec \"$0\" \"$@\"", QUILLMERE_SCRIPT_TOOL, file, "--print", "i" });

        EXPECT_EQ (r.exitCode, 1) << r.output;
        EXPECT_TRUE (r.output.startsWith ("quillmere-script: " + file + c.location)) << r.output;
        EXPECT_TRUE (r.output.contains (c.message)) << r.output;
    }

    // A value that shares its parts is small, but its JSON text would have 2^40 elements.
    const auto file = writeScript (temp, "shared.js", "var s = [1];\nfor (j = 0; j < 40; j++) s = [s, s];\n");
    const auto r = runCommand ({ "bash", "-c", "ulimit -v 2000000; exec \"$0\" \"$@\"", QUILLMERE_SCRIPT_TOOL, file, "--print", "s", "--print", "j" });

    EXPECT_EQ (r.exitCode, 1) << r.output;
    EXPECT_TRUE (r.output.contains ("quillmere-script: s: The JSON text of the value would be longer than 33554432 bytes")) << r.output;
    // A value that can't be printed sets the exit code to 1 but doesn't stop the printing: j,
    // asked for after s, still appears with its final value.
    EXPECT_TRUE (r.output.contains ("j=40\n")) << r.output;
}

TEST (ScriptRunnerToolTest, TheTimeOutEndsARunawayScript)
{
    TemporaryFolder temp;
    const auto file = writeScript (temp, "loop.js", "var i = 0;\nwhile (true) { i++; }\n");
    // The loop has no end of its own, so without the option taking effect this call would not come
    // back from a normal run. The time-out is expected in the form of a script error, located at
    // the loop's line.
    const auto r = script ({ file, "--timeout-ms", "200" });

    EXPECT_EQ (r.exitCode, 1) << r.output;
    EXPECT_TRUE (r.output.startsWith ("quillmere-script: " + file + ":2:")) << r.output;
}

TEST (ScriptRunnerToolTest, BadCommandLinesAndUnknownNames)
{
    TemporaryFolder temp;
    const auto file = writeScript (temp, "ok.js", "var a = 1;");

    struct Case
    {
        juce::StringArray args;
        int exitCode;
        const char* message;
    };

    // Most mistakes in the command line end with 2, but an unknown option ends with 1, like an
    // unreadable file and an undeclared variable. A time-out of 0 is refused with the same message
    // as one that is no number.
    const Case cases[] = {
        { {},                                                       2, "quillmere-script: no script file given (usage: quillmere-script FILE.js" },
        { { temp.getChildFile ("missing.js").getFullPathName() },   1, "quillmere-script: can't read '" },
        { { file, "--timeout-ms" },                                 2, "--timeout-ms needs a value" },
        { { file, "--timeout-ms", "soon" },                         2, "--timeout-ms needs a number" },
        { { file, "--timeout-ms", "0" },                            2, "--timeout-ms needs a number" },
        { { file, "--print", "a b" },                               2, "not a variable name" },
        { { file, "--verbose" },                                    1, "unknown option '--verbose' (valid: --print, --timeout-ms, --check-cycles, --help)" },
        { { file, file },                                           2, "unexpected argument" },
        { { file, "--print", "a", "--print", "nothing" },           1, "declares no variable nothing" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        const auto r = script (c.args);
        EXPECT_EQ (r.exitCode, c.exitCode) << r.output;
        EXPECT_TRUE (r.output.contains (c.message)) << r.output;
    }

    // The names that exist are still printed beside an unknown one.
    EXPECT_TRUE (script ({ file, "--print", "a", "--print", "nothing" }).output.contains ("a=1\n"));
}

} // namespace kobu::test
