#pragma once

#include "streaming/stretch/TimeStretcher.h"
#include "streaming/stretch/rubber_band_stretcher.h"
#include "streaming/stretch/signal_smith_stretcher.h"

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace kobu::test::stretch
{

constexpr double testSampleRate = 48000.0;

/** Two channels of a sine of the given frequency and amplitude. */
inline juce::AudioBuffer<float> makeSine (int numSamples, double frequency, float amplitude)
{
    juce::AudioBuffer<float> buffer (2, numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto value = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / testSampleRate);
        buffer.setSample (0, i, value);
        buffer.setSample (1, i, value);
    }

    return buffer;
}

/** A buffer whose every sample holds the same marker value. */
inline juce::AudioBuffer<float> makeFilled (int numChannels, int numSamples, float value)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (int c = 0; c < numChannels; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), value, numSamples);

    return buffer;
}

inline float rms (const float* samples, int numSamples)
{
    double sum = 0.0;

    for (int i = 0; i < numSamples; ++i)
        sum += (double) samples[i] * samples[i];

    return numSamples > 0 ? (float) std::sqrt (sum / numSamples) : 0.0f;
}

/** The frequency of a periodic signal from the spacing of its rising zero crossings. */
inline double estimateFrequency (const float* samples, int numSamples)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;

    for (int i = 1; i < numSamples; ++i)
    {
        if (samples[i - 1] < 0.0f && samples[i] >= 0.0f)
        {
            const auto position = (i - 1) + samples[i - 1] / (samples[i - 1] - samples[i]);

            if (first < 0.0)
                first = position;
            else
                ++crossings;

            last = position;
        }
    }

    return crossings > 0 ? crossings * testSampleRate / (last - first) : 0.0;
}

/** Every stretch engine there is, for the tests of their common contract. */
struct EngineKind
{
    const char* name;
    std::function<std::unique_ptr<StretchEngineAdapter>()> make;

    /** How far (in input samples) the start of a sound may move from where the latency puts
        it: a time-domain library places its sequences (960 samples) where they match best; a
        phase vocoder spreads an onset over its window, ahead of it at faster speeds (about
        600 samples at twice the speed).
    */
    double onsetTolerance;
};

inline std::vector<EngineKind> allEngines()
{
    return { { "signalsmith", [] { return std::unique_ptr<StretchEngineAdapter> (new signal_smith_stretcher()); }, 960.0 },
             { "rubberband",  [] { return std::unique_ptr<StretchEngineAdapter> (new rubber_band_stretcher()); }, 640.0 } };
}

inline signal_smith_stretcher& defaultEngine (TimeStretcher& stretcher)
{
    auto* engine = dynamic_cast<signal_smith_stretcher*> (stretcher.getEngine());

    if (engine == nullptr)
        throw std::logic_error ("the stretcher has no default engine");

    return *engine;
}

} // namespace kobu::test::stretch
