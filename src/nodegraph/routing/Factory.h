#pragma once

#include "nodegraph/NodeFactory.h"

#include <atomic>

namespace vantra::routing
{

/** The "routing" node family: nodes that carry signals between places of a network, between
    networks of one instance, and move channels. In registration order:

    - "matrix": a channel-routing matrix;
    - "send" and "receive": a cable from a send to any number of receives, also backwards
      against the processing order (for one voice and for 256);
    - "ms_encode" and "ms_decode": mid/side conversion of a two-channel signal;
    - "public_mod": a modulation value offered to the enclosing network or compiled node;
    - "selector": moves a group of channels to or from the front (for one voice and for 256);
    - "global_send", "global_receive" (also for 256 voices) and "global_cable": signal slots
      and value cables of the instance's global routing manager;
    - "local_cable" and "local_cable_unscaled": named value cables inside one network;
    - "event_data_reader" and "event_data_writer" (also for 256 voices): values stored per
      note event.

    The polyphonic list is "send", "receive", "selector", "global_receive",
    "event_data_reader", "event_data_writer".
*/
class Factory : public NodeFactory
{
public:
    explicit Factory (DspNetwork* network);

    juce::Identifier getId() const override;

    /** The creator of "matrix" nodes. Their matrix is the modules' routing matrix, which lives
        in a layer that includes the node graph, so it is handed over at start-up by what
        builds networks (the main controller; the network tool's holder); until then "matrix"
        makes no node.
    */
    using MatrixCreator = NodeBase* (*) (DspNetwork*, juce::ValueTree);

    /** Lists the editors of the family's nodes with the shared editor map, once (defined
        with the editors); the product's editor calls it at start-up.
    */
    static void installEditors();

    static void setMatrixCreator (MatrixCreator creator);

private:
    static std::atomic<MatrixCreator> matrixCreator;
};

} // namespace vantra::routing
