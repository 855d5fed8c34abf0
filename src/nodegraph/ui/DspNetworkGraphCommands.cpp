/*
 * Maps key presses to commands and runs them on the graph's network, selection and viewport. A key
 * goes through findCommand(), which compares it with the current keys of the commands in turn, and
 * then to perform(), which other callers can also use directly. The edits of nodes start from
 * getSelectedNodes(), open an undo transaction and then change the value trees; copy, paste and
 * duplicate pass a node along as text through a clipboard object. Zooming and the node browser
 * need an enclosing viewport and do nothing without one.
 */
#include "nodegraph/ui/DspNetworkGraphCommands.h"

#include "nodegraph/EditorShortcutIds.h"
#include "nodegraph/NodeBase.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/container/NodeContainer.h"
#include "nodegraph/ui/ContainerComponent.h"
#include "nodegraph/ui/DspNetworkGraphActions.h"
#include "nodegraph/ui/KeyboardPopup.h"
#include "nodegraph/ui/NodeClipboard.h"
#include "nodegraph/ui/NodeInsertion.h"
#include "ui/widgets/TopLevelWindowWithKeyMappings.h"
#include "ui/widgets/ZoomableViewport.h"
#include "update/PresetHandler.h"

namespace vantra
{

namespace
{
    using Command = DspNetworkGraph::Commands::Command;

    // The commands that a key can reach, in order of precedence: findCommand() takes the first
    // match. If a window assigns Cmd+C to "vn_fold", fold wins over copy because it stands
    // earlier. A new command has to be added here as well, or its keys are never found.
    constexpr Command allCommands[] = { Command::fold, Command::zoomFit, Command::deselectAll, Command::duplicate,
                                        Command::copy, Command::cut, Command::paste, Command::deleteSelection,
                                        Command::undo, Command::redo, Command::zoomIn, Command::zoomOut,
                                        Command::zoomToSelection, Command::foldSelection, Command::toggleBypass,
                                        Command::newNode, Command::toggleMarkingMode };

    /** Holds one text: the duplicate goes through it, so the desktop's clipboard keeps what it had. */
    struct PrivateClipboard : public kobu::TextClipboard
    {
        explicit PrivateClipboard (juce::String t) : text (std::move (t)) {}

        void copyText (const juce::String& t) override      { text = t; }
        juce::String getText() const override               { return text; }

        juce::String text;
    };

    // The text character 0 makes the comparison of key presses ignore the typed character, so only
    // the key code and the modifiers have to match.
    juce::KeyPress withCommand (int keyCode)
    {
        return juce::KeyPress (keyCode, juce::ModifierKeys::commandModifier, 0);
    }

    /** Where a node's tree sits: the container node and the index in its "Nodes". */
    struct Place
    {
        NodeBase* container = nullptr;
        int index = -1;
    };

    // Goes up two levels, from the node's tree to the "Nodes" list and from there to the
    // container's tree. For a tree without a parent the index is -1, so callers have to expect a
    // place that is not usable.
    Place getPlace (DspNetwork& network, NodeBase& node)
    {
        const auto tree = node.getValueTree();
        const auto nodes = tree.getParent();
        return { network.getNodeForValueTree (nodes.getParent()), nodes.indexOf (tree) };
    }

    // Starts a new undo step, so the changes that follow are undone apart from earlier ones. To
    // keep an edit of several nodes in one step, call it once before the loop and not inside it.
    void beginTransaction (DspNetwork& network, const juce::String& name)
    {
        if (auto* um = network.getUndoManager())
            um->beginNewTransaction (name);
    }
} // namespace

// The commands without an action name are listed instead of being covered by a default case, so
// compilers that check switches over enums can point out a new command that was forgotten here.
// The invalid identifier makes getKeyPresses() skip the window's mappings.
juce::Identifier DspNetworkGraph::Commands::getShortcutId (Command c)
{
    switch (c)
    {
        case Command::fold:             return EditorShortcutIds::vn_fold;
        case Command::zoomFit:          return EditorShortcutIds::vn_zoom_fit;
        case Command::deselectAll:      return EditorShortcutIds::vn_deselect_all;
        case Command::duplicate:        return EditorShortcutIds::vn_duplicate;
        case Command::zoomIn:           return EditorShortcutIds::vn_zoom_in;
        case Command::zoomOut:          return EditorShortcutIds::vn_zoom_out;
        case Command::toggleBypass:     return EditorShortcutIds::vn_toggle_bypass;
        case Command::newNode:          return EditorShortcutIds::vn_new_node;
        case Command::none:
        case Command::copy:
        case Command::cut:
        case Command::paste:
        case Command::deleteSelection:
        case Command::undo:
        case Command::redo:
        case Command::zoomToSelection:
        case Command::foldSelection:
        case Command::toggleMarkingMode: break;
    }

    return {};
}

juce::Array<juce::KeyPress> DspNetworkGraph::Commands::getDefaultKeyPresses (Command c)
{
    switch (c)
    {
        // Key presses compare letters without regard to case but modifiers exactly: this matches
        // the F key alone and not Shift+F or Cmd+F.
        case Command::fold:             return { juce::KeyPress ('f') };
        case Command::zoomFit:          return { withCommand ('0') };
        case Command::deselectAll:      return { juce::KeyPress (juce::KeyPress::escapeKey) };
        case Command::duplicate:        return { withCommand ('d') };
        case Command::copy:             return { withCommand ('c') };
        case Command::cut:              return { withCommand ('x') };
        case Command::paste:            return { withCommand ('v') };
        case Command::deleteSelection:  return { juce::KeyPress (juce::KeyPress::deleteKey), juce::KeyPress (juce::KeyPress::backspaceKey) };
        case Command::undo:             return { withCommand ('z') };
        case Command::redo:             return { juce::KeyPress ('z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0),
                                                 withCommand ('y') };
        // The first serves keyboards where plus needs Shift, the second those where plus has a key
        // of its own.
        case Command::zoomIn:           return { withCommand ('='), withCommand ('+') };
        case Command::zoomOut:          return { withCommand ('-') };
        case Command::toggleBypass:     return { juce::KeyPress ('b') };
        case Command::newNode:          return { juce::KeyPress ('n') };
        case Command::toggleMarkingMode: return { juce::KeyPress ('m') };
        case Command::zoomToSelection:
        case Command::foldSelection:
        case Command::none:             break;
    }

    return {};
}

juce::Array<juce::KeyPress> DspNetworkGraph::Commands::getKeyPresses (DspNetworkGraph& graph, Command c)
{
    // An assigned key replaces the defaults and is not added to them: once a window assigns a key
    // to "vn_zoom_in", neither Cmd+= nor Cmd++ zooms in. Only the first assigned key counts.
    if (const auto id = getShortcutId (c); id.isValid())
        if (const auto assigned = kobu::TopLevelWindowWithKeyMappings::getFirstKeyPress (&graph, id); assigned.isValid())
            return { assigned };

    return getDefaultKeyPresses (c);
}

DspNetworkGraph::Commands::Command DspNetworkGraph::Commands::findCommand (DspNetworkGraph& graph, const juce::KeyPress& key)
{
    // The keys are asked for again on each press, so a changed assignment takes effect without any
    // cache to refresh.
    for (auto c : allCommands)
        if (getKeyPresses (graph, c).contains (key))
            return c;

    return Command::none;
}

bool DspNetworkGraph::Commands::keyPressed (DspNetworkGraph& graph, const juce::KeyPress& key)
{
    const auto c = findCommand (graph, key);

    if (c == Command::none)
        return false;

    // The result of perform() does not matter here: a key that belongs to a command is consumed
    // even when there was nothing to do. Escape with an empty selection, for example, is not
    // passed on to the parent components.
    perform (graph, c);
    return true;
}

bool DspNetworkGraph::Commands::perform (DspNetworkGraph& graph, Command c)
{
    auto& network = graph.getNetwork();

    switch (c)
    {
        case Command::fold:
            DspNetworkGraph::Actions::foldUnselectedNodes (graph);
            return true;

        case Command::zoomFit:
            DspNetworkGraph::Actions::zoomFit (graph);
            return true;

        case Command::deselectAll:
        {
            // Has to be read before the selection is cleared, as it would be false afterwards.
            const auto any = ! network.getSelection().isEmpty();
            network.deselectAll();
            return any;
        }

        case Command::duplicate:        return duplicateSelection (graph) > 0;
        case Command::copy:             return copySelection (graph);
        case Command::cut:              return copySelection (graph) && deleteSelection (graph) > 0;
        case Command::deleteSelection:  return deleteSelection (graph) > 0;

        case Command::paste:
        {
            const auto r = paste (graph);

            // The message appears only on this path. Code that calls paste() directly gets the
            // result and has to report a failure itself.
            if (r.failed())
                kobu::PresetHandler::showMessageWindow (pasteFailedTitle, r.getErrorMessage(), kobu::PresetHandler::Warning);

            return r.wasOk();
        }

        case Command::undo:
            return network.undo();

        case Command::redo:
        {
            auto* um = network.getUndoManager();
            return um != nullptr && um->redo();
        }

        case Command::zoomIn:           return zoomBy (graph, zoomStep);
        // The inverse factor, 1 / 1.25 = 0.8, so that a step out undoes the scaling of a step in.
        case Command::zoomOut:          return zoomBy (graph, 1.0f / zoomStep);

        case Command::zoomToSelection:
        {
            auto* viewport = graph.findParentComponentOfClass<kobu::ZoomableViewport>();

            // With nothing selected, the zoom area could be just the 20 by 20 fallback in the
            // graph's corner, so the command stops before zooming there.
            if (viewport == nullptr || getSelectedNodes (graph).isEmpty())
                return false;

            viewport->zoomToRectangle (DspNetworkGraph::Actions::getSelectionZoomArea (graph));
            return true;
        }

        case Command::foldSelection:    return toggleSelectionProperty (graph, "Folded", "fold") > 0;
        case Command::toggleBypass:     return toggleSelectionProperty (graph, "Bypassed", "bypass") > 0;
        case Command::newNode:          return openNodeBrowser (graph) != nullptr;

        case Command::toggleMarkingMode:
            graph.setMarkingMode (! graph.isInMarkingMode());
            return true;

        case Command::none:
            break;
    }

    return false;
}

// Returns plain pointers, which hold only as long as the nodes live; a caller that removes nodes
// while looping has to guard them, as deleteSelection() does. With container A, its child B and a
// separate node C selected, the result is A and C.
juce::Array<NodeBase*> DspNetworkGraph::Commands::getSelectedNodes (DspNetworkGraph& graph)
{
    auto& network = graph.getNetwork();
    auto* root = network.getRootNode();
    auto* shown = graph.getDisplayedRoot();
    juce::Array<NodeBase*> nodes;

    for (const auto& weak : network.getSelection())
    {
        auto* n = weak.get();

        // Dropping the root and the shown root here keeps delete, duplicate and bypass from
        // touching them. The check for duplicates matters to toggles and copies, which handle each
        // entry once.
        if (n == nullptr || n == root || n == shown || nodes.contains (n))
            continue;

        const auto tree = n->getValueTree();

        // Only nodes inside the shown root (so never a container above it).
        if (shown == nullptr || ! tree.isAChildOf (shown->getValueTree()))
            continue;

        // A selected container carries its children.
        auto insideSelected = false;

        for (const auto& other : network.getSelection())
            if (auto* o = other.get(); o != nullptr && o != n && tree.isAChildOf (o->getValueTree()))
                insideSelected = true;

        if (! insideSelected)
            nodes.add (n);
    }

    return nodes;
}

bool DspNetworkGraph::Commands::copySelection (DspNetworkGraph& graph)
{
    const auto nodes = getSelectedNodes (graph);

    // Returns before the clipboard is touched, so a copy without a selected node keeps the earlier
    // text.
    if (nodes.isEmpty())
        return false;

    NodeClipboard::copyNode (*nodes.getFirst(), graph.getClipboard());
    return true;
}

juce::Result DspNetworkGraph::Commands::paste (DspNetworkGraph& graph)
{
    auto& network = graph.getNetwork();
    const auto nodes = getSelectedNodes (graph);
    // The starting point for an empty selection: the shown root, with -1 for no particular
    // position.
    Place place { graph.getDisplayedRoot(), -1 };

    if (! nodes.isEmpty())
    {
        place = getPlace (network, *nodes.getFirst());
        // Node 2 gives index 3, right behind it. An unknown index stays -1; adding 1 to it would
        // turn it into 0, the front of the container.
        place.index = place.index >= 0 ? place.index + 1 : -1;
    }

    beginTransaction (network, "paste");
    return NodeInsertion::pasteNode (place.container, place.index, graph.getClipboard());
}

int DspNetworkGraph::Commands::duplicateSelection (DspNetworkGraph& graph)
{
    auto& network = graph.getNetwork();
    const auto nodes = getSelectedNodes (graph);
    juce::Array<juce::WeakReference<NodeBase>> copies;

    beginTransaction (network, "duplicate");

    for (auto* n : nodes)
    {
        // The place is read inside the loop because earlier copies shift later siblings. With A at
        // 0 and B at 1 selected, the copy of A goes to 1, B moves to 2 and its copy goes to 3.
        const auto place = getPlace (network, *n);
        PrivateClipboard text (NodeClipboard::createText (n->getValueTree()));

        // The new node is found through the selection, so this depends on the paste having
        // selected its copy. The reference is kept weakly, since further pastes follow before it
        // is used.
        if (NodeInsertion::pasteNode (place.container, place.index + 1, text).wasOk() && ! network.getSelection().isEmpty())
            copies.add (network.getSelection().getFirst());
    }

    // Each paste selects its copy alone: the copies together become the selection.
    network.deselectAll();

    for (const auto& c : copies)
        if (auto* n = c.get())
            network.addToSelection (n, { true, false, false, false });

    return copies.size();
}

int DspNetworkGraph::Commands::deleteSelection (DspNetworkGraph& graph)
{
    auto& network = graph.getNetwork();
    const auto nodes = getSelectedNodes (graph);

    if (nodes.isEmpty())
        return 0;

    beginTransaction (network, "delete");
    int numDeleted = 0;

    // Removing one tree may destroy node objects, so the targets are held weakly and checked again
    // before each removal.
    juce::Array<juce::WeakReference<NodeBase>> targets;

    for (auto* n : nodes)
        targets.add (n);

    for (const auto& weak : targets)
    {
        auto* n = weak.get();

        if (n == nullptr)
            continue;

        // A ValueTree is a counted handle to shared data: this copy keeps the data alive even if
        // the node object goes away during the removal.
        auto tree = n->getValueTree();
        // Deselecting comes before the removal, while the node is still known to exist. After
        // removeChild() the node is not used again.
        network.deselect (n);

        if (auto parent = tree.getParent(); parent.isValid())
        {
            parent.removeChild (tree, n->getUndoManager());
            ++numDeleted;
        }
    }

    return numDeleted;
}

int DspNetworkGraph::Commands::toggleSelectionProperty (DspNetworkGraph& graph, const juce::Identifier& property,
                                                      const juce::String& transactionName)
{
    auto& network = graph.getNetwork();
    const auto nodes = getSelectedNodes (graph);
    // Reading and writing need separate loops, because the new value depends on the whole
    // selection. With one node bypassed and one not, both become bypassed; the next call turns
    // both off. A missing property reads as false.
    auto allOn = true;

    for (auto* n : nodes)
        allOn = allOn && (bool) n->getValueTree()[property];

    beginTransaction (network, transactionName);

    for (auto* n : nodes)
        n->getValueTree().setProperty (property, ! allOn, n->getUndoManager());

    return nodes.size();
}

bool DspNetworkGraph::Commands::zoomBy (DspNetworkGraph& graph, float factor)
{
    auto* viewport = graph.findParentComponentOfClass<kobu::ZoomableViewport>();

    // Written as a negated comparison so that NaN is refused along with zero and negative factors,
    // which would break the divisions below.
    if (viewport == nullptr || ! (factor > 0.0f))
        return false;

    // What the viewport shows, in the graph's own units, scaled about its centre.
    const auto shown = graph.getLocalArea (viewport, viewport->getLocalBounds()).toFloat();
    // Dividing shrinks the area when zooming in: a view 1000 units wide becomes 800 at a factor of
    // 1.25, and those 800 then fill the viewport. At 0.8 it becomes 1250.
    const auto area = shown.withSizeKeepingCentre (shown.getWidth() / factor, shown.getHeight() / factor);
    viewport->zoomToRectangle (area.toNearestInt());
    return true;
}

juce::Component* DspNetworkGraph::Commands::openNodeBrowser (DspNetworkGraph& graph)
{
    auto& network = graph.getNetwork();
    auto* viewport = graph.findParentComponentOfClass<kobu::ZoomableViewport>();

    if (viewport == nullptr)
        return nullptr;

    // The place: into a selected container at its end, after another selected node, or at
    // the end of the shown root.
    NodeBase* target = graph.getDisplayedRoot();
    int index = -1;

    if (const auto nodes = getSelectedNodes (graph); ! nodes.isEmpty())
    {
        auto* first = nodes.getFirst();

        // A locked container is treated like a plain node, so the new node goes behind it and not
        // inside.
        if (dynamic_cast<NodeContainer*> (first) != nullptr && ! (bool) first->getValueTree()["Locked"])
        {
            target = first;
        }
        else
        {
            const auto place = getPlace (network, *first);

            // If the container is not found, the target stays the shown root and the index stays
            // -1, which becomes its end below.
            if (place.container != nullptr)
            {
                target = place.container;
                index = place.index + 1;
            }
        }
    }

    juce::Array<ContainerComponent*> containers;
    ContainerComponent::collectShowingContainers (&graph, containers);
    ContainerComponent* box = nullptr;

    for (auto* c : containers)
        if (c->getNode() == target)
            box = c;

    // The popup is placed relative to the target's box, so a target without a showing box opens
    // nothing.
    if (box == nullptr)
        return nullptr;

    // The number of children is the position after the last one: 3 children give index 3, an empty
    // container gives 0.
    if (index < 0)
        index = target->getValueTree().getChildWithName ("Nodes").getNumChildren();

    auto area = box->getInsertMarkerArea (index).toNearestInt();

    // A marker that is empty after rounding gives the popup no area to point at, so the whole box
    // is used.
    if (area.isEmpty())
        area = box->getLocalBounds();

    auto* popup = new KeyboardPopup (target, index, graph.getUpdater(), graph.getClipboard());
    // The area is in the box's coordinates and has to be converted into the viewport's, which
    // differ by scrolling and zoom.
    viewport->showModalComponent (popup, viewport->getLocalArea (box, area));
    // Focus comes last, because a component can only take it once it is on screen.
    popup->getSearchField().grabKeyboardFocus();
    return popup;
}

} // namespace vantra
