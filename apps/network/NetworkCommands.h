#pragma once

#include <juce_core/juce_core.h>

namespace quillmere::network
{

/** The commands of quillmere-network. Each writes its result or a one-line error to the given
    streams and returns the process exit code (0 on success, 1 on any error). "--help" or "-h"
    anywhere prints the help instead; an unknown command or option is a one-line error that
    names the valid ones.
*/
struct NetworkCommands
{
    /** render --network <id> | --file NETWORK.xml --input in.wav [--output out.wav] [--rate 48000]
        [--block 512 | --blocks a,b,c] [--tail 1.0] [--set Name=value]...

        Reads the file, renders it (NetworkRender) and prints one line of JSON; with --output,
        writes the rendered audio as a WAV file. The render runs at the input's rate, or at each
        rate of "--rate 44100,48000" with the input resampled to it (InputResampler), so that it
        keeps its pitch and length. As with quillmere-host, lists in "--rate" and
        "--block 64,512" render once for every rate and block size with a fresh network (one
        line each; the files get the rate and block size in their names, "out-44100-64.wav"),
        while "--blocks 100,441,7" cycles through its sizes within one render. An error writes
        no file.
    */
    static int render (const juce::StringArray& args, juce::OutputStream& out, juce::OutputStream& err);

    /** check --file NETWORK.xml

        Loads the file, prepares its network and processes one block, then prints one line of
        JSON with "network" and "errors" (each with its "node"); the exit code is 1 when the
        list is not empty. A file that cannot be loaded gives a one-line error and exit code 1.
    */
    static int check (const juce::StringArray& args, juce::OutputStream& out, juce::OutputStream& err);

    /** edit --file NETWORK.xml [--output copy.xml] | --network <id> --output NETWORK.xml
        [--screenshot out.png]

        Opens the network in a window with the graph editor (NetworkEditSession) until the
        user closes it; Save writes the network to the --output file, else back to its own
        file (in its own form, XML or binary). --network makes a new network whose root holds
        the product's network of that id as a node. Prints one line of JSON (network, file,
        saves) once the window is closed. With --screenshot the window is written as a PNG file
        once it shows the graph, and closes. Fails with a one-line error, before any window
        opens, for a file that is not a network, an unknown id, a file that could not be
        written, and a machine without a display.
    */
    static int edit (const juce::StringArray& args, juce::OutputStream& out, juce::OutputStream& err);

    /** The synopsis and options of every command, as --help prints them. */
    static juce::String getHelp();

    /** Runs a command line (without the program name). */
    static int run (const juce::StringArray& args, juce::OutputStream& out, juce::OutputStream& err);
};

} // namespace quillmere::network
