#include "nodegraph/ui/DspNetworkGraphCommands.h"

#include "nodegraph/EditorShortcutIds.h"
#include "nodegraph/NodeBase.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/ui/DspNetworkGraphActions.h"
#include "nodegraph/ui/NodeClipboard.h"
#include "nodegraph/ui/NodeInsertion.h"
#include "ui/widgets/TopLevelWindowWithKeyMappings.h"
#include "update/PresetHandler.h"

namespace vantra
{

namespace
{
    using Command = DspNetworkGraph::Commands::Command;

    constexpr Command allCommands[] = { Command::fold, Command::zoomFit, Command::deselectAll, Command::duplicate,
                                        Command::copy, Command::cut, Command::paste, Command::deleteSelection };

    /** Holds one text: the duplicate goes through it, so the desktop's clipboard keeps what it had. */
    struct PrivateClipboard : public kobu::TextClipboard
    {
        explicit PrivateClipboard (juce::String t) : text (std::move (t)) {}

        void copyText (const juce::String& t) override      { text = t; }
        juce::String getText() const override               { return text; }

        juce::String text;
    };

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

    Place getPlace (DspNetwork& network, NodeBase& node)
    {
        const auto tree = node.getValueTree();
        const auto nodes = tree.getParent();
        return { network.getNodeForValueTree (nodes.getParent()), nodes.indexOf (tree) };
    }

    void beginTransaction (DspNetwork& network, const juce::String& name)
    {
        if (auto* um = network.getUndoManager())
            um->beginNewTransaction (name);
    }
} // namespace

juce::Identifier DspNetworkGraph::Commands::getShortcutId (Command c)
{
    switch (c)
    {
        case Command::fold:             return EditorShortcutIds::vn_fold;
        case Command::zoomFit:          return EditorShortcutIds::vn_zoom_fit;
        case Command::deselectAll:      return EditorShortcutIds::vn_deselect_all;
        case Command::duplicate:        return EditorShortcutIds::vn_duplicate;
        case Command::none:
        case Command::copy:
        case Command::cut:
        case Command::paste:
        case Command::deleteSelection:  break;
    }

    return {};
}

juce::Array<juce::KeyPress> DspNetworkGraph::Commands::getDefaultKeyPresses (Command c)
{
    switch (c)
    {
        case Command::fold:             return { juce::KeyPress ('f') };
        case Command::zoomFit:          return { withCommand ('0') };
        case Command::deselectAll:      return { juce::KeyPress (juce::KeyPress::escapeKey) };
        case Command::duplicate:        return { withCommand ('d') };
        case Command::copy:             return { withCommand ('c') };
        case Command::cut:              return { withCommand ('x') };
        case Command::paste:            return { withCommand ('v') };
        case Command::deleteSelection:  return { juce::KeyPress (juce::KeyPress::deleteKey), juce::KeyPress (juce::KeyPress::backspaceKey) };
        case Command::none:             break;
    }

    return {};
}

juce::Array<juce::KeyPress> DspNetworkGraph::Commands::getKeyPresses (DspNetworkGraph& graph, Command c)
{
    if (const auto id = getShortcutId (c); id.isValid())
        if (const auto assigned = kobu::TopLevelWindowWithKeyMappings::getFirstKeyPress (&graph, id); assigned.isValid())
            return { assigned };

    return getDefaultKeyPresses (c);
}

DspNetworkGraph::Commands::Command DspNetworkGraph::Commands::findCommand (DspNetworkGraph& graph, const juce::KeyPress& key)
{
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

            if (r.failed())
                kobu::PresetHandler::showMessageWindow (pasteFailedTitle, r.getErrorMessage(), kobu::PresetHandler::Warning);

            return r.wasOk();
        }

        case Command::none:
            break;
    }

    return false;
}

juce::Array<NodeBase*> DspNetworkGraph::Commands::getSelectedNodes (DspNetworkGraph& graph)
{
    auto& network = graph.getNetwork();
    auto* root = network.getRootNode();
    auto* shown = graph.getDisplayedRoot();
    juce::Array<NodeBase*> nodes;

    for (const auto& weak : network.getSelection())
    {
        auto* n = weak.get();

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

    if (nodes.isEmpty())
        return false;

    NodeClipboard::copyNode (*nodes.getFirst(), graph.getClipboard());
    return true;
}

juce::Result DspNetworkGraph::Commands::paste (DspNetworkGraph& graph)
{
    auto& network = graph.getNetwork();
    const auto nodes = getSelectedNodes (graph);
    Place place { graph.getDisplayedRoot(), -1 };

    if (! nodes.isEmpty())
    {
        place = getPlace (network, *nodes.getFirst());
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
        const auto place = getPlace (network, *n);
        PrivateClipboard text (NodeClipboard::createText (n->getValueTree()));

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

    juce::Array<juce::WeakReference<NodeBase>> targets;

    for (auto* n : nodes)
        targets.add (n);

    for (const auto& weak : targets)
    {
        auto* n = weak.get();

        if (n == nullptr)
            continue;

        auto tree = n->getValueTree();
        network.deselect (n);

        if (auto parent = tree.getParent(); parent.isValid())
        {
            parent.removeChild (tree, n->getUndoManager());
            ++numDeleted;
        }
    }

    return numDeleted;
}

} // namespace vantra
