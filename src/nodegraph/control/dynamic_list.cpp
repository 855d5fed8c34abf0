/*
 * Keeps one output slot for each child of the node's "SwitchTargets" tree and replaces the whole
 * row when those children change. A new parameter count edits the tree first, and rebuildOutputs()
 * then makes the slots from it, swaps them in under the write side of outputLock and sends each
 * its last value again. Last values are kept by index outside the slots, so they outlive a
 * rebuild. If a connection cannot be resolved while the list is initialised, the network gets a
 * callback that repeats the rebuild.
 */
#include "nodegraph/control/dynamic_list.h"

#include "nodegraph/NodeBase.h"
#include "nodegraph/network/DspNetwork.h"

namespace vantra::parameter
{

dynamic_list::MultiOutputSlot::MultiOutputSlot (NodeBase* n, juce::ValueTree target, juce::ValueTree connections, bool isNormalised)
    : ConnectionSourceManager (n != nullptr ? n->getRootNetwork() : nullptr, std::move (connections)),
      switchTarget (std::move (target)),
      node (n),
      normalised (isNormalised)
{
}

dynamic_list::MultiOutputSlot::~MultiOutputSlot()
{
    // Weak references are cut first, then the holder lets go of its target.
    masterReference.clear();
    holder.setParameter (nullptr);
}

// An output without connections has a null target and still counts as resolved, so it does not
// hold up the list.
void dynamic_list::MultiOutputSlot::rebuildCallback()
{
    auto target = createParameterFromConnections (getNetwork(), node.get(), getConnectionTree(), normalised);

    // A target whose tree is in the network while its node is not made yet (a node further
    // on in a file that is being loaded) gives no target: the output waits for it.
    resolved = ConnectionSourceManager::isResolved() && (target != nullptr || getConnectionTree().getNumChildren() == 0);
    holder.setParameter (target.get());
}

//==============================================================================
dynamic_list::dynamic_list() = default;

dynamic_list::~dynamic_list()
{
    // With the weak references cleared, a pending callback finds no list and ends; with the
    // listener cancelled, a tree change can no longer start a rebuild.
    masterReference.clear();
    switchTargetListener.cancel();

    juce::OwnedArray<MultiOutputSlot> old;

    {
        kobu::ReadWriteSpinLock::ScopedWriteLock sl (outputLock);
        // The slots are only moved out under the lock and are destroyed after it is released, so
        // senders are not held up by their destruction.
        old.swapWith (slots);
    }

    for (int i = old.size(); --i >= 0;)
        old.remove (i);
}

void dynamic_list::initialise (ObjectWithValueTree* node)
{
    parentNode = dynamic_cast<NodeBase*> (node);

    auto tree = node != nullptr ? node->getValueTree() : juce::ValueTree();
    auto* um = node != nullptr ? node->getUndoManager() : nullptr;

    switchTargets = tree.getChildWithName ("SwitchTargets");

    // A node without this tree gets an empty one. Without a valid node tree it stays detached, so
    // the code below still has a tree to work on.
    if (! switchTargets.isValid())
    {
        switchTargets = juce::ValueTree ("SwitchTargets");

        if (tree.isValid())
            tree.appendChild (switchTargets, um);
    }

    auto modulationTargets = tree.getChildWithName ("ModulationTargets");

    if (modulationTargets.isValid())
        tree.removeChild (modulationTargets, um);

    {
        // The listener reports the stored children at once; the one rebuild below is enough.
        const juce::ScopedValueSetter<bool> svs (updating, true);
        switchTargetListener.setCallback (switchTargets, kobu::valuetree::Synchronously,
                                          [this] (juce::ValueTree& child, bool added) { switchTargetsChanged (child, added); });
    }

    numParameters.initialise (node);
    numParameters.setCallback ([this] (juce::Identifier id, juce::var v) { numParametersChanged (id, v); }, false);

    if (! rebuildOutputs())
    {
        if (auto* network = parentNode != nullptr ? parentNode->getRootNetwork() : nullptr)
        {
            // The list may be deleted before the network runs the callback, so the callback holds
            // it weakly.
            juce::WeakReference<dynamic_list> safeThis (this);

            network->addPendingCallback ([safeThis]()
            {
                // The result tells whether all outputs were resolved; a deleted list reports true,
                // as nothing is left to do.
                if (auto* l = safeThis.get())
                    return l->rebuildOutputs();

                return true;
            });
        }
    }
}

double dynamic_list::getLastValue (int i) const noexcept
{
    // Takes no lock itself, as rebuildOutputs() calls it while holding the write side of
    // outputLock.
    if (juce::isPositiveAndBelow (i, juce::jmin (numLastValues.load(), lastValueCapacity)))
        return lastValues[(size_t) i].load (std::memory_order_relaxed);

    return 0.0;
}

void dynamic_list::recordLastValue (int index, double v) noexcept
{
    // The array is not grown here, so sending does not allocate; a value beyond the capacity is
    // dropped.
    if (! juce::isPositiveAndBelow (index, lastValueCapacity))
        return;

    lastValues[(size_t) index].store (v, std::memory_order_relaxed);

    auto n = numLastValues.load();

    // The count only rises: if another sender changes it first, the exchange fails, reloads n and
    // tests again. Recording index 5 and index 2 at once leaves 6 in either order. Indices below
    // the count that were never recorded read as 0.
    while (n < index + 1 && ! numLastValues.compare_exchange_weak (n, index + 1))
    {
    }
}

void dynamic_list::ensureLastValueCapacity (int n)
{
    // The capacity never shrinks, so values of removed outputs stay and are sent again if the
    // outputs come back.
    if (n <= lastValueCapacity)
        return;

    std::unique_ptr<std::atomic<double>[]> grown (new std::atomic<double>[(size_t) n]);

    for (int i = 0; i < n; ++i)
        grown[(size_t) i].store (0.0);

    {
        kobu::ReadWriteSpinLock::ScopedWriteLock sl (outputLock);

        // Copy and swap share one lock, so a sender holding the read side cannot store into the
        // old array after its value was copied. The old array is freed after the lock is released.
        for (int i = 0; i < lastValueCapacity; ++i)
            grown[(size_t) i].store (lastValues[(size_t) i].load());

        std::swap (grown, lastValues);
        lastValueCapacity = n;
    }
}

void dynamic_list::numParametersChanged (juce::Identifier, juce::var)
{
    // A negative count is treated as 0.
    const int n = juce::jmax (0, numParameters.getValue());
    ensureLastValueCapacity (n);

    const int c = switchTargets.isValid() ? switchTargets.getNumChildren() : 0;

    if (c == n || ! switchTargets.isValid())
        return;

    auto* um = parentNode != nullptr ? parentNode->getUndoManager() : nullptr;

    // An undo or redo brings the children back (or takes them away) itself; the list only
    // follows them through its child listener.
    auto* network = parentNode != nullptr ? parentNode->getRootNetwork() : nullptr;

    if ((um != nullptr && um->isPerformingUndoRedo()) || (network != nullptr && network->isPerformingUndoRedo()))
        return;

    // Each edit below would otherwise reach switchTargetsChanged() and rebuild; going from 2 to 5
    // outputs this way rebuilds once, at the end.
    const juce::ScopedValueSetter<bool> svs (updating, true);

    // Children go from the end, so the remaining outputs keep their indices and with them their
    // last values.
    for (int i = c; i > n; --i)
        switchTargets.removeChild (switchTargets.getNumChildren() - 1, um);

    for (int i = c; i < n; ++i)
    {
        juce::ValueTree t ("SwitchTarget");
        // No undo manager is needed here, because t is not in the tree yet: undoing the append
        // below removes it together with its "Connections".
        t.appendChild (juce::ValueTree ("Connections"), nullptr);
        switchTargets.appendChild (t, um);
    }

    rebuildOutputs();
}

void dynamic_list::switchTargetsChanged (juce::ValueTree&, bool)
{
    if (! updating)
        rebuildOutputs();
}

bool dynamic_list::rebuildOutputs()
{
    auto* um = parentNode != nullptr ? parentNode->getUndoManager() : nullptr;

    // The new outputs are made (and connected) before the list takes the lock: senders only
    // ever wait for the swap.
    juce::OwnedArray<MultiOutputSlot> newSlots;

    for (auto child : switchTargets)
    {
        auto connections = child.getChildWithName ("Connections");

        if (! connections.isValid())
        {
            connections = juce::ValueTree ("Connections");
            child.appendChild (connections, um);
        }

        auto* slot = newSlots.add (new MultiOutputSlot (parentNode, child, connections, normalisedOutput));
        slot->initConnectionSourceListeners();
    }

    // This takes outputLock itself, so it has to come before the locked block below; it also makes
    // room for a last value per slot.
    ensureLastValueCapacity (newSlots.size());

    bool allResolved = true;

    for (auto* s : newSlots)
        allResolved = allResolved && s->isResolved();

    {
        kobu::ReadWriteSpinLock::ScopedWriteLock sl (outputLock);
        slots.swapWith (newSlots);

        // While one output is unresolved, none is sent its value here. Once all are resolved, an
        // output with no recorded value is sent 0.
        if (allResolved)
            for (int i = 0; i < slots.size(); ++i)
                slots.getUnchecked (i)->holder.call (getLastValue (i));
    }

    // The old outputs go last to first, after no sender can reach them any more.
    for (int i = newSlots.size(); --i >= 0;)
        newSlots.remove (i);

    return allResolved;
}

} // namespace vantra::parameter
