#pragma once

#include "nodegraph/NodeFactory.h"

namespace vantra::math
{

/** The "math" node family: the per-sample operator nodes, each in its one-voice form and, for
    the operations that keep a Value per voice, its 256-voice form; the range-mapping node, the
    table and slider-pack look-ups, and the "neural" node in both forms.

    The interface side lists the family's editors (the map display) with the shared editor map
    once (installEditors, defined with the editors); the product's editor calls it at start-up.

    Each list is sorted by id once everything is registered, in JUCE's natural order without
    regard to case, where a character that is neither a letter nor a digit comes before one
    that is ("mod_inv" before "mod2sig"): the node browser lists the family alphabetically.
    (The other families keep the order in which they register their types.)
*/
class Factory : public NodeFactory
{
public:
    explicit Factory (DspNetwork* network);

    juce::Identifier getId() const override;

    static void installEditors();
};

} // namespace vantra::math
