#pragma once

#include "nodegraph/NodeFactory.h"

namespace vantra::dynamics
{

/** The "dynamics" node family:
    - "gate", "comp", "limiter": the dynamics processors of the simple kit with their ducking
      amount as a normalised modulation output (dynamics_wrapper). They run once per network:
      a polyphonic network gets the stand-in wrap::illegal_poly, which shows the same
      parameters but fails the network's prepare and passes the audio;
    - "updown_comp": the compressor with a low and a high threshold (upward and downward), its
      gain as an unnormalised modulation output; monophonic networks only, like the three above;
    - "envelope_follower": the level follower, one voice in a monophonic network and 256 in a
      polyphonic one.

    Every node has a display-buffer slot whose ring buffer shows its modulation value; the
    editor for it is the one the shared editor map lists for the node's path.

    Its lists are filled by the constructor and do not change afterwards. The interface side
    lists the family's editors (the up/down compressor's) with the shared editor map once
    (installEditors, defined with the editors); the product's editor calls it at start-up.
*/
class Factory : public NodeFactory
{
public:
    explicit Factory (DspNetwork* network);

    juce::Identifier getId() const override;

    static void installEditors();
};

} // namespace vantra::dynamics
