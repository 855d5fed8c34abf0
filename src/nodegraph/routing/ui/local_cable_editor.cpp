/*
 * Lets the user pick, create or trace a local cable's id from inside its node. The timer, not the
 * constructor, binds the id box to the node, because the editor has no enclosing node component
 * while it is being built. From then on the box's text decides in resized() which of the two
 * buttons shows, and the timer calls resized() again when text and button disagree. Both name
 * questions answer through callbacks that hold weak handles, since the editor or network may be
 * gone by then.
 */
#include "nodegraph/routing/ui/local_cable_editor.h"

#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/routing/LocalCableHelpers.h"
#include "nodegraph/ui/DspNetworkGraph.h"
#include "nodegraph/ui/NodeComponent.h"
#include "nodegraph/ui/TextQuestion.h"

namespace vantra::routing
{

local_cable_base::editor::editor (local_cable_base* cable, kobu::PooledUIUpdater* updater)
    : VantraExtraComponent<local_cable_base> (cable, updater),
      dragHandle (updater)
{
    for (auto* c : std::initializer_list<juce::Component*> { &dragHandle, &idBox, &newButton, &showButton })
        addAndMakeVisible (c);

    newButton.setTooltip ("Create new local variable slot");
    showButton.setTooltip ("Show all connected local_cable nodes");
    newButton.onClick = [this] { askForNewId(); };

    showButton.onClick = [this]
    {
        if (auto* graph = findParentComponentOfClass<DspNetworkGraph>())
            LocalCableHelpers::showAllOccurrences (graph->getNetwork(), idBox.getText());
    };

    setSize (128, 66);
}

// The untyped pointer has to become a mothernode first, as dynamic_cast needs a polymorphic type
// to start from; an object that is no local cable gives null.
juce::Component* local_cable_base::editor::createExtraComponent (void* object, kobu::PooledUIUpdater* updater)
{
    // The cable objects start with their mothernode part.
    return new editor (dynamic_cast<local_cable_base*> (static_cast<mothernode*> (object)), updater);
}

void local_cable_base::editor::replaceWithLocalCable (DspNetwork& network, const juce::ValueTree& connection)
{
    // The answer comes later, so the callback keeps this weak reference and its own ValueTree
    // handle, which holds the connection's data alive meanwhile.
    juce::WeakReference<NodeBase::Holder> safeNetwork (&network);

    // The nodes that the tree no longer holds go first, whatever the answer will be.
    network.clear (false, true);

    // The name entry is titled with the proposal ("Enter lfo_mod_v"), which its field offers.
    const auto proposal = LocalCableHelpers::getProposedName (connection);

    TextQuestion::ask (proposal, "Please enter the name of the local cable you want to create from this connection", proposal,
                       [safeNetwork, connection] (bool answered, juce::String name)
    {
        if (auto* n = dynamic_cast<DspNetwork*> (safeNetwork.get()); n != nullptr && answered)
            LocalCableHelpers::replaceConnection (*n, connection, name.trim());
    });
}

void local_cable_base::editor::askForNewId()
{
    juce::Component::SafePointer<editor> safe (this);

    TextQuestion::ask ("localVariableId", "Please enter the name of the local variable", "localVariableId",
                       [safe] (bool answered, juce::String name)
    {
        if (! answered || name.isEmpty() || safe == nullptr)
            return;

        if (auto* nc = NodeComponent::findEnclosing (safe.getComponent()))
            if (auto* node = nc->getNode())
                node->setNodeProperty ("LocalId", name);
    }, this);
}

void local_cable_base::editor::resized()
{
    const int w = getWidth(), h = getHeight();
    // At 128 x 66, r and s are 28: the buttons share a 20 x 20 square at (4, 4), the box gets (28,
    // 0, 100, 28) and, after a gap of 10, the drag handle gets (0, 38, 128, 28).
    const int r = juce::jmin (h, 28), s = juce::jmin (w, r);
    const juce::Rectangle<int> buttonArea (4, 4, juce::jmax (0, s - 8), juce::jmax (0, r - 8));

    newButton.setBounds (buttonArea);
    showButton.setBounds (buttonArea);

    const bool empty = idBox.getText().isEmpty();
    newButton.setVisible (empty);
    showButton.setVisible (! empty);

    idBox.setBounds (s, 0, w - s, r);

    const int g = juce::jmin (h - r, 10);
    dragHandle.setBounds (0, r + g, w, h - r - g);
}

void local_cable_base::editor::timerCallback()
{
    auto* nc = NodeComponent::findEnclosing (getParentComponent());
    auto* node = nc != nullptr ? nc->getNode() : nullptr;
    auto* network = node != nullptr ? node->getRootNetwork() : nullptr;

    if (network == nullptr)
        return;

    if (! idBox.isInitialised())
    {
        idBox.initialiseFromNode (LocalCableHelpers::getListOfLocalVariableNames (network->getValueTree()), node);
    }
    else if (tickCounter++ >= 10)
    {
        // The post-increment lets ten ticks pass with the counter at 0 to 9; the eleventh sees 10
        // and starts over here.
        tickCounter = 0;
        const auto names = LocalCableHelpers::getListOfLocalVariableNames (network->getValueTree());

        if (names.size() != idBox.getNumItems())
        {
            // Clearing can drop the shown text, so it is saved and put back, without notifications
            // that would pass for a user's choice. Item ids start at 1 because a ComboBox reserves
            // 0 for no selection.
            const auto text = idBox.getText();
            idBox.clear (juce::dontSendNotification);
            idBox.addItemList (names, 1);
            idBox.setText (text, juce::dontSendNotification);
        }
    }

    if (newButton.isVisible() != idBox.getText().isEmpty())
        resized();
}

} // namespace vantra::routing
