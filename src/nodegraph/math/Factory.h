#pragma once

#include "nodegraph/NodeFactory.h"

namespace vantra::math
{

/** The "math" node family: the per-sample operator nodes, each in its one-voice form and, for
    the operations that keep a Value per voice, its 256-voice form, and the "neural" node in
    both forms.

    Each list is sorted by id in natural order, case-insensitive ("mod_inv" before "mod2sig").
*/
class Factory : public NodeFactory
{
public:
    explicit Factory (DspNetwork* network);

    juce::Identifier getId() const override;
};

} // namespace vantra::math
