#pragma once

#include "nodegraph/NodeFactory.h"

namespace vantra::fx
{

/** The "fx" node family of effect nodes. "reverb" runs in monophonic networks only: a
    polyphonic network gets the stand-in wrap::illegal_poly, which shows the reverb's
    parameters but fails the network's prepare.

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
