/*
 * Runs the children frame by frame at a width picked from each block's channel count, or on whole
 * blocks while bypassed. A change of bypass prepares the children again, since their block size
 * depends on it.
 */
#include "nodegraph/container/SingleSampleBlockX.h"


namespace vantra
{

SingleSampleBlockX::SingleSampleBlockX (DspNetwork* network, juce::ValueTree nodeTree)
    : SerialNode (network, std::move (nodeTree))
{
    initListeners (true);
    processor.initialise (this);
}

SingleSampleBlockX::~SingleSampleBlockX() = default;

int SingleSampleBlockX::getBlockSizeForChildNodes() const
{
    return isBypassed() ? originalBlockSize : 1;
}

void SingleSampleBlockX::prepare (PrepareSpecs specs)
{
    NodeBase::prepare (specs);
    prepareContainer (specs);
}

void SingleSampleBlockX::setBypassed (bool shouldBeBypassed)
{
    NodeBase::setBypassed (shouldBeBypassed);
    prepareAgainWithStoredSpecs();
}

void SingleSampleBlockX::process (ProcessData& data)
{
    if (isBypassed())
    {
        // This path has no channel limit: a block of 10 channels goes to the children here, but
        // passes them by in processAsFrames().
        processor.process (data);
        return;
    }

    processor.processAsFrames (data);
}

void SingleSampleBlockX::processFrame (float* frame, int numChannels)
{
    processor.processFrame (frame, numChannels);
}

void SingleSampleBlockX::handleKobuEvent (kobu::KobuEvent& e)
{
    processor.handleKobuEvent (e);
}

void SingleSampleBlockX::reset()
{
    processor.reset();
}

} // namespace vantra
