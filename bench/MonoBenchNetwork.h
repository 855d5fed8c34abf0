#pragma once

#include "nodegraph/network/DspNetwork.h"

#include <vector>

namespace kobu::bench
{

/** A one-voice network of one channel restored from its XML, with the top-level nodes made in
    the order the network loads them (a null for a node that could not be made), prepared at
    the given rate and block size: the set-up of the benchmarks that time control nodes
    driving audio nodes.
*/
struct MonoBenchNetwork
{
    MonoBenchNetwork (const juce::String& xml, double sampleRate, int blockSize)
        : tree (juce::ValueTree::fromXml (xml)),
          network (tree, nullptr, false)
    {
        network.setNumChannels (1);

        for (auto child : tree.getChildWithName ("Node").getChildWithName ("Nodes"))
            nodes.push_back (network.createFromValueTree (true, child));

        network.prepareToPlay (sampleRate, blockSize);
    }

    juce::ValueTree tree;
    vantra::DspNetwork network;
    std::vector<vantra::NodeBase*> nodes;
};

} // namespace kobu::bench
