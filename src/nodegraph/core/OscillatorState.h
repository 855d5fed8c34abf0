#pragma once

#include "nodegraph/dsp/SharedSineTable.h"

#include <cmath>

namespace vantra::core
{

/** The running state of one tone oscillator voice, and the waveforms it reads.

    The phase counts table samples (2048 per cycle) and grows without wrapping; it advances by
    increment × ratio per sample. The saw and square are band-limited with PolyBLEP, the
    triangle with PolyBLAMP, each acting only within one increment of a corner or jump.

    Every finite phase reads a value of the waveform: the position within the cycle is taken
    before anything is converted to an integer, so a phase far beyond what an integer holds
    (a huge frequency or phase offset) still reads the table, never outside it.
*/
struct OscillatorState
{
    enum Mode { Sine = 0, Saw, Triangle, Square, Noise, numModes };

    static constexpr double cycleLength = 2048.0;

    /** The next value of the waveform (gain not applied) and advances the phase. A mode outside
        the list gives 0 and leaves the phase. noise() gives the next float in [0, 1).
    */
    template <typename NoiseFunction>
    float tick (int mode, const float* sineTable, NoiseFunction&& noise) noexcept
    {
        if (mode < 0 || mode >= numModes)
            return 0.0f;

        const auto old = phase;
        phase = old + increment * ratio;

        const auto x = old + phaseOffset;
        const auto dt = increment / cycleLength;
        const auto t = fraction (x / cycleLength);

        switch (mode)
        {
            case Sine:
                return readSine (sineTable, x);

            case Saw:
                return (float) (2.0 * t - 1.0 - blep (t, dt));

            case Triangle:
            {
                auto v = 4.0 * t;

                if (v >= 3.0)
                    v -= 4.0;
                else if (v > 1.0)
                    v = 2.0 - v;

                const auto a = fraction (t + 0.25);
                const auto b = fraction (t + 0.75);
                return (float) (v + 4.0 * dt * (blamp (a, dt) - blamp (b, dt)));
            }

            case Square:
            {
                const auto h = fraction (t + 0.5);
                return (float) ((t < 0.5 ? 1.0 : -1.0) + blep (t, dt) - blep (h, dt));
            }

            default:
                return 2.0f * noise() - 1.0f;
        }
    }

    /** The sine table read at a phase of x table samples, interpolated linearly between the
        two entries around it, each weight rounded to single precision. The position within
        the cycle is exact (the cycle length is a power of two), so a phase that an integer
        holds reads exactly the entries it names.
    */
    static float readSine (const float* sineTable, double x) noexcept
    {
        const auto position = fraction (x / cycleLength) * cycleLength;
        const auto i = (int) position;
        const auto f = position - (double) i;
        return (float) (1.0 - f) * sineTable[i & kobu::SharedSineTable::mask]
             + (float) f * sineTable[(i + 1) & kobu::SharedSineTable::mask];
    }

    /** The PolyBLEP residual at position u of a cycle. */
    static double blep (double u, double dt) noexcept
    {
        if (u < dt)
        {
            const auto y = u / dt - 1.0;
            return -y * y;
        }

        if (u > 1.0 - dt)
        {
            const auto y = (u - 1.0) / dt + 1.0;
            return y * y;
        }

        return 0.0;
    }

    /** The PolyBLAMP residual (the integrated PolyBLEP) at position u of a cycle. */
    static double blamp (double u, double dt) noexcept
    {
        if (u < dt)
        {
            const auto y = u / dt - 1.0;
            return -y * y * y / 3.0;
        }

        if (u > 1.0 - dt)
        {
            const auto y = (u - 1.0) / dt + 1.0;
            return y * y * y / 3.0;
        }

        return 0.0;
    }

    static double fraction (double v) noexcept      { return v - std::trunc (v); }

    double phase = 0.0;
    double increment = 0.0;
    double ratio = 1.0;
    double phaseOffset = 0.0;
    float gain = 1.0f;
    int gate = 1;
};

} // namespace vantra::core
