// The filter graph's own bands, drawn while it shows no data object: their default curve,
// copied records, switched-off bands and their sample rate.

#include "complexdata/ui/FilterGraph.h"

#include <gtest/gtest.h>

namespace kobu::test
{

namespace filterGraphBandTestHelpers
{
    FilterDataObject::CoefficientData peak (double sampleRate, double frequency, double gainDecibels)
    {
        FilterDataObject::CoefficientData d;
        d.coefficients = juce::IIRCoefficients::makePeakFilter (sampleRate, frequency, 1.0, (float) juce::Decibels::decibelsToGain (gainDecibels));
        d.numStages = 1;
        return d;
    }

    double decibelsAt (const FilterGraph& g, double frequency)
    {
        return juce::Decibels::gainToDecibels (g.getMagnitudeAt (frequency), -200.0);
    }
} // namespace filterGraphBandTestHelpers

using namespace filterGraphBandTestHelpers;

TEST (FilterGraphBands, DrawTheProductOfTheBandsThatAreOn)
{
    FilterGraph g (2);
    EXPECT_EQ (g.getNumBands(), 0);
    EXPECT_DOUBLE_EQ (g.getMagnitudeAt (1000.0), 1.0) << "no band: flat";

    // A new band is a low-pass at 100 Hz until a module's curve replaces it.
    g.addBand();
    ASSERT_EQ (g.getNumBands(), 1);
    EXPECT_LT (decibelsAt (g, 1000.0), -30.0);
    EXPECT_NEAR (decibelsAt (g, 30.0), 0.0, 1.0);

    g.addBand();
    g.setBandCoefficients (0, 48000.0, peak (48000.0, 1000.0, 12.0));
    g.setBandCoefficients (1, 48000.0, peak (48000.0, 1000.0, 6.0));
    EXPECT_NEAR (decibelsAt (g, 1000.0), 18.0, 0.05);

    g.setBandEnabled (1, false);
    EXPECT_FALSE (g.isBandEnabled (1));
    EXPECT_NEAR (decibelsAt (g, 1000.0), 12.0, 0.05);

    // An index that names no band changes nothing.
    g.setBandCoefficients (5, 48000.0, peak (48000.0, 100.0, -12.0));
    g.setBandEnabled (-1, false);
    EXPECT_NEAR (decibelsAt (g, 1000.0), 12.0, 0.05);
    EXPECT_TRUE (g.getBandCoefficients (5).isOff());

    g.removeAllBands();
    EXPECT_EQ (g.getNumBands(), 0);
    EXPECT_DOUBLE_EQ (g.getMagnitudeAt (1000.0), 1.0);
}

TEST (FilterGraphBands, UseTheSampleRateTheirRecordsWereMadeFor)
{
    // A peak made for 96 kHz, drawn at 96 kHz, peaks at its own frequency.
    FilterGraph g;
    g.addBand();
    g.setBandCoefficients (0, 96000.0, peak (96000.0, 2000.0, 12.0));
    EXPECT_NEAR (decibelsAt (g, 2000.0), 12.0, 0.05);

    // Drawn at half the rate the same record would peak an octave lower.
    g.setSampleRate (48000.0);
    EXPECT_NEAR (decibelsAt (g, 1000.0), 12.0, 0.05);
}

TEST (FilterGraphBands, TheCurveFollowsTheBands)
{
    // The highest point the curve's lines reach (the bounds also hold two lone widening points).
    auto highestLinePoint = [] (const juce::Path& p)
    {
        float top = 1.0e9f;

        for (juce::Path::Iterator it (p); it.next();)
            if (it.elementType == juce::Path::Iterator::lineTo)
                top = juce::jmin (top, it.y1);

        return top;
    };

    FilterGraph g;
    g.setSize (200, 100);
    g.pathType = FilterGraph::StrokedPath;
    g.minimalPath = false;

    g.addBand();
    g.setBandCoefficients (0, 44100.0, peak (44100.0, 1000.0, 12.0));
    EXPECT_LT (highestLinePoint (g.getFilterPath()), 40.0f) << "the peak rises above the middle";

    g.setBandEnabled (0, false);
    EXPECT_FLOAT_EQ (highestLinePoint (g.getFilterPath()), 50.0f) << "a band that is off is flat";
}

} // namespace kobu::test
