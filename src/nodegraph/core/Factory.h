#pragma once

#include "nodegraph/NodeFactory.h"

namespace vantra::core
{

/** The "core" node family: gain, smoother, oscillator, fixed delay, the peak followers, the
    granulator, file, stretch and recorder nodes over an audio-file slot and the table shaper,
    in their one-voice and (where they have one) 256-voice forms. The peak followers and the
    table are modulation sources; "peak" and "table" send their value as a normalised position,
    "peak_unscaled" as it is. The stretch player has one form for both lists.

    Its lists are filled by the constructor and do not change afterwards. The interface side
    lists the editors of the nodes' data slots with the shared editor map once
    (installEditors, defined with the editors); the product's editor calls it at start-up.
*/
class Factory : public NodeFactory
{
public:
    explicit Factory (DspNetwork* network);

    juce::Identifier getId() const override;

    /** Lists the table's and the file nodes' slot editors. Only the first call lists. */
    static void installEditors();
};

} // namespace vantra::core
