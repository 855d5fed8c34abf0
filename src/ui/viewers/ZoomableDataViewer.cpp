/*
 * Turns float series into a zoomable plot with legend, ruler and hover read-out. setData() copies
 * the samples and rebuilds the shared ranges; the base class holds the zoom as a window of
 * fractions, which getVisibleSampleRange() scales to sample positions for both painting and hit
 * testing. Mouse moves store the nearest point in hover, which paint() circles and the tooltip
 * methods read. Menu results change graph visibility or the number formats and then repaint.
 * Painting and hit testing compute the plot's edges separately, so their pixel constants have to
 * stay in step.
 */
#include "ui/viewers/ZoomableDataViewer.h"

#include "identifiers/StaticTypefaces.h"

#include <cmath>

namespace kobu
{

namespace
{
    const juce::Colour dataViewerBackground (0xff1d1d1d);

    // The embedded faces themselves, whatever the look-and-feel or the system would give
    // for their names: the monospaced face of "Menlo" for the legend and the range, Lato
    // Regular for the ruler.
    juce::Font dataViewerMonoFont()
    {
        if (auto face = StaticTypefaces::findByFamilyName ("Menlo", false))
            return juce::Font (face).withHeight (14.0f);

        return juce::Font ("Menlo", 14.0f, juce::Font::plain);
    }

    juce::Font dataViewerRulerFont()     { return StaticTypefaces::getRegularFont (13.0f); }

    // The plot's regions in component pixels.
    struct DataViewerLayout
    {
        // Bounds of 500 x 300 give an area of 480 x 280 at (10, 10), a header from y 10 to 34,
        // labels from 34 to 52 and a plot from 52 to 290. The body spans labels and plot together.
        // Each strip is capped by the height left, so small bounds yield empty regions.
        // getHoverInfo() and the selection in paint() repeat the sum 24 + 18 as 42.
        explicit DataViewerLayout (juce::Rectangle<int> bounds)
        {
            area = bounds.reduced (10);
            area.setSize (juce::jmax (bounds.getWidth() - 20, 0), juce::jmax (bounds.getHeight() - 20, 0));
            auto rest = area;
            header = rest.removeFromTop (juce::jmin (rest.getHeight(), 24));
            body = rest;
            labels = rest.removeFromTop (juce::jmin (rest.getHeight(), 18));
            plot = rest;
        }

        juce::Rectangle<int> area, header, body, labels, plot;
    };

    // Maps a value to a pixel row, with the range's end at the top because y grows downwards. For
    // 0.5 in -1 to 1 with height 200 and top 52, n is 0.75 and the result is 102. Values outside
    // the range stick to the edges. The range must not be empty, as its length is the divisor.
    float dataViewerY (float v, juce::Range<float> r, float height, float top)
    {
        const auto n = juce::jlimit (0.0f, 1.0f, (v - r.getStart()) / (r.getEnd() - r.getStart()));
        return (1.0f - n) * height + top;
    }
}

//==============================================================================
ZoomableDataViewer::ZoomableDataViewer()
{
    initialiseContent (*this);
}

ZoomableDataViewer::~ZoomableDataViewer()
{
    graphs.clear();
}

// A null pointer or a negative count is treated as zero samples. A description without "index"
// reads as index 0 and so addresses that graph.
void ZoomableDataViewer::setData (const juce::var& description, const float* samples, int numSamples)
{
    const int index = (int) description["index"];
    const auto name = description["graph"].toString();
    numSamples = juce::jmax (0, samples != nullptr ? numSamples : 0);

    // Refills a graph in place. The Graph object itself survives, so its visible flag is kept and
    // a pointer to it in hover stays valid.
    auto fill = [&] (Graph& g)
    {
        g.name = name;
        // At least one element is allocated, even for an empty series.
        g.data.allocate ((size_t) juce::jmax (1, numSamples), true);

        // Values that are not finite are shown as 0: they would make the value range, and
        // every position computed from it, not a number.
        for (int i = 0; i < numSamples; ++i)
            g.data[i] = std::isfinite (samples[i]) ? samples[i] : 0.0f;

        g.numSamples = numSamples;
        const auto r = numSamples > 0 ? juce::FloatVectorOperations::findMinAndMax (g.data.get(), numSamples) : juce::Range<float>();
        g.valueRange = juce::NormalisableRange<float> (r.getStart(), r.getEnd());
    };

    bool found = false;

    for (auto* g : graphs)
    {
        if (g->index == index)
        {
            fill (*g);
            found = true;
        }
    }

    if (! found)
    {
        auto* g = graphs.add (new Graph());
        g->index = index;
        fill (*g);
    }

    // The ranges are rebuilt from all graphs, since the refilled one may have shrunk. The union
    // starts from 0 to 0, so zero is part of the Y range: samples between 0.2 and 0.8 give 0 to
    // 0.8. The longest graph sets the X range.
    yRange = {};
    xRange = {};
    maxNumSamples = 0;

    for (auto* g : graphs)
    {
        yRange = yRange.getUnionWith ({ g->valueRange.start, g->valueRange.end });
        maxNumSamples = juce::jmax (maxNumSamples, (juce::uint64) g->numSamples);
    }

    xRange = { 0.0f, (float) maxNumSamples };
    totalLength = getNumXValues();
    resized();

    if (getWidth() != 0)
        showEverything();
}

void ZoomableDataViewer::showEverything()
{
    resetZoom();
}

juce::String ZoomableDataViewer::getTextForXValue (float x) const
{
    return juce::String (juce::roundToInt (x));
}

//==============================================================================
juce::String ZoomableDataViewer::formatY (int domain, float v, juce::Range<float> r)
{
    // The value's place within the range, clamped to its ends: 0.5 over 0 to 2 gives "25.0%".
    if (domain == yRelative)
        return juce::String (juce::jlimit (0.0f, 1.0f, (v - r.getStart()) / (r.getEnd() - r.getStart())) * 100.0f, 1) + "%";

    if (domain == yDecibel)
    {
        // Zero is handled apart because its logarithm is minus infinity; the floor is -100 dB. The
        // sign is dropped, so 0.5 and -0.5 both give "-6.0dB".
        const auto db = v == 0.0f ? -100.0f : juce::jmax (20.0f * std::log10 (std::abs (v)), -100.0f);
        return juce::String (db, 1) + "dB";
    }

    return juce::String ((double) v);
}

juce::String ZoomableDataViewer::formatX (int domain, float x, juce::Range<float> r)
{
    // Position 250 in a range of 0 to 1000 gives "25.0%".
    if (domain == xRelative)
        return juce::String (x / (r.getEnd() - r.getStart()) * 100.0f, 1) + "%";

    if (domain == xTime)
        return juce::String ((double) (x * 1000.0f / (r.getEnd() - r.getStart()))) + "ms";

    return juce::String (x, 1);
}

// Only the hue comes from the name, because saturation, brightness and alpha are overwritten. "A"
// hashes to 65, which lands in the blue channel and gives a blue; "AB" hashes to 65 * 101 + 66 =
// 6631. Overflow just wraps, and equal names share a colour.
juce::Colour ZoomableDataViewer::getGraphColour (const juce::String& name)
{
    juce::uint64 hash = 0;

    for (auto t = name.getCharPointer(); ! t.isEmpty();)
        hash = hash * 101 + (juce::uint64) t.getAndAdvance();

    return juce::Colour ((juce::uint32) hash).withSaturation (0.5f).withBrightness (0.7f).withAlpha (1.0f);
}

// Scales the base class's window of fractions to samples: 0.25 to 0.5 of 1000 samples is 250 to
// 500. The end is exclusive and never falls below the start.
juce::Range<double> ZoomableDataViewer::getVisibleSampleRange() const
{
    const auto window = getVisibleRange();
    const auto s = totalLength * window.getStart();
    return { s, juce::jmax (totalLength * window.getEnd(), s) };
}

//==============================================================================
ZoomableDataViewer::HoverInfo ZoomableDataViewer::getHoverInfo (juce::Point<float> m) const
{
    // The same regions as in DataViewerLayout: a border of 10 pixels, then T pixels of header and
    // ruler above the plot.
    const auto W = juce::jmax (getWidth() - 20, 0);
    const auto H = juce::jmax (getHeight() - 20, 0);
    const auto T = juce::jmin (H, 42);

    if (m.x < 10.0f || m.x >= (float) (W + 10) || m.y < (float) (T + 10) || m.y >= (float) (H + 10))
        return {};

    const auto visible = getVisibleSampleRange();

    if (visible.isEmpty() || graphs.isEmpty() || W == 0)
        return {};

    // The end is exclusive, so the last visible index is one less. With 101 samples visible from 0
    // on a width of 400, a mouse at x 111 gives 25.25, so k is 25 and snappedX is 110. When less
    // than one sample is visible, s equals e and the point sits at the left edge.
    const auto e = visible.getEnd() - 1.0;
    const auto s = juce::jmin (e, visible.getStart());
    const auto k = juce::roundToInt (s + juce::jlimit (0.0, 1.0, ((double) m.x - 10.0) / W) * (e - s));
    const auto snappedX = (e > s ? juce::roundToInt (W * juce::jlimit (0.0, 1.0, (k - s) / (e - s))) : 0) + 10;

    HoverInfo best;
    int bestDistance = std::numeric_limits<int>::max();

    for (auto* g : graphs)
    {
        // Graphs may differ in length; those that end before this index have no point here.
        if (k < 0 || k >= g->numSamples)
            continue;

        const auto value = g->data[k];
        const auto y = juce::roundToInt (dataViewerY (value, yRange, (float) (H - T), 0.0f)) + T + 10;
        const auto distance = (int) m.getDistanceFrom ({ (float) snappedX, (float) y });

        // The strict comparison lets the earlier graph win a tie.
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = { g, k, value, { snappedX, y } };
        }
    }

    // The distance was cut to a whole number, so 29.9 still counts and 30 does not. Without a
    // candidate, bestDistance is still the maximum and the result is empty.
    return bestDistance < 30 ? best : HoverInfo();
}

juce::String ZoomableDataViewer::getTooltip()
{
    if (hover.graph == nullptr)
        return {};

    return hover.graph->name + "[" + juce::String (hover.sampleIndex) + "] = " + formatY (yDomain, hover.value, yRange);
}

void ZoomableDataViewer::getTooltipPosition (juce::Point<int> referencePoint, juce::Rectangle<int>& tooltipArea)
{
    if (hover.graph == nullptr)
        return;

    tooltipArea.setPosition (referencePoint.x + hover.position.x - tooltipArea.getWidth() / 2,
                             referencePoint.y + hover.position.y - tooltipArea.getHeight() / 2 + 30);
}

//==============================================================================
void ZoomableDataViewer::paint (juce::Graphics& g)
{
    // The value positions below divide by the length of this range.
    if (yRange.isEmpty())
        return;

    DataViewerLayout l (getLocalBounds());
    g.fillAll (dataViewerBackground);

    const auto visible = getVisibleSampleRange();
    const auto s = visible.getStart(), e = visible.getEnd();
    const auto W = (double) l.area.getWidth();

    // The ruler.
    if (! getVisibleRange().isEmpty() && e - s > 1.0)
    {
        const auto n = juce::roundToInt (e - s);
        // Pixels per sample. n samples have n - 1 gaps, so the first and last sit on the plot's
        // edges: 101 samples on 400 pixels are 4 pixels apart. The check for more than one visible
        // sample keeps the divisor positive.
        const auto p = (double) juce::roundToInt (W) / ((e - s) - 1.0);
        double step = 1.0;

        // The step grows by powers of ten until marks are at least 50 pixels apart: 5 pixels per
        // sample gives step 10, and 2 gives step 100.
        if (p < 50.0)
            for (step = 10.0; p * step < 50.0; step *= 10.0) {}

        // Shifts the marks back to multiples of the step, so they move with the samples when
        // scrolling. With s at 130 and step 100, the first mark is sample 100, left of the plot.
        // The loop runs one step past n to make up for that shift.
        const auto o = std::fmod (s, step);
        g.setFont (dataViewerRulerFont());
        g.setColour (juce::Colours::white.withAlpha (0.3f));

        for (double i = 0.0; i < n + step; i += step)
        {
            const auto x = p * i + (10.0 - p * o);
            g.drawText (getTextForXValue ((float) (i + s - o)), juce::Rectangle<float> ((float) x + 5.0f, (float) l.body.getY(), 100.0f, 18.0f),
                        juce::Justification::centredLeft, true);

            if (l.body.getHeight() > 0)
                g.fillRect ((int) x, l.body.getY(), 1, l.area.getBottom() - l.body.getY());
        }
    }

    // The drag-zoom selection.
    if (isDragZooming())
    {
        const auto H = l.area.getHeight();
        const auto r = getDragZoomRange();
        const auto T = juce::jmin (H, 42) + 10;
        const auto B = H - juce::jmin (H, 42);
        const juce::Rectangle<int> selection (r.getStart(), T, r.getLength(), B);
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.fillRect (selection);
        g.setColour (juce::Colours::white.withAlpha (0.9f));
        g.drawVerticalLine (r.getStart(), (float) T, (float) (H + 10));
        g.drawVerticalLine (r.getEnd(), (float) T, (float) (H + 10));

        // Converts the selected pixels to a number of samples: 100 of 400 pixels at zoom 2 over
        // 1000 samples reads 125.
        if (getWidth() > 0)
            g.drawText (getTextForXValue ((float) ((double) r.getLength() / getWidth() * (totalLength / getZoomFactor()))),
                        selection, juce::Justification::centred, true);
    }

    auto header = l.header;
    const auto plot = l.plot.toFloat();

    for (auto* graph : graphs)
    {
        g.setFont (dataViewerMonoFont());
        // The font must be set before the name is measured, since the ruler uses another one.
        // Cells are cut from the left of the header, and what remains after the loop holds the
        // range text. The extra 40 pixels cover the swatch (24), the gap (5) and some spare room.
        auto cell = header.removeFromLeft (juce::jmin (g.getCurrentFont().getStringWidth (graph->name) + 40, header.getWidth()));
        const auto colour = getGraphColour (graph->name);
        g.setColour (colour);

        if (e - s > 1.0 && graph->visible && plot.getWidth() > 0.0f)
        {
            const auto p = (float) (plot.getWidth() / ((e - s) - 1.0));
            const auto yOf = [&] (float v) { return dataViewerY (v, yRange, plot.getHeight(), plot.getY()); };

            if (p >= 0.25f)
            {
                juce::Path path;
                juce::RectangleList<float> points;
                // The sample at e lies just right of the plot, where the clip region hides it.
                // Zoomed out fully, e equals the longest length, so the cap also prevents reading
                // past the data.
                const auto last = juce::jmin ((juce::int64) e, graph->numSamples - 1);

                {
                    // The clip is for the path alone. It ends with this block, so the point
                    // markers at the plot's edges are drawn whole.
                    juce::Graphics::ScopedSaveState ss (g);
                    g.reduceClipRegion (plot.toNearestInt());

                    for (auto i = (juce::int64) s; i <= last; ++i)
                    {
                        const juce::Point<float> pt (plot.getX() + (float) ((double) i - s) * p, yOf (graph->data[i]));

                        if (path.isEmpty())
                            path.startNewSubPath (pt);
                        else
                            path.lineTo (pt);

                        if (e - s < 20.0)
                            points.add (juce::Rectangle<float> (6.0f, 6.0f).withCentre (pt));
                    }

                    g.strokePath (path, juce::PathStrokeType (1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
                }

                g.fillRectList (points);
            }
            else
            {
                juce::RectangleList<float> bars;
                const auto samplesPerPixel = 1.0 / p;
                // One sample more than the column covers, so neighbouring columns share a sample
                // and their bars meet. At 0.1 pixels per sample a column steps by 10 and reads 11.
                const auto count = juce::roundToInt (samplesPerPixel + 1.0);
                double position = s;

                for (int x = (int) plot.getX(); x < (int) (plot.getX() + plot.getWidth()); ++x, position += samplesPerPixel)
                {
                    const auto first = (juce::int64) position;
                    const auto num = (int) juce::jmin ((juce::int64) count, graph->numSamples - first);

                    // This graph ends before the column, and so before the ones to its right.
                    if (num <= 0)
                        break;

                    const auto r = juce::FloatVectorOperations::findMinAndMax (graph->data + first, num);
                    const auto top = yOf (r.getEnd()), bottom = yOf (r.getStart());

                    if (bottom - top > 0.0f)
                        bars.add ((float) x - 0.25f, top, 1.5f, bottom - top);
                }

                g.fillRectList (bars);
            }
        }

        // The legend.
        const auto side = juce::jmin (cell.getWidth(), l.header.getHeight());
        auto swatchArea = cell.removeFromLeft (side).reduced (2).toFloat();
        g.setColour (colour);

        // A filled swatch marks a shown graph, an outlined one a hidden graph.
        if (graph->visible)
            g.fillRoundedRectangle (swatchArea, 4.0f);
        else
            g.drawRoundedRectangle (swatchArea, 4.0f, 2.0f);

        cell.removeFromLeft (juce::jmin (cell.getWidth(), 5));
        g.setColour (juce::Colours::white.withAlpha (graph->visible ? 0.7f : 0.4f));
        g.drawText (graph->name, cell, juce::Justification::centredLeft, true);
    }

    g.setFont (dataViewerMonoFont());
    g.drawText ("X: [" + formatX (xDomain, (float) s, xRange) + " - " + formatX (xDomain, (float) e, xRange) + "]"
                + "Y: [" + formatY (yDomain, yRange.getStart(), yRange) + " - " + formatY (yDomain, yRange.getEnd(), yRange) + "]",
                header, juce::Justification::centredRight, true);

    if (hover.graph != nullptr)
    {
        g.setColour (getGraphColour (hover.graph->name));
        g.drawEllipse (juce::Rectangle<int> (hover.position.x - 7, hover.position.y - 7, 14, 14).toFloat(), 3.0f);
    }
}

void ZoomableDataViewer::resized()
{
    auto b = getLocalBounds();
    b.removeFromTop (24);
    getScrollBar().setBounds (b.removeFromBottom (14));

    // getVisibleSampleRange() reads this stored length, so it has to follow the data.
    totalLength = getNumXValues();

    if (totalLength > 0.0)
        repaint();
}

//==============================================================================
juce::PopupMenu ZoomableDataViewer::createMenu()
{
    juce::PopupMenu m;
    m.setLookAndFeel (&menuLookAndFeel);
    m.addSectionHeader ("Toggle graphs");

    // Item ids encode the action: 10 and up for the X domain, 20 and up for the Y domain, 30 plus
    // the index for graphs. The graphs come last because their number is open. handleMenuResult()
    // decodes the same bases.
    for (int i = 0; i < graphs.size(); ++i)
        m.addItem (30 + i, graphs[i]->name, true, graphs[i]->visible);

    m.addSectionHeader ("Select X Domain");
    m.addItem (10, "Absolute", true, xDomain == 0);
    m.addItem (11, "Relative", true, xDomain == 1);
    m.addItem (12, "Time", true, xDomain == 2);
    m.addSectionHeader ("Select Y Domain");
    m.addItem (20, "Absolute", true, yDomain == 0);
    m.addItem (21, "Relative", true, yDomain == 1);
    m.addItem (22, "Decibel", true, yDomain == 2);
    return m;
}

// Tests the highest base first, so 31 toggles the second graph and 22 selects decibels. A
// dismissed menu answers 0, which changes nothing. An index without a graph yields null from the
// array and is ignored.
void ZoomableDataViewer::handleMenuResult (int r)
{
    if (r >= 30)
    {
        if (auto* g = graphs[r - 30])
            g->visible = ! g->visible;
    }
    else if (r >= 20)
        yDomain = r - 20;
    else if (r >= 10)
        xDomain = r - 10;

    repaint();
}

//==============================================================================
void ZoomableDataViewer::mouseMagnify (const juce::MouseEvent& e, float f)
{
    if (getWidth() == 0)
        return;

    const auto z = getZoomFactor();
    const auto newZoom = juce::jlimit (1.0, maxZoomFactor, z * f);
    // Moves the start so that the sample under the mouse stays there. From zoom 1 with factor 2
    // and the mouse in the middle, the start becomes 0.25 and the window 0.25 to 0.75. The clamp
    // below keeps the window inside 0 to 1.
    const auto start = getVisibleRange().getStart() + (1.0 / z - 1.0 / (z * f)) * (e.position.x / getWidth());
    const auto clamped = juce::jlimit (0.0, juce::jmax (0.0, 1.0 - 1.0 / newZoom), start);
    setZoomFactor (newZoom);
    setVisibleRange ({ clamped, clamped + 1.0 / newZoom });
}

void ZoomableDataViewer::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
    {
        // Plug-in hosts allow no modal loops: the menu answers asynchronously.
        juce::Component::SafePointer<ZoomableDataViewer> safe (this);
        // The viewer may be deleted while the menu is open; the SafePointer is then null and the
        // answer is dropped.
        createMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                                    [safe] (int r) { if (safe != nullptr) safe->handleMenuResult (r); });
        return;
    }

    handleMouseEvent (e, 0);
}

void ZoomableDataViewer::mouseDrag (const juce::MouseEvent& e)          { handleMouseEvent (e, 2); }
// A right press opened the menu and was not passed on as a mouse-down, so its release is not
// passed on either.
void ZoomableDataViewer::mouseUp (const juce::MouseEvent& e)            { if (! e.mods.isRightButtonDown()) handleMouseEvent (e, 1); }

void ZoomableDataViewer::mouseDoubleClick (const juce::MouseEvent& e)
{
    AbstractZoomableView::updateMouseCursor (e.mods);
    showEverything();
}

void ZoomableDataViewer::mouseMove (const juce::MouseEvent& e)
{
    AbstractZoomableView::updateMouseCursor (e.mods);
    // The hover point is stored in pixels and worked out here, before the repaint that draws its
    // circle.
    hover = getHoverInfo (e.position);
    repaint();
}

void ZoomableDataViewer::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    handleMouseWheel (e.position.x, e.mods, wheel.deltaY);
}

} // namespace kobu
