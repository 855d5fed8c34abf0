/*
 * Shows one parameter connection as a row and carries out its three actions. The constructor looks
 * up the target node once, to choose the bar colour and to decide whether the local cable button
 * makes sense; painting and layout then work from that stored state. A click changes nothing by
 * itself: it posts a call holding weak references and its own handle to the connection tree, so
 * the row may be deleted before the call runs. The static showInGraph() likewise needs no row.
 */
#include "nodegraph/ui/ConnectionEditor.h"
#include "nodegraph/ui/PropertyHelpers.h"

#include "identifiers/StaticTypefaces.h"
#include "nodegraph/NodeBase.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/routing/ui/local_cable_editor.h"
#include "nodegraph/ui/DspNetworkGraph.h"
#include "nodegraph/ui/NodeComponent.h"
#include "update/ValueTreeHelpers.h"
#include "ui/widgets/ZoomableViewport.h"

namespace vantra
{

MacroPropertyEditor::ConnectionEditor::ConnectionEditor (NodeBase* n, juce::ValueTree c, bool showsSourceNode)
    : node (n),
      connection (c),
      deleteButton ("delete", this, factory),
      gotoButton ("goto", this, factory),
      localButton ("local", nullptr, factory),
      showSource (showsSourceNode)
{
    deleteButton.setTooltip ("Delete connection");
    gotoButton.setTooltip ("Show target");
    localButton.setTooltip ("Replace connection with local cable node");

    // This button has no listener and acts through onClick, while the other two arrive in
    // buttonClicked(). The lambdas capture the weak node and the tree instead of this, because the
    // row may be gone when the posted call runs.
    localButton.onClick = [safeNode = node, c]
    {
        juce::MessageManager::callAsync ([safeNode, c]
        {
            if (auto* n = safeNode.get())
                if (auto* network = n->getRootNetwork())
                    routing::local_cable_base::editor::replaceWithLocalCable (*network, c);
        });
    };

    addAndMakeVisible (deleteButton);
    addAndMakeVisible (gotoButton);
    addAndMakeVisible (localButton);

    auto* network = n != nullptr ? n->getRootNetwork() : nullptr;

    if (auto* target = network != nullptr ? network->getNodeWithId (c["NodeId"].toString()) : nullptr)
    {
        localButton.setVisible (! pathToString (target->getPath()).contains ("local_cable"));

        // Walks from the target upwards and takes the first colour whose alpha is not zero:
        // 0xFF112233 is taken, 0x00112233 is passed over and the search goes on above it. The
        // topmost tree has no parent and is not looked at. If nothing is found, the colour stays
        // transparent, which the bar methods read as "no bars".
        for (auto t = target->getValueTree(); t.getParent().isValid(); t = t.getParent())
        {
            if (t.hasProperty ("NodeColour"))
            {
                const auto argb = PropertyHelpers::getColourFromVar (t["NodeColour"]);

                if (argb > 0xFFFFFF)
                {
                    colour = juce::Colour (argb);
                    break;
                }
            }
        }
    }

    setSize (MacroPropertyEditor::rowWidth, MacroPropertyEditor::rowHeight);
}

MacroPropertyEditor::ConnectionEditor::~ConnectionEditor() = default;

juce::String MacroPropertyEditor::ConnectionEditor::getConnectionText (const juce::ValueTree& c, bool showsSourceNode)
{
    if (showsSourceNode)
    {
        // Asking an invalid tree for its parent gives another invalid tree, so a detached
        // connection needs no checks here and ends up as ".".
        const auto two = c.getParent().getParent();
        const auto four = two.getParent().getParent();
        return four["ID"].toString() + "." + two["ID"].toString();
    }

    return c["NodeId"].toString() + "." + c["ParameterId"].toString();
}

juce::Rectangle<float> MacroPropertyEditor::ConnectionEditor::getInnerBox() const
{
    const auto h = juce::jmin (getHeight(), 24);
    return juce::Rectangle<float> (3.0f, 3.0f, (float) getWidth() - 6.0f, (float) h - 6.0f).reduced (0.0f, 1.0f);
}

float MacroPropertyEditor::ConnectionEditor::getSideWidth() const
{
    // Font and text must match those in paint(), since the bars are fitted around the measured
    // text. A row 200 wide with a text of 85 leaves (200 - 100) / 2 = 50 on each side; a text too
    // wide for the row leaves 0.
    const auto font = juce::Font (kobu::StaticTypefaces::findByFamilyName ("Menlo", false)).withHeight (15.0f);
    const auto textWidth = font.getStringWidthFloat (getConnectionText (connection, showSource));
    return juce::jmax (0.0f, ((float) getWidth() - (textWidth + 15.0f)) * 0.5f);
}

juce::Rectangle<float> MacroPropertyEditor::ConnectionEditor::getLeftBarArea() const
{
    if (colour.getAlpha() == 0)
        return {};

    auto inner = getInnerBox();
    auto left = inner.removeFromLeft (juce::jmin (getSideWidth(), inner.getWidth()));
    // The space of the goto button comes off first, then that of the local button if it shows.
    // With a side width of 50 and a local button 20 wide, a bar of 10 is left.
    left.removeFromLeft (juce::jmin (20.0f, left.getWidth()));

    if (localButton.isVisible())
        left.removeFromLeft (juce::jmin ((float) localButton.getWidth(), left.getWidth()));

    return left;
}

juce::Rectangle<float> MacroPropertyEditor::ConnectionEditor::getRightBarArea() const
{
    if (colour.getAlpha() == 0)
        return {};

    auto inner = getInnerBox();
    // The left side is cut away first, so in a narrow row the right bar gets only what remains and
    // cannot overlap the left one.
    inner.removeFromLeft (juce::jmin (getSideWidth(), inner.getWidth()));
    auto right = inner.removeFromRight (juce::jmin (getSideWidth(), inner.getWidth()));
    right.removeFromRight (juce::jmin ((float) deleteButton.getWidth(), right.getWidth()));
    return right;
}

void MacroPropertyEditor::ConnectionEditor::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0x0DFFFFFF));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 3.0f);

    const auto font = juce::Font (kobu::StaticTypefaces::findByFamilyName ("Menlo", false)).withHeight (15.0f);

    if (colour.getAlpha() != 0)
    {
        g.setColour (colour);
        g.fillRoundedRectangle (getLeftBarArea(), 3.0f);
        g.fillRoundedRectangle (getRightBarArea(), 3.0f);
    }

    g.setColour (juce::Colours::white);
    g.setFont (font);
    g.drawText (getConnectionText (connection, showSource), juce::Rectangle<int> (0, 0, getWidth(), juce::jmin (getHeight(), 24)),
                juce::Justification::centred, true);
}

void MacroPropertyEditor::ConnectionEditor::resized()
{
    const auto w = getWidth(), h = juce::jmin (getHeight(), 24);
    // Slots are handed out in the order delete, goto, local, and each takes at most what the
    // earlier ones left. A row 40 wide and 24 high gives 24, 16 and 0, so the local button shrinks
    // to nothing first; the jmax() calls keep the sizes from going negative.
    const auto slot = juce::jmin (w, 24);

    deleteButton.setBounds (w - slot + 2, 2, juce::jmax (slot - 4, 0), juce::jmax (h - 4, 0));

    const auto gotoSlot = juce::jmin (w - slot, h);
    gotoButton.setBounds (2, 2, juce::jmax (gotoSlot - 4, 0), juce::jmax (h - 4, 0));

    const auto localSlot = juce::jmin (w - slot - gotoSlot, h);
    localButton.setBounds (gotoSlot + 2, 2, juce::jmax (localSlot - 4, 0), juce::jmax (h - 4, 0));
}

NodeBase* MacroPropertyEditor::ConnectionEditor::getNodeToShow() const
{
    auto* n = node.get();
    auto* network = n != nullptr ? n->getRootNetwork() : nullptr;

    if (network == nullptr)
        return nullptr;

    if (showSource)
        return network->getNodeForValueTree (kobu::valuetree::Helpers::findParentWithType (connection, "Node"));

    return network->getNodeWithId (connection["NodeId"].toString());
}

void MacroPropertyEditor::ConnectionEditor::buttonClicked (juce::Button* b)
{
    if (b == &deleteButton)
    {
        // The posted call may outlive the popup, the graph and the network: it holds the node
        // weakly and asks it for its undo manager only when it runs.
        juce::MessageManager::callAsync ([c = connection, safeNode = node]() mutable
        {
            // The parent is asked for when the call runs. After a second click on delete the
            // connection has no parent any more, and the later call does nothing.
            auto* n = safeNode.get();
            auto parent = c.getParent();

            if (n != nullptr && parent.isValid())
                parent.removeChild (c, n->getUndoManager());
        });
    }
    else if (b == &gotoButton)
    {
        auto* target = getNodeToShow();
        // Looked up now, while the row still sits inside the viewport; the posted call could no
        // longer find it through a row that has been removed.
        auto* viewport = findParentComponentOfClass<kobu::ZoomableViewport>();

        if (target == nullptr || viewport == nullptr)
            return;

        juce::MessageManager::callAsync ([safeViewport = juce::Component::SafePointer<kobu::ZoomableViewport> (viewport),
                                          safeNode = juce::WeakReference<NodeBase> (target)]
        {
            if (safeViewport != nullptr && safeNode != nullptr)
                showInGraph (*safeViewport, *safeNode.get());
        });
    }
}

void MacroPropertyEditor::ConnectionEditor::showInGraph (kobu::ZoomableViewport& viewport, NodeBase& n)
{
    auto* network = n.getRootNetwork();
    auto* um = n.getUndoManager();
    const auto nodeTree = n.getValueTree();
    juce::ValueTree newRoot;

    // Returning true ends the walk, so folded nodes above the first locked one keep their state.
    // The unfolding goes through the undo manager.
    kobu::valuetree::Helpers::forEachParent (nodeTree, [&] (juce::ValueTree& t)
    {
        if (! t.hasType ("Node"))
            return false;

        t.setProperty ("Folded", false, um);

        if ((bool) t.getProperty ("Locked", false))
        {
            newRoot = t;
            return true;
        }

        return false;
    });

    // The popup may hold the row that posted this call: nothing of it is used from here on.
    viewport.showModalComponent (nullptr, {});

    auto* graph = dynamic_cast<DspNetworkGraph*> (viewport.getContentComponent());

    if (graph == nullptr || network == nullptr)
        return;

    auto* shownRoot = graph->getDisplayedRoot();
    const auto rootTree = shownRoot != nullptr ? shownRoot->getValueTree() : juce::ValueTree();

    // Applies when no locked node was met. A node is not a child of itself, so asking for the
    // shown root also moves the view out to its container. A node outside a "Nodes" list has no
    // container and becomes the root itself.
    if (! newRoot.isValid() && ! nodeTree.isAChildOf (rootTree))
        newRoot = nodeTree.getParent().hasType ("Nodes") ? nodeTree.getParent().getParent() : nodeTree;

    if (newRoot.isValid())
        if (auto* rootNode = network->getNodeForValueTree (newRoot))
            graph->setCurrentRootNode (rootNode, true, false);

    juce::Array<NodeComponent*> boxes;
    DspNetworkGraph::collectShowingNodeComponents (boxes, graph);

    for (auto* box : boxes)
    {
        if (box->getNode() == &n)
        {
            box->grabKeyboardFocus();
            break;
        }
    }

    network->deselectAll();
    network->addToSelection (&n, {});
}

} // namespace vantra
