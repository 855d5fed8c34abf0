#pragma once

#include "nodegraph/NodeFactory.h"

namespace vantra::analyse
{

/** The "analyse" node family: "fft", "oscilloscope" and "goniometer", each an analyser that
    passes its audio on and feeds the display of its display-buffer slot, and "specs", which
    shows the processing context at its place. The analysers keep no state per voice, so they
    are listed for monophonic networks only (which polyphonic networks use as well); "specs"
    is listed in both.

    The interface side lists their display editors with the shared editor map once
    (installEditors, defined with the editors); the product's editor calls it at start-up.
*/
class Factory : public NodeFactory
{
public:
    explicit Factory (DspNetwork* network);

    juce::Identifier getId() const override;

    static void installEditors();
};

} // namespace vantra::analyse
