#pragma once

#include <juce_core/juce_core.h>

namespace quillmere::network
{

/** The commands of quillmere-network. Each writes its result or a one-line error to the given
    streams and returns the process exit code (0 on success, 1 on any error).
*/
struct NetworkCommands
{
    /** render --network <id> | --file NETWORK.xml --input in.wav [--output out.wav] [--rate 48000]
        [--block 512 | --blocks a,b,c] [--tail 1.0] [--set Name=value]...

        Reads the file, renders it (NetworkRender) and prints one line of JSON; with --output,
        writes the rendered audio as a WAV file. As with quillmere-host, lists in
        "--rate 44100,48000" and "--block 64,512" render once for every rate and block size
        with a fresh network (one line each; the files get the rate and block size in their
        names, "out-44100-64.wav"), while "--blocks 100,441,7" cycles through its sizes within
        one render. An error writes no file.
    */
    static int render (const juce::StringArray& args, juce::OutputStream& out, juce::OutputStream& err);

    /** Runs a command line (without the program name). */
    static int run (const juce::StringArray& args, juce::OutputStream& out, juce::OutputStream& err);
};

} // namespace quillmere::network
