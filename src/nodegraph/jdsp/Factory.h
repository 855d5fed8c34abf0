#pragma once

#include "nodegraph/NodeFactory.h"

namespace vantra::jdsp
{

/** The "jdsp" node family: nodes that each put one processor of JUCE's DSP module into a
    network. In registration order:

    - "jchorus": the chorus; a polyphonic network gets the stand-in wrap::illegal_poly, which
      shows the chorus's parameters but fails the network's prepare;
    - "jlinkwitzriley": the Linkwitz-Riley filter with its filter graph, one filter for every
      network (it stands in the monophonic list only, which polyphonic networks search too);
    - "jdelay", "jdelay_thiran", "jdelay_cubic": the delay lines with linear, Thiran and
      third-order Lagrange interpolation, for one voice and for 256;
    - "jcompressor": the compressor with its gain reduction as a normalised modulation output
      and display; a polyphonic network gets the stand-in wrap::illegal_poly;
    - "jpanner": the stereo panner, for one voice and for 256.

    Its lists are filled by the constructor and do not change afterwards. The interface side
    lists the compressor's display editor with the shared editor map once (installEditors,
    defined with the editors); the product's editor calls it at start-up.
*/
class Factory : public NodeFactory
{
public:
    explicit Factory (DspNetwork* network);

    juce::Identifier getId() const override;

    /** Lists the compressor's editor. Only the first call lists. */
    static void installEditors();
};

} // namespace vantra::jdsp
