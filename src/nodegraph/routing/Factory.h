#pragma once

#include "nodegraph/NodeFactory.h"

namespace vantra::routing
{

/** The "routing" node family: nodes that carry signals between places of a network and move
    channels. In registration order:

    - "send" and "receive": a cable from a send to any number of receives, also backwards
      against the processing order (for one voice and for 256);
    - "ms_encode" and "ms_decode": mid/side conversion of a two-channel signal;
    - "public_mod": a modulation value offered to the enclosing network or compiled node;
    - "selector": moves a group of channels to or from the front (for one voice and for 256).

    The global routing nodes, the local cables, the event data nodes and the routing matrix
    join this list where they are built.
*/
class Factory : public NodeFactory
{
public:
    explicit Factory (DspNetwork* network);

    juce::Identifier getId() const override;
};

} // namespace vantra::routing
