#pragma once

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/NodeBase.h"
#include "nodegraph/routing/dynamic_cable.h"

namespace vantra::routing
{

/** "send": leaves its signal unchanged and copies it into the cable it owns, from which the
    receive nodes connected to it read.

    Its one node property, "Connection", lists the ids of the connected receive nodes; the
    connections are restored from it when the network is built. No parameters. Its cable type
    is its mode template argument, which the node property registry records.
*/
template <int NV, typename CableType>
class send : public send_base
{
public:
    send() : send_base ("send")
    {
        NodePropertyRegistry::addNodeWithProperty ("send", "HasModeTemplateArgument");
    }

    static constexpr bool isPolyphonic()                    { return NV > 1; }
    static juce::String getDescription()                    { return "Send the signal to one or more targets"; }

    juce::uint32 getColour() const override                 { return cable.getColour(); }
    cable::cable_base& getCable() override                  { return cable; }
    CableType& getTypedCable() noexcept                     { return cable; }

    void prepare (const PrepareSpecs& specs)                { cable.prepare (specs); }
    void reset()                                            { cable.reset(); }
    void process (ProcessData& d) noexcept                  { cable.write (d); }

    template <typename FrameType>
    void processFrame (FrameType& frame) noexcept             { cable.writeFrame (frame); }

    /** Binds the cable to the wrapping node, which restores its stored connections. */
    void initialise (void* ownerNode)
    {
        cable.initialise (dynamic_cast<NodeBase*> (static_cast<ObjectWithValueTree*> (ownerNode)));
    }

private:
    CableType cable;
};

} // namespace vantra::routing
