/*
 * Adds channels of the chain's buffer into one another, with peak measurements around the sends
 * when the matrix is metered. The work happens in renderWholeBuffer, which takes the routing
 * afresh from the matrix on each call.
 */
#include "modules/effects/RouteEffect.h"

namespace kobu
{

RouteEffect::RouteEffect (MainController* mc, const juce::String& id)
    : BuiltInEffect<MasterEffectProcessor> (mc, id)
{
    modChains.createChains();
}

RouteEffect::~RouteEffect() = default;

void RouteEffect::measurePeaks (const juce::AudioBuffer<float>& buffer, bool isSourceSide) noexcept
{
    auto& matrix = getMatrix();
    // Starts at zero, so an unwatched channel or one beyond the buffer reports a peak of 0.
    float peaks[RoutableProcessor::maxNumChannels] {};
    const int numChannels = juce::jmin ((int) RoutableProcessor::maxNumChannels, buffer.getNumChannels());

    for (int c = 0; c < numChannels; ++c)
    {
        if (matrix.getNumMeterWatchers (c) >= 1 && ! buffer.hasBeenCleared())
            peaks[c] = buffer.getMagnitude (c, 0, buffer.getNumSamples());
    }

    matrix.setPeakValues (peaks, isSourceSide);
}

void RouteEffect::renderWholeBuffer (juce::AudioBuffer<float>& buffer)
{
    auto& matrix = getMatrix();
    // Asked once, so that the measurements before and after the sends come as a pair.
    const bool metering = matrix.isAnyChannelMetered();

    if (metering)
        measurePeaks (buffer, true);

    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();

    for (int i = 0; i < numChannels; ++i)
    {
        if (i >= matrix.getNumSourceChannels())
            continue;

        // With sends 0 to 2 and 2 to 4, channel 4 ends as 4 + 2 + 0.
        const int target = matrix.getSendForSourceChannel (i);

        // A target beyond the buffer's channels is skipped like one beyond the matrix's.
        if (target < 0 || target >= matrix.getNumDestinationChannels() || target >= numChannels)
            continue;

        // A buffer still flagged as cleared would make the second measurePeaks report 0.
        buffer.setNotClear();
        juce::FloatVectorOperations::add (buffer.getWritePointer (target), buffer.getReadPointer (i), numSamples);
    }

    if (metering)
        measurePeaks (buffer, false);
}

} // namespace kobu
