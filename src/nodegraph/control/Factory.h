#pragma once

#include "nodegraph/NodeFactory.h"

namespace vantra::control
{

/** The "control" node family: nodes that carry values rather than audio and send them to the
    parameters their outputs are connected to (tempo sync, timer, crossfader ...), in their
    one-voice and (where they have one) 256-voice forms.

    Its lists are filled by the constructor and do not change afterwards.
*/
class Factory : public NodeFactory
{
public:
    explicit Factory (DspNetwork* network);

    juce::Identifier getId() const override;
};

} // namespace vantra::control
