#pragma once

#include "NetworkEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vantra { class DspNetwork; }

namespace quillmere::network
{

struct NetworkFileHolder;

/** Opens a network in the editor's window (NetworkEditorWindow) and runs the message loop
    until the window closes, as quillmere-network edit does.

    The network is prepared first (at 48 kHz and 512 samples, on "CompileChannelAmount"
    channels), so that its boxes show the errors of its nodes, and records undo from then on.
    The nodes of the "project" family show their editors as in the plug-in.

    With a screenshot asked for, the session waits until the window shows the fitted graph
    and three captures in a row, 100 ms apart, show the same picture (within a small tolerance
    of the antialiased edges; or 30 seconds have passed), keeps the last capture of the window's content as the X server shows it, and
    closes the window without asking.
*/
class NetworkEditSession
{
public:
    struct Options
    {
        NetworkEditor::SaveTarget target;
        bool takeScreenshot = false;
    };

    struct Report
    {
        int numSaves = 0;
        bool closedByUser = false;
        bool screenshotSettled = false;
        juce::Image screenshot;
    };

    /** Loads a network file (XML or binary) into the holder for editing: the network, and in
        target the file and its form, which a save keeps. The nodes' editors are installed
        first (FrontendHostFactory::installEditorCreators()), as a node takes its editor when
        it is made. Null, with a one-line error that
        names the file, for a missing, unreadable or damaged file, a folder and a network
        without a root container; the file is not touched.
    */
    static vantra::DspNetwork* openFile (NetworkFileHolder& holder, const juce::File& file,
                                         NetworkEditor::SaveTarget& target, juce::Result& result);

    /** What quillmere-network edit opens: a network file, or a new network around one of the
        product's compiled networks (NetworkFileHolder::addCopyOfProductNetwork()); and the
        file that Save writes instead of the network file (as XML), which a product's network
        needs.
    */
    struct Request
    {
        juce::File file;
        juce::String networkId;
        juce::File output;
    };

    /** Opens what the request names into the holder, as quillmere-network edit does, and
        gives in target where a save writes: the output file when there is one, else the
        network file. Null, with a one-line error, when the network can't be opened (see
        openFile()) or when no file could be written where the save writes (checkWritable());
        no file is written.
    */
    static vantra::DspNetwork* open (NetworkFileHolder& holder, const Request& request,
                                     NetworkEditor::SaveTarget& target, juce::Result& result);

    /** Fails, naming the file, when no file can be written at its place (through its
        symbolic links, as a save writes it).
    */
    static juce::Result checkWritable (const juce::File& file);

    /** Gets the network ready for the window, as run() does before it opens it: fails without
        a display or when the network can't be prepared; turns undo on.
    */
    static juce::Result begin (vantra::DspNetwork& network);

    /** Turns undo off again (after the window has gone). */
    static void end (vantra::DspNetwork& network);

    /** The error of a machine without a display. */
    static constexpr const char* noDisplayMessage = "edit needs a display, and none could be opened (run it under xvfb-run without one)";

    /** Fails without a display, when the window can't be read for the screenshot asked for,
        or when the window was closed before it was taken.
    */
    static juce::Result run (vantra::DspNetwork& network, const Options& options, Report& report);

    /** Prepares the network as run() does (a failed allocation is an error). */
    static juce::Result prepare (vantra::DspNetwork& network);

    static constexpr int tickMilliseconds = 100;
    static constexpr int settledCaptures = 3;
    static constexpr double settleTimeoutSeconds = 30.0;
};

} // namespace quillmere::network
