#include "complexdata/ui/FilterGraph.h"

#include "complexdata/FilterDataObject.h"

#include <cmath>

namespace kobu
{

FilterGraph::FilterGraph (int bands) : numBands (juce::jmax (0, bands))
{
    setSize (defaultWidth, defaultHeight);
}

FilterGraph::~FilterGraph() = default;

double FilterGraph::getSampleRate() const
{
    auto* filter = getDataAs<FilterDataObject>();
    const double rate = filter != nullptr ? filter->getSampleRate() : -1.0;
    return rate > 0.0 ? rate : defaultSampleRate;
}

double FilterGraph::getFrequencyAt (double normalisedX) const
{
    const double top = juce::jmin (maxFrequency, getSampleRate() * 0.5 * 0.999);
    const double x = juce::jlimit (0.0, 1.0, normalisedX);
    return minFrequency * std::pow (top / minFrequency, x);
}

double FilterGraph::getMagnitudeAt (double frequency) const
{
    auto* filter = getDataAs<FilterDataObject>();

    if (filter == nullptr)
        return 1.0;

    const double rate = getSampleRate();
    const double normalised = juce::jlimit (0.0, 0.4999, frequency / rate);
    double magnitude = 1.0;

    for (int i = 0; i < filter->getNumFilters(); ++i)
    {
        const auto record = filter->getCoefficients (i);

        if (! record.isOff())
            magnitude *= record.getMagnitude (normalised);
    }

    return std::isfinite (magnitude) ? magnitude : 0.0;
}

juce::Path FilterGraph::createResponseCurve (juce::Rectangle<float> area) const
{
    juce::Path p;

    if (getDataAs<FilterDataObject>() == nullptr || area.isEmpty())
        return p;

    const int numPoints = juce::jmax (2, juce::roundToInt (area.getWidth()) + 1);

    for (int i = 0; i < numPoints; ++i)
    {
        const double nx = (double) i / (double) (numPoints - 1);
        const double db = juce::jlimit (-maxDecibels, maxDecibels,
                                        (double) juce::Decibels::gainToDecibels (getMagnitudeAt (getFrequencyAt (nx)), -maxDecibels * 2.0));

        const float x = area.getX() + (float) nx * area.getWidth();
        const float y = area.getCentreY() - (float) (db / maxDecibels) * area.getHeight() * 0.5f;

        if (i == 0)
            p.startNewSubPath (x, y);
        else
            p.lineTo (x, y);
    }

    return p;
}

void FilterGraph::paint (juce::Graphics& g)
{
    if (getDataAs<FilterDataObject>() == nullptr)
        return;

    const auto area = getLocalBounds().toFloat().reduced (2.0f);

    g.setColour (juce::Colours::white.withAlpha (0.15f));
    g.drawHorizontalLine (juce::roundToInt (area.getCentreY()), area.getX(), area.getRight());

    g.setColour (juce::Colours::white.withAlpha (0.8f));
    g.strokePath (createResponseCurve (area), juce::PathStrokeType (1.5f));
}

} // namespace kobu
