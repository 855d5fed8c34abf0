#pragma once

#include "nodegraph/NodeFactory.h"

namespace vantra::core
{

/** The "core" node family: gain, smoother, oscillator, fixed delay, the peak followers, the
    granulator, file, stretch and recorder nodes over an audio-file slot and the table shaper,
    in their one-voice and (where they have one) 256-voice forms. The peak followers and the
    table are modulation sources; "peak" and "table" send their value as a normalised position,
    "peak_unscaled" as it is. The stretch player has one form for both lists.

    Its lists are filled by the constructor and do not change afterwards.
*/
class Factory : public NodeFactory
{
public:
    explicit Factory (DspNetwork* network);

    juce::Identifier getId() const override;
};

} // namespace vantra::core
