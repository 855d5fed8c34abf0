#pragma once

#include "update/ReadWriteSpinLock.h"
#include "nodegraph/NodeProperty.h"
#include "nodegraph/network/ConnectionSourceManager.h"
#include "nodegraph/parameter/dynamic_base_holder.h"
#include "update/ValueTreeChildListeners.h"

#include <atomic>
#include <memory>

namespace vantra
{
class NodeBase;
}

namespace vantra::parameter
{

/** The output of a control node that sends to a variable number of outputs (the
    crossfader's, among others). Each output has its own connections, kept in the node's tree:

    @code
    <Node>
      <SwitchTargets>
        <SwitchTarget> <Connections> <Connection NodeId="..." ParameterId="..."/> ... </Connections> </SwitchTarget>
        ...
    @endcode

    and the list keeps one output (a MultiOutputSlot) per "SwitchTarget", in order. The node
    property "NumParameters" asks for a number of outputs: changing it adds or removes
    "SwitchTarget" children (through the node's undo manager) and rebuilds the outputs once;
    any other change of the children (undo, paste, loading) rebuilds them too. After a rebuild
    every output gets the last value sent through it again (0 when it never had one).

    Rebuilding and sending exclude each other: the new outputs are made first, swapped in under
    the write side of the list's spin lock, and the old ones deleted after it; a send holds the
    read side for its duration. So an output is never deleted while a value passes through it,
    on any thread, and a send never waits for more than the swap (and the re-sending of the
    last values that goes with it).

    Sends (call, callAt) never allocate: the last values live in storage that only a rebuild
    or a change of "NumParameters" grows, and an index beyond the outputs sends nothing.
    Threads: initialise, the tree callbacks and rebuilds run on the thread that changes the
    tree (the message thread); sends on any thread.
*/
class dynamic_list
{
public:
    /** One output: its connections and the holder that passes its values to them. */
    class MultiOutputSlot : public ConnectionSourceManager
    {
    public:
        MultiOutputSlot (NodeBase* node, juce::ValueTree switchTarget, juce::ValueTree connections, bool normalised);
        ~MultiOutputSlot() override;

        /** Builds the target of the current connections and installs it in the holder. */
        void rebuildCallback() override;

        /** False while the output has connections but no target (a connected node that
            is not made yet).
        */
        bool isResolved() const noexcept                 { return resolved; }

        juce::ValueTree switchTarget;
        juce::WeakReference<NodeBase> node;
        dynamic_base_holder holder { true, false };

    private:
        const bool normalised;
        bool resolved = true;

        JUCE_DECLARE_WEAK_REFERENCEABLE (MultiOutputSlot)
    };

    dynamic_list();
    virtual ~dynamic_list();

    /** Binds the list to its node (a NodeBase): creates "SwitchTargets" when missing, removes
        a "ModulationTargets" child, follows the children and "NumParameters", and builds the
        outputs. When a stored connection cannot be resolved yet, the network retries the
        rebuild with its pending callbacks.
    */
    void initialise (ObjectWithValueTree* node);

    /** Whether values are positions in 0 ... 1 that are scaled into each target's range
        (the default) or are sent as they are. Takes effect with the next rebuild.
    */
    void setNormalisedOutput (bool shouldBeNormalised) noexcept { normalisedOutput = shouldBeNormalised; }

    //==============================================================================
    /** Sends the value through output I and records it; nothing when there is no output I. */
    template <int I>
    void call (double v) noexcept
    {
        callAt (I, v);
    }

    /** The same with an index known at run time. */
    void callAt (int index, double v) noexcept
    {
        kobu::ReadWriteSpinLock::ScopedReadLock sl (outputLock);

        if (! juce::isPositiveAndBelow (index, slots.size()))
            return;

        recordLastValue (index, v);
        slots.getUnchecked (index)->holder.call (v);
    }

    /** Records v as output index's last value without sending it: a rebuild that makes the
        output sends it then. Nothing beyond the storage that "NumParameters" and the rebuilds
        made room for.
    */
    void setLastValue (int index, double v) noexcept
    {
        kobu::ReadWriteSpinLock::ScopedReadLock sl (outputLock);
        recordLastValue (index, v);
    }

    /** The number of outputs. */
    int getNumOutputs() const noexcept                  { return slots.size(); }

    /** The node the list belongs to (null before initialise()). */
    NodeBase* getParentNode() const noexcept            { return parentNode; }

    /** The holder of output i (valid until the next rebuild), or null. */
    dynamic_base_holder* getOutputHolder (int i) const noexcept
    {
        auto* s = slots[i];
        return s != nullptr ? &s->holder : nullptr;
    }

    /** The last value sent through output i (0 when none was). */
    double getLastValue (int i) const noexcept;

    /** The number of last values recorded (one past the highest output that was sent to). */
    int getNumLastValues() const noexcept               { return numLastValues.load(); }

    //==============================================================================
    /** Adds or removes "SwitchTarget" children to match "NumParameters" and rebuilds once. */
    void numParametersChanged (juce::Identifier, juce::var);

    /** A child of "SwitchTargets" came or went: rebuilds unless the list made the change. */
    void switchTargetsChanged (juce::ValueTree&, bool);

    /** Makes one output per "SwitchTarget" child, swaps them in and sends each its last
        value again. False when a stored connection cannot be resolved yet (nothing is
        re-sent then).
    */
    bool rebuildOutputs();

    NodePropertyT<int>& getNumParametersProperty() noexcept { return numParameters; }

private:
    void recordLastValue (int index, double v) noexcept;

    /** Makes room for n last values (only ever grows; the swap is under the write side). */
    void ensureLastValueCapacity (int n);

    kobu::valuetree::ChildListener switchTargetListener;
    NodePropertyT<int> numParameters { "NumParameters", 0 };
    bool updating = false;
    bool normalisedOutput = true;
    juce::ValueTree switchTargets;
    NodeBase* parentNode = nullptr;

    kobu::ReadWriteSpinLock outputLock;
    juce::OwnedArray<MultiOutputSlot> slots;

    std::unique_ptr<std::atomic<double>[]> lastValues;
    int lastValueCapacity = 0;
    std::atomic<int> numLastValues { 0 };

    JUCE_DECLARE_WEAK_REFERENCEABLE (dynamic_list)
    JUCE_DECLARE_NON_COPYABLE (dynamic_list)
};

} // namespace vantra::parameter
