#pragma once

#include "nodegraph/network/DspNetworkHolder.h"
#include "nodegraph/routing/GlobalRoutingManager.h"

namespace quillmere::network
{

/** The holder of the network files that the tool loads, renders, checks and edits.

    Its networks have the node families of a script module's networks: the built-in ones and
    "project", the product's compiled networks as nodes ("project.Reverb"), so that a file
    that holds one loads here as it does in the plug-in. The routing family makes "matrix"
    nodes here too: the holder hands it their creator, as the plug-in's main controller does.

    The holder has no main controller; it keeps a global routing manager of its own, the one
    that the plug-in's main controller would keep, so that the global send, receive and cable
    nodes of its networks connect through their slots and cables as they do in the plug-in.
*/
struct NetworkFileHolder : public vantra::DspNetwork::Holder
{
    NetworkFileHolder();

    void addExtraFactories (vantra::DspNetwork& network) override;

    vantra::routing::GlobalRoutingManager* getGlobalRoutingManager() override { return routingManager.get(); }

    /** Makes a new network of that id whose root chain holds the product's network of the id
        as its one node ("project.<id>"), as a script module's network holds it, and makes it
        the active one. Null, with the error in result (naming the valid ids), for an id that
        is none of the product's networks.
    */
    vantra::DspNetwork* addCopyOfProductNetwork (const juce::String& id, juce::Result& result);

private:
    vantra::routing::GlobalRoutingManager::Ptr routingManager { new vantra::routing::GlobalRoutingManager() };
};

} // namespace quillmere::network
