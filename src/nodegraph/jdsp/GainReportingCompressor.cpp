/*
 * Turns the settings into per-sample factors in update(), which prepare() and the setters call, so
 * the sample loop needs no exponential for its envelopes. Until prepare() sizes the envelopes,
 * process() touches no channel.
 */
#include "nodegraph/jdsp/GainReportingCompressor.h"

namespace vantra::jdsp
{

void GainReportingCompressor::prepare (const juce::dsp::ProcessSpec& spec)
{
    // A rate of zero or less keeps the previous one, so expFactor stays finite.
    if (spec.sampleRate > 0.0)
    {
        sampleRate = spec.sampleRate;
        expFactor = -2.0 * juce::MathConstants<double>::pi * 1000.0 / sampleRate;
    }

    envelope.assign ((size_t) spec.numChannels, 0.0f);
    update();
}

void GainReportingCompressor::reset() noexcept
{
    std::fill (envelope.begin(), envelope.end(), 0.0f);
}

void GainReportingCompressor::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    auto& block = context.getOutputBlock();
    const auto numChannels = juce::jmin ((int) block.getNumChannels(), getNumChannels());
    const auto numSamples = (int) block.getNumSamples();

    // Channels run one after another, so lastGain ends as the last channel's final gain.
    for (int c = 0; c < numChannels; ++c)
    {
        auto* data = block.getChannelPointer ((size_t) c);

        for (int i = 0; i < numSamples; ++i)
            data[i] = processSample (c, data[i]);
    }
}

void GainReportingCompressor::update() noexcept
{
    threshold = thresholdDb > -200.0f ? juce::Decibels::decibelsToGain (thresholdDb, -200.0f) : 0.0f;
    thresholdInverse = 1.0f / threshold;
    ratioInverse = 1.0f / ratio;

    const auto coefficient = [this] (float ms)
    {
        // At 44100 Hz, 1 ms gives exp (-0.1425), about 0.867; a coefficient of 0 makes the
        // envelope equal the level at once.
        return ms < 0.001f ? 0.0f : (float) std::exp (expFactor / (double) ms);
    };

    attackCoefficient = coefficient (attackMs);
    releaseCoefficient = coefficient (releaseMs);
}

} // namespace vantra::jdsp
