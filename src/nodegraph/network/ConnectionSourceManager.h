#pragma once

#include "nodegraph/parameter/dynamic_base.h"

#include <juce_data_structures/juce_data_structures.h>

namespace vantra
{

class DspNetwork;

/** The owner of the outgoing connections stored in one "Connections" tree: each "Connection"
    child names a target node ("NodeId") and one of its parameters ("ParameterId").

    Once startListening() ran, every addition or removal of a connection (and the start
    itself) calls rebuildConnection(), which a source builds its target from with
    createTarget().

    Threads: the message thread (the thread that changes the tree).
*/
class ConnectionSourceManager : private juce::ValueTree::Listener
{
public:
    ConnectionSourceManager (DspNetwork* network, juce::ValueTree connectionsTree);
    ~ConnectionSourceManager() override;

    /** Starts watching the tree and rebuilds once for the connections it holds now. */
    void startListening();

    /** Builds the source's target from the connections again. */
    virtual void rebuildConnection() = 0;

    juce::ValueTree getConnectionTree() const           { return connections; }
    DspNetwork* getNetwork() const                      { return network.get(); }

    //==============================================================================
    /** The target that sends to every connection of the tree: none without connections; the
        parameter itself for one connection that needs no scaling; otherwise a chain. With
        normalised set, values are positions in 0 ... 1 that are scaled into each target's
        range (targets that the node property registry lists as unscaled get them as they are).

        allResolved becomes false when a connection names a node or parameter that does not
        exist (yet); the others are connected all the same.
    */
    static parameter::dynamic_base::Ptr createTarget (DspNetwork* network, const juce::ValueTree& connections,
                                                      bool normalised, bool& allResolved);

private:
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;

    juce::WeakReference<DspNetwork> network;
    juce::ValueTree connections;
    bool listening = false;

    JUCE_DECLARE_NON_COPYABLE (ConnectionSourceManager)
};

} // namespace vantra
