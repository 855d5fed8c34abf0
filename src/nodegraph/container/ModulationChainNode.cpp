/*
 * Feeds the children of a serial chain from a private one-channel buffer in place of the audio.
 * prepare() picks block or per-frame mode, and the child getters and the buffer size follow from
 * that choice, so it has to run before any block does. Events and resets go straight to the serial
 * processor.
 */
#include "nodegraph/container/ModulationChainNode.h"

#include "nodegraph/network/DspNetwork.h"

namespace vantra
{

ModulationChainNode::ModulationChainNode (DspNetwork* network, juce::ValueTree nodeTree)
    : SerialNode (network, std::move (nodeTree))
{
    initListeners (true);
    processor.initialise (this);
}

ModulationChainNode::~ModulationChainNode() = default;

int ModulationChainNode::getBlockSizeForChildNodes() const
{
    return isFrameContext ? originalBlockSize : juce::jmax (1, originalBlockSize / decimation);
}

double ModulationChainNode::getSampleRateForChildNodes() const
{
    return isFrameContext ? originalSampleRate : originalSampleRate / (double) decimation;
}

void ModulationChainNode::prepare (PrepareSpecs specs)
{
    // Set before prepareContainer(), which calls the two getters above: at 48000 Hz and 512
    // samples they give the children 6000 Hz and 64 samples, at a block size of 1 the full 48000
    // Hz.
    isFrameContext = specs.blockSize == 1;
    specs.numChannels = 1;

    throwIfForeignSampleRate (specs);

    NodeBase::prepare (specs);
    prepareContainer (specs);

    if (specs.blockSize != 1)
    {
        const int n = specs.blockSize / decimation;

        // The buffer grows but does not shrink, so a later, smaller block size keeps the larger
        // allocation.
        if (n > capacity)
        {
            modulationBuffer.calloc ((size_t) n);
            capacity = n;
        }
    }
}

void ModulationChainNode::process (ProcessData& data)
{
    if (isBypassed())
        return;

    // The cap keeps a block longer than the prepared one inside the buffer; a block of fewer than
    // 8 samples gives 0.
    const int n = juce::jmin (data.numSamples / decimation, capacity);

    if (n > 0)
        juce::FloatVectorOperations::clear (modulationBuffer.get(), n);

    float* channels[] = { modulationBuffer.get() };

    ProcessData d;
    d.channels = channels;
    d.numChannels = 1;
    d.numSamples = juce::jmax (0, n);
    d.events = data.events;
    d.numEvents = data.numEvents;

    // The editor's signal display shows the modulation signal after each child. The chain's
    // own levels stay those of the audio around it, which the enclosing container measures.
    auto* network = getRootNetwork();

    if (network == nullptr || ! network->isSignalDisplayEnabled())
    {
        processor.process (d);
        return;
    }

    const auto timed = isTimingChildren();

    // Walking the children here instead of through the processor lets each one be timed and
    // measured on its own.
    for (auto& child : getNodeList())
    {
        if (auto* c = child.get())
        {
            processChild (*c, d, timed);
            c->storeSignalLevels (true, d);
        }
    }
}

void ModulationChainNode::processFrame (float*, int)
{
    if (isBypassed())
        return;

    float frame[1] = { 0.0f };
    processor.processFrame (frame, 1);
}

void ModulationChainNode::handleKobuEvent (kobu::KobuEvent& e)
{
    processor.handleKobuEvent (e);
}

void ModulationChainNode::reset()
{
    processor.reset();
}

} // namespace vantra
