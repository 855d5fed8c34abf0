#pragma once

// Helpers for the tests of the built-in effects: a fixture with a main controller and an effect
// chain owner, effects made through the chain's factory, and test signals.

#include "../../core/effects/EffectTestHelpers.h"

#include <cmath>
#include <stdexcept>
#include <vector>

namespace kobu::test
{

/** A fixture that makes effects by type id through an effect chain's factory. */
class BuiltInEffectTest : public EffectTest
{
protected:
    /** A new effect of the type, owned by the caller. Throws (failing the test) when the
        factory makes nothing of that class.
    */
    template <typename EffectType = Processor>
    std::unique_ptr<EffectType> create (const juce::String& type, const juce::String& id = "FX")
    {
        auto* factory = owner->fx().getFactoryType();
        std::unique_ptr<Processor> p (factory->createProcessor (factory->getProcessorTypeIndex (type), id));

        if (dynamic_cast<EffectType*> (p.get()) == nullptr)
            throw std::runtime_error ("the factory made no effect of the class for " + type.toStdString());

        return std::unique_ptr<EffectType> (static_cast<EffectType*> (p.release()));
    }
};

/** A stereo buffer with a sine of the amplitude in both channels (the right one optionally
    scaled).
*/
inline juce::AudioBuffer<float> makeSine (int numSamples, float amplitude, double frequency, double sampleRate,
                                          float rightScale = 1.0f)
{
    juce::AudioBuffer<float> b (2, numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto v = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * (double) i / sampleRate);
        b.setSample (0, i, v);
        b.setSample (1, i, v * rightScale);
    }

    return b;
}

/** The largest magnitude of a channel over a range. */
inline float peakOf (const juce::AudioBuffer<float>& b, int channel, int start, int numSamples)
{
    return b.getMagnitude (channel, start, numSamples);
}

/** Decibels of a gain factor. */
inline double toDecibels (double gain)
{
    return 20.0 * std::log10 (gain);
}

} // namespace kobu::test
