#pragma once

#include "nodegraph/NodeBase.h"
#include "nodegraph/NodeFactory.h"
#include "nodegraph/control/SmootherAndLogicNodes.h"
#include "nodegraph/network/DspNetwork.h"

namespace vantra::controltest
{

/** A "control" family with the smoothing, reset and logic nodes registered. */
struct ControlFamily : public NodeFactory
{
    explicit ControlFamily (DspNetwork* n) : NodeFactory (n)    { control::registerSmootherAndLogicNodes (*this); }
    juce::Identifier getId() const override                     { return "control"; }
};

/** A network that knows the control family, with a helper to make nodes by id. */
struct ControlNetwork
{
    explicit ControlNetwork (bool polyphonic = false)
        : network (juce::ValueTree ("Network"), nullptr, polyphonic)
    {
        network.addFactory (new ControlFamily (&network));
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
