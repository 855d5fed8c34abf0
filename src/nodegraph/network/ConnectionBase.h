#pragma once

#include "nodegraph/ScriptMethodTable.h"

#include <juce_data_structures/juce_data_structures.h>

namespace vantra
{

class DspNetwork;
class NodeBase;
class Parameter;

/** The script object "Connection": one "Connection" tree of a network, seen from a script.

    It knows the node whose list holds the connection (the source node), the node that really
    produces the value (the signal node: a cable node fed by a modulation source stands for
    that source), the container that holds both the signal node and the target, and the
    target parameter. Methods: "getTarget", "getSourceNode" (with the signal node when asked),
    "disconnect", "isConnected", "getConnectionType" and "getUpdateRate".

    Once its tree has left its list the object reads as deleted: "isConnected" is false and
    "getSourceNode" gives void; the other methods answer from what the constructor found.

    Threads: the thread that edits the network.
*/
class ConnectionBase : public juce::ReferenceCountedObject,
                       public ScriptMethodTable::Owner
{
public:
    ConnectionBase (DspNetwork* network, juce::ValueTree connectionTree);
    ~ConnectionBase() override;

    bool isConnected() const                                { return data.getParent().isValid(); }
    bool isObjectDeleted() const                            { return ! isConnected(); }

    /** Removes the connection from its list (through the network's undo manager). */
    void disconnect();

    Parameter* getTarget() const;
    NodeBase* getSourceNode (bool signalNode) const;
    int getConnectionType() const noexcept                  { return connectionType; }
    int getUpdateRate() const;

    juce::ValueTree getConnectionTree() const               { return data; }

    /** The node that really produces a node's value: the node itself unless it is a cable
        node, whose first parameter is fed by a modulation source; none when it has no
        automated parameter.
    */
    static NodeBase* findSignalNode (NodeBase* node);

    /** The nearest tree from a upward of which b is a descendant, or invalid. */
    static juce::ValueTree findCommonAncestor (const juce::ValueTree& a, const juce::ValueTree& b);

    ScriptMethodTable& getScriptMethods() noexcept override { return scriptMethods; }

private:
    juce::WeakReference<DspNetwork> network;
    juce::WeakReference<NodeBase> sourceNode, signalNode, container;
    int connectionType = 0;
    juce::ValueTree data;
    juce::WeakReference<Parameter> targetParameter;

    ScriptMethodTable scriptMethods { "Connection", 0 };

    JUCE_DECLARE_NON_COPYABLE (ConnectionBase)
};

} // namespace vantra
