#pragma once

#include <juce_core/juce_core.h>

namespace kobu::tool
{

/** The command line of quillmere-script:

        quillmere-script FILE.js [--timeout-ms N] [--print NAME]... [--check-cycles]

    Runs the script file with the script engine, without a module or an interface (statements
    that begin with `Console` are not run), then writes one line `NAME=<value as JSON>` for
    each name asked for, in the order given. A name is looked up among the script's top-level
    variables, then its constants and registers; one that the script did not declare is an
    error. `--timeout-ms` sets the longest time the script may run (15 seconds by default).
    `--check-cycles` runs the reference-cycle check over everything the script holds after the
    run (on a worker thread) and prints "cyclic references: none", or "cyclic reference: "
    with the path of the first cycle it found ("Reference: a -> a.self.self"), or that the
    values nest more than 200 levels deep; the last two exit with 1.

    Every error is one line on stderr that starts with the tool's name; a script error is
    "quillmere-script: file:line:column: message" (the file as given on the command line, or
    the included file where the error is). Exit codes: 0 on success, 1 for a script error, a
    file that can't be read, an unknown name or an option it does not know, 2 for another bad
    command line. "--help" or "-h" prints the synopsis and options.
*/
struct ScriptRunner
{
    /** Runs a command line (without the program name); writes results to out and errors to
        err, and returns the exit code.
    */
    static int run (const juce::StringArray& args, juce::OutputStream& out, juce::OutputStream& err);

    /** The synopsis and options, as --help prints them. */
    static juce::String getHelp();
};

} // namespace kobu::tool
