#pragma once

// A network with crossfaders and the nodes their outputs drive ("math.mul" nodes, whose
// "Value" multiplies the signal, so that a processed block of ones shows the value a node
// received).

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/NodeBase.h"
#include "nodegraph/control/dynamic_list.h"
#include "nodegraph/control/faders/dynamic.h"
#include "nodegraph/control/xfader.h"
#include "nodegraph/interpreted/InterpretedCableNode.h"
#include "nodegraph/network/DspNetwork.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace vantra::control_tests
{

using RunTimeXfader = control::xfader<parameter::dynamic_list, faders::dynamic>;

inline juce::ValueTree nodeTree (const juce::String& id, const juce::String& path)
{
    return juce::ValueTree ("Node", { { "ID", id }, { "FactoryPath", path } });
}

/** A "SwitchTargets" tree whose outputs connect to the "Value" of the named nodes (an empty
    name: an output without connections).
*/
inline juce::ValueTree switchTargets (const juce::StringArray& targetNodes)
{
    juce::ValueTree targets ("SwitchTargets");

    for (const auto& id : targetNodes)
    {
        juce::ValueTree connections ("Connections");

        if (id.isNotEmpty())
            connections.appendChild (juce::ValueTree ("Connection", { { "NodeId", id }, { "ParameterId", "Value" } }), nullptr);

        juce::ValueTree t ("SwitchTarget");
        t.appendChild (connections, nullptr);
        targets.appendChild (t, nullptr);
    }

    return targets;
}

struct ControlNetwork
{
    ControlNetwork()
    {
        network.setNumChannels (1);
    }

    NodeBase* add (juce::ValueTree tree)
    {
        auto* n = network.createFromValueTree (false, tree);
        EXPECT_NE (n, nullptr) << network.getLastCreationError();
        return n;
    }

    /** The value a "math.mul" node multiplies by, seen through a processed sample. */
    static float mulValue (NodeBase* mul)
    {
        float sample = 1.0f;
        mul->processFrame (&sample, 1);
        return sample;
    }

    static RunTimeXfader& object (NodeBase* xfaderNode)
    {
        auto* node = dynamic_cast<InterpretedCableNode*> (xfaderNode);

        if (node == nullptr)
            throw std::runtime_error ("not a crossfader node");

        return *static_cast<RunTimeXfader*> (node->getObjectPtr());
    }

    static std::vector<double> lastValues (NodeBase* xfaderNode)
    {
        auto& list = object (xfaderNode).getParameter();
        std::vector<double> v;

        for (int i = 0; i < list.getNumLastValues(); ++i)
            v.push_back (list.getLastValue (i));

        return v;
    }

    static void setProperty (NodeBase* node, const juce::String& id, const juce::var& value, juce::UndoManager* um = nullptr)
    {
        node->getValueTree().getChildWithName ("Properties").getChildWithProperty ("ID", id).setProperty ("Value", value, um);
    }

    NodePropertyRegistry::ScopedReference registry;
    DspNetwork network { juce::ValueTree ("Network"), nullptr };
};

/** A network restored from saved XML text ("Network" with a root "Node" whose "Nodes" are
    made, in order, as the network loads them); nodes holds them (a null for a node that
    could not be made, which the constructor reports as a failure).
*/
struct RestoredNetwork
{
    RestoredNetwork (const char* xml, bool polyphonic)
        : tree (juce::ValueTree::fromXml (xml)),
          network (tree, nullptr, polyphonic)
    {
        EXPECT_TRUE (tree.isValid());
        network.setNumChannels (2);

        for (auto child : tree.getChildWithName ("Node").getChildWithName ("Nodes"))
        {
            nodes.push_back (network.createFromValueTree (polyphonic, child));
            EXPECT_NE (nodes.back(), nullptr) << network.getLastCreationError();
        }
    }

    /** True when every node was made. */
    bool isComplete() const
    {
        return ! nodes.empty() && std::find (nodes.begin(), nodes.end(), nullptr) == nodes.end();
    }

    NodePropertyRegistry::ScopedReference registry;
    juce::ValueTree tree;
    DspNetwork network;
    std::vector<NodeBase*> nodes;
};

} // namespace vantra::control_tests
