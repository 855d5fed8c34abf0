#pragma once

#include "frontend/controller/MainController.h"
#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/network/DspNetworkHolder.h"
#include "nodegraph/NodeBase.h"
#include "nodegraph/interpreted/WrapperNode.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/routing/receive.h"
#include "nodegraph/routing/send.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace vantra::routing_tests
{

/** A network whose nodes come from trees below its root node, processed one after the other
    over the same channels in the order they were added (as a serial chain would).
*/
struct RoutingTestNetwork
{
    explicit RoutingTestNetwork (bool polyphonic = false, DspNetwork::Holder* holder = nullptr, const juce::String& id = "net")
        : network (juce::ValueTree ("Network", { { "ID", id } }), holder, polyphonic)
    {
    }

    /** Removes the node's tree and deletes the node. */
    void remove (NodeBase* n)
    {
        order.erase (std::remove (order.begin(), order.end(), n), order.end());
        auto tree = n->getValueTree();
        tree.getParent().removeChild (tree, nullptr);
        network.clear (false, true);
    }

    /** A node of the path with the id; a send may be given its stored "Connection" text. */
    NodeBase* add (const juce::String& path, const juce::String& id, const juce::String& connection = {})
    {
        juce::ValueTree tree ("Node", { { "ID", id }, { "FactoryPath", path } });

        if (connection.isNotEmpty())
        {
            juce::ValueTree properties ("Properties");
            properties.appendChild (juce::ValueTree ("Property", { { "ID", "Connection" }, { "Value", connection } }), nullptr);
            tree.appendChild (properties, nullptr);
        }

        network.getRootTree().getOrCreateChildWithName ("Nodes", nullptr).appendChild (tree, nullptr);
        auto* n = network.createFromValueTree (true, tree);

        if (n == nullptr)
            ADD_FAILURE() << network.getLastCreationError().toStdString();
        else
            order.push_back (n);

        return n;
    }

    void prepare (double rate, int blockSize, int numChannels)
    {
        network.setNumChannels (numChannels);
        network.prepareToPlay (rate, blockSize);
    }

    /** Runs every node over the channels, in blocks of blockSize samples. */
    void process (std::vector<std::vector<float>>& channels, int blockSize)
    {
        const int total = (int) channels[0].size();

        for (int start = 0; start < total; start += blockSize)
        {
            std::vector<float*> pointers;

            for (auto& c : channels)
                pointers.push_back (c.data() + start);

            ProcessData d;
            d.channels = pointers.data();
            d.numChannels = (int) pointers.size();
            d.numSamples = juce::jmin (blockSize, total - start);

            for (auto* n : order)
                n->process (d);
        }
    }

    static void setParameter (NodeBase& node, const juce::String& name, double value)
    {
        node.getParameterTree (node.getParameterIndex (name)).setProperty ("Value", value, nullptr);
    }

    static juce::String connectionTextOf (NodeBase& sendNode)
    {
        return sendNode.getValueTree().getChildWithName ("Properties").getChildWithProperty ("ID", "Connection")
                       .getProperty ("Value").toString();
    }

    NodePropertyRegistry::ScopedReference registry;
    DspNetwork network;
    std::vector<NodeBase*> order;
};

/** A module that hosts networks for one main controller (so their nodes find the instance's
    global routing manager).
*/
struct ControllerHolder : public DspNetwork::Holder
{
    kobu::MainController* getMainController() const override    { return &mc; }
    mutable kobu::MainController mc;
};

using MonoSend = routing::send<1, cable::dynamic_cable<1>>;
using MonoReceive = routing::receive<1, cable::dynamic_cable<1>>;
using PolySend = routing::send<256, cable::dynamic_cable<256>>;
using PolyReceive = routing::receive<256, cable::dynamic_cable<256>>;

/** The send object of a "routing.send" node. */
inline routing::send_base* sendOf (NodeBase& node)
{
    auto* wrapper = dynamic_cast<WrapperNode*> (&node);

    if (node.isPolyphonic())
        return static_cast<PolySend*> (wrapper->getObjectPtr());

    return static_cast<MonoSend*> (wrapper->getObjectPtr());
}

} // namespace vantra::routing_tests
