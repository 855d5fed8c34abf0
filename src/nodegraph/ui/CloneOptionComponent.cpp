/*
 * Edits the row of clones in a container's value tree from three icon buttons. Hiding only
 * switches a property, while deleting and duplicating both go through deleteCopies(), which cuts
 * the row down to its first clone. Duplicating first asks for a number, then rebuilds the row from
 * that clone, renaming ids in each copy before its nodes are created. Tree edits to the row run
 * under the network's write lock, and node objects of removed clones are dropped in a later
 * message. The question is shared by all toolbars and can be swapped through setQuestion().
 */
#include "nodegraph/ui/CloneOptionComponent.h"

#include "nodegraph/container/NodeContainer.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/ui/TextQuestion.h"

namespace vantra
{

namespace
{
    // Returns a reference to one function-local static, so setQuestion() assigns in place and the
    // next click on any toolbar uses the new question. An empty function means the default alert
    // window.
    CloneOptionComponent::Question& getQuestionSlot()
    {
        static CloneOptionComponent::Question question;
        return question;
    }

    /** The ids of the node trees in a tree (the tree itself and every node below it). */
    void collectNodeIds (const juce::ValueTree& tree, juce::StringArray& ids)
    {
        if (tree.hasType ("Node"))
            ids.add (tree["ID"].toString());

        for (const auto& child : tree)
            collectNodeIds (child, ids);
    }
} // namespace

//==============================================================================
CloneOptionComponent::CloneOptionComponent (NodeBase* cloneContainer)
    : node (cloneContainer),
      hideButton ("hide", this, *this),
      duplicateButton ("duplicate", this, *this),
      deleteButton ("delete", this, *this)
{
    hideButton.enableSelfToggle();

    if (auto* n = node.get())
        hideButton.setToggleStateAndRefreshShape ((bool) n->getValueTree()["ShowClones"]);

    for (auto* b : { &hideButton, &duplicateButton, &deleteButton })
        addAndMakeVisible (*b);

    setSize (24, 90);
}

CloneOptionComponent::~CloneOptionComponent()
{
    // Weak references to the toolbar turn null here, before its members are destroyed.
    masterReference.clear();
}

void CloneOptionComponent::paint (juce::Graphics&)
{
}

void CloneOptionComponent::resized()
{
    auto area = getLocalBounds();
    const int w = getWidth();

    for (auto* b : { &duplicateButton, &hideButton, &deleteButton })
    {
        // At 24 x 90 each cell is 24 x 24 and each button 20 x 20, with 18 pixels left at the
        // bottom. The inner limits keep a very small cell from being reduced below zero.
        auto cell = area.removeFromTop (juce::jmin (w, area.getHeight()));
        b->setBounds (cell.reduced (juce::jmin (2, cell.getWidth() / 2), juce::jmin (2, cell.getHeight() / 2)));
    }
}

juce::ShapeButton& CloneOptionComponent::getButton (const juce::String& name)
{
    if (name == "hide")
        return hideButton;

    return name == "duplicate" ? duplicateButton : deleteButton;
}

juce::Path CloneOptionComponent::createPath (const juce::String& name) const
{
    juce::Path p;

    if (name == "duplicate")
    {
        p.addRectangle (0.0f, 0.3f, 0.7f, 0.7f);
        p.addRectangle (0.3f, 0.0f, 0.7f, 0.7f);
        // Even-odd filling turns the overlap of the two squares into a hole, so they read as two
        // sheets; the eye below gets its pupil the same way.
        p.setUsingNonZeroWinding (false);
    }
    else if (name == "hide")
    {
        p.addEllipse (0.0f, 0.25f, 1.0f, 0.5f);
        p.addEllipse (0.35f, 0.35f, 0.3f, 0.3f);
        p.setUsingNonZeroWinding (false);
    }
    else if (name == "delete")
    {
        p.addLineSegment ({ 0.0f, 0.0f, 1.0f, 1.0f }, 0.2f);
        p.addLineSegment ({ 0.0f, 1.0f, 1.0f, 0.0f }, 0.2f);
    }

    return p;
}

void CloneOptionComponent::setQuestion (Question newQuestion)
{
    getQuestionSlot() = std::move (newQuestion);
}

//==============================================================================
void CloneOptionComponent::buttonClicked (juce::Button* b)
{
    auto* n = node.get();

    if (n == nullptr)
        return;

    if (b == &hideButton)
        n->getValueTree().setProperty ("ShowClones", hideButton.getToggleState(), n->getUndoManager());

    if (b == &deleteButton)
        deleteCopies (*n);

    if (b == &duplicateButton)
        askForNumberOfClones();
}

void CloneOptionComponent::askForNumberOfClones()
{
    // The callback captures the container weakly and not the toolbar, so an answer still works
    // after the toolbar is gone and does nothing once the container is.
    juce::WeakReference<NodeBase> container (node);

    auto onAnswer = [container] (bool answered, juce::String text)
    {
        // A cancelled question changes nothing.
        if (! answered)
            return;

        if (auto* n = container.get())
            duplicateFirstClone (*n, NodeContainer::parseLeadingInt (text));
    };

    const juce::String kind ("NumClones"), message ("Enter the number of clones you want to create");

    if (auto& question = getQuestionSlot())
        question (kind, message, onAnswer);
    else
        TextQuestion::askWithAlertWindow (kind, message, kind, onAnswer, this);
}

void CloneOptionComponent::deleteCopies (NodeBase& container)
{
    auto tree = container.getValueTree();
    auto* network = container.getRootNetwork();
    tree.removeProperty ("DisplayedClones", container.getUndoManager());

    juce::StringArray removedIds;

    {
        const NodeContainer::ScopedNetworkWriteLock sl (network, false);
        auto nodes = tree.getOrCreateChildWithName ("Nodes", container.getUndoManager());

        while (nodes.getNumChildren() >= 2)
        {
            // Ids must be collected before the subtree leaves the row. Index 1 is removed each
            // time because later clones move up: a row of four loses three and keeps the one at
            // index 0.
            collectNodeIds (nodes.getChild (1), removedIds);
            nodes.removeChild (1, nullptr);
        }
    }

    if (removedIds.isEmpty() || network == nullptr)
        return;

    // The node objects go later, after the lock, while nothing refers to them any more.
    juce::WeakReference<DspNetwork> weakNetwork (network);

    // Only strings and a weak reference travel with the message, so it does nothing if the network
    // is deleted first.
    juce::MessageManager::callAsync ([weakNetwork, removedIds]
    {
        if (auto* nw = weakNetwork.get())
            for (const auto& id : removedIds)
                nw->deleteIfUnused (id);
    });
}

void CloneOptionComponent::duplicateFirstClone (NodeBase& container, int numClones)
{
    // The first clone counts towards the total: 3 adds two copies, 500 becomes 128 and adds 127,
    // and 0 becomes 1, which only removes the existing copies.
    const int n = juce::jlimit (1, maxClones, numClones);
    auto* network = container.getRootNetwork();

    deleteCopies (container);

    if (network == nullptr || n < 2)
        return;

    const NodeContainer::ScopedNetworkWriteLock sl (network, false);
    auto nodes = container.getValueTree().getChildWithName ("Nodes");
    auto* um = container.getUndoManager();

    juce::Array<DspNetwork::IdChange> changes, applied;

    for (int i = 1; i < n; ++i)
    {
        const auto first = nodes.getChild (0);

        if (! first.isValid())
            return;

        auto copy = network->cloneValueTreeWithNewIds (first, changes, false);

        for (const auto& c : changes)
        {
            // Pairs already in the list after the previous copy are skipped. Applying one here
            // would rename an id of this copy to that of an earlier copy, so that both shared a
            // node id.
            const bool done = std::any_of (applied.begin(), applied.end(), [&c] (const DspNetwork::IdChange& a)
            {
                return a.oldId == c.oldId && a.newId == c.newId;
            });

            if (! done)
                DspNetwork::changeNodeId (copy, c.oldId, c.newId, nullptr);
        }

        // The order matters: ids are settled first, then nodes are created from the copy, and only
        // then does the copy join the row, this time with an undo step.
        network->createFromValueTree (true, copy, true);
        nodes.appendChild (copy, um);
        applied = changes;
    }
}

} // namespace vantra
