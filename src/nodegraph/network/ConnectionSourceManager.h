#pragma once

#include "nodegraph/parameter/dynamic_base.h"
#include "nodegraph/parameter/dynamic_chain.h"
#include "update/ValueTreeChildListeners.h"
#include "update/ValueTreePropertyListeners.h"

#include <juce_data_structures/juce_data_structures.h>

namespace vantra
{

class DspNetwork;
class NodeBase;
class Parameter;

/** The part of a connection source (a modulation source node, a container parameter, one
    output of a node with several outputs) that owns the source's list of "Connection" trees:
    each names a target node ("NodeId") and one of its parameters ("ParameterId", or
    "Bypassed" for the node's bypass).

    Once initConnectionSourceListeners() ran, every connection of the list has a
    CableRemoveListener, which resolves the target, marks the target parameter "Automated",
    deletes the connection when its source or target node leaves the network (unless the node
    is only being moved), and rebuilds the source when the target's range changes. A
    connection whose target does not exist yet is retried by the network's pending callbacks
    and rebuilds the source once it resolves. Every change of the list rebuilds the source
    (rebuildCallback()).

    Threads: the thread that edits the network.
*/
class ConnectionSourceManager
{
public:
    /** The listener of one connection (see the class comment). */
    class CableRemoveListener
    {
    public:
        CableRemoveListener (ConnectionSourceManager& parent, juce::ValueTree connection, juce::ValueTree sourceNodeTree);

        /** Clears the target's "Automated" when no connection of the network drives it any more. */
        ~CableRemoveListener();

        /** Resolves the target; when found, drops the legacy range properties of the
            connection, attaches the listeners and marks the target parameter "Automated".
            False when the target does not exist (yet).
        */
        bool initListeners();

        bool isResolved() const noexcept                    { return targetNodeTree.isValid(); }

        const juce::ValueTree connection;

    private:
        void nodeRemoved();

        ConnectionSourceManager& parent;
        juce::ValueTree sourceNodeTree, targetNodeTree, targetParameterTree;
        kobu::valuetree::RemoveListener targetRemoveListener, sourceRemoveListener;
        kobu::valuetree::PropertyListener rangeListener;
        bool attaching = false;

        JUCE_DECLARE_WEAK_REFERENCEABLE (CableRemoveListener)
        JUCE_DECLARE_NON_COPYABLE (CableRemoveListener)
    };

    /** The most targets one source drives; further connections are refused and reported. */
    static constexpr int maxTargets = parameter::dynamic_chain<true>::maxTargets;

    ConnectionSourceManager (DspNetwork* network, juce::ValueTree connectionList);
    virtual ~ConnectionSourceManager();

    /** Starts watching the list: every connection it holds now gets its listener, and the
        source is rebuilt.
    */
    void initConnectionSourceListeners();

    /** Builds the source's target from the connections again. */
    virtual void rebuildCallback() = 0;

    juce::ValueTree getConnectionTree() const           { return connections; }
    DspNetwork* getNetwork() const;

    /** True when every connection of the list is resolved. */
    bool isResolved() const;

    /** Connects the target parameter through this source's list (the existing connection of
        the pair when there is one); "Automated" is set once the connection is in the list.
        Returns the connection object.
    */
    juce::var addConnectionTo (Parameter& target);

    //==============================================================================
    /** The dynamic parameter that sends a source's value to every connection of the list:
        none without connections or when a target node or parameter does not exist; the
        target's own dynamic parameter for a single connection that needs no scaling; else a
        chain (scaled into each target's range when scaled is set; targets that the node
        property registry lists as unscaled get the value as it is). A bypass connection
        reaches only a container that has a soft bypass; for any other node it gives none and
        error 17. Beyond maxTargets connections, the first maxTargets are connected and
        error 10 is reported for the source.
    */
    static parameter::dynamic_base::Ptr createParameterFromConnections (DspNetwork* network, NodeBase* source,
                                                                        const juce::ValueTree& connectionList, bool scaled);

    /** The connection of the pair in the list, appended (through the undo manager) when there
        is none; an invalid list gives a connection without parent.
    */
    static juce::ValueTree getOrAddConnection (juce::ValueTree list, const juce::String& nodeId,
                                               const juce::String& parameterId, juce::UndoManager* um);

    /** The target node tree of a connection: the first "Node" in pre-order from the root
        whose "ID" is the "NodeId" and which has the parameter (any node for "Bypassed"); a
        node of that id in the node list when the tree has none; else invalid.
    */
    static juce::ValueTree findTargetNodeTree (DspNetwork& network, const juce::ValueTree& connection);

protected:
    /** Sets the list to watch, for a source whose list exists only after it was made. */
    void setConnectionTree (juce::ValueTree list)          { connections = std::move (list); }

private:
    void connectionChanged (juce::ValueTree& connection, bool wasAdded);

    juce::WeakReference<DspNetwork> network;
    juce::ValueTree connections;
    juce::OwnedArray<CableRemoveListener> listeners;
    kobu::valuetree::ChildListener connectionListener;
    bool initialised = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ConnectionSourceManager)
    JUCE_DECLARE_NON_COPYABLE (ConnectionSourceManager)
};

} // namespace vantra
