#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace vantra
{
class DspNetwork;
class NodeBase;
}

namespace vantra::routing
{

/** Finding the local cable nodes of a network that carry one "LocalId", and replacing a drawn
    connection by a pair of them (the interface side asks for the name, then calls
    replaceConnection()).
*/
struct LocalCableHelpers
{
    /** The name offered for a local cable made from the connection: the source node's id and
        "_<parameter>_v" (a container parameter's connection), "_mod_v" (a modulation output's),
        "multi_<n>_v" (output n of a node with several outputs), or nothing else.
    */
    static juce::String getProposedName (const juce::ValueTree& connection);

    /** Replaces the connection by a local cable of the name: a sender beside the source (made
        only when no node carries the name yet) that the source now drives, and a receiver in
        front of the target that drives it, both in one transaction of the network's undo
        manager. Changes nothing (but dropping the network's unused nodes) for an empty name
        or a target that is not in the network. True when the tree was changed.
    */
    static bool replaceConnection (DspNetwork& network, juce::ValueTree connection, const juce::String& name);

    /** The "LocalId" values below the tree, each once, in natural order, blank ones left out. */
    static juce::StringArray getListOfLocalVariableNames (const juce::ValueTree& tree);

    /** The node trees below the root whose "LocalId" property is the id (exact text), in
        tree order, each once; none for the empty id.
    */
    static juce::Array<juce::ValueTree> getListOfConnectedNodeTrees (const juce::ValueTree& root, const juce::String& id);

    /** Shows in the graph editor every node of the network that carries the id: the
        selection becomes exactly those nodes (a node below a selected container is left to
        it), and each of them and every container above it is unfolded, with the network's
        undo manager. The empty id selects nothing.
    */
    static void showAllOccurrences (DspNetwork& network, const juce::String& id);

    /** The nodes of the network that carry the id, leaving out the node of ownTree. */
    static juce::Array<juce::WeakReference<NodeBase>> getListOfConnectedNodes (DspNetwork* network, const juce::ValueTree& ownTree,
                                                                               const juce::String& id);
};

} // namespace vantra::routing
