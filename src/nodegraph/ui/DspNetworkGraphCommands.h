#pragma once

#include "complexdata/ui/TextClipboard.h"
#include "nodegraph/ui/DspNetworkGraph.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vantra
{

/** The commands of the graph view: what a key press or a toolbar button does to the network
    and its selection.

    | command             | action name       | default keys               |
    |---------------------|-------------------|----------------------------|
    | fold                | "vn_fold"         | F                          |
    | zoom to fit         | "vn_zoom_fit"     | Cmd+0                      |
    | deselect all        | "vn_deselect_all" | Escape                     |
    | duplicate           | "vn_duplicate"    | Cmd+D                      |
    | copy, cut, paste    |                   | Cmd+C, Cmd+X, Cmd+V        |
    | delete              |                   | Delete, Backspace          |
    | undo, redo          |                   | Cmd+Z; Cmd+Shift+Z, Cmd+Y  |
    | zoom in             | "vn_zoom_in"      | Cmd+=, Cmd++               |
    | zoom out            | "vn_zoom_out"     | Cmd+-                      |
    | new node            | "vn_new_node"     | N                          |
    | bypass              | "vn_toggle_bypass"| B                          |
    | toggle marking mode |                   | M                          |
    | zoom to selection   |                   | (none)                     |
    | fold the selection  |                   | (none)                     |

    (Cmd is the control key on Linux and Windows.) A command with an action name takes the
    keys that the nearest kobu::TopLevelWindowWithKeyMappings assigns to that name, and its
    default keys when no window assigns any.

    The selection's nodes are taken without those whose container is selected too (a copy of
    the container carries them), and never the network's root, the shown root or a container
    above it. Copy puts the first of them on the graph's clipboard (NodeClipboard's text);
    paste inserts the clipboard's node after the first of them in its container, into the
    shown root when the selection is empty or is the shown root; duplicate inserts a copy of
    each after itself without touching the clipboard; delete removes them; bypass and fold the
    selection switch "Bypassed" or "Folded" of them all (on, unless every one is on already).
    Each edit is one transaction of the network's undo manager, which undo and redo walk (they
    do nothing while the network records no undo). A paste that fails shows why and inserts
    nothing.

    Zoom in and out scale the view of the enclosing kobu::ZoomableViewport by zoomStep about
    the centre of what it shows; zoom to selection fits the selected boxes into it. New node
    opens the node browser (KeyboardPopup) over the viewport where a click into a container
    box would, for the first selected node: into it at its end when it is a container, else
    after it; with nothing selected at the end of the shown root. Its search field takes the
    keyboard focus.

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
        deleteSelection,
        undo,
        redo,
        zoomIn,
        zoomOut,
        zoomToSelection,
        foldSelection,
        toggleBypass,
        newNode,
        toggleMarkingMode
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

    /** Sets a property of the selected nodes to true, or to false when it is true for each
        of them already; returns how many nodes it changed.
    */
    static int toggleSelectionProperty (DspNetworkGraph& graph, const juce::Identifier& property, const juce::String& transactionName);

    /** Scales the viewport's view by the factor about its centre (above 1 zooms in); false
        without a viewport.
    */
    static bool zoomBy (DspNetworkGraph& graph, float factor);

    /** Opens the node browser (see the class comment); the popup, or null when the graph is in
        no viewport or shows no container to insert into.
    */
    static juce::Component* openNodeBrowser (DspNetworkGraph& graph);

    /** How much zoom in and zoom out scale the view. */
    static constexpr float zoomStep = 1.25f;

    /** The title of the message that a failed paste shows. */
    static constexpr const char* pasteFailedTitle = "Can't paste";
};

} // namespace vantra
