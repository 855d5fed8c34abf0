#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace vantra
{
class DspNetwork;
class NodeBase;
}

namespace vantra::routing
{

/** Finding the local cable nodes of a network that carry one "LocalId". */
struct LocalCableHelpers
{
    /** The node trees below the root whose "LocalId" property is the id (exact text), in
        tree order, each once; none for the empty id.
    */
    static juce::Array<juce::ValueTree> getListOfConnectedNodeTrees (const juce::ValueTree& root, const juce::String& id);

    /** The nodes of the network that carry the id, leaving out the node of ownTree. */
    static juce::Array<juce::WeakReference<NodeBase>> getListOfConnectedNodes (DspNetwork* network, const juce::ValueTree& ownTree,
                                                                               const juce::String& id);
};

} // namespace vantra::routing
