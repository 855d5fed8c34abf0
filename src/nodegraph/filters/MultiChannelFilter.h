#pragma once

#include "update/RealtimeContext.h"
#include "nodegraph/dsp/ParameterLimits.h"
#include "nodegraph/filters/FilterRenderData.h"
#include "complexdata/FilterDataObject.h"

#include <algorithm>
#include <cmath>

namespace kobu
{

/** The filter engine: up to 16 channels filtered with one set of parameters (frequency, Q,
    gain, mode) by one of the filter subtypes (MoogFilterSubType, SimpleOnePoleSubType,
    RingmodFilterSubType, StaticBiquadSubType, PhaseAllpassSubType, LadderSubType,
    StateVariableFilterSubType, LinkwitzRiley, StateVariableEqSubType).

    The engine clamps and smooths the parameters and decides when the subtype recomputes its
    coefficients; the subtype holds the per-channel state and does the per-sample work.

    Frequency, Q and gain move along linear ramps of floor (sampleRate / 64 * smoothing time)
    update points. Frame processing has an update point every 64 frames (the first frame
    included), block processing one at the start of every block; coefficients are recomputed
    there only when a value changed or the mode, the rate or the channel count did. Until the
    filter has processed something after prepare(), reset() or setSmoothing(), changes jump.

    The frequency is clamped to 20 ... 20,000 Hz and, where the coefficients are computed,
    below half the sample rate (getHighestFrequency()), so that every subtype stays finite at
    low rates. Q is clamped to 0.3 ... 9.999; the gain is set in decibels and kept as a factor
    (0 at -100 dB and below, at most 18).

    @code
    MultiChannelFilter<StateVariableFilterSubType> f;
    f.prepare (48000.0, 512, 2);
    f.setType (0);
    f.setFrequency (800.0);

    FilterRenderData r (buffer, 0, buffer.getNumSamples());
    f.process (r);
    @endcode

    Threads: the setters take no lock; the owner calls them from the thread that changes a
    parameter while the audio thread processes (the values are single numbers). Processing,
    prepare() and reset() belong to the audio thread. Nothing allocates.
*/
template <class SubType>
class MultiChannelFilter : public SubType
{
public:
    static constexpr int maxNumChannels = 16;
    static constexpr int framesPerUpdate = 64;
    static constexpr double minFrequency = 20.0;
    static constexpr double maxFrequency = 20000.0;
    static constexpr double minQ = 0.3;
    static constexpr double maxQ = 9.999;
    static constexpr double maxGainFactor = 18.0;

    /** The fraction of the sample rate that the frequency stays below. */
    static constexpr double highestFrequencyRatio = 0.46;

    /** The highest frequency the coefficients are computed for at a rate: 20 kHz, or less
        below 43.5 kHz, so that the cutoff stays below half the sample rate.
    */
    static double getHighestFrequency (double sampleRate) noexcept
    {
        return juce::jlimit (minFrequency, maxFrequency, sampleRate * highestFrequencyRatio);
    }

    /** The gain factor of a level in decibels (0 at -100 dB and below), at most 18. */
    static double decibelsToGainFactor (double dB) noexcept
    {
        const double g = dB > -100.0 ? std::pow (10.0, dB / 20.0) : 0.0;
        return juce::jlimit (-maxGainFactor, maxGainFactor, g);
    }

    MultiChannelFilter() noexcept = default;

    //==============================================================================
    /** Sets the cutoff in Hz (20 ... 20,000). A value that is not a number is ignored. */
    void setFrequency (double hz) noexcept
    {
        if (std::isnan (hz))
            return;

        targetFrequency = juce::jlimit (minFrequency, maxFrequency, hz);
        applyTarget (frequency, targetFrequency);
    }

    /** Sets Q (0.3 ... 9.999). A value that is not a number is ignored. */
    void setQ (double newQ) noexcept
    {
        if (std::isnan (newQ))
            return;

        targetQ = juce::jlimit (minQ, maxQ, newQ);
        applyTarget (q, targetQ);
    }

    /** Sets the gain in decibels. A value that is not a number is ignored. */
    void setGain (double dB) noexcept
    {
        if (std::isnan (dB))
            return;

        targetGain = decibelsToGainFactor (dB);
        applyTarget (gain, targetGain);
    }

    /** Sets the gain as a linear factor (-18 ... 18). A value that is not a number is ignored. */
    void setGainFactor (double factor) noexcept
    {
        if (std::isnan (factor))
            return;

        targetGain = juce::jlimit (-maxGainFactor, maxGainFactor, factor);
        applyTarget (gain, targetGain);
    }

    /** Sets the ramp time of frequency, Q and gain in seconds. Once the filter has a rate it
        also jumps the ramps to their targets and clears the filter state.
    */
    void setSmoothing (double seconds) noexcept
    {
        if (std::isnan (seconds))
            return;

        smoothingTime = seconds;

        if (sampleRate > 0.0)
            applySmoothing();
    }

    /** Sets the mode (the subtype's list); the same mode again does nothing. */
    void setType (int newType) noexcept
    {
        if (newType != type)
        {
            type = newType;
            SubType::setMode (newType);
            dirty = true;
        }
    }

    /** Takes the rate (a rate that is not a positive number keeps the one before) and the
        channel count (0 ... 16), clears the state and jumps the ramps to their targets.
    */
    void prepare (double newSampleRate, int /*blockSize*/, int newNumChannels) noexcept
    {
        numChannels = juce::jlimit (0, maxNumChannels, newNumChannels);
        SubType::clearState (numChannels);

        if (std::isfinite (newSampleRate) && newSampleRate > 0.0)
            sampleRate = newSampleRate;

        applySmoothing();
    }

    /** Jumps the ramps to their targets and clears the state; the next change jumps too. */
    void reset() noexcept KOBU_NONBLOCKING
    {
        frequency.setCurrentAndTargetValue (targetFrequency);
        q.setCurrentAndTargetValue (targetQ);
        gain.setCurrentAndTargetValue (targetGain);
        processed = false;
        SubType::clearState (numChannels);
    }

    //==============================================================================
    /** Filters the block's samples in place in the buffer's first 16 channels. A change of the
        channel count clears the state and recomputes the coefficients at the next block. The
        block's modulation multiplies the gain factor (the product is not limited) and Q (limited
        to 0.3 ... 9.999 again).
    */
    void process (FilterRenderData& r) noexcept KOBU_NONBLOCKING
    {
        const double modulatedFrequency = ((frequency.getNextValue() - minFrequency) / (maxFrequency - minFrequency)
                                           + r.frequencyOffset) * r.frequencyFactor * (maxFrequency - minFrequency) + minFrequency;

        const double modulatedGain = gain.getNextValue() * r.gainFactor;

        updateCoefficients (limitFinite (modulatedFrequency, minFrequency, maxFrequency, currentFrequency),
                            limitFinite (q.getNextValue() * r.qFactor, minQ, maxQ, currentQ),
                            std::isnan (modulatedGain) ? currentGain : modulatedGain);

        const int bufferChannels = r.buffer.getNumChannels();

        // A buffer of more than 16 channels keeps the count of 16 it is filtered with.
        if (const int usedChannels = juce::jlimit (0, maxNumChannels, bufferChannels); usedChannels != numChannels)
        {
            numChannels = usedChannels;
            frequency.setCurrentAndTargetValue (targetFrequency);
            gain.setCurrentAndTargetValue (targetGain);
            q.setCurrentAndTargetValue (targetQ);
            SubType::clearState (numChannels);
            dirty = true;
        }

        processed = true;

        const int start = juce::jlimit (0, r.buffer.getNumSamples(), r.startSample);
        const int length = juce::jlimit (0, r.buffer.getNumSamples() - start, r.numSamples);

        if (length > 0)
            SubType::processBlock (r.buffer.getArrayOfWritePointers(), juce::jmin (numChannels, bufferChannels), start, length);
    }

    /** Filters one sample of each channel in place (at most 16 channels). */
    void processFrame (float* frame, int numFrameChannels) noexcept KOBU_NONBLOCKING
    {
        processed = true;

        if (frameCounter-- <= 1)
        {
            frameCounter = framesPerUpdate;
            updateCoefficients (juce::jlimit (minFrequency, maxFrequency, frequency.getNextValue()),
                                juce::jlimit (minQ, maxQ, q.getNextValue()),
                                gain.getNextValue());
        }

        SubType::processFrame (frame, juce::jlimit (0, maxNumChannels, numFrameChannels));
    }

    //==============================================================================
    /** The curve of the current targets (not the ramping or modulated values) for a display. */
    FilterDataObject::CoefficientData getDisplayCoefficients() const noexcept
    {
        return SubType::getDisplayCoefficients (type, sampleRate,
                                                juce::jmin (targetFrequency, getHighestFrequency (sampleRate)),
                                                targetQ, targetGain);
    }

    //==============================================================================
    double getTargetFrequency() const noexcept      { return targetFrequency; }
    double getTargetQ() const noexcept              { return targetQ; }
    double getTargetGain() const noexcept           { return targetGain; }

    /** The values the coefficients were last computed from. */
    double getCurrentFrequency() const noexcept     { return currentFrequency; }
    double getCurrentQ() const noexcept             { return currentQ; }
    double getCurrentGain() const noexcept          { return currentGain; }

    double getSampleRate() const noexcept           { return sampleRate; }
    double getSmoothingTime() const noexcept        { return smoothingTime; }
    int getNumChannels() const noexcept             { return numChannels; }
    int getType() const noexcept                    { return type; }
    bool isDirty() const noexcept                   { return dirty; }
    bool hasProcessed() const noexcept              { return processed; }

    /** The ramp length in update points. */
    int getRampLength() const noexcept              { return rampLength; }

private:
    using Smoother = juce::SmoothedValue<double, juce::ValueSmoothingTypes::Linear>;

    static double limitFinite (double v, double lo, double hi, double fallback) noexcept
    {
        return std::isnan (v) ? fallback : juce::jlimit (lo, hi, v);
    }

    void applyTarget (Smoother& s, double value) noexcept
    {
        if (processed)
            s.setTargetValue (value);
        else
            s.setCurrentAndTargetValue (value);
    }

    void applySmoothing() noexcept
    {
        rampLength = juce::jmax (0, ParameterLimits::toInt (std::floor (sampleRate / (double) framesPerUpdate * smoothingTime)));

        for (auto* s : { &frequency, &q, &gain })
            s->reset (rampLength);

        processed = false;
        SubType::clearState (numChannels);
        dirty = true;
    }

    void updateCoefficients (double f, double newQ, double g) noexcept
    {
        const bool changed = f != currentFrequency || g != currentGain || newQ != currentQ;

        currentFrequency = f;
        currentGain = g;
        currentQ = newQ;

        if ((changed || dirty) && sampleRate > 0.0)
        {
            SubType::updateCoefficients (sampleRate, juce::jmin (f, getHighestFrequency (sampleRate)), newQ, g, numChannels);
            dirty = false;
        }
    }

    bool dirty = false;
    bool processed = false;
    double smoothingTime = 0.03;
    double sampleRate = 44100.0;
    Smoother frequency { 1000.0 }, q { 1.0 }, gain { 1.0 };
    double currentFrequency = 1000.0, currentGain = 1.0, currentQ = 1.0;
    double targetFrequency = 1000.0, targetQ = 1.0, targetGain = 1.0;
    int frameCounter = 0;
    int type = -1;
    int numChannels = 2;
    int rampLength = 0;
};

} // namespace kobu
