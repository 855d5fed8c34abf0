/*
 * Keeps the requested frequency apart from the cutoff the filter runs at, and derives the display
 * curve from the latter. Frequency and rate changes pass through the same limit, so either may
 * arrive first. The curve is worked out on request from the filter's cutoff, the stored type and
 * the node's rate.
 */
#include "nodegraph/jdsp/jlinkwitzriley.h"

#include "nodegraph/parameter/DefinitionBuilder.h"

#include <cmath>

namespace vantra::jdsp
{

jlinkwitzriley::jlinkwitzriley()
{
    getObject().setCutoffFrequency ((float) requestedFrequency);
    getObject().setType (Filter::Type::lowpass);
}

void jlinkwitzriley::prepare (PrepareSpecs specs)
{
    sampleRate = specs.sampleRate;

    // A rate of 0 keeps the last usable one for the cutoff limit, while sampleRate takes the 0 and
    // leaves the display without a stage.
    if (specs.sampleRate > 0.0)
        filterRate = specs.sampleRate;

    // The cutoff is brought below half the new rate before the filter computes its coefficients.
    applyCutoff();
    jwrapper::prepare (specs);

    setSampleRateOfData (sampleRate);
}

void jlinkwitzriley::applyCutoff() noexcept
{
    // At 22050 Hz the limit is 10804.5 Hz, so a request for 15000 runs at that; at 48000 Hz it
    // runs unchanged.
    const auto limit = filterRate * maxCutoffRatio;
    getObject().setCutoffFrequency ((float) juce::jmin (requestedFrequency, limit));
}

void jlinkwitzriley::setFrequency (double f) noexcept
{
    if (std::isfinite (f) && f > 20.0 && f < 20000.0)
    {
        requestedFrequency = (double) (float) f;
        applyCutoff();
    }

    notifyCoefficientChange();
}

void jlinkwitzriley::setType (double v) noexcept
{
    // The bound keeps the cast to int defined; 2.9 becomes 2 and -0.5 becomes 0.
    if (std::isfinite (v) && std::abs (v) < 1.0e6)
        setTypeIndex ((int) v);
    else
        notifyCoefficientChange();
}

void jlinkwitzriley::setTypeIndex (int index) noexcept
{
    typeIndex = index;

    if (juce::isPositiveAndBelow (index, 3))
        getObject().setType ((Filter::Type) index);

    notifyCoefficientChange();
}

void jlinkwitzriley::createParameters (juce::Array<parameter::Definition>& list)
{
    parameter::DefinitionBuilder<jlinkwitzriley> b (*this, list);
    // This skew, about 0.23, puts 1000 Hz at the middle of the range: (980 / 19980) ^ 0.23 is
    // about 0.5.
    const auto skew = (float) (-std::log (2.0) / std::log ((1000.0 - 20.0) / (20000.0 - 20.0)));
    b.add<0> ("Frequency", 20.0f, 20000.0f, 0.0f, skew, 2000.0f, "Frequency");
    b.addWithNames<1> ("Type", { "LP", "HP", "AP" }, 0.0f);
}

void jlinkwitzriley::setExternalData (const brel::ExternalData& newData, int slotIndex)
{
    filter_base::setExternalData (newData, slotIndex);
    setSampleRateOfData (sampleRate);
}

jlinkwitzriley::CoefficientData jlinkwitzriley::getDisplayCoefficients() const
{
    CoefficientData d;

    if (! (sampleRate > 0.0))
        return d;

    d.numStages = 1;

    // The held cutoff keeps the tangent's argument below pi / 2, where a requested frequency might
    // not.
    const auto fc = (double) objects[0].getCutoffFrequency();
    auto& c = d.coefficients.coefficients;

    const auto lowpassTerms = [&] (double& a, double& k)
    {
        // At a quarter of the rate a is 1 and k is 1/3, giving 1/3, 2/3, 1/3, 0, 1/3.
        a = 1.0 / std::tan (juce::MathConstants<double>::pi * fc / sampleRate);
        k = 1.0 / (1.0 + a + a * a);
    };

    double a = 0.0, k = 0.0;

    switch (typeIndex)
    {
        case 0:
            lowpassTerms (a, k);
            c[0] = (float) k;
            c[1] = (float) (2.0 * k);
            c[2] = (float) k;
            c[3] = (float) (2.0 * (1.0 - a * a) * k);
            c[4] = (float) ((1.0 - a + a * a) * k);
            break;

        case 1:
        {
            const auto t = std::tan (juce::MathConstants<double>::pi * fc / sampleRate);
            const auto e = 1.0 / (1.0 + t + t * t);
            c[0] = (float) e;
            c[1] = (float) (-2.0 * e);
            c[2] = (float) e;
            c[3] = (float) (2.0 * (t * t - 1.0) * e);
            c[4] = (float) ((1.0 - t + t * t) * e);
            break;
        }

        case 2:
            lowpassTerms (a, k);
            // The numerator is the denominator in reverse order, so the magnitude is 1 at every
            // frequency and only the phase turns.
            c[0] = (float) ((1.0 - a + a * a) * k);
            c[1] = (float) (2.0 * (1.0 - a * a) * k);
            c[2] = 1.0f;
            c[3] = (float) (2.0 * (1.0 - a * a) * k);
            c[4] = (float) ((1.0 - a + a * a) * k);
            break;

        default:
            break;
    }

    return d;
}

} // namespace vantra::jdsp
