#pragma once

#include "nodegraph/NodeFactory.h"

namespace vantra
{

/** The node family "container": the interpreted containers, made from their trees (every
    type in the monophonic list; a container is polyphonic through its children), 28 ids in
    this order: "chain" (the serial container and root of every network), "split", "multi",
    "modchain", "midichain", "frame1_block", "frame2_block", "framex_block", "oversample2x",
    "oversample4x", "oversample8x", "oversample16x", "oversample", "fix8_block" to
    "fix256_block", "fix_blockx", "dynamic_blocksize", "offline", "repitch", "clone",
    "no_midi", "soft_bypass", "sidechain" and "branch".
*/
class NodeContainerFactory : public NodeFactory
{
public:
    explicit NodeContainerFactory (DspNetwork* network);

    juce::Identifier getId() const override;
};

} // namespace vantra
