/*
 * Gives the children a block twice as wide as the signal, built from pointers: the first half aims
 * at the caller's own samples, the second at a zeroed scratch buffer. prepare() sizes that buffer
 * and process() relies on it, so preparing has to come first.
 */
#include "nodegraph/container/SidechainNode.h"

namespace vantra
{

SidechainNode::SidechainNode (DspNetwork* network, juce::ValueTree nodeTree)
    : SerialNode (network, std::move (nodeTree))
{
    initListeners (true);
    processor.initialise (this);
}

SidechainNode::~SidechainNode() = default;

void SidechainNode::prepare (PrepareSpecs specs)
{
    if (specs.blockSize == 1)
    {
        sidechainBuffer.free();
        capacity = 0;
    }
    else
    {
        const int needed = juce::jmax (0, specs.numChannels) * juce::jmax (0, specs.blockSize);

        // Stereo at 512 samples needs 1024 floats; a later, smaller block size keeps that buffer.
        if (needed > capacity)
        {
            sidechainBuffer.calloc ((size_t) needed);
            capacity = needed;
        }
    }

    NodeBase::prepare (specs);
    // Doubled only after the node's own prepare, so the node keeps the signal's width while its
    // children are prepared for both halves.
    specs.numChannels *= 2;
    prepareContainer (specs);
}

void SidechainNode::process (ProcessData& data)
{
    const int n = data.numChannels;
    const int s = data.numSamples;

    if (2 * n > ProcessData::maxChannels || n * s > capacity)
        return;

    float* channels[ProcessData::maxChannels];

    for (int c = 0; c < n; ++c)
    {
        channels[c] = data.channels[c];
        channels[n + c] = sidechainBuffer + c * s;
        juce::FloatVectorOperations::clear (channels[n + c], s);
    }

    auto d = data.withChannels (channels, 2 * n);
    processor.process (d);
}

void SidechainNode::processFrame (float*, int)
{
}

void SidechainNode::handleKobuEvent (kobu::KobuEvent& e)
{
    processor.handleKobuEvent (e);
}

void SidechainNode::reset()
{
    processor.reset();
}

} // namespace vantra
