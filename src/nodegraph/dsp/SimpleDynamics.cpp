/*
 * Derives the numbers that the inline per-frame processing in the header reads: one-pole
 * coefficients, linear thresholds, the compressor's slope and the limiter's look-ahead. The
 * setters drop non-finite input, keep the previous value and otherwise recompute whatever depends
 * on the new one. The resets put an envelope at its resting value and the reported gain at 1.
 */
#include "nodegraph/dsp/SimpleDynamics.h"

#include <algorithm>

namespace chunkware_simple
{

double decibelsToGain (double decibels) noexcept
{
    // The factor 0.05 is 1 / 20, so -6 dB gives about 0.501. A NaN fails the comparison and also
    // returns 0.
    return decibels > -100.0 ? std::pow (10.0, decibels * 0.05) : 0.0;
}

//==============================================================================
EnvelopeDetector::EnvelopeDetector (double initialTimeMs, double initialSampleRate, Response r) noexcept
    : timeMs (std::max (initialTimeMs, minimumTimeMs)),
      sampleRate (initialSampleRate > 0.0 ? initialSampleRate : 44100.0),
      response (r)
{
    updateCoefficient();
}

void EnvelopeDetector::setTimeMs (double newTimeMs) noexcept
{
    // std::max would let a NaN first argument through, and it would reach the coefficient.
    if (! std::isfinite (newTimeMs))
        return;

    timeMs = std::max (newTimeMs, minimumTimeMs);
    updateCoefficient();
}

void EnvelopeDetector::setSampleRate (double newSampleRate) noexcept
{
    if (! (std::isfinite (newSampleRate) && newSampleRate > 0.0))
        return;

    sampleRate = newSampleRate;
    updateCoefficient();
}

void EnvelopeDetector::updateCoefficient() noexcept
{
    // Both factors are positive and finite, so the exponent is too.
    const auto samplesPerTime = timeMs * 0.001 * sampleRate;

    // At 1 ms and 44100 Hz there are 44.1 samples: TimeConstant gives about 0.978,
    // NinetyNinePercent about 0.901, which moves faster.
    coefficient = response == Response::TimeConstant ? std::exp (-1.0 / samplesPerTime)
                                                     : std::pow (0.01, 1.0 / samplesPerTime);
}

//==============================================================================
AttackReleaseEnvelope::AttackReleaseEnvelope (double attackMs,
                                              double releaseMs,
                                              EnvelopeDetector::Response response) noexcept
    : attackDetector (attackMs, 44100.0, response),
      releaseDetector (releaseMs, 44100.0, response)
{
}

void AttackReleaseEnvelope::setSampleRate (double newSampleRate) noexcept
{
    attackDetector.setSampleRate (newSampleRate);
    releaseDetector.setSampleRate (newSampleRate);
}

//==============================================================================
SimpleGate::SimpleGate() noexcept
    : KeyedGainStage (1.0, 100.0, EnvelopeDetector::Response::TimeConstant)
{
}

void SimpleGate::setThreshold (double decibels) noexcept
{
    if (! std::isfinite (decibels))
        return;

    thresholdDb = decibels;
    thresholdGain = decibelsToGain (decibels);
}

void SimpleGate::resetState() noexcept
{
    envelope = dcOffset;
    lastGain = 1.0;
}

void SimpleGate::open() noexcept
{
    // Subtracting dcOffset from 1.0 is lost in double rounding, which is why the gain comes out as
    // exactly 1.
    envelope = 1.0;
    lastGain = 1.0;
}

//==============================================================================
SimpleComp::SimpleComp() noexcept
    : KeyedGainStage (10.0, 100.0, EnvelopeDetector::Response::TimeConstant)
{
}

void SimpleComp::setThreshold (double decibels) noexcept
{
    if (std::isfinite (decibels))
        thresholdDb = decibels;
}

void SimpleComp::setRatio (double slope) noexcept
{
    // A slope of 0.25 turns 8 dB over the threshold into -6 dB of gain; there is no upper limit.
    if (std::isfinite (slope))
        ratio = std::max (slope, 0.0);
}

void SimpleComp::resetState() noexcept
{
    envelope = dcOffset;
    lastGain = 1.0;
}

//==============================================================================
SimpleLimit::SimpleLimit()
    : AttackReleaseEnvelope (1.0, 10.0, EnvelopeDetector::Response::NinetyNinePercent),
      leftLine ((size_t) lineLength, 0.0),
      rightLine ((size_t) lineLength, 0.0)
{
    setAttack (1.0);
}

void SimpleLimit::setThreshold (double decibels) noexcept
{
    if (! std::isfinite (decibels))
        return;

    thresholdDb = decibels;
    thresholdGain = decibelsToGain (decibels);
}

void SimpleLimit::setAttack (double ms) noexcept
{
    if (! std::isfinite (ms))
        return;

    const auto attackMs = std::max (ms, minimumAttackMs);
    // Clamped as a double, before the cast to int: 100 ms at 44100 Hz is 4410 samples and becomes
    // 4095, while the detector still gets the full 100 ms. At 0.02 ms, 0.882 samples truncate to a
    // look-ahead of 0.
    const auto samples = std::min (0.001 * attackMs * attackDetector.getSampleRate(), (double) maxLookAhead);

    lookAhead = (int) samples;
    attackDetector.setTimeMs (attackMs);
}

void SimpleLimit::resetState() noexcept
{
    std::fill (leftLine.begin(), leftLine.end(), 0.0);
    std::fill (rightLine.begin(), rightLine.end(), 0.0);
    // restingLevel() is at least dcOffset, so computeGain does not divide by zero after a reset,
    // even with a linear threshold of 0.
    envelope = heldPeak = restingLevel();
    holdCounter = 0;
    writePosition = 0;
    lastGain = 1.0;
}

} // namespace chunkware_simple
