#pragma once

#include <atomic>
#include <cmath>
#include <vector>

/** A small kit of envelope-follower dynamics processors: a noise gate, a compressor and a
    look-ahead peak limiter.

    They are shared by the dynamics nodes of the node graph, the gate network, the dynamics
    effect and the shape effect's input limiter. Every processor works in double precision on
    one frame at a time: it takes the frame's samples by reference, a key (the magnitude that
    its detector follows) and multiplies the samples by the gain it computes. The gain it applied
    last can be read back, for meters and for the ducking amount of the nodes.

    Times are in milliseconds, thresholds in decibels. The settings that the processing reads
    (thresholds, ratio, coefficients, look-ahead) may be changed from another thread while the
    audio thread processes; each takes effect at the next frame. Setters never allocate.
    Processing and resetState() belong to one thread at a time.

    Non-finite keys are ignored by the detectors (the envelope holds for that frame), so a NaN
    or an infinite sample passes through without leaving the processor stuck.
*/
namespace chunkware_simple
{

/** The resting value of the gate's and the compressor's envelopes. It keeps an envelope away
    from zero, so that a decaying envelope never reaches denormal numbers, and is subtracted
    again before a gain is used.
*/
constexpr double dcOffset = 1.0e-25;

/** The gate applies gains below this (about -400 dB) as exact zeros, so that a closed gate
    outputs silence instead of denormal floats.
*/
constexpr double smallestGateGain = 1.0e-20;

/** Returns 10 ^ (dB / 20), or 0 for -100 dB and below. */
double decibelsToGain (double decibels) noexcept;

//==============================================================================
/** A setting that one thread may change while another reads it. It carries no ordering beyond
    its own value; copies take the current value.
*/
template <typename Type>
class Setting
{
public:
    Setting (Type initialValue) noexcept : value (initialValue) {}
    Setting (const Setting& other) noexcept : value (other.get()) {}

    Setting& operator= (const Setting& other) noexcept  { set (other.get()); return *this; }
    Setting& operator= (Type newValue) noexcept         { set (newValue); return *this; }

    Type get() const noexcept                           { return value.load (std::memory_order_relaxed); }
    void set (Type newValue) noexcept                   { value.store (newValue, std::memory_order_relaxed); }
    operator Type() const noexcept                      { return get(); }

private:
    std::atomic<Type> value;
};

//==============================================================================
/** A one-pole follower coefficient for one time constant at one sample rate.

    The state moves towards the input as state = input + c * (state - input). With the
    TimeConstant response the coefficient is exp (-1000 / (ms * rate)), so 1 - 1/e of a step is
    covered in the set time; with NinetyNinePercent it is 0.01 ^ (1000 / (ms * rate)), so 99 % of
    a step is covered in the set time.
*/
class EnvelopeDetector
{
public:
    enum class Response
    {
        TimeConstant,
        NinetyNinePercent
    };

    /** The shortest time a detector accepts. */
    static constexpr double minimumTimeMs = 0.01;

    explicit EnvelopeDetector (double timeMs = 1.0,
                               double sampleRate = 44100.0,
                               Response response = Response::TimeConstant) noexcept;

    /** Sets the time in milliseconds, floored at minimumTimeMs. A non-finite time is ignored. */
    void setTimeMs (double newTimeMs) noexcept;
    double getTimeMs() const noexcept                   { return timeMs; }

    /** Sets the sample rate. A rate that is not a positive finite number is ignored. */
    void setSampleRate (double newSampleRate) noexcept;
    double getSampleRate() const noexcept               { return sampleRate; }

    double getCoefficient() const noexcept              { return coefficient; }

    /** Moves the state one sample towards the input. */
    void run (double input, double& state) const noexcept
    {
        state = input + coefficient * (state - input);
    }

private:
    void updateCoefficient() noexcept;

    Setting<double> timeMs, sampleRate, coefficient { 0.0 };
    Response response;
};

//==============================================================================
/** A follower with separate attack and release detectors: it uses the attack coefficient while
    the input is above the state and the release coefficient otherwise.
*/
class AttackReleaseEnvelope
{
public:
    AttackReleaseEnvelope (double attackMs,
                           double releaseMs,
                           EnvelopeDetector::Response response) noexcept;

    void setAttack (double ms) noexcept                 { attackDetector.setTimeMs (ms); }
    double getAttack() const noexcept                   { return attackDetector.getTimeMs(); }

    void setRelease (double ms) noexcept                { releaseDetector.setTimeMs (ms); }
    double getRelease() const noexcept                  { return releaseDetector.getTimeMs(); }

    /** Gives both detectors the sample rate and recomputes their coefficients. */
    void setSampleRate (double newSampleRate) noexcept;
    double getSampleRate() const noexcept               { return attackDetector.getSampleRate(); }

    const EnvelopeDetector& getAttackDetector() const noexcept  { return attackDetector; }
    const EnvelopeDetector& getReleaseDetector() const noexcept { return releaseDetector; }

    void run (double input, double& state) const noexcept
    {
        (input > state ? attackDetector : releaseDetector).run (input, state);
    }

protected:
    EnvelopeDetector attackDetector, releaseDetector;
};

//==============================================================================
/** The processing calls shared by the gate and the compressor: each frame asks the derived
    class for the gain of its key (the louder channel, or a separate key signal) and applies it.
*/
template <typename Derived>
class KeyedGainStage : public AttackReleaseEnvelope
{
public:
    using AttackReleaseEnvelope::AttackReleaseEnvelope;

    /** The gain factor applied to the last frame (1 before any frame after a reset). */
    double getLastGain() const noexcept                 { return lastGain; }

    void process (double& left, double& right) noexcept
    {
        processWithKey (left, right, std::fmax (std::abs (left), std::abs (right)));
    }

    void process (double& sample) noexcept              { processWithKey (sample, sample); }

    void processWithKey (double& left, double& right, double key) noexcept
    {
        const auto gain = static_cast<Derived&> (*this).computeGain (key);
        left *= gain;
        right *= gain;
    }

    void processWithKey (double& sample, double key) noexcept
    {
        sample *= static_cast<Derived&> (*this).computeGain (key);
    }

protected:
    double lastGain = 1.0;
};

//==============================================================================
/** A noise gate: the gain follows 1 while the key is above the threshold and 0 below it, with
    the attack time for opening and the release time for closing.

    Starts with attack 1 ms, release 100 ms, threshold 0 dB at 44100 Hz, closed.
*/
class SimpleGate : public KeyedGainStage<SimpleGate>
{
public:
    SimpleGate() noexcept;

    /** Sets the threshold in dB; -100 dB and below open the gate for any non-zero key. A
        non-finite value is ignored.
    */
    void setThreshold (double decibels) noexcept;
    double getThreshold() const noexcept                { return thresholdDb; }
    double getLinearThreshold() const noexcept          { return thresholdGain; }

    /** Closes the gate at once: the envelope goes to its resting value. */
    void resetState() noexcept;

    /** Opens the gate at once: the envelope is full, so that the gain is exactly 1. */
    void open() noexcept;

    double getEnvelope() const noexcept                 { return envelope; }

private:
    friend class KeyedGainStage;
    double computeGain (double key) noexcept
    {
        key = std::abs (key);

        if (std::isfinite (key))
            run (key > thresholdGain ? 1.0 : dcOffset, envelope);

        auto gain = envelope - dcOffset;

        if (gain < smallestGateGain)
            gain = 0.0;

        lastGain = gain;
        return gain;
    }

    Setting<double> thresholdDb { 0.0 }, thresholdGain { 1.0 };
    double envelope = dcOffset;
};

//==============================================================================
/** A compressor: the level of the key above the threshold, in dB, is followed with the attack
    and release times and scaled by (ratio value - 1), where the ratio value is the slope of the
    output level above the threshold (1 / ratio: 0.25 for 4:1).

    Starts with attack 10 ms, release 100 ms, threshold 0 dB, ratio value 1 (no compression) at
    44100 Hz.
*/
class SimpleComp : public KeyedGainStage<SimpleComp>
{
public:
    SimpleComp() noexcept;

    /** Sets the threshold in dB. A non-finite value is ignored. */
    void setThreshold (double decibels) noexcept;
    double getThreshold() const noexcept                { return thresholdDb; }

    /** Sets the slope above the threshold (1 / ratio). Negative values give 0 (an infinite
        ratio); non-finite values are ignored.
    */
    void setRatio (double slope) noexcept;
    double getRatio() const noexcept                    { return ratio; }

    /** Releases at once: the envelope goes to its resting value. */
    void resetState() noexcept;

    /** The followed level above the threshold, in dB (plus the resting offset). */
    double getEnvelope() const noexcept                 { return envelope; }

private:
    friend class KeyedGainStage;
    double computeGain (double key) noexcept
    {
        key = std::abs (key);

        if (std::isfinite (key))
        {
            const auto keyDb = std::fmax (decibelsPerNeper * std::log (key + dcOffset), -100.0);
            const auto over = keyDb - thresholdDb;
            run (over < 0.0 ? dcOffset : over + dcOffset, envelope);
        }

        const auto reductionDb = (ratio - 1.0) * (envelope - dcOffset);
        const auto gain = reductionDb > -100.0 ? std::exp (reductionDb / decibelsPerNeper) : 0.0;

        lastGain = gain;
        return gain;
    }

    // 20 / ln (10): dB = decibelsPerNeper * ln (gain).
    static constexpr double decibelsPerNeper = 8.6858896380650365530225783783321;

    Setting<double> thresholdDb { 0.0 }, ratio { 1.0 };
    double envelope = dcOffset;
};

//==============================================================================
/** A look-ahead peak limiter.

    The key's peak, never below the threshold, is held for the look-ahead length and followed
    with the attack and release times (99 % of a step within the set time); the gain is
    threshold / envelope, never above 1. The audio is delayed by the look-ahead, so the gain has
    reached a peak when the peak comes out.

    Setting the attack time also sets the look-ahead: the attack (at least 0.02 ms) in samples at
    the current sample rate, at most maxLookAhead. Changing the sample rate does not recompute
    the look-ahead; set the attack again for that.

    Starts with attack 1 ms (44 samples of look-ahead), release 10 ms, threshold 0 dB at
    44100 Hz. The two look-ahead lines are allocated by the constructor.
*/
class SimpleLimit : protected AttackReleaseEnvelope
{
public:
    using AttackReleaseEnvelope::getAttack;
    using AttackReleaseEnvelope::setRelease;
    using AttackReleaseEnvelope::getRelease;
    using AttackReleaseEnvelope::setSampleRate;
    using AttackReleaseEnvelope::getSampleRate;
    using AttackReleaseEnvelope::getAttackDetector;
    using AttackReleaseEnvelope::getReleaseDetector;

    /** The length of each look-ahead line. */
    static constexpr int lineLength = 4096;

    /** The longest look-ahead, in samples. */
    static constexpr int maxLookAhead = lineLength - 1;

    /** The shortest attack time that the limiter accepts. */
    static constexpr double minimumAttackMs = 0.02;

    SimpleLimit();

    /** Sets the threshold in dB; -100 dB and below give a linear threshold of 0, which
        silences the output. A non-finite value is ignored.
    */
    void setThreshold (double decibels) noexcept;
    double getThreshold() const noexcept                { return thresholdDb; }
    double getLinearThreshold() const noexcept          { return thresholdGain; }

    /** Sets the attack time and, from it, the look-ahead. */
    void setAttack (double ms) noexcept;

    /** The look-ahead (and peak-hold) length in samples. */
    int getLookAhead() const noexcept                   { return lookAhead; }

    /** Clears the look-ahead lines and sets the envelope and the held peak to the threshold. */
    void resetState() noexcept;

    double getEnvelope() const noexcept                 { return envelope; }

    /** The gain factor applied to the last frame (1 before any frame after a reset). */
    double getLastGain() const noexcept                 { return lastGain; }

    void process (double& left, double& right) noexcept
    {
        processWithKey (left, right, std::fmax (std::abs (left), std::abs (right)));
    }

    void process (double& sample) noexcept              { processWithKey (sample, sample); }

    void processWithKey (double& left, double& right, double key) noexcept
    {
        const int hold = lookAhead;   // one value for the whole frame, even while it is set
        const auto gain = computeGain (key, hold);
        const auto readPosition = (writePosition - hold) & lineMask;

        // Written before reading, so that a look-ahead of 0 passes the frame straight through.
        leftLine[(size_t) writePosition] = left;
        rightLine[(size_t) writePosition] = right;
        left = leftLine[(size_t) readPosition] * gain;
        right = rightLine[(size_t) readPosition] * gain;
        writePosition = (writePosition + 1) & lineMask;
    }

    void processWithKey (double& sample, double key) noexcept
    {
        auto other = sample;
        processWithKey (sample, other, key);
    }

private:
    static constexpr int lineMask = lineLength - 1;

    double restingLevel() const noexcept                { return std::fmax (thresholdGain.get(), dcOffset); }

    double computeGain (double key, int hold) noexcept
    {
        key = std::abs (key);

        if (std::isfinite (key))
        {
            const auto level = std::fmax (restingLevel(), key);

            if (++holdCounter >= hold || level > heldPeak)
            {
                heldPeak = level;
                holdCounter = 0;
            }

            run (heldPeak, envelope);
        }

        // Never above 1: right after the threshold was raised the envelope may still lie below
        // it, and the quotient would amplify the signal until the envelope has caught up.
        lastGain = std::fmin (thresholdGain / envelope, 1.0);
        return lastGain;
    }

    Setting<double> thresholdDb { 0.0 }, thresholdGain { 1.0 };
    Setting<int> lookAhead { 44 };
    double envelope = 1.0, heldPeak = 1.0, lastGain = 1.0;
    int holdCounter = 0, writePosition = 0;
    std::vector<double> leftLine, rightLine;
};

//==============================================================================
/** Runs a stereo block of floats through a processor, with the key linked over both channels. */
template <typename Processor>
void processStereoBlock (Processor& processor, float* left, float* right, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        double l = left[i], r = right[i];
        processor.process (l, r);
        left[i] = (float) l;
        right[i] = (float) r;
    }
}

/** Runs a stereo block of floats through a processor, keyed by the magnitude of the larger of
    the two sidechain channels.
*/
template <typename Processor>
void processStereoBlockWithKey (Processor& processor, float* left, float* right,
                                const float* keyLeft, const float* keyRight, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        double l = left[i], r = right[i];
        processor.processWithKey (l, r, std::fmax (std::abs ((double) keyLeft[i]),
                                                   std::abs ((double) keyRight[i])));
        left[i] = (float) l;
        right[i] = (float) r;
    }
}

/** Runs a single channel of floats through a processor, keyed by itself. */
template <typename Processor>
void processMonoBlock (Processor& processor, float* samples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        double s = samples[i];
        processor.process (s);
        samples[i] = (float) s;
    }
}

} // namespace chunkware_simple
