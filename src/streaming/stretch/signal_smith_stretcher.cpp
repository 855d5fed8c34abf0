#include "streaming/stretch/signal_smith_stretcher.h"

#include <algorithm>
#include <cmath>

namespace kobu
{

const juce::Identifier signal_smith_stretcher::engineId ("signalsmith");

struct signal_smith_stretcher::Core
{
    bool configured = false;
};

signal_smith_stretcher::signal_smith_stretcher()
    : core (std::make_unique<Core>())
{
}

signal_smith_stretcher::~signal_smith_stretcher() = default;

juce::Identifier signal_smith_stretcher::getEngineId() const
{
    return engineId;
}

bool signal_smith_stretcher::isConfigured() const noexcept
{
    return core->configured;
}

void signal_smith_stretcher::process (const float* const* inputs, int numInputSamples,
                                      float* const* outputs, int numOutputSamples)
{
    // Passes the input through until the library core is in place.
    for (int c = 0; c < numChannels; ++c)
    {
        if (outputEnabled)
        {
            const auto n = std::min (numInputSamples, numOutputSamples);
            std::copy (inputs[c], inputs[c] + n, outputs[c]);
            std::fill (outputs[c] + n, outputs[c] + numOutputSamples, 0.0f);
        }

        juce::FloatVectorOperations::multiply (outputs[c], outputGain, numOutputSamples);
    }

    inputPosition += numInputSamples;
}

void signal_smith_stretcher::reset()
{
    inputPosition = 0;
}

void signal_smith_stretcher::configure (int newNumChannels, double)
{
    numChannels = newNumChannels;
    core->configured = true;
}

void signal_smith_stretcher::setBlockSizes (int newBlockSamples, int newIntervalSamples)
{
    blockSamples = newBlockSamples;
    intervalSamples = newIntervalSamples;
    configure (numChannels, 44100.0);
}

void signal_smith_stretcher::applyTransposition (float factor, double limit)
{
    transposeFactor = factor;
    tonalityLimit = limit > 0.0 ? (float) (limit / std::sqrt ((double) factor)) : 1.0f;
}

void signal_smith_stretcher::setTransposeSemitones (double semitones, double limit)
{
    applyTransposition (std::pow (2.0f, (float) semitones / 12.0f), limit);
}

void signal_smith_stretcher::setTransposeFactor (double factor, double limit)
{
    applyTransposition ((float) factor, limit);
}

void signal_smith_stretcher::setEnableOutput (bool shouldProduceOutput)
{
    outputEnabled = shouldProduceOutput;
}

double signal_smith_stretcher::getLatency (double ratio) const
{
    const auto inputLatency = blockSamples / 2;
    const auto outputLatency = blockSamples - inputLatency;
    return inputLatency * ratio + outputLatency;
}

} // namespace kobu
