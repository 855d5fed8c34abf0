/*
 * Backs the prepare step of the event data nodes: the owner pointer becomes a node, the containers
 * around it are checked, and the event table is taken from the specs' tempo source. Failures are
 * thrown.
 */
#include "nodegraph/routing/event_data.h"

#include "nodegraph/NodeBase.h"
#include "nodegraph/network/DspNetwork.h"

namespace vantra::routing
{

NodeBase* event_data_base::toNode (void* ownerNode)
{
    return dynamic_cast<NodeBase*> (static_cast<ObjectWithValueTree*> (ownerNode));
}

void event_data_base::checkMidiContext (NodeBase* node)
{
    if (node == nullptr)
        return;

    bool insideMidiChain = false;

    // The walk goes on to the root after a midichain is found, because a no_midi container further
    // out still fails. A polyphonic network needs no midichain.
    for (auto* p = node->getParentNode(); p != nullptr; p = p->getParentNode())
    {
        const auto path = p->getValueTree()["FactoryPath"].toString();

        if (path.contains ("no_midi"))
            Error::throwError (Error::NoParentFound);

        insideMidiChain = insideMidiChain || path.contains ("midichain");
    }

    auto* network = node->getRootNetwork();

    if (network != nullptr && ! network->isPolyphonic() && ! insideMidiChain)
        Error::throwError (Error::NoParentFound);
}

EventDataStorage* event_data_base::bindStorage (const PrepareSpecs& specs)
{
    auto* storage = specs.tempoSyncer != nullptr ? specs.tempoSyncer->getEventDataStorage() : nullptr;

    if (storage == nullptr)
        Error::throwError (Error::NoRoutingManager);

    return storage;
}

} // namespace vantra::routing
