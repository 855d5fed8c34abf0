#pragma once

#include "nodegraph/NodeFactory.h"

namespace vantra::fx
{

/** The "fx" node family of effect nodes. "reverb" runs in monophonic networks only: a
    polyphonic network gets the stand-in wrap::illegal_poly, which shows the reverb's
    parameters but fails the network's prepare. Then, each with one voice in monophonic and
    256 in polyphonic networks: "sampleandhold", "bitcrush", "haas", "pitch_shift" (on the
    framework's time stretcher) and "phase_delay".

    Its lists are filled by the constructor and do not change afterwards. The interface side
    lists the family's editors with the shared editor map once (installEditors, defined with
    the editors); the product's editor calls it at start-up.
*/
class Factory : public NodeFactory
{
public:
    explicit Factory (DspNetwork* network);

    juce::Identifier getId() const override;

    static void installEditors();
};

} // namespace vantra::fx
