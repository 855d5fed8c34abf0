#include "nodegraph/container/SingleSampleBlockX.h"

#include "nodegraph/wrap/frame_x.h"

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

template <int C>
void SingleSampleBlockX::processFrames (ProcessData& data)
{
    wrap::forEachFrame<C> (data, [this] (span<C>& frame) { processor.processFrame (frame); });
}

void SingleSampleBlockX::process (ProcessData& data)
{
    if (isBypassed())
    {
        processor.process (data);
        return;
    }

    switch (data.numChannels)
    {
        case 1: processFrames<1> (data); break;
        case 2: processFrames<2> (data); break;
        case 3: processFrames<3> (data); break;
        case 4: processFrames<4> (data); break;
        case 5: processFrames<5> (data); break;
        case 6: processFrames<6> (data); break;
        case 7: processFrames<7> (data); break;
        case 8: processFrames<8> (data); break;
        default: break;
    }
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
