#pragma once

#include "nodegraph/NodeFactory.h"

namespace vantra::core
{

/** The "core" node family: gain, smoother, oscillator, fixed delay and the peak followers, in
    their one-voice and (where they have one) 256-voice forms. The peak followers are
    modulation sources; "peak" sends its value as a normalised position, "peak_unscaled" as it
    is.

    Its lists are filled by the constructor and do not change afterwards.
*/
class Factory : public NodeFactory
{
public:
    explicit Factory (DspNetwork* network);

    juce::Identifier getId() const override;
};

} // namespace vantra::core
