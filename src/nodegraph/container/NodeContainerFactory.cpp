/*
 * Fills the "container" node family by pairing id strings with static createNode functions. All of
 * that happens in the constructor, through the base's registerNode, so the family is complete once
 * the factory exists. A creator such as OversampleNode's takes the network and a value tree and
 * returns a new node. The ids carry no family prefix; getId supplies that name separately.
 */
#include "nodegraph/container/NodeContainerFactory.h"

#include "nodegraph/container/BranchNode.h"
#include "nodegraph/container/ChainNode.h"
#include "nodegraph/container/CloneNode.h"
#include "nodegraph/container/DynamicBlockSizeNode.h"
#include "nodegraph/container/FixedBlockNode.h"
#include "nodegraph/container/FixedBlockXNode.h"
#include "nodegraph/container/MidiChainNode.h"
#include "nodegraph/container/ModulationChainNode.h"
#include "nodegraph/container/MultiChannelNode.h"
#include "nodegraph/container/NoMidiChainNode.h"
#include "nodegraph/container/OfflineChainNode.h"
#include "nodegraph/container/OversampleNode.h"
#include "nodegraph/container/RepitchNode.h"
#include "nodegraph/container/SidechainNode.h"
#include "nodegraph/container/SingleSampleBlock.h"
#include "nodegraph/container/SingleSampleBlockX.h"
#include "nodegraph/container/SoftBypassNode.h"
#include "nodegraph/container/SplitNode.h"

namespace vantra
{

NodeContainerFactory::NodeContainerFactory (DspNetwork* network)
    : NodeFactory (network)
{
    // The function itself is handed over, not called, so registering builds no node and needs no
    // value tree.
    registerNode ("chain", ChainNode::createNode);
    registerNode ("split", SplitNode::createNode);
    registerNode ("multi", MultiChannelNode::createNode);
    registerNode ("modchain", ModulationChainNode::createNode);
    registerNode ("midichain", MidiChainNode::createNode);
    // For templated containers the number in the id repeats the template argument. The compiler
    // does not compare the two, so a mismatch would build and then create the wrong variant.
    registerNode ("frame1_block", SingleSampleBlock<1>::createNode);
    registerNode ("frame2_block", SingleSampleBlock<2>::createNode);
    registerNode ("framex_block", SingleSampleBlockX::createNode);
    registerNode ("oversample2x", OversampleNode<2>::createNode);
    registerNode ("oversample4x", OversampleNode<4>::createNode);
    registerNode ("oversample8x", OversampleNode<8>::createNode);
    registerNode ("oversample16x", OversampleNode<16>::createNode);
    // Here -1 is no factor: it selects the instance with the extra Oversampling parameter, which
    // moves FilterType from index 0 to index 1.
    registerNode ("oversample", OversampleNode<-1>::createNode);
    registerNode ("fix8_block", FixedBlockNode<8>::createNode);
    registerNode ("fix16_block", FixedBlockNode<16>::createNode);
    registerNode ("fix32_block", FixedBlockNode<32>::createNode);
    registerNode ("fix64_block", FixedBlockNode<64>::createNode);
    registerNode ("fix128_block", FixedBlockNode<128>::createNode);
    registerNode ("fix256_block", FixedBlockNode<256>::createNode);
    registerNode ("fix_blockx", FixedBlockXNode::createNode);
    registerNode ("dynamic_blocksize", DynamicBlockSizeNode::createNode);
    registerNode ("offline", OfflineChainNode::createNode);
    registerNode ("repitch", RepitchNode::createNode);
    registerNode ("clone", CloneNode::createNode);
    registerNode ("no_midi", NoMidiChainNode::createNode);
    registerNode ("soft_bypass", SoftBypassNode::createNode);
    registerNode ("sidechain", SidechainNode::createNode);
    registerNode ("branch", BranchNode::createNode);
}

juce::Identifier NodeContainerFactory::getId() const
{
    // Built on the first call and kept, so later calls copy one ready Identifier instead of making
    // it from text again.
    static const juce::Identifier id ("container");
    return id;
}

} // namespace vantra
