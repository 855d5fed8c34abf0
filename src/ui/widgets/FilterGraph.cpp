/*
 * Draws the combined magnitude response of several filter bands over a logarithmic frequency axis,
 * with 0 dB at half the height. The bands come from a FilterDataObject, whose display events
 * refresh them, or from addFilter() and setCoefficients(). Most changes mark the path dirty and
 * leave the rebuild to the async update, while resizing and switching a band rebuild it at once.
 * paint() calculates no response: it builds the grid and draws the curve stored by the last
 * rebuild.
 */
#include "ui/widgets/FilterGraph.h"

#include "complexdata/FilterDataObject.h"
#include "identifiers/StaticTypefaces.h"

#include "ui/css/ComponentSelectors.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace kobu
{

//==============================================================================
void FilterGraph::FilterResponseData::setCoefficients (const FilterDataObject::CoefficientData& newData)
{
    // This copy is what FilterGraph::setCoefficients() compares to skip an unchanged set; the
    // magnitude is calculated from the whole record in data.
    currentCoefficients = newData.coefficients;
    data = newData;
}

double FilterGraph::FilterResponseData::getMagnitude (double frequency) const
{
    // The record's own rule: its custom function, or |H| of its biquad to the power of its
    // stages (the empty record gives 1), at the frequency as a share of the band's rate.
    return data.getMagnitude (frequency / sampleRate);
}

//==============================================================================
FilterGraph::FilterGraph (int numFiltersToShow)
    : numFilters (numFiltersToShow)
{
    simple_css::setComponentSelectors (this, { ".filtergraph" });
    setSpecialLookAndFeel (new DefaultLookAndFeel(), true);
    // An opaque component promises to cover all its pixels, so the background drawing has to fill
    // the whole area.
    setOpaque (true);

    setColour (bgColour, juce::Colour (0xff333333));
    setColour (itemColour1, juce::Colours::white);
    setColour (itemColour2, juce::Colour (0x80ffffff));
    setColour (itemColour3, juce::Colour (0x33ffffff));
    setColour (textColour, juce::Colour (0xffffffff));

    setSize (500, 300);
}

FilterGraph::~FilterGraph()
{
    cancelPendingUpdate();

    if (filterData != nullptr)
        filterData->removeEventListener (this);

    filterData = nullptr;
    bands.clear();
}

//==============================================================================
void FilterGraph::setComplexDataUIBase (ComplexDataUIBase* newData)
{
    if (filterData != nullptr)
        filterData->removeEventListener (this);

    bands.clear();
    numFilters = 0;
    repaint();

    // An object of another type gives null here, just as a null argument does: the graph is then
    // left without source and bands.
    filterData = dynamic_cast<FilterDataObject*> (newData);

    if (filterData == nullptr)
    {
        ComplexDataEditorComponent::setComplexDataUIBase (nullptr);
        repaint();
        return;
    }

    numFilters = filterData->getNumFilters();
    const auto rate = filterData->getSampleRate();

    for (int j = 0; j < numFilters; ++j)
    {
        auto* band = bands.add (new FilterResponseData());

        // getMagnitude() divides by the rate, so a rate that is not positive leaves the band's own
        // value in place.
        if (rate > 0.0)
            band->sampleRate = rate;

        band->setCoefficients (filterData->getCoefficients (j));
    }

    // The editor base keeps the object as the one shown and registers the listener.
    ComplexDataEditorComponent::setComplexDataUIBase (filterData.get());

    // The curve of the new bands is built on the message loop, as after any band change.
    markPathDirty();
    repaint();
}

// Copies the source's records into the bands on a display event and ignores other events. The
// bands are recreated only when their number has changed. The enabled state is derived from each
// record here, which replaces whatever setBandEnabled() chose before.
void FilterGraph::onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var)
{
    if (type != ComplexDataUIUpdaterBase::EventType::DisplayIndex || filterData == nullptr)
        return;

    if (filterData->getNumFilters() != numFilters)
    {
        bands.clear();
        numFilters = 0;
        repaint();

        while (bands.size() < filterData->getNumFilters())
            bands.add (new FilterResponseData());

        numFilters = bands.size();
    }

    const auto rate = filterData->getSampleRate();

    // The source is asked for its count on each pass; the second bound keeps the index inside the
    // bands should the count have grown.
    for (int i = 0; i < filterData->getNumFilters() && i < bands.size(); ++i)
    {
        const auto r = filterData->getCoefficients (i);
        auto& band = *bands.getUnchecked (i);

        // A source that is off answers the empty record: all five coefficients +0.0.
        bool allPositiveZero = true;

        // -0.0f == 0.0f is true, so the sign is tested too: a set with a single -0.0 keeps its
        // band on.
        for (auto c : r.coefficients.coefficients)
            allPositiveZero = allPositiveZero && c == 0.0f && ! std::signbit (c);

        band.enabled = ! allPositiveZero;

        if (rate > 0.0)
            band.sampleRate = rate;

        band.setCoefficients (r);
    }

    markPathDirty();
}

void FilterGraph::markPathDirty()
{
    // Triggers that arrive before the message loop runs are merged, so a burst of band changes
    // costs one rebuild.
    pathDirty = true;
    triggerAsyncUpdate();
}

void FilterGraph::handleAsyncUpdate()
{
    if (pathDirty)
    {
        pathDirty = false;
        refreshFilterPath();
    }
}

//==============================================================================
void FilterGraph::addFilter()
{
    // Adding the band does not touch the path; its first setCoefficients() requests the rebuild
    // that takes it in.
    auto* band = bands.add (new FilterResponseData());

    // A set that compares unequal to every real one (its last value is not a number), so
    // that the band's first setCoefficients() always applies.
    band->currentCoefficients = juce::IIRCoefficients::makePeakFilter (band->sampleRate, 100.0, 1.0, 0.0f);
    numFilters = bands.size();
}

void FilterGraph::setCoefficients (int bandIndex, double sampleRate, const FilterDataObject::CoefficientData& record)
{
    // An index out of range, negative ones included, gives null and the call does nothing.
    auto* band = bands[bandIndex];

    if (band == nullptr)
        return;

    // Compared by bytes, not by value: 0.0 and -0.0 count as different, and identical not-a-number
    // values count as equal.
    if (std::memcmp (band->currentCoefficients.coefficients, record.coefficients.coefficients,
                     sizeof (record.coefficients.coefficients)) == 0)
        return;

    band->sampleRate = sampleRate;
    band->setCoefficients (record);
    markPathDirty();
}

void FilterGraph::removeAllBands()
{
    bands.clear();
    numFilters = 0;
    markPathDirty();
}

FilterDataObject::CoefficientData FilterGraph::getBandCoefficients (int bandIndex) const
{
    if (auto* band = bands[bandIndex])
        return band->data;

    return {};
}

// Rebuilds the curve before it returns, without the async update. An unknown band or an unchanged
// state does nothing.
void FilterGraph::setBandEnabled (int bandIndex, bool shouldBeEnabled)
{
    if (auto* band = bands[bandIndex]; band != nullptr && band->enabled != shouldBeEnabled)
    {
        band->enabled = shouldBeEnabled;
        refreshFilterPath();
        repaint();
    }
}

bool FilterGraph::isBandEnabled (int bandIndex) const
{
    auto* band = bands[bandIndex];
    return band != nullptr && band->enabled;
}

// Bypassing keeps the bands and their enabled states; the rebuild just draws the flat line in
// place of their curve.
void FilterGraph::setBypassed (bool shouldBeBypassed)
{
    if (bypassed != shouldBeBypassed)
    {
        bypassed = shouldBeBypassed;
        repaint();
        markPathDirty();
    }
}

//==============================================================================
float FilterGraph::freqToX (float frequency) const
{
    const float w = (float) getWidth();
    // Puts fMin at 2.5 and fMax at w - 2.5. In a graph 505 pixels wide, the geometric mean of the
    // two lies at 0.5 * 500 + 2.5 = 252.5.
    return std::log (frequency / fMin) / std::log (fMax / fMin) * (w - 5.0f) + 2.5f;
}

// The inverse of freqToX(). It does not clamp: an x in the outer 2.5 pixels gives a frequency
// slightly outside fMin to fMax, as the curve's column 0 does.
float FilterGraph::xToFreq (float x) const
{
    const float w = (float) getWidth();
    return fMin * std::pow (fMax / fMin, (x - 2.5f) / (w - 5.0f));
}

// Scales the axis so that gainRange falls on the top grid line of createGridPath(). With a height
// of 305 and five lines, that line is 152.5 - 50 - 2.5 = 100 pixels above the middle; a gainRange
// of 20 then gives 5 pixels per decibel.
float FilterGraph::pixelsPerDecibel() const
{
    const float h = (float) getHeight();
    return (h / 2.0f - (h - 5.0f) / (float) (numGridLines + 1) - 2.5f) / gainRange;
}

float FilterGraph::gainToY (float decibels) const
{
    // Y grows downwards, so a boost is subtracted: at 5 pixels per decibel and a height of 305,
    // +10 dB lies at 102.5.
    return (float) getHeight() / 2.0f - decibels * pixelsPerDecibel();
}

// The bands act in series, so their linear gains multiply; with no band enabled the result is 1,
// which is 0 dB. Bypass is not taken into account.
float FilterGraph::getMagnitudeAt (float frequency) const
{
    float gain = 1.0f;

    for (auto* band : bands)
        if (band->enabled)
            gain *= (float) band->getMagnitude ((double) frequency);

    return gain;
}

void FilterGraph::resized()
{
    refreshFilterPath();
    repaint();
}

// Appends the 0 dB shape without clearing, so the caller has to empty filterPath first. The filled
// shape reaches one pixel past the sides and the bottom, which keeps those parts of its outline
// out of view.
void FilterGraph::setFlatPath()
{
    const float w = (float) getWidth(), h = (float) getHeight(), m = pathMargin;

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
}

// Samples the product of the enabled bands once per pixel column and joins the points. The path
// type and minimalPath decide how the curve begins, which columns are left out and how the shape
// ends.
void FilterGraph::refreshFilterPath()
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    const float m = pathMargin;

    // Without a size there is nothing to sample: the old path stays until resized() calls again.
    if (w <= 0.0f || h <= 0.0f)
        return;

    filterPath.clear();

    if (numFilters == 0 || bypassed)
    {
        setFlatPath();
        repaint();
        return;
    }

    juce::Array<const FilterResponseData*> enabled;

    for (auto* band : bands)
        if (band->enabled)
            enabled.add (band);

    if (enabled.isEmpty())
    {
        setFlatPath();
        return;
    }

    // A first band that is silent at the bottom of the axis leaves no curve.
    if (enabled.getFirst()->getMagnitude ((double) fMin) == 0.0)
        return;

    // Two lone points that only widen the bounds.
    filterPath.startNewSubPath (-m, -m);
    filterPath.startNewSubPath (w + 2.0f * m, h + 2.0f * m);

    bool started = false;

    // The full curve starts m pixels left of the graph at the 0 dB level; the minimal one has no
    // start until the loop meets its first visible column.
    if (! minimalPath)
    {
        filterPath.startNewSubPath (-m, h / 2.0f);
        started = true;
    }

    const float s = pixelsPerDecibel();
    float firstX = -1.0f, lastX = 0.0f, lastY = 0.0f;

    for (int ix = 0; ix < (int) w; ++ix)
    {
        const auto x = (float) ix;
        const auto f = xToFreq (x);
        float gain = 1.0f;

        for (auto* band : enabled)
            gain *= (float) band->getMagnitude ((double) f);

        // A gain of 2 is about 6.02 dB and, at 5 pixels per decibel, lies 30.1 pixels above the
        // middle. A gain of 0 gives plus infinity, which is below the bottom edge.
        auto y = h / 2.0f - 20.0f * std::log10 (gain) * s;

        // A gain that is not a number is drawn as silence.
        if (std::isnan (y))
            y = std::numeric_limits<float>::infinity();

        // Has to come before the clamp, after which no y exceeds h. A stretch below the bottom
        // gets no points, so a straight line joins the visible columns on either side of it.
        if (minimalPath && y > h)
            continue;

        y = y < 0.0f ? 0.0f : (y > h ? h : y);

        if (started)
            filterPath.lineTo (x, y);
        else
            filterPath.startNewSubPath (x, y);

        started = true;

        // No column is negative, so -1 means that nothing is drawn yet and only the first drawn
        // column is stored. The minimal fill goes down to the bottom edge there.
        if (firstX < 0.0f)
            firstX = x;

        lastX = x;
        lastY = y;
    }

    if (pathType == StrokedPath)
    {
        if (! minimalPath)
        {
            // Leaves the graph at the height of the last column, then returns to the 0 dB level
            // beyond the right edge.
            filterPath.lineTo (w + m, lastY);
            filterPath.lineTo (w + m, h / 2.0f);
        }
    }
    else if (minimalPath)
    {
        // Also when every point lay below the bottom: the area then closes along the bottom
        // edge, where the curve lies.
        filterPath.lineTo (lastX, h + m);
        filterPath.lineTo (firstX, h + m);
        filterPath.closeSubPath();
    }
    else
    {
        // The path began at the same height on the left, so closing it runs along the 0 dB line:
        // the fill lies between that line and the curve, above it for boosts and below it for
        // cuts.
        filterPath.lineTo (w + m, h / 2.0f);
        filterPath.closeSubPath();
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
        // Spaces the lines evenly between 2.5 and h - 2.5. For a height of 305 and five lines they
        // lie at 52.5, 102.5, 152.5, 202.5 and 252.5; with an odd number the middle one marks 0
        // dB.
        const float y = (float) k * (h - 5.0f) / (float) (numGridLines + 1) + 2.5f;
        p.startNewSubPath (0.0f, y);
        p.lineTo (w, y);
    }

    // 30, 40 ... 90, 100, 200 ... 900, 1000 ...: whole steps of each decade, counted in
    // whole numbers so that no rounding of a logarithm skips or repeats a line.
    double decade = std::pow (10.0, std::floor (std::log10 ((double) fMin)));
    // With fMin at 20 the decade is 10 and k starts at 3, so the first line is 30 Hz: fMin itself,
    // the start of the axis, gets none.
    int k = (int) std::floor ((double) fMin / decade) + 1;

    // An axis that starts in the last step of a decade (90 Hz) goes on in the next one's.
    if (k >= 10)
    {
        k = 1;
        decade *= 10.0;
    }

    for (double f = k * decade; f < (double) fMax; f = k * decade)
    {
        const float x = freqToX ((float) f);
        p.startNewSubPath (x, 2.5f);
        p.lineTo (x, h - 2.5f);

        // After 9 steps the count goes on at 1 in the next decade, so 900 is followed by 1000 and
        // then 2000.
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
    if (bands.isEmpty())
        return;

    // The position has to be in this component's own coordinates, which xToFreq() expects.
    const auto position = e.getEventRelativeTo (this).getPosition();
    const float f = xToFreq ((float) position.x);
    float gain = 1.0f;

    // Every band, on or off.
    for (int i = 0; i < numFilters && i < bands.size(); ++i)
        gain *= (float) bands.getUnchecked (i)->getMagnitude ((double) f);

    // A gain of 0.5 at 1000 Hz reads "1000.0Hz, -6.0dB".
    setTooltip (juce::String (f, 1) + "Hz, " + juce::String (20.0f * std::log10 (gain), 1) + "dB");
}

void FilterGraph::paint (juce::Graphics& g)
{
    LookAndFeelMethods defaults;
    auto& m = findMethods<LookAndFeelMethods> (defaults);
    m.drawFilterBackground (g, *this);

    if (showLines)
    {
        // Built again on every paint, so the grid follows the size and the number of lines without
        // a dirty flag.
        gridPath = createGridPath();
        m.drawFilterGridLines (g, *this, gridPath);
    }

    m.drawFilterPath (g, *this, filterPath);
}

void FilterGraph::LookAndFeelMethods::drawFilterBackground (juce::Graphics& g, FilterGraph& graph)
{
    if (graph.useFlatDesign)
    {
        g.fillAll (graph.findColour (bgColour));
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
        g.setColour (graph.findColour (itemColour2));
        g.fillPath (p);
        g.setColour (graph.findColour (itemColour1));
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
    juce::Rectangle<int> area (4, 4, juce::jmax (0, w < 300 ? w - 8 : 292), juce::jmax (0, h - 8));

    g.setColour (colour);
    g.setFont (StaticTypefaces::getRegularFont (13.0f));
    // Both labels are cut from one area, limited to the height that is left. In a graph 20 pixels
    // high the area has 12: the upper label takes them all and the lower one gets an empty strip.
    g.drawText (label, area.removeFromTop (juce::jmin (18, area.getHeight())), juce::Justification::left, false);
    g.drawText ("-" + label, area.removeFromBottom (juce::jmin (18, area.getHeight())), juce::Justification::left, false);
    g.strokePath (p, juce::PathStrokeType (0.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

} // namespace kobu
