/*
 * Turns filter coefficient records into a magnitude curve and draws it over a background and a
 * grid, with a tooltip readout under the mouse. The records come from the filter data object if
 * there is one, otherwise from the graph's own bands; collectActiveRecords() makes that choice for
 * the curve and for getMagnitudeAt(). Changes to bands, bypass, sample rate or size end in
 * refreshFilterPath(), which stores the path and asks for a repaint. paint() draws the stored path
 * without recomputing it, so a new gainRange or pathType shows in the curve after the next
 * rebuild.
 */
#include "complexdata/ui/FilterGraph.h"

#include "complexdata/FilterDataObject.h"
#include "identifiers/StaticTypefaces.h"

#include <cmath>
#include <vector>

namespace kobu
{

FilterGraph::FilterGraph (int numBandSlots)
{
    // Reserves memory without adding a band. The clamp matters because a negative count cast to
    // size_t would ask for a huge block.
    bands.reserve ((size_t) juce::jmax (0, numBandSlots));
    // Setting the size calls resized(), which builds the first curve; the members are constructed
    // by then.
    setSize (defaultWidth, defaultHeight);
}

FilterGraph::~FilterGraph() = default;

double FilterGraph::getSampleRate() const
{
    // A data object takes precedence even while its rate is 0: the default applies then, not
    // bandSampleRate. The result is above 0, so callers can divide by it.
    auto* filter = getDataAs<FilterDataObject>();
    const double rate = filter != nullptr ? filter->getSampleRate() : bandSampleRate;
    return rate > 0.0 ? rate : defaultSampleRate;
}

std::vector<FilterDataObject::CoefficientData> FilterGraph::collectActiveRecords() const
{
    std::vector<FilterDataObject::CoefficientData> records;

    // The choice depends on the object's presence, not its content: an object without active
    // filters gives an empty list, and the bands stay ignored.
    if (auto* filter = getDataAs<FilterDataObject>())
    {
        for (int i = 0; i < filter->getNumFilters(); ++i)
            if (auto r = filter->getCoefficients (i); ! r.isOff())
                records.push_back (r);
    }
    else
    {
        for (const auto& b : bands)
            if (b.enabled && ! b.record.isOff())
                records.push_back (b.record);
    }

    return records;
}

//==============================================================================
void FilterGraph::addBand()
{
    Band b;
    // The coefficients are computed once, for the rate in use now. The curve evaluates them at
    // frequency / rate, so a band made at 44100 and later drawn at 88200 shows its corner at 200
    // Hz.
    b.record.coefficients = juce::IIRCoefficients::makeLowPass (getSampleRate(), 100.0);
    b.record.numStages = 1;
    bands.push_back (b);
    refreshFilterPath();
}

void FilterGraph::removeAllBands()
{
    bands.clear();
    refreshFilterPath();
}

void FilterGraph::setBandCoefficients (int bandIndex, double sampleRate, const FilterDataObject::CoefficientData& record)
{
    // The cast turns a negative index into a very large number, so this one comparison rejects -1
    // as well as an index past the end.
    if ((size_t) bandIndex >= bands.size())
        return;

    bands[(size_t) bandIndex].record = record;

    // A rate of 0 or less keeps the previous one, but the record above is stored all the same.
    if (sampleRate > 0.0)
        bandSampleRate = sampleRate;

    refreshFilterPath();
}

FilterDataObject::CoefficientData FilterGraph::getBandCoefficients (int bandIndex) const
{
    return (size_t) bandIndex < bands.size() ? bands[(size_t) bandIndex].record : FilterDataObject::CoefficientData();
}

void FilterGraph::setBandEnabled (int bandIndex, bool shouldBeEnabled)
{
    if ((size_t) bandIndex < bands.size() && bands[(size_t) bandIndex].enabled != shouldBeEnabled)
    {
        bands[(size_t) bandIndex].enabled = shouldBeEnabled;
        refreshFilterPath();
    }
}

bool FilterGraph::isBandEnabled (int bandIndex) const
{
    return (size_t) bandIndex < bands.size() && bands[(size_t) bandIndex].enabled;
}

void FilterGraph::setSampleRate (double newSampleRate)
{
    if (newSampleRate > 0.0 && newSampleRate != bandSampleRate)
    {
        bandSampleRate = newSampleRate;
        refreshFilterPath();
    }
}

double FilterGraph::getTopFrequency() const
{
    // The factor 0.999 keeps the axis end just under half the sample rate. At 44100 the limit of
    // 20000 Hz applies; at 32000 the axis ends at 15984 Hz.
    return juce::jmin (maxFrequency, getSampleRate() * 0.5 * 0.999);
}

double FilterGraph::getFrequencyAt (double normalisedX) const
{
    const double top = getTopFrequency();
    const double x = juce::jlimit (0.0, 1.0, normalisedX);
    // Equal steps in x multiply the frequency by equal factors: with a top of 20000 Hz, x = 0.5
    // gives 20 * sqrt (1000), about 632 Hz.
    return minFrequency * std::pow (top / minFrequency, x);
}

double FilterGraph::getMagnitudeAt (double frequency) const
{
    const double rate = getSampleRate();
    const double normalised = juce::jlimit (0.0, 0.4999, frequency / rate);
    // Filters in series multiply their linear gains, so 1 is the neutral start and remains the
    // result without active records.
    double magnitude = 1.0;

    for (const auto& record : collectActiveRecords())
        magnitude *= record.getMagnitude (normalised);

    return std::isfinite (magnitude) ? magnitude : 0.0;
}

juce::Path FilterGraph::createResponseCurve (juce::Rectangle<float> area) const
{
    juce::Path p;

    if ((getDataAs<FilterDataObject>() == nullptr && bands.empty()) || area.isEmpty())
        return p;

    // At least two points, as the position below divides by numPoints - 1. A width of 100 gives
    // 101 points, one on each edge included.
    const int numPoints = juce::jmax (2, juce::roundToInt (area.getWidth()) + 1);

    for (int i = 0; i < numPoints; ++i)
    {
        const double nx = (double) i / (double) (numPoints - 1);
        const double db = juce::jlimit (-maxDecibels, maxDecibels,
                                        (double) juce::Decibels::gainToDecibels (getMagnitudeAt (getFrequencyAt (nx)), -maxDecibels * 2.0));

        const float x = area.getX() + (float) nx * area.getWidth();
        // This curve has its own scale of 24 dB to either side of the centre, independent of
        // gainRange and of bypass: in an area 100 high, +12 dB lies 25 pixels above the centre.
        const float y = area.getCentreY() - (float) (db / maxDecibels) * area.getHeight() * 0.5f;

        if (i == 0)
            p.startNewSubPath (x, y);
        else
            p.lineTo (x, y);
    }

    return p;
}

//==============================================================================
float FilterGraph::freqToX (float frequency) const
{
    const float w = (float) getWidth();
    // The axis leaves 2.5 pixels free at each side: at a width of 256, 20 Hz lies at 2.5, the top
    // frequency at 253.5 and 632 Hz at about 128.
    return std::log (frequency / (float) minFrequency) / std::log ((float) (getTopFrequency() / minFrequency)) * (w - 5.0f) + 2.5f;
}

float FilterGraph::xToFreq (float x) const
{
    const float w = (float) getWidth();
    // The inverse of freqToX(); the two must change together, or curve and grid drift apart.
    // Positions in the side margins give frequencies slightly outside the axis.
    return (float) minFrequency * std::pow ((float) (getTopFrequency() / minFrequency), (x - 2.5f) / (w - 5.0f));
}

float FilterGraph::pixelsPerDecibel() const
{
    const float h = (float) getHeight();
    // Distance from the middle to the first grid line, divided by gainRange. With the defaults at
    // a height of 128: 64 - 123 / 8 - 2.5 = 46.125 pixels for 18 dB, or 2.5625 per dB. The spacing
    // has to match createGridPath().
    return (h / 2.0f - (h - 5.0f) / (float) (numGridLines + 1) - 2.5f) / gainRange;
}

float FilterGraph::gainToY (float decibels) const
{
    return (float) getHeight() / 2.0f - decibels * pixelsPerDecibel();
}

void FilterGraph::setBypassed (bool shouldBeBypassed)
{
    if (bypassed != shouldBeBypassed)
    {
        bypassed = shouldBeBypassed;
        refreshFilterPath();
    }
}

void FilterGraph::resized()
{
    refreshFilterPath();
}

void FilterGraph::refreshFilterPath()
{
    filterPath.clear();

    const float w = (float) getWidth();
    const float h = (float) getHeight();
    const float m = pathMargin;
    // The records of the filters that are on, read once for the whole curve.
    const auto records = collectActiveRecords();

    // The width limit also protects xToFreq(), which divides by w - 5. The filled form of the flat
    // curve covers the lower half, with its edges one pixel outside the component.
    if (records.empty() || bypassed || w <= 5.0f || h <= 0.0f)
    {
        if (pathType == StrokedPath)
        {
            filterPath.startNewSubPath (-m, h / 2.0f);
            filterPath.lineTo (w + m, h / 2.0f);
        }
        else
        {
            filterPath.startNewSubPath (-1.0f, h + 1.0f);
            filterPath.lineTo (-1.0f, h / 2.0f);
            filterPath.lineTo (w + 1.0f, h / 2.0f);
            filterPath.lineTo (w + 1.0f, h + 1.0f);
            filterPath.closeSubPath();
        }

        repaint();
        return;
    }

    // Two lone points that only widen the bounds.
    filterPath.startNewSubPath (-m, -m);
    filterPath.startNewSubPath (w + 2.0f * m, h + 2.0f * m);

    const float s = pixelsPerDecibel();
    const double rate = getSampleRate();
    bool started = false;
    float firstX = -1.0f, lastX = 0.0f, lastY = 0.0f;

    if (! minimalPath)
    {
        // Starting on the 0 dB line makes the first curve point join it with an edge.
        filterPath.startNewSubPath (-m, h / 2.0f);
        started = true;
    }

    for (int ix = 0; ix < (int) w; ++ix)
    {
        const float x = (float) ix;
        const double normalised = juce::jlimit (0.0, 0.4999, (double) xToFreq (x) / rate);
        double gain = 1.0;

        for (const auto& r : records)
            gain *= r.getMagnitude (normalised);

        // The floor of 1.0e-20 keeps the logarithm finite for a gain of 0. A gain of 2 is about 6
        // dB, so at 2.5625 pixels per dB the point lies about 15.4 pixels above the middle.
        float y = h / 2.0f - 20.0f * std::log10 ((float) juce::jmax (gain, 1.0e-20)) * s;

        if (! std::isfinite (y))
            y = h;

        // The minimal curve leaves out columns below the bottom edge, so a low-pass ends where it
        // drops out of view. This has to precede the clamp, which would turn them into a line
        // along the bottom.
        if (minimalPath && y > h)
            continue;

        y = juce::jlimit (0.0f, h, y);

        if (started)
            filterPath.lineTo (x, y);
        else
            filterPath.startNewSubPath (x, y);

        started = true;

        // firstX and lastX mark the span of columns drawn; -1 stands for none yet, since columns
        // start at 0.
        if (firstX < 0.0f)
            firstX = x;

        lastX = x;
        lastY = y;
    }

    if (started)
    {
        if (pathType == StrokedPath && ! minimalPath)
        {
            // Holds the last height out to the right margin, then returns to the 0 dB line. A
            // minimal stroked curve matches no branch here and stays open.
            filterPath.lineTo (w + m, lastY);
            filterPath.lineTo (w + m, h / 2.0f);
        }
        else if (pathType == FilledPath && minimalPath && firstX >= 0.0f)
        {
            // Drops below the bottom at the last drawn column and returns under the first, so the
            // fill covers only the visible span.
            filterPath.lineTo (lastX, h + m);
            filterPath.lineTo (firstX, h + m);
            filterPath.closeSubPath();
        }
        else if (pathType == FilledPath && ! minimalPath)
        {
            // Closing along the 0 dB line fills the area between it and the curve, boosts above
            // and cuts below.
            filterPath.lineTo (w + m, h / 2.0f);
            filterPath.closeSubPath();
        }
    }

    repaint();
}

juce::Path FilterGraph::createGridPath() const
{
    juce::Path p;
    const float w = (float) getWidth();
    const float h = (float) getHeight();

    for (int k = 1; k <= numGridLines; ++k)
    {
        // The same spacing as in pixelsPerDecibel(): with 7 lines at a height of 128, the first
        // lies at 17.875 (+18 dB) and the fourth at 64 (0 dB).
        const float y = (float) k * (h - 5.0f) / (float) (numGridLines + 1) + 2.5f;
        p.startNewSubPath (0.0f, y);
        p.lineTo (w, y);
    }

    // 30, 40 ... 90, 100, 200 ... 900, 1000 ...: whole steps of each decade, counted in
    // whole numbers so that no rounding of a logarithm skips or repeats a line.
    const double top = getTopFrequency();
    double decade = std::pow (10.0, std::floor (std::log10 (minFrequency)));
    // For 20 Hz the decade is 10 and k starts at 3, so the first line is 30 Hz and the minimum
    // itself gets none.
    int k = (int) std::floor (minFrequency / decade) + 1;

    for (double f = k * decade; f < top; f = k * decade)
    {
        const float x = freqToX ((float) f);
        p.startNewSubPath (x, 2.5f);
        p.lineTo (x, h - 2.5f);

        if (++k == 10)
        {
            k = 1;
            decade *= 10.0;
        }
    }

    return p;
}

void FilterGraph::mouseMove (const juce::MouseEvent& e)
{
    if (getDataAs<FilterDataObject>() == nullptr && bands.empty())
        return;

    const float f = xToFreq ((float) e.getPosition().x);
    // The readout is computed afresh from the records, so it shows the true gain where the drawn
    // curve is clamped or bypassed. Gains below -100 dB read as -100.
    const double g = getMagnitudeAt ((double) f);
    setTooltip (juce::String (f, 1) + "Hz, " + juce::String (juce::Decibels::gainToDecibels (g, -100.0), 1) + "dB");
}

void FilterGraph::paint (juce::Graphics& g)
{
    auto& m = findMethods<LookAndFeelMethods> (ownLookAndFeel);
    m.drawFilterBackground (g, *this);

    // The grid is built at each paint and lies beneath the curve.
    if (showLines)
        m.drawFilterGridLines (g, *this, createGridPath());

    m.drawFilterPath (g, *this, filterPath);
}

//==============================================================================
void drawDefaultCurvePath (juce::Graphics& g, const juce::Path& p)
{
    const auto b = p.getBounds();

    if (! (std::isfinite (b.getX()) && std::isfinite (b.getY()) && std::isfinite (b.getWidth()) && std::isfinite (b.getHeight())))
        return;

    const juce::PathStrokeType stroke (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);

    g.setColour (juce::Colours::lightgrey.withAlpha ((juce::uint8) 0xcc));
    g.strokePath (p, stroke);
    g.setColour (juce::Colours::lightgrey.withAlpha ((juce::uint8) 0x1a));
    g.drawRect (b.expanded (1.0f), 1.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x88ffffff), 0.0f, b.getY(), juce::Colour (0x11ffffff), 0.0f, b.getBottom(), false));
    g.fillPath (p);
    juce::DropShadow (juce::Colour (0x33ffffff), 5, {}).drawForPath (g, p);
}

void FilterGraph::LookAndFeelMethods::drawFilterBackground (juce::Graphics& g, FilterGraph& graph)
{
    if (graph.useFlatDesign)
    {
        g.fillAll (graph.bgColour);
        return;
    }

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff444444), 0.0f, 0.0f, juce::Colour (0xff222222), 0.0f, (float) graph.getHeight(), false));
    g.fillAll();
    g.setColour (juce::Colours::lightgrey.withAlpha ((juce::uint8) 0x66));
    g.drawRect (graph.getLocalBounds(), 1);
}

void FilterGraph::LookAndFeelMethods::drawFilterPath (juce::Graphics& g, FilterGraph& graph, const juce::Path& p)
{
    if (graph.useFlatDesign)
    {
        g.setColour (graph.itemColour2);
        g.fillPath (p);
        g.setColour (graph.itemColour1);
        g.strokePath (p, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        return;
    }

    drawDefaultCurvePath (g, p);
}

void FilterGraph::LookAndFeelMethods::drawFilterGridLines (juce::Graphics& g, FilterGraph& graph, const juce::Path& p)
{
    const auto colour = juce::Colour (0x22ffffff);
    const auto label = juce::String (graph.gainRange, 1) + "dB";
    const int w = graph.getWidth();
    const int h = graph.getHeight();
    // The width stops at 292, which meets w - 8 at a width of 300. Each label takes its strip out
    // of the area, so they can't overlap: at a height of 30 the upper one gets 18 pixels and the
    // lower one the remaining 4.
    juce::Rectangle<int> area (4, 4, juce::jmax (0, w < 300 ? w - 8 : 292), juce::jmax (0, h - 8));

    g.setColour (colour);
    g.setFont (StaticTypefaces::getRegularFont (13.0f));
    g.drawText (label, area.removeFromTop (juce::jmin (18, area.getHeight())), juce::Justification::left, false);
    g.drawText ("-" + label, area.removeFromBottom (juce::jmin (18, area.getHeight())), juce::Justification::left, false);
    g.strokePath (p, juce::PathStrokeType (0.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

} // namespace kobu
