#include "update/ValueTreeChildListeners.h"
#include "update/ValueTreeHelpers.h"

namespace kobu::valuetree
{

namespace ChildListenerHelpers
{
    static juce::Array<juce::ValueTree> getChildren (const juce::ValueTree& tree)
    {
        juce::Array<juce::ValueTree> children;

        for (int i = 0; i < tree.getNumChildren(); ++i)
            children.add (tree.getChild (i));

        return children;
    }

    static juce::ValueTree getTopmostAncestor (juce::ValueTree tree)
    {
        while (tree.getParent().isValid())
            tree = tree.getParent();

        return tree;
    }
}

//==============================================================================
ChildListener::ChildListener() = default;

ChildListener::~ChildListener()
{
    cancelPendingUpdate();
    tree.removeListener (this);
}

void ChildListener::setCallback (juce::ValueTree newTree, AsyncMode newMode, const ChildCallback& newCallback)
{
    if (tree.isValid())
        tree.removeListener (this);

    mode = newMode;
    tree = newTree;
    tree.addListener (this);
    callback = newCallback;

    sendAddMessageForAllChildren();
}

void ChildListener::cancel()
{
    stopListening (tree, pending, callback);
}

void ChildListener::queue (const juce::ValueTree& treeToQueue, bool wasAdded)
{
    for (int i = pending.size(); --i >= 0;)
    {
        auto& entry = pending.getReference (i);

        if (entry.tree == treeToQueue)
        {
            if (entry.wasAdded == wasAdded)
                return;

            break;
        }
    }

    // Bounded: while the message thread does not deliver, events beyond the limit are dropped.
    if (pending.size() < maxPendingEntries)
        pending.add ({ treeToQueue, wasAdded });
}

void ChildListener::sendAddMessageForAllChildren()
{
    switch (mode)
    {
        case Synchronously:
        {
            if (! callback)
                return;

            IterationProtector protector (tree);

            // The walk goes over a copy of the child list and skips children that a callback
            // has removed meanwhile, so every report still matches the tree.
            callForEachWhileAlive (ChildListenerHelpers::getChildren (tree), [this] (juce::ValueTree child)
            {
                if (callback && child.getParent() == tree)
                    callback (child, true);
            });

            break;
        }

        case Asynchronously:
        {
            const juce::ScopedLock sl (lock);
            pending.clearQuick();
            pending.minimiseStorageOverheads();

            for (int i = 0; i < tree.getNumChildren() && i < maxPendingEntries; ++i)
                pending.add ({ tree.getChild (i), true });

            triggerAsyncUpdate();
            break;
        }

        case Coallescated:
        {
            const juce::ScopedLock sl (lock);
            pending.clearQuick();
            pending.minimiseStorageOverheads();
            pending.add ({ tree, true });
            triggerAsyncUpdate();
            break;
        }

        case Unregistered:
        default:
            break;
    }
}

void ChildListener::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    handleChildChange (parent, child, true, lastIndex);
}

void ChildListener::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index)
{
    handleChildChange (parent, child, false, index);
}

void ChildListener::handleChildChange (juce::ValueTree& parent, juce::ValueTree& child, bool wasAdded, int indexToReport)
{
    if (! callback)
        return;

    if (parent != tree && ! recursive)
        return;

    switch (mode)
    {
        case Synchronously:
            lastIndex = indexToReport;
            lastParent = parent;
            callback (child, wasAdded);
            break;

        case Asynchronously:
        {
            const juce::ScopedLock sl (lock);
            queue (child, wasAdded);
            triggerAsyncUpdate();
            break;
        }

        case Coallescated:
        {
            const juce::ScopedLock sl (lock);

            if (wasAdded)
            {
                // One entry for the watched tree stands for all its current children; it is
                // queued again only after a removal, so that the order of the reports is kept.
                if (pending.isEmpty() || pending.getLast().tree != tree || ! pending.getLast().wasAdded)
                    if (pending.size() < maxPendingEntries)
                        pending.add ({ tree, true });
            }
            else
            {
                queue (child, false);
            }

            triggerAsyncUpdate();
            break;
        }

        case Unregistered:
        default:
            break;
    }
}

void ChildListener::handleAsyncUpdate()
{
    // Entries for the watched tree itself are expanded into its children as they are now.
    auto expand = [this] (juce::Array<Entry>& queued)
    {
        juce::Array<Entry> entries;

        for (auto& entry : queued)
        {
            if (entry.tree == tree)
            {
                for (int i = 0; i < tree.getNumChildren(); ++i)
                    entries.add ({ tree.getChild (i), entry.wasAdded });
            }
            else
            {
                entries.add (entry);
            }
        }

        queued.clearQuick();
        queued.minimiseStorageOverheads();
        return entries;
    };

    deliverQueue (pending, expand, [this] (Entry& entry)
    {
        if (! callback)
            return false;

        callback (entry.tree, entry.wasAdded);
        return true;
    });
}

//==============================================================================
RecursiveTypedChildListener::RecursiveTypedChildListener()
{
    recursive = true;
}

RecursiveTypedChildListener::~RecursiveTypedChildListener() = default;

void RecursiveTypedChildListener::sendAddMessageForAllChildren()
{
    if (mode != Synchronously)
    {
        ChildListener::sendAddMessageForAllChildren();
        return;
    }

    if (! callback)
        return;

    // The walk is collected first, so that the callbacks cannot invalidate it.
    juce::Array<juce::ValueTree> visited;
    Helpers::forEach (tree, [&visited] (juce::ValueTree& v) { visited.add (v); });

    IterationProtector protector (tree);

    callForEachWhileAlive (visited, [this] (juce::ValueTree n)
    {
        if (! Helpers::isSelfOrChildOf (n, tree))
            return; // removed by an earlier callback

        lastParent = n.getParent();
        lastIndex = -1;

        if (callback && parentTypes.contains (n.getType()))
            callback (n, true);
    });
}

void RecursiveTypedChildListener::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    if (parentTypes.contains (parent.getType()))
        ChildListener::valueTreeChildAdded (parent, child);
}

void RecursiveTypedChildListener::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index)
{
    if (parentTypes.contains (parent.getType()))
        ChildListener::valueTreeChildRemoved (parent, child, index);
}

//==============================================================================
IterationProtector::IterationProtector (juce::ValueTree treeToWatch)
    : tree (std::move (treeToWatch))
{
    tree.addListener (this);
}

IterationProtector::~IterationProtector()
{
    tree.removeListener (this);
}

void IterationProtector::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&)
{
    jassertfalse; // a callback changed the children that are being walked
}

void IterationProtector::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int)
{
    jassertfalse; // a callback changed the children that are being walked
}

void IterationProtector::valueTreeChildOrderChanged (juce::ValueTree&, int, int)
{
    jassertfalse; // a callback changed the children that are being walked
}

//==============================================================================
RemoveListener::RemoveListener() = default;

RemoveListener::~RemoveListener()
{
    cancelPendingUpdate();
    parentTree.removeListener (this);
    masterReference.clear();
}

void RemoveListener::setCallback (juce::ValueTree newTree, AsyncMode newMode, bool shouldBeRecursive,
                                  const RemoveCallback& newCallback)
{
    parentTree.removeListener (this);

    const auto generation = ++setUpGeneration;

    if (newTree.getParent().isValid())
    {
        setUp (newTree, newMode, shouldBeRecursive, newCallback);
        return;
    }

    // Not in a parent yet: set up once the message loop runs, when the owner has had the
    // chance to add the tree to its parent.
    juce::WeakReference<RemoveListener> weakThis (this);

    juce::MessageManager::callAsync ([weakThis, generation, newTree, newMode, shouldBeRecursive, newCallback]
    {
        if (auto* listener = weakThis.get())
            if (listener->setUpGeneration == generation)
                listener->setUp (newTree, newMode, shouldBeRecursive, newCallback);
    });
}

void RemoveListener::setUp (juce::ValueTree newTree, AsyncMode newMode, bool shouldBeRecursive,
                            const RemoveCallback& newCallback)
{
    parentTree.removeListener (this);

    recursive = shouldBeRecursive;
    mode = newMode;
    tree = newTree;
    parentTree = recursive ? ChildListenerHelpers::getTopmostAncestor (tree) : tree.getParent();
    parentTree.addListener (this);
    callback = newCallback;
}

void RemoveListener::cancel()
{
    cancelPendingUpdate();
    parentTree.removeListener (this);
    ++setUpGeneration;
    callback = nullptr;
}

void RemoveListener::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    bool counts;

    if (! recursive)
    {
        counts = parent == parentTree && child == tree;
    }
    else
    {
        // The removed tree is the watched one or one of its ancestors (after the removal the
        // watched tree's chain of parents ends at the removed tree), and it was removed from a
        // tree below the one this listener is attached to. A removal from the top itself does
        // not count: that takes the whole tree apart (a network that goes), and its nodes do
        // not each need to hear of it.
        const auto removedWatchedChain = tree.isValid() && Helpers::isSelfOrChildOf (tree, child);
        counts = removedWatchedChain && parent != parentTree && Helpers::isSelfOrChildOf (parent, parentTree);
    }

    if (! counts)
        return;

    if (mode == Asynchronously)
        triggerAsyncUpdate();
    else if (callback)
        callback (child);
}

void RemoveListener::handleAsyncUpdate()
{
    if (callback)
        callback (tree);
}

} // namespace kobu::valuetree
