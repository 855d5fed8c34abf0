/*
 * Turns decibels, milliseconds, percent and balance positions into per-block gains and delays, and
 * applies them in place to one or two channels. Setters write atomics that applyEffect reads once
 * per block and combines with one modulation value per chain. A stereo block with no delay and
 * resting gain ramps goes through applySteadyStereo in a single pass; other blocks take the
 * separate delay, ramp, width and balance steps, so both routes must keep the same arithmetic.
 * prepareToPlay has to run before rendering, since it sets the rates and the ramp length that the
 * block code relies on.
 */
#include "modules/effects/GainEffect.h"

#include "complexdata/ValueToTextConverter.h"

#include <cmath>

#if defined (__SSE2__) || defined (_M_X64)
 #include <emmintrin.h>
 // Compiles the four-lane loop of applySteadyStereo in; with 0 the scalar loop there handles the
 // entire block.
 #define KOBU_GAIN_EFFECT_SSE 1
#else
 #define KOBU_GAIN_EFFECT_SSE 0
#endif

namespace kobu
{

namespace gainEffectHelpers
{
    // These names serve both as attribute ids and as property names in the stored state, so
    // renaming one makes earlier saved values unreadable.
    const juce::Identifier gainId ("Gain");
    const juce::Identifier delayId ("Delay");
    const juce::Identifier widthId ("Width");
    const juce::Identifier balanceId ("Balance");
    const juce::Identifier invertPolarityId ("InvertPolarity");

    // -6 dB gives 10^-0.3, about 0.501. At -100 dB and below the factor is exactly zero, and a NaN
    // fails the comparison and also ends up as silence.
    float decibelsToFactor (float decibels) noexcept
    {
        return decibels > -100.0f ? std::pow (10.0f, decibels * 0.05f) : 0.0f;
    }

    // 10 ms at 44100 Hz give 441 samples; fractions are cut off, and zero or negative times mean
    // no delay.
    int millisecondsToSamples (double milliseconds, double sampleRate) noexcept
    {
        const double samples = milliseconds / 1000.0 * sampleRate;

        // Also catches NaN.
        if (! (samples > 0.0))
            return 0;

        // The limit is applied while the value is still a double, because casting a huge time to
        // int first would overflow. At 44100 Hz the longest delay is 16383 samples, about 371 ms.
        return (int) juce::jmin ((double) GainEffect::delayLineCapacity - 1.0, samples);
    }

    /** The gains, the width and the balance of a block whose gain ramps rest and whose delay
        is off, all in one pass over both channels, with the largest magnitude of each output
        channel. Every sample goes through the same operations, in the same order, as in the
        separate steps: (l, r) times the gains, then mid/side with the side scaled, then times
        the balance gains.
    */
    template <bool useWidth, bool useBalance>
    void applySteadyStereo (float* left, float* right, int numSamples, float leftGain, float rightGain, float sideScale,
                            float leftBalance, float rightBalance, float& leftPeak, float& rightPeak) noexcept
    {
        // Both loops share this index: of 10 samples, the vector loop takes 0 to 7 and the scalar
        // loop finishes 8 and 9.
        int i = 0;
        float peakL = 0.0f, peakR = 0.0f;

       #if KOBU_GAIN_EFFECT_SSE
        const __m128 gl = _mm_set1_ps (leftGain), gr = _mm_set1_ps (rightGain);
        const __m128 half = _mm_set1_ps (0.5f), side = _mm_set1_ps (sideScale);
        const __m128 bl = _mm_set1_ps (leftBalance), br = _mm_set1_ps (rightBalance);
        // Masking off the sign bit gives the absolute value of each lane, the counterpart of
        // std::abs in the scalar loop.
        const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
        __m128 pl = _mm_setzero_ps(), pr = _mm_setzero_ps();

        for (; i + 4 <= numSamples; i += 4)
        {
            // The loads and stores are the unaligned kind, since a block may start at any sample
            // of the buffer.
            __m128 l = _mm_mul_ps (_mm_loadu_ps (left + i), gl);
            __m128 r = _mm_mul_ps (_mm_loadu_ps (right + i), gr);

            if constexpr (useWidth)
            {
                // With a side scale of 0.5 this returns l and r as they were, and with 0 both
                // become the mid. For l = 1, r = 0 and a scale of 1 (200 % width), mid is 0.5 and
                // s is -1, so the outputs are 1.5 and -0.5.
                const __m128 mid = _mm_mul_ps (_mm_add_ps (l, r), half);
                const __m128 s = _mm_mul_ps (_mm_sub_ps (r, l), side);
                l = _mm_sub_ps (mid, s);
                r = _mm_add_ps (mid, s);
            }

            if constexpr (useBalance)
            {
                l = _mm_mul_ps (l, bl);
                r = _mm_mul_ps (r, br);
            }

            _mm_storeu_ps (left + i, l);
            _mm_storeu_ps (right + i, r);
            // Taken after width and balance, so the peaks describe what is written to the buffer.
            pl = _mm_max_ps (pl, _mm_and_ps (l, magnitude));
            pr = _mm_max_ps (pr, _mm_and_ps (r, magnitude));
        }

        alignas (16) float lanes[2][4];
        _mm_store_ps (lanes[0], pl);
        _mm_store_ps (lanes[1], pr);

        // Folds the four running maxima of each channel into one, which the scalar loop then
        // carries on from.
        for (int lane = 0; lane < 4; ++lane)
        {
            peakL = juce::jmax (peakL, lanes[0][lane]);
            peakR = juce::jmax (peakR, lanes[1][lane]);
        }
       #endif

        // Any change to the arithmetic here has to be made in the vector loop too, or the last
        // samples of a block would be processed differently from the rest.
        for (; i < numSamples; ++i)
        {
            float l = left[i] * leftGain;
            float r = right[i] * rightGain;

            if constexpr (useWidth)
            {
                const float mid = (l + r) * 0.5f;
                const float s = (r - l) * sideScale;
                l = mid - s;
                r = mid + s;
            }

            if constexpr (useBalance)
            {
                l *= leftBalance;
                r *= rightBalance;
            }

            left[i] = l;
            right[i] = r;
            peakL = juce::jmax (peakL, std::abs (l));
            peakR = juce::jmax (peakR, std::abs (r));
        }

        leftPeak = peakL;
        rightPeak = peakR;
    }
} // namespace gainEffectHelpers

//==============================================================================
GainEffect::GainEffect (MainController* mc, const juce::String& id)
    : MasterEffectProcessor (mc, id)
{
    // The declarations follow the order of InternalChains, because that enum picks the chains
    // below and the records in getChainValue.
    modChains.addDeclaration (this, "Gain Modulation", ModulatorChainList::Kind::Normal, Modulation::Gain);
    modChains.addDeclaration (this, "Delay Modulation", ModulatorChainList::Kind::Normal, Modulation::Gain);
    modChains.addDeclaration (this, "Width Modulation", ModulatorChainList::Kind::Normal, Modulation::Gain);
    modChains.addDeclaration (this, "Pan Modulation", ModulatorChainList::Kind::Normal, Modulation::Pan);
    modChains.createChains();

    gainChain = modChains.getChain (GainChain);
    delayChain = modChains.getChain (DelayChain);
    widthChain = modChains.getChain (WidthChain);
    balanceChain = modChains.getChain (BalanceChain);

    // Listed in the order of Parameters, so that ids and attribute indexes correspond.
    addAttributeIds ({ gainEffectHelpers::gainId, gainEffectHelpers::delayId, gainEffectHelpers::widthId,
                       gainEffectHelpers::balanceId, gainEffectHelpers::invertPolarityId });

    addEditorStateId ("GainChainShown");
    addEditorStateId ("DelayChainShown");
    addEditorStateId ("WidthChainShown");
    addEditorStateId ("BalanceChainShown");

    // The converters show the effective value instead of the raw modulation: here the modulation
    // value times the current gain factor, as decibels.
    gainChain->setTextConverter (effectText::makeConverter (this, [] (GainEffect& e, float v)
    {
        return effectText::gainToDecibelText (v * e.getGainFactor());
    }));

    delayChain->setTextConverter (effectText::makeConverter (this, [] (GainEffect& e, float v)
    {
        return juce::String (juce::roundToInt (v * e.getAttribute (Delay))) + " ms";
    }));

    // Uses the same blend as applyEffect: at 150 % width, a modulation value of 0.5 gives 0.5 ×
    // 0.5 + 1 = 1.25 and reads "125%", while 0 reads "100%".
    widthChain->setTextConverter (effectText::makeConverter (this, [] (GainEffect& e, float v)
    {
        const float factor = v * (e.getAttribute (Width) / 100.0f - 1.0f) + 1.0f;
        return juce::String (juce::roundToInt (factor * 100.0f)) + "%";
    }));

    balanceChain->setTextConverter (effectText::makeConverter (this, [] (GainEffect& e, float v)
    {
        return ValueToTextHelpers::balanceToText (juce::roundToInt (v * e.getAttribute (Balance)));
    }));

    // The lines need a rate from the start, because setting the Delay attribute converts
    // milliseconds with it even before prepareToPlay.
    for (auto* line : { &leftDelay, &rightDelay })
    {
        line->setSampleRate (44100.0);
        line->setFadeTimeSamples (DelayLine<delayLineCapacity>::defaultFadeSamples);
    }
}

GainEffect::~GainEffect() = default;

//==============================================================================
float GainEffect::getAttribute (int index) const
{
    switch (index)
    {
        // The decibels are recomputed from the stored factor, so anything set below -100 reads
        // back as -100. The test for zero keeps log10 from returning minus infinity.
        case Gain:
        {
            const float g = getGainFactor();
            return g > 0.0f ? juce::jmax (-100.0f, 20.0f * std::log10 (g)) : -100.0f;
        }
        case Delay:             return delayMs.load();
        case Width:             return widthFactor.load() * 100.0f;
        case Balance:           return balance.load();
        case InvertPolarity:    return invertPolarity.load() ? 1.0f : 0.0f;
        default:                return 1.0f;
    }
}

// Gain, width, balance and polarity are only stored here and reach the audio with the next block;
// unknown indexes are ignored.
void GainEffect::setInternalAttribute (int index, float value)
{
    switch (index)
    {
        case Gain:
            gainFactor.store (gainEffectHelpers::decibelsToFactor (value));
            break;

        case Delay:
        {
            // Has to be stored before the conversion, which reads delayMs back.
            delayMs.store (value);
            const int samples = getDelaySamplesForAttribute();
            leftDelay.setDelayTimeSamples (samples);
            rightDelay.setDelayTimeSamples (samples);
            break;
        }

        case Width:             widthFactor.store (value / 100.0f); break;
        case Balance:           balance.store (value); break;
        case InvertPolarity:    invertPolarity.store (value != 0.0f); break;
        default:                break;
    }
}

// The left line's rate stands for both, since the two lines are always given the same one.
int GainEffect::getDelaySamplesForAttribute() const noexcept
{
    return gainEffectHelpers::millisecondsToSamples ((double) delayMs.load(), leftDelay.getSampleRate());
}

// Values are stored in attribute units, as getAttribute returns them, so restoring can pass them
// straight to setInternalAttribute.
juce::ValueTree GainEffect::storeAsValueTree() const
{
    auto v = MasterEffectProcessor::storeAsValueTree();

    v.setProperty (gainEffectHelpers::gainId, (double) getAttribute (Gain), nullptr);
    v.setProperty (gainEffectHelpers::delayId, (double) getAttribute (Delay), nullptr);
    v.setProperty (gainEffectHelpers::widthId, (double) getAttribute (Width), nullptr);
    v.setProperty (gainEffectHelpers::balanceId, (double) getAttribute (Balance), nullptr);
    v.setProperty (gainEffectHelpers::invertPolarityId, (double) getAttribute (InvertPolarity), nullptr);

    return v;
}

void GainEffect::restoreFromValueTree (const juce::ValueTree& v)
{
    MasterEffectProcessor::restoreFromValueTree (v);

    // Gain is stored in decibels, so an absent gain restores 0 dB.
    setInternalAttribute (Gain, (float) v.getProperty (gainEffectHelpers::gainId, 0.0));
    setInternalAttribute (Delay, (float) v.getProperty (gainEffectHelpers::delayId, 0.0));
    setInternalAttribute (Width, (float) v.getProperty (gainEffectHelpers::widthId, 0.0));
    setInternalAttribute (Balance, (float) v.getProperty (gainEffectHelpers::balanceId, 0.0));
    setInternalAttribute (InvertPolarity, (float) v.getProperty (gainEffectHelpers::invertPolarityId, (double) getDefaultValue (InvertPolarity)));
}

// The chain is a template argument, which is why each attribute needs its own case. Every call
// creates a new object, and InvertPolarity, having no chain, gets null.
ModulationDisplayValue::QueryFunction::Ptr GainEffect::getModulationQueryFunction (int attributeIndex) const
{
    switch (attributeIndex)
    {
        case Gain:      return new ModulatorChain::GetModulationOutput<GainChain>();
        case Delay:     return new ModulatorChain::GetModulationOutput<DelayChain>();
        case Width:     return new ModulatorChain::GetModulationOutput<WidthChain>();
        case Balance:   return new ModulatorChain::GetModulationOutput<BalanceChain>();
        default:        return nullptr;
    }
}

//==============================================================================
void GainEffect::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    MasterEffectProcessor::prepareToPlay (sampleRate, samplesPerBlock);

    // Without a usable rate the delay lines, ramps and smoother keep their previous setup, and
    // nothing is divided or converted with a zero or NaN rate.
    if (! (sampleRate > 0.0))
        return;

    for (auto* line : { &leftDelay, &rightDelay })
    {
        line->setSampleRate (sampleRate);
        line->setFadeTimeSamples (samplesPerBlock);
    }

    // The delay was converted to samples at the rate the lines had when it was set (44100 Hz
    // before the first preparation): convert it again, or a restored delay would play at the
    // wrong length.
    lastRequestedDelay = getDelaySamplesForAttribute();
    // The lines and lastRequestedDelay must agree, because requestDelay skips a length that equals
    // the remembered one.
    leftDelay.setDelayTimeSamples (lastRequestedDelay);
    rightDelay.setDelayTimeSamples (lastRequestedDelay);

    leftRamp.reset (sampleRate, 0.05);
    rightRamp.reset (sampleRate, 0.05);

    // The smoother advances once per block, so its rate is the number of blocks per second: 44100
    // Hz with 441 samples gives 100. The lower limit of 1 avoids a division by zero.
    balanceSmoother.setRateAndTime (sampleRate / (double) juce::jmax (1, samplesPerBlock), 1000.0);

    // Playback starts at the set gain instead of fading in from an old one. Gain modulation is not
    // included yet, so a modulated first block ramps away from this value.
    leftRamp.setCurrentAndTargetValue (getGainFactor());
    rightRamp.setCurrentAndTargetValue (getGainFactor());
}

// Returns one value that the caller holds for the entire block.
float GainEffect::getChainValue (int chainIndex, int startSample) const noexcept
{
    auto& record = modChains[chainIndex];

    if (auto* values = record.getValues())
    {
        // One value covers eight samples, so a block starting at sample 64 reads values[8]. An
        // index past the end falls through to the constant value.
        const int index = startSample / 8;

        if (index < record.getBufferBlockSize())
            return values[index];
    }

    return record.constantValue;
}

// Remembers the last length so that a steady delay does not send a new request to the lines in
// every block.
void GainEffect::requestDelay (int numSamples) noexcept
{
    if (numSamples == lastRequestedDelay)
        return;

    lastRequestedDelay = numSamples;
    leftDelay.setDelayTimeSamples (numSamples);
    rightDelay.setDelayTimeSamples (numSamples);
}

void GainEffect::applyGainAndDelay (float* data, int numSamples, DelayLine<delayLineCapacity>& line,
                                    juce::SmoothedValue<float>& ramp, bool useDelay) noexcept
{
    // The delay comes before the gain, so a gain change acts on the output at once instead of
    // arriving one delay time later.
    if (useDelay)
        line.processBlock (data, numSamples);

    // A steady ramp multiplies in one vectorised pass, a moving one sample by sample.
    ramp.applyGain (data, numSamples);
}

// Control values are read once, at the start of the block; within it only the gain ramps and the
// delay lines' own transitions move. An early return for an empty block leaves ramps and smoother
// where they were.
void GainEffect::applyEffect (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    if (numSamples <= 0 || buffer.getNumChannels() < 1)
        return;

    // Two view channels on the same memory are one channel: processing it twice would square
    // the gain and cancel the polarity inversion.
    const bool stereo = buffer.getNumChannels() > 1 && buffer.getReadPointer (1) != buffer.getReadPointer (0);
    float* left = buffer.getWritePointer (0, startSample);
    float* right = stereo ? buffer.getWritePointer (1, startSample) : nullptr;
    const bool clear = buffer.hasBeenCleared();

    // 1. Polarity.
    if (invertPolarity.load (std::memory_order_relaxed) && ! clear)
    {
        // Polarity is flipped ahead of the delay lines, so samples already inside them keep the
        // sign they entered with.
        juce::FloatVectorOperations::negate (left, left, numSamples);

        if (stereo)
            juce::FloatVectorOperations::negate (right, right, numSamples);
    }

    // 2. Gain target.
    const float g = getGainFactor() * getChainValue (GainChain, startSample);

    // A new target starts another 50 ms ramp from the present gain. Both ramps receive the same
    // target, which keeps the channels level with each other.
    if (g != leftRamp.getTargetValue())
        leftRamp.setTargetValue (g);

    if (g != rightRamp.getTargetValue())
        rightRamp.setTargetValue (g);

    // 3. Delay: the modulated delay, or the attribute's once the modulation is neutral again.
    const float delay = delayMs.load (std::memory_order_relaxed);
    const float m = getChainValue (DelayChain, startSample);
    const double rate = getSampleRate() > 0.0 ? getSampleRate() : leftDelay.getSampleRate();

    // A delay of 20 ms with a modulation value of 0.5 at 48000 Hz asks for 480 samples.
    if (m != 1.0f)
        requestDelay (gainEffectHelpers::millisecondsToSamples ((double) (m * delay), rate));
    else
        requestDelay (gainEffectHelpers::millisecondsToSamples ((double) delay, leftDelay.getSampleRate()));

    // The width and balance of the block.
    const float w = widthFactor.load (std::memory_order_relaxed);
    // A width of exactly 1 leaves the signal alone whatever the modulation, since the blend below
    // would give 1 as well.
    const bool useWidth = stereo && w != 1.0f;
    float sideScale = 0.0f;

    if (useWidth)
    {
        const float wm = getChainValue (WidthChain, startSample);
        // Modulation moves the width between neutral and the set value: w = 1.5 and wm = 0.5 give
        // 1.25. Halving that gives the side scale, because the side is formed as r - l without its
        // own factor of one half.
        const float factor = wm != 1.0f ? wm * (w - 1.0f) + 1.0f : w;
        sideScale = factor * 0.5f;
    }

    float b = balance.load (std::memory_order_relaxed);

    // Must be called just once per block to match the rate set in prepareToPlay. It runs before
    // the modulation is applied, so the pan modulation itself is not smoothed.
    if (balanceSmoother.isActive())
        b = balanceSmoother.smooth (b);

    if (! balanceChain->isBypassed() && balanceChain->hasActiveModulators().load())
        b *= getChainValue (BalanceChain, startSample);

    float leftGain = 1.0f, rightGain = 1.0f;

    // At centre the gains stay exactly 1 and the trigonometry is skipped; a mono block has nothing
    // to balance.
    if (stereo && b != 0.0f)
    {
        if (b != lastBalance)
        {
            const float x = b / 100.0f;
            // b = 50 gives x = 0.5 and an angle of 3π/8, so left is about 0.541 and right about
            // 1.307. Values beyond ±100 are held at the ends, where one channel is silent and the
            // other at √2.
            const float angle = x < -1.0f ? 0.0f
                              : x > 1.0f ? juce::MathConstants<float>::halfPi
                                         : (x + 1.0f) * juce::MathConstants<float>::pi * 0.25f;

            lastBalance = b;
            lastLeftBalanceGain = juce::MathConstants<float>::sqrt2 * std::cos (angle);
            lastRightBalanceGain = juce::MathConstants<float>::sqrt2 * std::sin (angle);
        }

        leftGain = lastLeftBalanceGain;
        rightGain = lastRightBalanceGain;
    }

    // Mono blocks keep both gains at 1, so this is false for them and the null right pointer is
    // never used in the balance step.
    const bool useBalance = leftGain != rightGain;
    // Decided by the attribute, not the modulated time: a delay that is modulated down to zero
    // still runs through its lines.
    const bool useDelay = delay != 0.0f;

    // A stereo block whose gain ramps rest and whose delay is off takes the steps 4 to 7 in
    // one pass.
    if (stereo && ! useDelay && ! leftRamp.isSmoothing() && ! rightRamp.isSmoothing())
    {
        using namespace gainEffectHelpers;
        // Choosing the variant once per block keeps the width and balance decisions out of the
        // sample loop.
        auto* pass = useWidth ? (useBalance ? &applySteadyStereo<true, true> : &applySteadyStereo<true, false>)
                              : (useBalance ? &applySteadyStereo<false, true> : &applySteadyStereo<false, false>);

        float leftPeak = 0.0f, rightPeak = 0.0f;
        // Both ramps are at rest here, so their targets are also their current gains.
        pass (left, right, numSamples, leftRamp.getTargetValue(), rightRamp.getTargetValue(), sideScale,
              leftGain, rightGain, leftPeak, rightPeak);

        setDisplayValue (1, clear ? 0.0f : leftPeak);
        setDisplayValue (3, clear ? 0.0f : rightPeak);
        return;
    }

    // 4. Delay lines and gain ramps, channel by channel.
    applyGainAndDelay (left, numSamples, leftDelay, leftRamp, useDelay);

    // In a mono block the right ramp is advanced without audio, so that it stays in step with the
    // left one if a stereo block follows.
    if (stereo)
        applyGainAndDelay (right, numSamples, rightDelay, rightRamp, useDelay);
    else
        rightRamp.skip (numSamples);

    // 5. Width.
    if (useWidth)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            // Mid and side are both computed before either channel is overwritten, since each
            // needs the original pair.
            const float mid = (left[i] + right[i]) * 0.5f;
            const float side = (right[i] - left[i]) * sideScale;
            left[i] = mid - side;
            right[i] = mid + side;
        }
    }

    // 6. Balance.
    if (useBalance)
    {
        juce::FloatVectorOperations::multiply (left, leftGain, numSamples);
        juce::FloatVectorOperations::multiply (right, rightGain, numSamples);
    }

    // 7. Output peaks.
    if (clear)
    {
        setDisplayValue (1, 0.0f);
        setDisplayValue (3, 0.0f);
    }
    else
    {
        const auto peak = [numSamples] (const float* d)
        {
            const auto r = juce::FloatVectorOperations::findMinAndMax (d, numSamples);
            // The larger of the negated minimum and the maximum is the peak magnitude: a range of
            // -0.8 to 0.5 gives 0.8.
            return juce::jmax (-r.getStart(), r.getEnd());
        };

        const float leftPeak = peak (left);
        setDisplayValue (1, leftPeak);
        // A mono block shows the left peak on both displays.
        setDisplayValue (3, stereo ? peak (right) : leftPeak);
    }
}

} // namespace kobu
