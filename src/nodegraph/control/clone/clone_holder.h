#pragma once

#include "nodegraph/parameter/dynamic_base_holder.h"
#include "nodegraph/wrap/clone_manager.h"

#include <array>
#include <atomic>

namespace vantra
{
class NodeBase;
class Parameter;
}

namespace vantra::parameter
{

/** The output of the control nodes that feed a clone container (the clone pack, the clone
    cable and the clone forward node): connected to a parameter inside the first clone, it
    finds the same parameter in every clone and sends each clone a value of its own.

    Connecting (setParameter() with the node of the first connected parameter) looks for the
    nearest clone container above that node. Without one it reports error 23 "Can't connect
    clone source to uncloned node" for the node and stays disconnected. With one it builds the
    list of per-clone targets, follows the container's clone broadcaster (the list is rebuilt
    whenever the clones change) and registers the owning node with the container's clone
    manager, which tells it the number of active clones at once. A connection to a parameter
    of another clone than the first reports error 23 "You need to connect the first clone"
    for the container and reaches no clone. Disconnecting drops the per-clone targets, so no
    send reaches the parameters of an old connection.

    A node clears its errors when it is prepared, and a container those of its children: a
    connection error that the holder reported while the network prepared its nodes (the
    holder connects as its own node is prepared) would be gone once a node further on was
    prepared. The holder therefore reports it once more when the network has prepared all its
    nodes (through the network's pending callbacks), unless the node shows an error of its own
    by then or a later connection attempt found no fault.

    With one connected parameter, entry I is that parameter's copy in clone I; with several,
    entry I is a chain that sends to the copies of all of them in clone I (scaled into each
    target's range unless the target's node type lists the parameter as unscaled).

    callEachClone() stores the value as clone I's last value (before any scaling: a rebuild
    sends the last values again to the new targets) and sends it to clone I's target. With a
    normalised input the value is scaled into the target's range first (the range the target
    has when the value is sent; a target of the unit range gets the value unchanged).

    At most maxClones clones are served: room for all of them is made at construction, so
    that sending never allocates. The per-clone list is replaced under the write side of the
    holder's lock; senders share its read side and, while a rebuild holds the write side, a
    send only stores its value, which the rebuild sends once the new list is in place. Sends
    never wait for a rebuild and never allocate; connecting and rebuilding run on the thread
    that edits the network.
*/
class clone_holder : public dynamic_base_holder
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<clone_holder>;

    /** The most clones a holder sends to. */
    static constexpr int maxClones = 128;

    clone_holder();
    ~clone_holder() override;

    //==============================================================================
    /** Without a node: disconnects. */
    void setParameter (dynamic_base* newTarget) override;

    /** Connects to the parameters of the network's target (see the class comment); a null
        node or target disconnects.
    */
    void setParameter (ObjectWithValueTree* targetNode, dynamic_base* newTarget) override;

    /** Rebuilds the per-clone targets from the connected target and the container's clones
        (the container the holder registered with when null), then sends the last values.
    */
    void rebuildCloneTargets (NodeBase* container);

    /** Stores the value for clone I and sends it to clone I's target. A negative index, or
        one at maxClones or above, neither stores nor sends; an index without a target only
        stores.
    */
    void callEachClone (int cloneIndex, double value) noexcept;

    //==============================================================================
    /** Whether values are positions 0 ... 1 to be scaled into the targets' ranges (the clone
        pack and the clone cable) or pass unchanged (the clone forward node).
    */
    void setNormalisedInput (bool shouldBeNormalised) noexcept  { normalisedInput = shouldBeNormalised; }
    bool isNormalisedInput() const noexcept                     { return normalisedInput; }

    /** The owning node, which the container tells how many clones are active. */
    void setCloneListener (wrap::clone_manager::Listener* l)    { cloneListener = l; }

    //==============================================================================
    /** For a parameter in clone 0, the dynamic parameters of the same parameter in every
        clone, in clone order (nulls included; a clone without that parameter is left out).
        Empty outside a clone container, and for a parameter of another clone (which reports
        error 23 for the container). Clears the container's stored errors of code 23 first.
    */
    static juce::Array<dynamic_base::Ptr> collectCloneParameters (const Parameter& p);

    /** The same, with the error (if any) reported through the holder, which repeats it once
        the network has prepared its nodes.
    */
    static juce::Array<dynamic_base::Ptr> collectCloneParameters (const Parameter& p, clone_holder* reporter);

    /** The first parameter of the node or of a node below it, in the order of the tree,
        whose dynamic parameter is the given one.
    */
    static Parameter* getParameterForDynamicParameter (NodeBase* node, const dynamic_base* target);

    /** The nearest clone container above the node (from its parent up), or none. */
    static NodeBase* findCloneContainer (NodeBase* node);

    //==============================================================================
    int getNumCloneTargets() const noexcept                     { return cloneTargets.size; }
    dynamic_base* getCloneTarget (int cloneIndex) const noexcept;

    /** The number of clones that have a last value. */
    int getNumLastValues() const noexcept                       { return numLastValues.load (std::memory_order_relaxed); }
    double getLastValue (int cloneIndex) const noexcept;

    /** The container registered with, or none. */
    NodeBase* getCloneNode() const noexcept                     { return cloneNode.get(); }

private:
    /** A list of per-clone targets. */
    struct TargetList
    {
        std::array<dynamic_base::Ptr, maxClones> targets;
        int size = 0;

        void add (dynamic_base::Ptr t);
    };

    void connect (NodeBase* targetNode, dynamic_base* newTarget);
    void unregister();
    void installTargets (TargetList& newTargets);

    /** Reports a connection error for the node now and remembers it, to report it again once
        the network has prepared its nodes.
    */
    void reportError (NodeBase* node, const juce::String& message);
    void repeatReportedError();
    void sendLastValues() noexcept;

    TargetList cloneTargets;

    std::array<std::atomic<double>, maxClones> lastValues {};
    std::atomic<int> numLastValues { 0 };

    juce::WeakReference<NodeBase> cloneNode;
    bool normalisedInput = true;
    juce::WeakReference<wrap::clone_manager::Listener> cloneListener;

    /** The error of the last connection attempt (none: it found no fault). */
    juce::WeakReference<NodeBase> reportedNode;
    juce::String reportedMessage;
    bool repeatQueued = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (clone_holder)
    JUCE_DECLARE_NON_COPYABLE (clone_holder)
};

} // namespace vantra::parameter
