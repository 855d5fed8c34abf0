/*
 * Decides whether MIDI reaches a node by climbing its parents, and recovers a node from an untyped
 * owner pointer.
 */
#include "nodegraph/control/MidiContext.h"

#include "nodegraph/NodeBase.h"
#include "nodegraph/core/Error.h"
#include "nodegraph/network/DspNetwork.h"

namespace vantra
{

void checkMidiContext (const NodeBase* node)
{
    if (node == nullptr)
        return;

    bool inMidiContext = isInPolyphonicNetwork (node);

    // Starts at the parent, so the node's own path doesn't count. It climbs to the root even once
    // a "midichain" is found, since a "no_midi" further up still has to fail.
    for (auto* p = node->getParentNode(); p != nullptr; p = p->getParentNode())
    {
        const auto path = p->getValueTree()["FactoryPath"].toString();

        if (path.contains ("no_midi"))
            Error::throwError (Error::NoParentFound);

        inMidiContext = inMidiContext || path.contains ("midichain");
    }

    if (! inMidiContext)
        Error::throwError (Error::NoParentFound);
}

NodeBase* getOwnerNode (void* ownerNode) noexcept
{
    // The pointer must have been made from an ObjectWithValueTree*, as a void* carries no type to
    // adjust by.
    return dynamic_cast<NodeBase*> (static_cast<ObjectWithValueTree*> (ownerNode));
}

bool isInPolyphonicNetwork (const NodeBase* node) noexcept
{
    if (node == nullptr)
        return false;

    auto* network = node->getRootNetwork();
    return network != nullptr && network->isPolyphonic();
}

} // namespace vantra
