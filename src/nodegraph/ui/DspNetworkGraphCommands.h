#pragma once

#include "complexdata/ui/TextClipboard.h"
#include "nodegraph/ui/DspNetworkGraph.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vantra
{

/** The keyboard commands of the graph view: what a key press does to the network's selection.

    | command           | action name       | default keys            |
    |-------------------|-------------------|-------------------------|
    | fold              | "vn_fold"         | F                       |
    | zoom to fit       | "vn_zoom_fit"     | Cmd+0                   |
    | deselect all      | "vn_deselect_all" | Escape                  |
    | duplicate         | "vn_duplicate"    | Cmd+D                   |
    | copy, cut, paste  |                   | Cmd+C, Cmd+X, Cmd+V     |
    | delete            |                   | Delete, Backspace       |

    (Cmd is the control key on Linux and Windows.) A command with an action name takes the
    keys that the nearest kobu::TopLevelWindowWithKeyMappings assigns to that name, and its
    default keys when no window assigns any.

    The selection's nodes are taken without those whose container is selected too (a copy of
    the container carries them), and never the network's root, the shown root or a container
    above it. Copy puts the first of them on the graph's clipboard (NodeClipboard's text);
    paste inserts the clipboard's node after the first of them in its container, into the
    shown root when the selection is empty or is the shown root; duplicate inserts a copy of
    each after itself without touching the clipboard; delete removes them. Each edit is one
    transaction of the network's undo manager. A paste that fails shows why and inserts
    nothing.

    Message thread only.
*/
struct DspNetworkGraph::Commands
{
    enum class Command
    {
        none,
        fold,
        zoomFit,
        deselectAll,
        duplicate,
        copy,
        cut,
        paste,
        deleteSelection
    };

    /** Runs the command of the key press; false when the key is none of the graph's. */
    static bool keyPressed (DspNetworkGraph& graph, const juce::KeyPress& key);

    /** The command of a key press in the graph (the window's keys first, see above). */
    static Command findCommand (DspNetworkGraph& graph, const juce::KeyPress& key);

    /** The keys of a command in the graph. */
    static juce::Array<juce::KeyPress> getKeyPresses (DspNetworkGraph& graph, Command c);

    /** The action name of a command (an invalid identifier for copy, cut, paste and delete). */
    static juce::Identifier getShortcutId (Command c);

    /** The keys of a command when no window assigns any. */
    static juce::Array<juce::KeyPress> getDefaultKeyPresses (Command c);

    /** Runs a command; false when it had nothing to work on. */
    static bool perform (DspNetworkGraph& graph, Command c);

    /** The selected nodes that the commands work on, in selection order (see above). */
    static juce::Array<NodeBase*> getSelectedNodes (DspNetworkGraph& graph);

    static bool copySelection (DspNetworkGraph& graph);
    static juce::Result paste (DspNetworkGraph& graph);
    static int duplicateSelection (DspNetworkGraph& graph);
    static int deleteSelection (DspNetworkGraph& graph);

    /** The title of the message that a failed paste shows. */
    static constexpr const char* pasteFailedTitle = "Can't paste";
};

} // namespace vantra
