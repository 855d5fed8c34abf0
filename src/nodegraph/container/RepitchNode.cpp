/*
 * Resamples each host block to a different length, runs the children on it and resamples the
 * result back to the host length in place. The setters only store atomics: process reads the ratio
 * once per block, and a new interpolation type is taken up at the start of process or reset.
 * prepare sizes the one buffer that holds all child channels, and process leaves the block
 * untouched if that buffer is too small.
 */
#include "nodegraph/container/RepitchNode.h"

#include "nodegraph/parameter/DefinitionBuilder.h"

#include <cmath>

namespace vantra
{

RepitchNode::RepitchNode (DspNetwork* network, juce::ValueTree nodeTree)
    : SerialNode (network, std::move (nodeTree))
{
    for (auto& r : resamplers)
        r.reset();

    initListeners (false);
    initFixedParameters();
    processor.initialise (this);
}

RepitchNode::~RepitchNode() = default;

juce::Array<parameter::Definition> RepitchNode::createInternalParameterList() const
{
    juce::Array<parameter::Definition> list;
    parameter::DefinitionBuilder<RepitchNode> b (*const_cast<RepitchNode*> (this), list);

    // The skew that puts 1.0 in the middle of the range.
    const auto skew = (float) (std::log (0.5) / std::log ((1.0 - 0.5) / (2.0 - 0.5)));
    // The skew is about 0.63: 1.0 lies a third of the way from 0.5 to 2.0, and (1/3)^0.63 is 0.5.
    b.add<0> ("RepitchFactor", 0.5f, 2.0f, 0.0f, skew, 1.0f);
    b.addWithNames<1> ("Interpolation", { "Cubic", "Linear", "None" }, 0.0f);
    return list;
}

void RepitchNode::setRepitchFactor (double value)
{
    // A NaN would pass through the limiter, so it is replaced first. The ratio is a divisor and
    // must stay within 0.5 to 2.
    ratio.store (std::isfinite (value) ? juce::jlimit (0.5, 2.0, value) : 1.0);
}

void RepitchNode::setInterpolationType (double value)
{
    pendingQuality.store (juce::jlimit (-1, 1 << 16, truncate (value)));
}

void RepitchNode::applyPendingQuality() noexcept
{
    // -1 means that nothing is pending; the exchange hands each stored type to the resamplers
    // once.
    const int q = pendingQuality.exchange (-1);

    if (q < 0)
        return;

    for (auto& r : resamplers)
    {
        r.setQuality (q);

        if (q < RepitchResampler::numQualities)
            r.reset();
    }
}

void RepitchNode::setBypassed (bool)
{
}

int RepitchNode::getBlockSizeForChildNodes() const
{
    // A child block holds up to twice the block's samples (at the lowest ratio, 0.5).
    return originalBlockSize == 1 ? 1 : originalBlockSize * 2;
}

int RepitchNode::getChildBlockSize (int numSamples) const noexcept
{
    return childBlockSize (numSamples, ratio.load());
}

int RepitchNode::childBlockSize (int numSamples, double repitchRatio) noexcept
{
    // 512 samples give 1024 at ratio 0.5 and 256 at ratio 2. A single sample at ratio 2 gives 0.5,
    // which rounds up to 1.
    return (int) std::round ((float) ((double) numSamples / repitchRatio));
}

void RepitchNode::prepare (PrepareSpecs specs)
{
    NodeBase::prepare (specs);
    prepareContainer (specs);

    if (specs.blockSize == 1)
    {
        // With a capacity of 0, process returns before it touches the freed buffer.
        childBuffer.free();
        capacity = 0;
        return;
    }

    // For 512 samples in stereo this is (1024 + 3) * 2 = 2054 floats, above the 2048 needed at
    // ratio 0.5.
    const int needed = (2 * juce::jmax (0, specs.blockSize) + 3) * juce::jlimit (0, (int) maxChannels, specs.numChannels);

    if (needed > capacity)
    {
        childBuffer.calloc ((size_t) needed);
        capacity = needed;
    }
}

void RepitchNode::process (ProcessData& data)
{
    applyPendingQuality();

    const int numChannels = data.numChannels;
    const int n = data.numSamples;

    if (numChannels < 1 || numChannels > maxChannels || n < 1)
        return;

    const int m = childBlockSize (n, ratio.load());

    if (m * numChannels > capacity || m < 1)
        return;

    // Taken from the rounded lengths, not from the ratio, so both passes fit exactly: 100 samples
    // at ratio 1.5 become 67, a step of 100/67 and not 1.5.
    const double childToHost = (double) m / (double) n;
    // Channels are packed m samples apart, so the second one's start moves with the ratio.
    float* channels[maxChannels] = { childBuffer.get(), childBuffer.get() + m };

    // The resamplers from index 2 on lead into the children and those from 0 lead back, so the two
    // directions never share a resampler.
    for (int c = 0; c < numChannels; ++c)
        resamplers[(size_t) (2 + c)].process (data.channels[c], n, channels[c], m, 1.0 / childToHost);

    ProcessData d;
    d.channels = channels;
    d.numChannels = numChannels;
    d.numSamples = m;
    processor.process (d);

    for (int c = 0; c < numChannels; ++c)
        resamplers[(size_t) c].process (channels[c], m, data.channels[c], n, childToHost);
}

void RepitchNode::processFrame (float*, int)
{
}

void RepitchNode::processMonoFrame (span<1>&)
{
}

void RepitchNode::processStereoFrame (span<2>&)
{
}

void RepitchNode::handleKobuEvent (kobu::KobuEvent& e)
{
    processor.handleKobuEvent (e);
}

void RepitchNode::reset()
{
    applyPendingQuality();

    for (auto& r : resamplers)
        r.reset();

    processor.reset();
}

} // namespace vantra
