/*
 * Fades linearly from an outgoing network's output to the incoming one's, over a length that
 * prepare derives from the sample rate. Starting resets the progress to 0 and stopping sets it to
 * the full length.
 */
#include "networks/hosts/NetworkCrossfade.h"

#include <cmath>

namespace kobu
{

int NetworkCrossfade::getFadeLength (double sampleRate) noexcept
{
    // Written as a negation so that NaN is refused too. The resulting length of 0 makes start do
    // nothing.
    if (! (sampleRate > 0.0) || ! std::isfinite (sampleRate))
        return 0;

    return juce::jmax (1, (int) std::lround (sampleRate * fadeMilliseconds * 0.001));
}

void NetworkCrossfade::prepare (double sampleRate, int maxBlockSize, int numChannels)
{
    copy.setSize (juce::jlimit (1, (int) vantra::ProcessData::maxChannels, numChannels), juce::jmax (1, maxBlockSize));
    length = getFadeLength (sampleRate);
    stop();
}

void NetworkCrossfade::start (vantra::OpaqueNode* outgoingNode) noexcept
{
    if (length <= 0)
        return;

    outgoing = outgoingNode;
    active = true;
    faded.store (0, std::memory_order_release);
}

void NetworkCrossfade::stop() noexcept
{
    outgoing = nullptr;
    active = false;
    faded.store (length, std::memory_order_release);
}

void NetworkCrossfade::mix (vantra::ProcessData& data, float* const* outgoingChannels, int done) const noexcept
{
    const int numFading = juce::jmin (data.numSamples, length - done);
    const float step = 1.0f / (float) length;

    for (int c = 0; c < data.numChannels; ++c)
    {
        auto* in = data.channels[c];
        const auto* out = outgoingChannels[c];

        for (int i = 0; i < numFading; ++i)
        {
            // With length 4 and done 2, two samples remain, with gains 0.75 and 1; later samples
            // stay purely incoming.
            const float g = (float) (done + i + 1) * step;
            in[i] = in[i] * g + out[i] * (1.0f - g);
        }
    }
}

} // namespace kobu
