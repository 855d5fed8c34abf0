/*
 * Passes a block through gate, compressor and limiter in place, each stage working on what the one
 * before left behind. Thresholds, times and the compressor's slope live in the stage objects
 * themselves, while switches, make-up gains and meters are atomics beside them. Setting a
 * threshold, the ratio or a make-up switch recomputes the matching gain at once, so the audio
 * thread only has to load a finished factor. The limiter alone remembers whether it ran in the
 * last block, and a difference sends the next block through runLimiterCrossfade(), which needs the
 * buffer that prepareToPlay() sizes.
 */
#include "modules/effects/DynamicsEffect.h"

#include <cmath>
#include <limits>

namespace kobu
{

namespace dynamicsEffectHelpers
{
    // Indexed by the Parameters enum, so both must keep the same order. The strings are also the
    // property names of the stored state: renaming one means that older states no longer supply
    // that setting.
    const juce::Identifier ids[DynamicsEffect::numParameters] = {
        "GateEnabled", "GateThreshold", "GateAttack", "GateRelease", "GateReduction",
        "CompressorEnabled", "CompressorThreshold", "CompressorRatio", "CompressorAttack", "CompressorRelease",
        "CompressorReduction", "CompressorMakeup",
        "LimiterEnabled", "LimiterThreshold", "LimiterAttack", "LimiterRelease", "LimiterReduction", "LimiterMakeup"
    };

    /** The attributes of the stored state, in their stored order. */
    constexpr int storedOrder[] = {
        DynamicsEffect::GateEnabled, DynamicsEffect::GateThreshold, DynamicsEffect::GateAttack, DynamicsEffect::GateRelease,
        DynamicsEffect::CompressorEnabled, DynamicsEffect::CompressorThreshold, DynamicsEffect::CompressorRatio,
        DynamicsEffect::CompressorAttack, DynamicsEffect::CompressorRelease,
        DynamicsEffect::LimiterEnabled, DynamicsEffect::LimiterThreshold, DynamicsEffect::LimiterAttack, DynamicsEffect::LimiterRelease,
        DynamicsEffect::CompressorMakeup, DynamicsEffect::LimiterMakeup
    };

    /** The meter keeps the larger gain and otherwise decays slowly. */
    inline float updateMeter (float meter, float gain) noexcept
    {
        // At 0.9999 per sample a meter falls to about 37 % after 10000 samples, roughly 0.23 s at
        // 44.1 kHz.
        return gain > meter ? gain : meter * 0.9999f;
    }

    // The shortest attack or release handed to a stage, so a time of 0 or below becomes 0.01 ms.
    // The limiter's attack has a lower bound of its own.
    constexpr double minimumTimeMs = 0.01;
} // namespace dynamicsEffectHelpers

//==============================================================================
DynamicsEffect::DynamicsEffect (MainController* mc, const juce::String& id)
    : MasterEffectProcessor (mc, id)
{
    modChains.createChains();

    // Registers the names in enum order, so that each name's place equals its attribute index.
    for (const auto& attributeId : dynamicsEffectHelpers::ids)
        addAttributeIds ({ attributeId });

    // The values a new effect starts with. They are separate from those in getDefaultValue(), so
    // changing one set leaves the other as it is.
    gate.setThreshold (0.0);
    gate.setAttack (1.0);
    gate.setRelease (100.0);

    compressor.setThreshold (0.0);
    // This is a slope, not a ratio; 1 means no compression in either reading.
    compressor.setRatio (1.0);
    compressor.setAttack (10.0);
    compressor.setRelease (100.0);

    limiter.setThreshold (0.0);
    limiter.setAttack (1.0);
    limiter.setRelease (10.0);
}

DynamicsEffect::~DynamicsEffect() = default;

//==============================================================================
float DynamicsEffect::getAttribute (int index) const
{
    switch (index)
    {
        case GateEnabled:           return gateEnabled.load() ? 1.0f : 0.0f;
        case GateThreshold:         return (float) gate.getThreshold();
        case GateAttack:            return (float) gate.getAttack();
        case GateRelease:           return (float) gate.getRelease();
        case GateReduction:         return gateMeter.load();
        case CompressorEnabled:     return compressorEnabled.load() ? 1.0f : 0.0f;
        case CompressorThreshold:   return (float) compressor.getThreshold();
        case CompressorRatio:
        {
            const double slope = compressor.getRatio();
            // Turns the slope back into a ratio: 0.25 reads as 4. A slope of 0 reads as infinity,
            // and setting infinity gives slope 0 again, so a hard limiting ratio survives storing
            // and restoring.
            return slope > 0.0 ? (float) (1.0 / slope) : std::numeric_limits<float>::infinity();
        }
        case CompressorAttack:      return (float) compressor.getAttack();
        case CompressorRelease:     return (float) compressor.getRelease();
        case CompressorReduction:   return compressorMeter.load();
        case CompressorMakeup:      return compressorMakeup.load() ? 1.0f : 0.0f;
        case LimiterEnabled:        return limiterEnabled.load() ? 1.0f : 0.0f;
        case LimiterThreshold:      return (float) limiter.getThreshold();
        case LimiterAttack:         return (float) limiter.getAttack();
        case LimiterRelease:        return (float) limiter.getRelease();
        case LimiterReduction:      return limiterMeter.load();
        case LimiterMakeup:         return limiterMakeup.load() ? 1.0f : 0.0f;
        default:                    return 0.0f;
    }
}

// Switches, meters and the compressor and limiter thresholds fall to the last case and report 0.
float DynamicsEffect::getDefaultValue (int index) const
{
    switch (index)
    {
        case GateThreshold:         return -100.0f;
        case GateAttack:            return 10.0f;
        case GateRelease:           return 40.0f;
        case CompressorRatio:       return 1.0f;
        case CompressorAttack:      return 10.0f;
        case CompressorRelease:     return 40.0f;
        case LimiterAttack:         return 10.0f;
        case LimiterRelease:        return 40.0f;
        default:                    return 0.0f;
    }
}

void DynamicsEffect::setInternalAttribute (int index, float value)
{
    using dynamicsEffectHelpers::minimumTimeMs;
    const double v = (double) value;

    switch (index)
    {
        case GateEnabled:           gateEnabled.store (value > 0.5f); break;
        case GateThreshold:         gate.setThreshold (v); break;
        case GateAttack:            gate.setAttack (juce::jmax (minimumTimeMs, v)); break;
        case GateRelease:           gate.setRelease (juce::jmax (minimumTimeMs, v)); break;
        case CompressorEnabled:     compressorEnabled.store (value > 0.5f); break;

        // The make-up gain depends on threshold, slope and switch, so a change to any of the three
        // must recompute it; otherwise the audio thread would go on using the old factor.
        case CompressorThreshold:
            compressor.setThreshold (v);
            updateCompressorMakeup();
            break;

        // A ratio of 4 becomes slope 0.25. A ratio of 0 has no reciprocal, so it leaves the slope
        // as it was.
        case CompressorRatio:
            // The kit takes the slope above the threshold: 1 / ratio.
            if (value != 0.0f)
                compressor.setRatio (1.0 / v);

            updateCompressorMakeup();
            break;

        case CompressorAttack:      compressor.setAttack (juce::jmax (minimumTimeMs, v)); break;
        case CompressorRelease:     compressor.setRelease (juce::jmax (minimumTimeMs, v)); break;

        case CompressorMakeup:
            compressorMakeup.store (value > 0.5f);
            updateCompressorMakeup();
            break;

        // The audio thread crossfades whenever the state differs from the one it rendered
        // last, so a pending switch is never lost by setting the same state again.
        case LimiterEnabled:        limiterEnabled.store (value > 0.5f); break;

        case LimiterThreshold:
            limiter.setThreshold (v);
            updateLimiterMakeup();
            break;

        // The attack also sets the limiter's look-ahead, hence the limiter's own minimum instead
        // of the one shared by the other times.
        case LimiterAttack:         limiter.setAttack (juce::jmax (chunkware_simple::SimpleLimit::minimumAttackMs, v)); break;
        case LimiterRelease:        limiter.setRelease (juce::jmax (minimumTimeMs, v)); break;

        case LimiterMakeup:
            limiterMakeup.store (value > 0.5f);
            updateLimiterMakeup();
            break;

        // The three meters arrive here too, which is what makes them read-only.
        default:
            break;
    }
}

void DynamicsEffect::updateCompressorMakeup() noexcept
{
    if (! compressorMakeup.load())
    {
        // A factor of 1 keeps getCompressorMakeupGain() truthful while make-up is off.
        compressorMakeupGain.store (1.0f);
        return;
    }

    // The make-up equals what the compressor takes from a 0 dB signal. With threshold -20 dB and
    // ratio 4, the slope is 0.25 and w is 0.75 * 20 = 15 dB, a factor of about 5.62.
    const double w = -(1.0 - compressor.getRatio()) * compressor.getThreshold();
    // At -100 dB or below the gain counts as silence and becomes exactly 0.
    compressorMakeupGain.store (w > -100.0 ? (float) std::pow (10.0, w / 20.0) : 0.0f);
}

void DynamicsEffect::updateLimiterMakeup() noexcept
{
    if (! limiterMakeup.load())
    {
        limiterMakeupGain.store (1.0f);
        return;
    }

    // Raises a signal held at the threshold back to 0 dB: -6 dB gives a factor of about 2. A
    // threshold of 100 dB or more gives 0.
    const double threshold = limiter.getThreshold();
    limiterMakeupGain.store (threshold < 100.0 ? (float) std::pow (10.0, -threshold / 20.0) : 0.0f);
}

juce::ValueTree DynamicsEffect::storeAsValueTree() const
{
    auto v = MasterEffectProcessor::storeAsValueTree();

    // Reading through getAttribute() stores the ratio as the user sees it, 4 and not 0.25, which
    // is the form setInternalAttribute() expects on restoring.
    for (const int index : dynamicsEffectHelpers::storedOrder)
        v.setProperty (dynamicsEffectHelpers::ids[index], (double) getAttribute (index), nullptr);

    return v;
}

void DynamicsEffect::restoreFromValueTree (const juce::ValueTree& v)
{
    MasterEffectProcessor::restoreFromValueTree (v);

    // A missing property counts as 0: switches go off, thresholds go to 0 dB, times go to their
    // minimum and the ratio stays as it was. Because each setter recomputes its make-up gain, the
    // gains are right at the end although the make-up switches come last.
    for (const int index : dynamicsEffectHelpers::storedOrder)
        setInternalAttribute (index, (float) v.getProperty (dynamicsEffectHelpers::ids[index], 0.0));
}

//==============================================================================
void DynamicsEffect::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    MasterEffectProcessor::prepareToPlay (sampleRate, samplesPerBlock);

    gate.resetState();
    compressor.resetState();
    limiter.resetState();

    if (sampleRate > 0.0)
    {
        gate.setSampleRate (sampleRate);
        compressor.setSampleRate (sampleRate);
        limiter.setSampleRate (sampleRate);

        // The look-ahead is the attack in samples: at a new rate it must be computed again, or
        // peaks would come out before the envelope has reached them.
        limiter.setAttack (limiter.getAttack());
    }

    // Allocated here so that the audio thread need not do it. The size is no limit on the block
    // length, since the crossfade works through longer blocks in pieces.
    crossfadeBuffer.setSize (2, juce::jmax (512, samplesPerBlock), false, true, false);
}

// Runs one stage in place over a range. A null right pointer means one channel: the left sample
// then stands in for both, so the stage's key is that of the single channel.
template <typename Stage>
void DynamicsEffect::runStage (Stage& stage, float* left, float* right, int numSamples, std::atomic<float>& meter) noexcept
{
    // The meter is kept in a local while the loop runs and published once at the end, which spares
    // an atomic access per sample.
    float m = meter.load (std::memory_order_relaxed);

    for (int i = 0; i < numSamples; ++i)
    {
        double l = left[i];
        double r = right != nullptr ? right[i] : l;

        stage.process (l, r);

        left[i] = (float) l;

        if (right != nullptr)
            right[i] = (float) r;

        m = dynamicsEffectHelpers::updateMeter (m, (float) stage.getLastGain());
    }

    meter.store (m, std::memory_order_relaxed);
}

void DynamicsEffect::runLimiterCrossfade (float* left, float* right, int numSamples, bool nowEnabled) noexcept
{
    // The processed signal fades in (switching on) or out (switching off) over the whole range,
    // the dry copy the other way.
    const float h = nowEnabled ? 1.0f : 0.0f;
    // Switching on over 4 samples gives dry gains 1, 0.75, 0.5, 0.25; switching off gives 0, 0.25,
    // 0.5, 0.75. The next block continues at the end value. The caller must make sure that
    // numSamples is not 0.
    const float step = (1.0f - 2.0f * h) / (float) numSamples;
    const int chunkSize = crossfadeBuffer.getNumSamples();

    float* dryLeft = crossfadeBuffer.getWritePointer (0);
    float* dryRight = crossfadeBuffer.getWritePointer (1);

    for (int done = 0; done < numSamples;)
    {
        // The crossfade buffer must not be empty, or n would be 0 and the loop would not end;
        // applyEffect() checks this first.
        const int n = juce::jmin (chunkSize, numSamples - done);
        float* l = left + done;
        float* r = right != nullptr ? right + done : nullptr;

        for (int i = 0; i < n; ++i)
        {
            // The dry copy has to be taken before the limiter runs, because runStage() overwrites
            // the samples. Counting from done + i keeps the ramp continuous from one piece to the
            // next.
            const float dryGain = h + (float) (done + i) * step;
            dryLeft[i] = l[i] * dryGain;

            if (r != nullptr)
                dryRight[i] = r[i] * dryGain;
        }

        runStage (limiter, l, r, n, limiterMeter);

        // The make-up gain belongs to the limited part only, so that neither end of the fade
        // jumps.
        const float makeup = limiterMakeup.load (std::memory_order_relaxed) ? limiterMakeupGain.load (std::memory_order_relaxed) : 1.0f;

        for (int i = 0; i < n; ++i)
        {
            // Before make-up, the wet gain and the dry gain add up to 1 at each sample.
            const float wetGain = (1.0f - (h + (float) (done + i) * step)) * makeup;
            l[i] = l[i] * wetGain + dryLeft[i];

            if (r != nullptr)
                r[i] = r[i] * wetGain + dryRight[i];
        }

        done += n;
    }
}

void DynamicsEffect::applyEffect (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    // An empty block must leave here, as the crossfade divides by the number of samples.
    if (numSamples <= 0 || buffer.getNumChannels() < 1)
        return;

    // Two view channels on the same memory are processed as one.
    const bool stereo = buffer.getNumChannels() > 1 && buffer.getReadPointer (1) != buffer.getReadPointer (0);
    float* left = buffer.getWritePointer (0, startSample);
    float* right = stereo ? buffer.getWritePointer (1, startSample) : nullptr;

    if (gateEnabled.load (std::memory_order_relaxed))
        runStage (gate, left, right, numSamples, gateMeter);

    if (compressorEnabled.load (std::memory_order_relaxed))
    {
        runStage (compressor, left, right, numSamples, compressorMeter);

        if (compressorMakeup.load (std::memory_order_relaxed))
        {
            // Loaded once, so the whole block gets the same factor. It is applied before the
            // limiter, which therefore also catches peaks raised by the make-up.
            const float g = compressorMakeupGain.load (std::memory_order_relaxed);
            juce::FloatVectorOperations::multiply (left, g, numSamples);

            if (right != nullptr)
                juce::FloatVectorOperations::multiply (right, g, numSamples);
        }
    }

    // Read once per block, so that the choice below and the state remembered at the end agree even
    // if another thread flips the switch meanwhile.
    const bool limiterOn = limiterEnabled.load (std::memory_order_relaxed);

    if (limiterOn != limiterRendered && crossfadeBuffer.getNumSamples() > 0)
    {
        // The look-ahead ring still holds whatever the limiter saw when it last ran, which may
        // be long ago: start it afresh, so that only this signal fades in.
        if (limiterOn)
            limiter.resetState();

        // When switching off, the limiter runs for this one further block so that its signal can
        // fade out.
        runLimiterCrossfade (left, right, numSamples, limiterOn);
    }
    else if (limiterOn)
    {
        // Steady state: the limiter was on in the last block too, or there is no crossfade buffer
        // yet and it starts without a fade.
        runStage (limiter, left, right, numSamples, limiterMeter);

        if (limiterMakeup.load (std::memory_order_relaxed))
        {
            const float g = limiterMakeupGain.load (std::memory_order_relaxed);
            juce::FloatVectorOperations::multiply (left, g, numSamples);

            if (right != nullptr)
                juce::FloatVectorOperations::multiply (right, g, numSamples);
        }
    }

    // Updated only after rendering. A switch flipped and flipped back between two blocks thus
    // leaves no difference and causes no fade.
    limiterRendered = limiterOn;
}

} // namespace kobu
