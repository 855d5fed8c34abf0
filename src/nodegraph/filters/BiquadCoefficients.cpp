/*
 * Turns a frequency, a Q and, for shelves and peak, a linear gain into one second-order section.
 * The pass filters derive theirs from the tangent of half the angular frequency, the shelves and
 * the peak from its sine and cosine. Each set goes through normalised(), and makeDisplay() picks
 * one of them for a curve and adds the number of stages. Nothing is stored between calls.
 */
#include "nodegraph/filters/BiquadCoefficients.h"

#include <cmath>

namespace kobu
{

namespace
{
constexpr double pi = juce::MathConstants<double>::pi;

// The JUCE constructor divides the other five values by a0, so the shelves and the peak can pass
// an a0 other than 1, but not 0.
juce::IIRCoefficients normalised (double b0, double b1, double b2, double a0, double a1, double a2) noexcept
{
    return juce::IIRCoefficients (b0, b1, b2, a0, a1, a2);
}
} // namespace

juce::IIRCoefficients BiquadCoefficients::lowPass (double sampleRate, double frequency, double q) noexcept
{
    // At a quarter of the sample rate the tangent is 1, so with q = 1 n and nn are 1 and c is 1/3:
    // b is 1/3, 2/3, 1/3, a1 is 0 and a2 is 1/3, a gain of 1 at DC. A frequency of 0 would make n
    // infinite and a1 NaN.
    const double n = 1.0 / std::tan (pi * frequency / sampleRate);
    const double nn = n * n;
    const double c = 1.0 / (1.0 + n / q + nn);

    return normalised (c, 2.0 * c, c, 1.0, 2.0 * c * (1.0 - nn), c * (1.0 - n / q + nn));
}

juce::IIRCoefficients BiquadCoefficients::highPass (double sampleRate, double frequency, double q) noexcept
{
    // The tangent itself here, not its reciprocal as in lowPass(), hence nn - 1 instead of 1 - nn
    // in a1. Both give the same poles.
    const double n = std::tan (pi * frequency / sampleRate);
    const double nn = n * n;
    const double c = 1.0 / (1.0 + n / q + nn);

    return normalised (c, -2.0 * c, c, 1.0, 2.0 * c * (nn - 1.0), c * (1.0 - n / q + nn));
}

juce::IIRCoefficients BiquadCoefficients::bandPass (double sampleRate, double frequency, double q) noexcept
{
    const double n = 1.0 / std::tan (pi * frequency / sampleRate);
    const double nn = n * n;
    const double c = 1.0 / (1.0 + n / q + nn);

    // b0 and b2 cancel at DC and at half the sample rate; the factor n / q keeps the gain at the
    // centre at 1 for any q.
    return normalised (c * n / q, 0.0, -c * n / q, 1.0, 2.0 * c * (1.0 - nn), c * (1.0 - n / q + nn));
}

juce::IIRCoefficients BiquadCoefficients::allPass (double sampleRate, double frequency, double q) noexcept
{
    const double n = 1.0 / std::tan (pi * frequency / sampleRate);
    const double nn = n * n;
    const double c = 1.0 / (1.0 + n / q + nn);

    // The numerator is the denominator in reverse order (b0 = a2, b1 = a1, b2 = a0), so only the
    // phase changes.
    return normalised (c * (1.0 - n / q + nn), c * 2.0 * (1.0 - nn), 1.0,
                       1.0, c * 2.0 * (1.0 - nn), c * (1.0 - n / q + nn));
}

juce::IIRCoefficients BiquadCoefficients::lowShelf (double sampleRate, double frequency, double q, double gain) noexcept
{
    // A is the square root of the gain because the shelf applies it twice: a gain of 4 gives A =
    // 2, and 4 at DC. The 0 must stay the first argument: a negative gain makes the root NaN, the
    // comparison in jmax fails and 0 remains.
    const double A = (double) juce::jmax (0.0f, std::sqrt ((float) gain));
    // At 0 Hz the sine vanishes and both poles would sit on the unit circle, so 0.5 Hz is computed
    // as 2 Hz.
    const double w = 2.0 * pi * juce::jmax (frequency, 2.0) / sampleRate;
    const double cs = std::cos (w);
    const double bt = std::sin (w) * std::sqrt (A) / q;
    const double ap = A + 1.0, am = A - 1.0;

    return normalised (A * (ap - am * cs + bt), 2.0 * A * (am - ap * cs), A * (ap - am * cs - bt),
                       ap + am * cs + bt, -2.0 * (am + ap * cs), ap + am * cs - bt);
}

juce::IIRCoefficients BiquadCoefficients::highShelf (double sampleRate, double frequency, double q, double gain) noexcept
{
    const double A = (double) juce::jmax (0.0f, std::sqrt ((float) gain));
    const double w = 2.0 * pi * juce::jmax (frequency, 2.0) / sampleRate;
    const double cs = std::cos (w);
    const double bt = std::sin (w) * std::sqrt (A) / q;
    const double ap = A + 1.0, am = A - 1.0;

    // lowShelf() with the sign of each cosine term turned: the full gain is reached at half the
    // sample rate, and DC stays at 1.
    return normalised (A * (ap + am * cs + bt), -2.0 * A * (am + ap * cs), A * (ap + am * cs - bt),
                       ap - am * cs + bt, 2.0 * (am - ap * cs), ap - am * cs - bt);
}

juce::IIRCoefficients BiquadCoefficients::peak (double sampleRate, double frequency, double q, double gain) noexcept
{
    const double A = (double) juce::jmax (0.0f, std::sqrt ((float) gain));
    const double w = 2.0 * pi * juce::jmax (frequency, 2.0) / sampleRate;
    const double al = std::sin (w) / (2.0 * q);
    const double cs2 = -2.0 * std::cos (w);

    // A gain factor of 0 (-100 dB and below) would divide by zero: the peak becomes a notch.
    if (A <= 0.0)
        return normalised (1.0, cs2, 1.0, 1.0 + al, cs2, 1.0 - al);

    // A widens the numerator's term and narrows the denominator's, so their ratio at the centre is
    // A * A: 2 * 2 for a gain of 4.
    return normalised (1.0 + al * A, cs2, 1.0 - al * A, 1.0 + al / A, cs2, 1.0 - al / A);
}

FilterDataObject::CoefficientData BiquadCoefficients::makeDisplay (DisplayType type, double sampleRate,
                                                                   double frequency, double q, double gain) noexcept
{
    constexpr double butterworthQ = 0.70710678118654752440;

    FilterDataObject::CoefficientData d;
    d.numStages = 1;

    switch (type)
    {
        case DisplayType::lowPassButterworth:   d.coefficients = lowPass (sampleRate, frequency, butterworthQ); break;
        case DisplayType::lowPass:              d.coefficients = lowPass (sampleRate, frequency, q); break;
        case DisplayType::highPass:             d.coefficients = highPass (sampleRate, frequency, q); break;
        case DisplayType::bandPassButterworth:  d.coefficients = bandPass (sampleRate, frequency, butterworthQ); break;
        case DisplayType::peak:                 d.coefficients = peak (sampleRate, frequency, q, gain); break;
        case DisplayType::lowShelf:             d.coefficients = lowShelf (sampleRate, frequency, q, gain); break;
        case DisplayType::highShelf:            d.coefficients = highShelf (sampleRate, frequency, q, gain); break;
        case DisplayType::allPass:              d.coefficients = allPass (sampleRate, frequency, q); break;
        // The set describes one stage; numStages tells the reader to count it twice.
        case DisplayType::lowPassTwoStages:     d.coefficients = lowPass (sampleRate, frequency, q); d.numStages = 2; break;
        default:                                d.coefficients = lowPass (sampleRate, frequency, butterworthQ); break;
    }

    return d;
}

} // namespace kobu
