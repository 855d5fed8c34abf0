#pragma once

namespace quillmere::host
{

/** Makes a fatal signal (a crash, an abort, a failed check) print what happened to stderr
    before the process ends by that signal: the signal's name, the faulting address where
    there is one, and the stack of the thread that received it, one frame a line with the
    binary and the function where its symbols say so (backtrace_symbols_fd). The files that
    the run had begun (kobu::tool::OutputFiles) are removed: a run that ends so has failed.

    The handler uses only calls that are safe in a signal handler, apart from backtrace
    itself, whose library is loaded here, before any signal, so that it does not load it then.
    It then restores the default action and raises the signal again: the process still ends
    by it, and whoever started it sees which.
*/
void installCrashReport();

} // namespace quillmere::host
