/*
 * Delays each channel through its own ring and subtracts the result from the input, with one phase
 * moving both delays. Attribute setters only store numbers and raise a restart flag; applyEffect()
 * picks both up at the next block and alone changes the phase, the rings and the feedback state.
 */
#include "modules/effects/ChorusEffect.h"

#include "core/effects/EffectHelpers.h"
#include "nodegraph/dsp/ParameterLimits.h"

#include <cmath>

namespace kobu
{

ChorusEffect::ChorusEffect (MainController* mc, const juce::String& id)
    : BuiltInEffect<MasterEffectProcessor> (mc, id)
{
    modChains.createChains();

    // Attributes are appended, so this order has to match the Parameters enum that indexes them.
    addAttribute ("Rate", 0.3f, "The rate of the chorus");
    addAttribute ("Width", 0.43f, "The stereo width of the chorus");
    addAttribute ("Feedback", 0.3f, "The feedback amount of the chorus");
    addAttribute ("Delay", 1.0f, "The delay amount of the chorus");
}

ChorusEffect::~ChorusEffect() = default;

float ChorusEffect::getAttribute (int index) const
{
    return attributes.contains (index) ? attributes.get (index) : 1.0f;
}

void ChorusEffect::setInternalAttribute (int index, float value)
{
    BuiltInEffect<MasterEffectProcessor>::setInternalAttribute (index, value);

    if (index == Feedback)
        restartOscillator.store (true);
}

ChorusEffect::DerivedValues ChorusEffect::computeDerivedValues (float rate, float width, float feedback, float delay,
                                                                double sampleRate) noexcept
{
    DerivedValues v;

    // Otherwise the increment stays 0, which also avoids dividing by a sample rate of 0.
    if (rate >= 0.01f && sampleRate > 0.0)
        v.increment = 2.0 * std::pow (10.0, 3.0 * (double) rate - 2.0) / sampleRate;

    // The initial Width of 0.43 gives about 370 samples, and the initial Delay of 1 makes all of
    // them swept.
    const double depth = 2000.0 * (double) width * (double) width;
    v.sweptDelay = depth * (double) delay;
    v.fixedDelay = depth * (1.0 - (double) delay);
    // Maps 0 ... 1 to -0.95 ... 0.95, so the loop gain stays below 1 and echoes die away; 0.3
    // gives -0.38.
    v.feedback = 1.9f * feedback - 0.95f;
    return v;
}

void ChorusEffect::applyEffect (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    const auto v = computeDerivedValues (attributes.get (Rate), attributes.get (Width), attributes.get (Feedback),
                                         attributes.get (Delay), getSampleRate());

    // The exchange consumes the request, so one change restarts the phase once. At phase 0 the
    // delay is at its longest, the full depth.
    if (restartOscillator.exchange (false) || v.increment == 0.0)
        phase = 0.0;

    constexpr int mask = delayBufferLength - 1;
    const float dry = 1.0f - wetLevel;
    const bool stereo = effectHelpers::hasSeparateRightChannel (buffer);
    const int numChannels = stereo ? 2 : 1;

    float* channels[2] = { buffer.getWritePointer (0, startSample), stereo ? buffer.getWritePointer (1, startSample) : nullptr };

    for (int i = 0; i < numSamples; ++i)
    {
        const int p = writePosition;
        writePosition = (writePosition - 1) & mask;

        phase += v.increment;

        // Stepping back by 2 causes no jump in the delay, since phase * phase is the same at -1
        // and 1.
        if (phase > 1.0)
            phase -= 2.0;

        const double d = (1.0 - phase * phase) * v.sweptDelay + v.fixedDelay;
        const int n = ParameterLimits::toInt (d);
        const float t = (float) (d - (double) n);

        for (int c = 0; c < numChannels; ++c)
        {
            auto& ring = rings[(size_t) c];
            const float x = channels[c][i];

            // The write position moves downwards, so older samples lie at higher indexes. Writing
            // comes before reading because a delay of 0 reads this very sample: with p = 0 both
            // indexes are 2047.
            ring[(size_t) writePosition] = x + v.feedback * lastDelayed[(size_t) c];

            // Unsigned, so that a delay far beyond the ring (a width far above 1) wraps
            // instead of overflowing.
            const float a = ring[((unsigned) p + (unsigned) n - 1u) & (unsigned) mask];
            const float b = ring[((unsigned) p + (unsigned) n) & (unsigned) mask];
            const float delayed = a + t * (b - a);

            lastDelayed[(size_t) c] = delayed;
            channels[c][i] = x * dry - wetLevel * delayed;
        }
    }

    // The feedback state decays to exact zeros, not into denormals.
    if (std::abs (lastDelayed[0]) <= 1.0e-10f)
        lastDelayed = {};
}

} // namespace kobu
