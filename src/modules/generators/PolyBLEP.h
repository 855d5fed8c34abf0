#pragma once

#include "nodegraph/core/OscillatorState.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace kobu
{

/** A band-limited oscillator of the waveform generator: nine shapes, each made from naive
    segments and the polynomial step (BLEP) and ramp (BLAMP) corrections of the shared
    oscillator state, so that its corners and jumps alias far less than the naive shapes.

    The phase runs from 0 to 1 and the owner advances it (hard sync resets it from outside).
    An oscillator whose unmodulated increment is a quarter of a cycle per sample or more plays
    a sine in every mode: at that pitch the corrections would overlap and every harmonic above
    the first lies beyond half the sample rate anyway.

    @code
    PolyBLEP osc;
    osc.setSampleRate (48000.0);
    osc.setMode (PolyBLEP::Sawtooth);
    osc.setBaseIncrement (440.0 / 48000.0);

    for (auto& s : samples)
    {
        s = osc.getSample();
        osc.advance();
    }
    @endcode
*/
class PolyBLEP
{
public:
    /** The oscillator modes (the numbers the waveform table maps onto). */
    enum Mode
    {
        Sine = 0,
        Triangle = 2,
        Pulse = 4,
        Sawtooth = 5,
        TwoSquareStep = 8,
        TriangularPulse = 11,
        Trapezoid = 12,
        VariableTrapezoid = 13,
        WhiteNoise = 14
    };

    PolyBLEP()                                      { random.setSeedRandomly(); }

    void setSampleRate (double newRate) noexcept    { sampleRate = newRate; }
    double getSampleRate() const noexcept           { return sampleRate; }

    void setMode (int newMode) noexcept             { mode = newMode; }
    int getMode() const noexcept                    { return mode; }

    void setPulseWidth (double newWidth) noexcept   { pulseWidth = juce::jlimit (0.0, 1.0, newWidth); }
    double getPulseWidth() const noexcept           { return pulseWidth; }

    /** The unmodulated increment (cycles per sample); the current increment takes it too. */
    void setBaseIncrement (double newIncrement) noexcept
    {
        baseIncrement = newIncrement;
        currentIncrement = newIncrement;
    }

    double getBaseIncrement() const noexcept        { return baseIncrement; }

    /** The increment of the next sample: the base increment times the modulation. */
    void setCurrentIncrement (double newIncrement) noexcept { currentIncrement = newIncrement; }
    double getCurrentIncrement() const noexcept     { return currentIncrement; }

    /** Scales both increments by oldRate / newRate and takes the new rate. */
    void changeSampleRate (double newRate) noexcept
    {
        if (newRate > 0.0 && newRate != sampleRate)
        {
            const auto factor = sampleRate / newRate;
            baseIncrement *= factor;
            currentIncrement *= factor;
            sampleRate = newRate;
        }
    }

    void setPhase (double newPhase) noexcept        { phase = fraction (newPhase); }
    double getPhase() const noexcept                { return phase; }

    /** Advances the phase by the current increment; true when it wrapped. */
    bool advance() noexcept
    {
        phase += currentIncrement;

        if (phase < 1.0)
            return false;

        phase -= phase < 2.0 ? 1.0 : std::floor (phase);
        return true;
    }

    /** The value at the current phase (the phase is not advanced). */
    float getSample() noexcept
    {
        if (baseIncrement >= 0.25)
            return sineAt (phase);

        switch (mode)
        {
            case Sine:              return shape<Sine> (phase, currentIncrement);
            case Triangle:          return shape<Triangle> (phase, currentIncrement);
            case Sawtooth:          return shape<Sawtooth> (phase, currentIncrement);
            case Pulse:             return shape<Pulse> (phase, currentIncrement);
            case WhiteNoise:        return shape<WhiteNoise> (phase, currentIncrement);
            case TriangularPulse:   return shape<TriangularPulse> (phase, currentIncrement);
            case TwoSquareStep:     return shape<TwoSquareStep> (phase, currentIncrement);
            case Trapezoid:         return shape<Trapezoid> (phase, currentIncrement);
            case VariableTrapezoid: return shape<VariableTrapezoid> (phase, currentIncrement);
            default:                return 0.0f;
        }
    }

    /** Renders numSamples values and advances the phase past them, as getSample() and
        advance() would sample by sample. The increment of sample i is the base increment
        times ratio and times pitch[i] and pitch2[i] where they are given (else pitch2Constant
        for the second). The mode's shape is chosen once for the block.
    */
    void render (float* out, int numSamples, double ratio, const float* pitch,
                 const float* pitch2 = nullptr, double pitch2Constant = 1.0) noexcept
    {
        if (baseIncrement >= 0.25)
            return renderShape<-1> (out, numSamples, ratio, pitch, pitch2, pitch2Constant);

        switch (mode)
        {
            case Sine:              return renderShape<Sine> (out, numSamples, ratio, pitch, pitch2, pitch2Constant);
            case Triangle:          return renderShape<Triangle> (out, numSamples, ratio, pitch, pitch2, pitch2Constant);
            case Sawtooth:          return renderShape<Sawtooth> (out, numSamples, ratio, pitch, pitch2, pitch2Constant);
            case Pulse:             return renderShape<Pulse> (out, numSamples, ratio, pitch, pitch2, pitch2Constant);
            case WhiteNoise:        return renderShape<WhiteNoise> (out, numSamples, ratio, pitch, pitch2, pitch2Constant);
            case TriangularPulse:   return renderShape<TriangularPulse> (out, numSamples, ratio, pitch, pitch2, pitch2Constant);
            case TwoSquareStep:     return renderShape<TwoSquareStep> (out, numSamples, ratio, pitch, pitch2, pitch2Constant);
            case Trapezoid:         return renderShape<Trapezoid> (out, numSamples, ratio, pitch, pitch2, pitch2Constant);
            case VariableTrapezoid: return renderShape<VariableTrapezoid> (out, numSamples, ratio, pitch, pitch2, pitch2Constant);
            default:                return renderShape<-2> (out, numSamples, ratio, pitch, pitch2, pitch2Constant);
        }
    }

private:
    static float sineAt (double t) noexcept
    {
        return (float) std::sin (juce::MathConstants<double>::twoPi * t);
    }

    /** The value of a mode's shape at phase t with the increment dt (-1: the sine of a pitch
        too high for corrections, -2: no shape).
    */
    template <int M>
    float shape (double t, double dt) noexcept
    {
        juce::ignoreUnused (t, dt);

        if constexpr (M == -1)
            return sineAt (t);
        else if constexpr (M == Sine)
            return (float) std::sin (juce::MathConstants<double>::twoPi * t);
        else if constexpr (M == Triangle)
            return (float) (tri (t) + 4.0 * dt * (blamp (fraction (t + 0.25), dt) - blamp (fraction (t + 0.75), dt)));
        else if constexpr (M == Sawtooth)
        {
            const auto s = fraction (t + 0.5);
            return (float) (2.0 * s - 1.0 - blep (s, dt));
        }
        else if constexpr (M == Pulse)
        {
            const auto pw = pulseWidth;
            const auto naive = t < pw ? 2.0 - 2.0 * pw : -2.0 * pw;
            return (float) (naive + blep (t, dt) - blep (fraction (1.0 + t - pw), dt));
        }
        else if constexpr (M == WhiteNoise)
            return 2.0f * random.nextFloat() - 1.0f;
        else if constexpr (M == TriangularPulse)
        {
            const auto pw = pulseWidth;
            const auto c = fraction (0.75 + t + pw * 0.5);
            double y;

            if (pw <= c)
                y = -pw;
            else if (2.0 * pw <= 4.0 * c)
                y = 4.0 - 4.0 * c / pw - pw;
            else
                y = 4.0 * c / pw - pw;

            if (pw > 0.0)
                y += (2.0 * dt / pw) * (blamp (c, dt) - 2.0 * blamp (fraction (1.0 + c - pw * 0.5), dt)
                                        + blamp (fraction (1.0 + c - pw), dt));

            return (float) y;
        }
        else if constexpr (M == TwoSquareStep)
        {
            const auto r = (pulseWidth - 0.5) / 4.0;
            const auto e = fraction (0.875 + t + r);
            const auto h = fraction (e + (1.0 - pulseWidth) * 0.5);

            const auto square = [dt] (double x)
            {
                return (x < 0.5 ? 1.0 : -1.0) + blep (x, dt) - blep (fraction (x + 0.5), dt);
            };

            return (float) ((square (e) + square (h)) * 0.5);
        }
        else if constexpr (M == Trapezoid)
        {
            const auto b = fraction (t + 0.375);
            const auto e = fraction (t + 0.125);
            return (float) (juce::jlimit (-1.0, 1.0, 2.0 * tri (t))
                            + 4.0 * dt * (blamp (b, dt) - blamp (fraction (b + 0.5), dt)
                                          + blamp (e, dt) - blamp (fraction (e + 0.5), dt)));
        }
        else if constexpr (M == VariableTrapezoid)
        {
            const auto p = juce::jmin (pulseWidth, 0.9999);
            const auto q = p / 4.0;
            const auto B = 1.0 / (1.0 - p);
            const auto c = t + 0.25;
            const auto f = fraction (c - q);
            const auto g = fraction (c + q);
            return (float) (juce::jlimit (-1.0, 1.0, B * tri (t))
                            + 2.0 * B * dt * (blamp (g, dt) - blamp (fraction (g + 0.5), dt)
                                              + blamp (f, dt) - blamp (fraction (f + 0.5), dt)));
        }
        else
            return 0.0f;
    }

    template <int M>
    void renderShape (float* out, int numSamples, double ratio, const float* pitch,
                      const float* pitch2, double pitch2Constant) noexcept
    {
        const double base = baseIncrement * ratio;

        if constexpr (M == Sawtooth)
        {
            if (pitch == nullptr && pitch2 == nullptr)
            {
                const auto dt = base * pitch2Constant;

                if (dt > 0.0 && dt < 0.125)
                    return renderSawtoothAtConstantIncrement (out, numSamples, dt);
            }
        }

        double t = phase, dt = currentIncrement;

        for (int i = 0; i < numSamples; ++i)
        {
            dt = base * (pitch != nullptr ? (double) pitch[i] : 1.0) * (pitch2 != nullptr ? (double) pitch2[i] : pitch2Constant);
            out[i] = shape<M> (t, dt);
            t += dt;

            if (t >= 1.0)
                t -= t < 2.0 ? 1.0 : std::floor (t);
        }

        phase = t;
        currentIncrement = dt;
    }

    /** The sawtooth with one increment for the whole block: between the corrections around its
        jump the shape is the straight line 2s - 1, written a run at a time (a run's phases are
        computed from its start, not summed sample by sample); the samples within one increment
        of the jump take the corrected shape as the sample-by-sample path does.
    */
    void renderSawtoothAtConstantIncrement (float* out, int numSamples, double dt) noexcept
    {
        double t = phase;
        int i = 0;

        while (i < numSamples)
        {
            auto s = t + 0.5;
            s -= s >= 1.0 ? 1.0 : 0.0;

            if (s < dt || s > 1.0 - dt)
            {
                out[i++] = (float) (2.0 * s - 1.0 - blep (s, dt));
                t += dt;
                t -= t >= 1.0 ? 1.0 : 0.0;
                continue;
            }

            // The samples up to the last one at or below 1 - dt lie on the line.
            const auto steps = (int) ((1.0 - dt - s) / dt) + 1;
            const auto run = juce::jmin (steps, numSamples - i);
            const auto a = 2.0 * s - 1.0, b = 2.0 * dt;

            for (int j = 0; j < run; ++j)
                out[i + j] = (float) (a + b * (double) j);

            i += run;
            t = fraction (t + dt * (double) run);
        }

        phase = t;
        currentIncrement = dt;
    }

    /** x - floor (x). Every caller passes a phase sum of at least 0, where the truncation of a
        conversion to an integer is the floor and costs far less than std::floor without
        SSE4.1; below 0 it steps down by one.
    */
    static double fraction (double x) noexcept
    {
        const auto whole = (double) (juce::int64) x;
        return x - (x < whole ? whole - 1.0 : whole);
    }
    static double blep (double x, double dt) noexcept   { return vantra::core::OscillatorState::blep (x, dt); }
    static double blamp (double x, double dt) noexcept  { return vantra::core::OscillatorState::blamp (x, dt); }

    /** The triangle 4t folded into -1 ... 1. */
    static double tri (double t) noexcept
    {
        const auto y = 4.0 * t;

        if (y >= 3.0)
            return y - 4.0;

        if (y > 1.0)
            return 2.0 - y;

        return y;
    }

    double sampleRate = 44100.0;
    double baseIncrement = 440.0 / 44100.0;
    double currentIncrement = 440.0 / 44100.0;
    double pulseWidth = 0.5;
    double phase = 0.0;
    int mode = Sawtooth;
    juce::Random random;
};

} // namespace kobu
