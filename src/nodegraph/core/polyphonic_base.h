#pragma once

#include "frontend/controller/NodePropertyRegistry.h"

namespace vantra
{

/** The base of node classes that can run once per voice.

    Constructing one enters the node's type id under "IsPolyphonic" in the node property
    registry (once, however many nodes of the type exist) and, for a node that reacts to
    events, under "IsProcessingKobuEvent" too, so that the network and the editors know it
    without creating a node.
*/
class polyphonic_base
{
public:
    explicit polyphonic_base (const juce::Identifier& nodeId, bool processesEvents = false)
    {
        NodePropertyRegistry::addNodeWithProperty (nodeId, "IsPolyphonic");

        if (processesEvents)
            NodePropertyRegistry::addNodeWithProperty (nodeId, "IsProcessingKobuEvent");
    }

    virtual ~polyphonic_base() = default;

    polyphonic_base (const polyphonic_base&) = default;
    polyphonic_base& operator= (const polyphonic_base&) = default;
};

} // namespace vantra
