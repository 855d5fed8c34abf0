/*
 * Leaves processing to a smoothing wrapper around the serial processor, so the wrapper decides how
 * the children's output and the dry signal mix. The node's part is to keep the wrapper informed of
 * bypass, smoothing time and specs.
 */
#include "nodegraph/container/SoftBypassNode.h"

namespace vantra
{

SoftBypassNode::SoftBypassNode (DspNetwork* network, juce::ValueTree nodeTree)
    : SerialNode (network, std::move (nodeTree))
{
    smoothingTime.initialise (this);
    smoothingTime.setCallback ([this] (juce::Identifier id, juce::var value)
    {
        if (id == juce::Identifier ("Value"))
            wrapper.setSmoothingTime (truncate ((double) value));
    }, true);

    initListeners (true);
    wrapper.obj.initialise (this);
}

SoftBypassNode::~SoftBypassNode() = default;

void SoftBypassNode::setBypassed (bool shouldBeBypassed)
{
    NodeBase::setBypassed (shouldBeBypassed);
    // process() consults only the wrapper, so without this call a bypass change would never reach
    // the audio.
    wrapper.setBypassed (shouldBeBypassed);
}

void SoftBypassNode::prepare (PrepareSpecs specs)
{
    NodeBase::prepare (specs);
    prepareContainer (specs);
    wrapper.prepare (specs);
}

void SoftBypassNode::process (ProcessData& data)
{
    wrapper.process (data);
}

void SoftBypassNode::processFrame (float* frame, int numChannels)
{
    wrapper.processFrame (frame, numChannels);
}

void SoftBypassNode::handleKobuEvent (kobu::KobuEvent& e)
{
    // Goes to the wrapped processor directly, so the bypass state cannot hold events back.
    wrapper.obj.handleKobuEvent (e);
}

void SoftBypassNode::reset()
{
    wrapper.reset();
}

} // namespace vantra
