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

    /** Empties the owner's effect chain and puts one new effect of the type into it, made by
        the chain's factory; the chain owns it. Null when the factory makes nothing.
    */
    Processor* makeOnlyEffectOfChain (const juce::String& type)
    {
        auto& chain = owner->fx();

        while (chain.getHandler()->getNumProcessors() > 0)
            chain.getHandler()->remove (chain.getHandler()->getProcessor (0), true);

        auto* factory = chain.getFactoryType();
        auto* fx = factory->createProcessor (factory->getProcessorTypeIndex (type), type);

        if (fx != nullptr)
            chain.getHandler()->add (fx, nullptr);

        return fx;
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

/** Renders a whole-buffer effect over the signal in place, block by block, as the effect
    chain renders it (the modulation, then the whole buffer); the last block may be shorter.
*/
inline void renderInBlocks (MasterEffectProcessor& effect, juce::AudioBuffer<float>& signal, int blockSize)
{
    for (int start = 0; start < signal.getNumSamples(); start += blockSize)
    {
        const int n = juce::jmin (blockSize, signal.getNumSamples() - start);
        float* channels[16] {};

        for (int c = 0; c < signal.getNumChannels(); ++c)
            channels[c] = signal.getWritePointer (c, start);

        juce::AudioBuffer<float> block (channels, signal.getNumChannels(), n);
        effect.renderNextBlock (block, 0, n);
        effect.renderWholeBuffer (block);
    }
}

/** A buffer of silence with a unit impulse at the sample in every channel. */
inline juce::AudioBuffer<float> makeImpulse (int numChannels, int numSamples, int position = 0, float level = 1.0f)
{
    juce::AudioBuffer<float> b (numChannels, numSamples);
    b.clear();

    for (int c = 0; c < numChannels; ++c)
        b.setSample (c, position, level);

    return b;
}

/** The index of the first sample of the channel whose magnitude exceeds the threshold, -1 for
    none.
*/
inline int firstSampleAbove (const juce::AudioBuffer<float>& b, int channel, float threshold, int startSample = 0)
{
    for (int i = startSample; i < b.getNumSamples(); ++i)
        if (std::abs (b.getSample (channel, i)) > threshold)
            return i;

    return -1;
}

/** True when every sample of every channel is finite. */
inline bool allFinite (const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (! std::isfinite (b.getSample (c, i)))
                return false;

    return true;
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
