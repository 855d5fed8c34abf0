#pragma once

#include "NetworkEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vantra { class DspNetwork; }

namespace quillmere::network
{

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
