/*
 * Scales audio by a gain worked out afresh for each sample from its level. process() hands the
 * larger channel magnitude to computeGain(), which smooths it into envelope, asks curve for a
 * target level and returns target over level. The curve's five parameters are ramps that move one
 * step per computeGain() call, so they follow processed samples and not time. prepare() derives
 * the ramp length, the smoothing coefficients and the RMS window from the sample rate, and reset()
 * clears the level history and ends the ramps. The latest gain stays in modValue for the display
 * and handleModulation().
 */
#include "nodegraph/dynamics/updown_comp.h"

#include "nodegraph/parameter/DefinitionBuilder.h"

#include <cmath>

namespace vantra::dynamics
{

//==============================================================================
void updown_comp::ramped_value::set (float v) noexcept
{
    if (rampLength != 0)
    {
        // The step is measured from current, so a new target in the middle of a ramp changes its
        // slope without a jump.
        step = (v - current) * stepDivider;
    }
    else
    {
        current = v;
        step = 0.0f;
    }

    target = v;
    remainingSteps = rampLength;
}

float updown_comp::ramped_value::advance() noexcept
{
    // The value is taken before the step: a ramp from 0 to 1 over 4 steps yields 0, 0.25, 0.5,
    // 0.75 and then 1.
    const auto v = current;

    if (remainingSteps > 0)
    {
        current += step;
        --remainingSteps;
    }

    return v;
}

void updown_comp::ramped_value::jump() noexcept
{
    current = target;
    step = 0.0f;
    remainingSteps = 0;
}

void updown_comp::ramped_value::setRampLength (int numSteps) noexcept
{
    // A ramp already under way keeps its step and count; the new length applies from the next
    // set().
    rampLength = juce::jmax (0, numSteps);
    stepDivider = rampLength > 0 ? 1.0f / (float) rampLength : 0.0f;
}

float updown_comp::Curve::getTargetLevel (float x) noexcept
{
    // All five ramps advance before the first return, so they stay in step whichever part of the
    // curve x falls in.
    const auto lo = lowThreshold.advance();
    const auto lr = lowRatio.advance();
    const auto hi = highThreshold.advance();
    const auto hr = highRatio.advance();
    const auto kneeWidth = knee.advance();

    // Each knee reaches h to either side of its corner, at most a quarter of the distance between
    // the thresholds, so the two cannot overlap. With lo 0.1, hi 0.5 and a knee of 0.3, k is 0.2
    // and h 0.1.
    const auto k = juce::jmin (kneeWidth, (hi - lo) * 0.5f);
    const auto h = 0.5f * k;

    const auto d = x - lo;

    // The parabola meets the ratio line at lo - h and the unity line at lo + h. The test passes
    // only for h above 0, so k is never 0 where it divides.
    if (h > std::abs (d))
        return x - (d - h) * (d - h) * (1.0f / lr - 1.0f) / (2.0f * k);

    if (x < lo - h)
    {
        // With lo 0.1, ratio 2 and x 0.05 below the knee, o is 0.1 - 0.025 = 0.075, a gain of 1.5.
        // A ratio below 1 can take the line under zero, hence the floor.
        const auto o = juce::jmax (0.0f, lo + d / lr);

        if (x < silenceLevel)
        {
            const auto t = x / silenceLevel;
            return t * o + (1.0f - t) * x;
        }

        return o;
    }

    const auto e = x - hi;

    if (h > std::abs (e))
        return x + (e + h) * (e + h) * (1.0f / hr - 1.0f) / (2.0f * k);

    // With hi 0.5, ratio 4 and x 0.9 above the knee, the target is 0.5 + 0.4 / 4 = 0.6.
    if (x > hi + h)
        return juce::jmin (1.0f, hi + e / hr);

    return x;
}

//==============================================================================
updown_comp::updown_comp()
{
    // The parameters' defaults, so that a node that is never given its parameters still
    // behaves as a freshly created one.
    setLowThreshold (-100.0);
    setLowRatio (1.0);
    setHighThreshold (0.0);
    setHighRatio (1.0);
    setKnee (0.15);
    setAttack (50.0);
    setRelease (50.0);
    setRMS (1.0);
}

updown_comp::~updown_comp() = default;

float updown_comp::thresholdGain (double dB) noexcept
{
    return dB > -100.0 ? std::pow (10.0f, 0.05f * (float) dB) : 0.0f;
}

double updown_comp::coefficientFor (double timeMs, double rate) noexcept
{
    const auto samples = rate * timeMs * 0.001;

    // Written as a negation so that a NaN also ends here. 50 ms at 44100 Hz are 2205 samples and
    // give about 0.9979.
    if (! (samples > 0.0))
        return 0.0;

    return std::exp (-4.605170185988091 / samples);
}

void updown_comp::updateCoefficients() noexcept
{
    attackCoefficient = coefficientFor (attack, sampleRate);
    releaseCoefficient = coefficientFor (release, sampleRate);
}

void updown_comp::prepare (PrepareSpecs specs)
{
    display_buffer_base::prepare (specs);

    const auto rate = specs.sampleRate;
    // Rounded to the nearest sample, halves to the even one.
    const int rampLength = rate > 0.0 ? (int) std::nearbyint (rampTimeMs / (1000.0 / rate)) : 0;

    for (auto* r : { &curve.lowThreshold, &curve.lowRatio, &curve.highThreshold, &curve.highRatio, &curve.knee })
        r->setRampLength (rampLength);

    const int m = rate > 0.0 ? (int) std::nearbyint (rmsWindowSeconds * rate) : 0;

    // An unchanged length keeps the window and its sum, so preparing again at the same rate leaves
    // the RMS history intact.
    if (m != rmsLength)
    {
        if (m != rmsCapacity)
        {
            rmsValues.free();
            rmsCapacity = 0;

            if (m > 0)
            {
                rmsValues.calloc ((size_t) m);
                rmsCapacity = m;
            }
        }

        rmsLength = m;
        rmsReciprocal = m > 0 ? (double) (1.0f / (float) m) : 0.0;

        if (m > 0)
            std::fill (rmsValues.get(), rmsValues.get() + m, 0.0);

        // rmsSum must match the window's contents, so it restarts whenever they are zeroed.
        rmsWriteIndex = 0;
        rmsSum = 0.0;
    }

    // Until this is above 0, setAttack() and setRelease() only store their times; the coefficients
    // for them are then made here.
    sampleRate = rate;

    if (sampleRate > 0.0)
        updateCoefficients();
}

void updown_comp::reset() noexcept
{
    if (rmsLength > 0)
        std::fill (rmsValues.get(), rmsValues.get() + rmsLength, 0.0);

    rmsWriteIndex = 0;
    rmsSum = 0.0;
    envelope = 0.0;

    for (auto* r : { &curve.lowThreshold, &curve.lowRatio, &curve.highThreshold, &curve.highRatio, &curve.knee })
        r->jump();
}

void updown_comp::setExternalData (const brel::ExternalData& newData, int slotIndex)
{
    display_buffer_base::setExternalData (newData, slotIndex);

    if (ringBuffer != nullptr)
        ringBuffer->refreshPropertyObject();
}

float updown_comp::computeGain (float magnitude) noexcept
{
    auto x = juce::jmax (0.0f, magnitude);

    if (rms && rmsLength > 0)
    {
        const auto square = (double) x * (double) x;
        const auto old = rmsValues[rmsWriteIndex];
        rmsValues[rmsWriteIndex] = square;

        if (++rmsWriteIndex >= rmsLength)
            rmsWriteIndex = 0;

        // The sum trades the oldest square for the newest instead of adding up the window.
        // Rounding could leave it slightly below zero, which the square root could not take. A
        // cleared window fills gradually: at 48000 Hz (1440 values), a steady 0.5 reads 0.25 after
        // 360 samples.
        rmsSum = juce::jmax (0.0, rmsSum - old + square);
        x = (float) std::sqrt (rmsSum * rmsReciprocal);
    }

    // A level that is not a number would stay in the envelope for good.
    if (! std::isfinite (x))
        x = 0.0f;

    const auto xd = (double) x;
    double c;

    if (xd > envelope)
        c = xd < lowThresholdGain ? 0.0 : attackCoefficient;
    else
        c = releaseCoefficient;

    // A coefficient of 0 lands on xd at once; the closer it is to 1, the more of the old envelope
    // remains.
    envelope = xd + c * (envelope - xd);

    const auto level = (float) envelope;
    const auto y = curve.getTargetLevel (level);
    // Level 0 gives gain 0 and avoids the division, yet the curve has already been called, so its
    // ramps move during silence too.
    const auto g = level > 0.0f ? juce::jlimit (-maxGain, maxGain, y / level) : 0.0f;

    modValue = juce::jlimit (0.0f, 1.0f, g);
    changed = 1;
    return g;
}

void updown_comp::process (ProcessData& d) noexcept
{
    const int n = d.numSamples;

    if (d.numChannels == 1)
    {
        auto* l = d.channels[0];

        for (int i = 0; i < n; ++i)
            l[i] *= computeGain (std::abs (l[i]));
    }
    else if (d.numChannels >= 2)
    {
        auto* l = d.channels[0];
        auto* r = d.channels[1];

        for (int i = 0; i < n; ++i)
        {
            const auto g = computeGain (juce::jmax (std::abs (l[i]), std::abs (r[i])));
            l[i] *= g;
            r[i] *= g;
        }
    }

    // The display gets the gain of the block's last sample together with the block length.
    if (d.numChannels > 0)
        updateBuffer ((double) modValue, n);
}

bool updown_comp::handleModulation (double& value) noexcept
{
    if (changed == 0)
        return false;

    // Clearing the flag reports a gain once; of several computed since the last call, only the
    // latest is seen.
    changed = 0;
    value = (double) modValue;
    return true;
}

//==============================================================================
void updown_comp::setLowThreshold (double dB) noexcept
{
    const auto g = thresholdGain (dB);
    curve.lowThreshold.set (g);
    lowThresholdGain = (double) g;
}

// The lower limit keeps the ratio away from 0, since the curve divides by it.
void updown_comp::setLowRatio (double v) noexcept    { curve.lowRatio.set ((float) juce::jlimit (0.2, 100.0, v)); }
void updown_comp::setHighThreshold (double dB) noexcept { curve.highThreshold.set (thresholdGain (dB)); }
void updown_comp::setHighRatio (double v) noexcept   { curve.highRatio.set ((float) juce::jlimit (0.2, 100.0, v)); }
void updown_comp::setKnee (double v) noexcept        { curve.knee.set ((float) juce::jlimit (0.0, 0.5, v)); }

void updown_comp::setAttack (double ms) noexcept
{
    attack = ms;

    if (sampleRate > 0.0)
        updateCoefficients();
}

void updown_comp::setRelease (double ms) noexcept
{
    release = ms;

    if (sampleRate > 0.0)
        updateCoefficients();
}

void updown_comp::setRMS (double v) noexcept         { rms = v > 0.5; }

void updown_comp::createParameters (juce::Array<parameter::Definition>& list)
{
    // The template indices must agree with setParameter(), and the defaults with the values set in
    // the constructor.
    parameter::DefinitionBuilder<updown_comp> b (*this, list);
    b.add<0> ("LowThreshold", -100.0f, 0.0f, 0.0f, 3.492789f, -100.0f, "Decibel");
    b.add<1> ("LowRatio", 0.2f, 100.0f, 0.0f, 0.1436184f, 1.0f, "Undefined");
    b.add<2> ("HighThreshold", -100.0f, 0.0f, 0.0f, 11.20231f, 0.0f, "Decibel");
    b.add<3> ("HighRatio", 0.2f, 100.0f, 0.0f, 0.1436184f, 1.0f, "Undefined");
    b.add<4> ("Knee", 0.0f, 0.3f, 0.0f, 0.9999999f, 0.15f, "Undefined");
    b.add<5> ("Attack", 0.0f, 1000.0f, 0.0f, 0.2313782f, 50.0f, "Time");
    b.add<6> ("Release", 0.0f, 1000.0f, 0.0f, 0.2313782f, 50.0f, "Time");
    b.addWithNames<7> ("RMS", { "Off", "On" }, 1.0f);
}

} // namespace vantra::dynamics
