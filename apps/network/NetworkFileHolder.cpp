/*
 * Adds node types to the holder's networks and builds a network around one of the product's own.
 * The matrix type is registered on construction, before this holder can make a network. The
 * wrapping network starts as a small tree with an empty root chain, into which the product's node
 * is then inserted; a failure comes back as null with the reason in result.
 */
#include "NetworkFileHolder.h"
#include "NetworkRender.h"

#include "core/effects/dynamic_matrix.h"
#include "networks/hosts/FrontendHostFactory.h"
#include "nodegraph/ui/NodeInsertion.h"

namespace quillmere::network
{

NetworkFileHolder::NetworkFileHolder()
{
    vantra::routing::dynamic_matrix::registerNodeType();
}

void NetworkFileHolder::addExtraFactories (vantra::DspNetwork& network)
{
    network.addFactory (new kobu::FrontendHostFactory (&network));
}

vantra::DspNetwork* NetworkFileHolder::addCopyOfProductNetwork (const juce::String& id, juce::Result& result)
{
    const auto ids = NetworkRender::getNetworkIds();

    if (! ids.contains (id))
    {
        result = juce::Result::fail ("unknown network '" + id + "' (valid: " + ids.joinIntoString (", ") + ")");
        return nullptr;
    }

    // The root chain shares the network's id: for "Reverb", a chain "Reverb" comes to hold a node
    // made from "project.Reverb".
    const juce::ValueTree tree ("Network", { { "ID", id }, { "CompileChannelAmount", 2 } },
                                { juce::ValueTree ("Node", { { "ID", id }, { "FactoryPath", "container.chain" } }) });
    auto* network = addNetwork (tree);

    // A network can exist without a root node, and the insertion below needs that root as its
    // parent.
    if (network == nullptr || network->getRootNode() == nullptr)
    {
        result = juce::Result::fail ("the network " + id + " can't be built");
        return nullptr;
    }

    // The node goes in as the node browser puts one in, which leaves it selected.
    if (auto r = vantra::NodeInsertion::addNode (network->getRootNode(), -1, "project." + id); r.failed())
    {
        result = juce::Result::fail ("the network " + id + " can't be built as a node: " + r.getErrorMessage());
        return nullptr;
    }

    network->deselectAll();
    result = juce::Result::ok();
    return network;
}

} // namespace quillmere::network
