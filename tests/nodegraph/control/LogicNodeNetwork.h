#pragma once

#include "nodegraph/NodeBase.h"
#include "nodegraph/network/DspNetwork.h"

namespace vantra::controltest
{

/** A network (which knows the "control" family) with a helper to make control nodes by id. */
struct LogicNodeNetwork
{
    explicit LogicNodeNetwork (bool polyphonic = false)
        : network (juce::ValueTree ("Network"), nullptr, polyphonic)
    {
        network.setNumChannels (2);
    }

    NodeBase* create (const juce::String& id, bool polyphonicVariant = false)
    {
        juce::ValueTree tree ("Node", { { "ID", id + juce::String (++counter) }, { "FactoryPath", "control." + id } });
        network.getRootTree().appendChild (tree, nullptr);
        return network.createFromValueTree (polyphonicVariant, tree);
    }

    static void setParameter (NodeBase& node, int index, double value)
    {
        node.getParameterTree (index).setProperty ("Value", value, nullptr);
    }

    DspNetwork network;
    int counter = 0;
};

} // namespace vantra::controltest
