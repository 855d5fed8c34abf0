#include "complexdata/ui/KobuAudioThumbnail.h"

#include "complexdata/SpectrumImageDrawing.h"
#include "identifiers/StaticTypefaces.h"

#include <cmath>

/*  The painting of a thumbnail, and the default look of its look-and-feel methods. */

namespace kobu
{

namespace thumbnailPainting
{
    /** An alpha byte scaled by a factor, rounded to the nearest (halves to even), at most 255. */
    juce::uint8 scaled (juce::uint8 alpha, float factor)
    {
        return (juce::uint8) juce::jlimit (0, 255, (int) std::nearbyint ((float) alpha * factor));
    }

    /** The alpha of a drawing: the colour's scaled by the factor, then by 0.3 outside a
        highlighted range.
    */
    juce::Colour withDrawingAlpha (juce::Colour c, float factor, bool enabled)
    {
        const auto a = scaled (c.getAlpha(), factor);
        return c.withAlpha (enabled ? a : scaled (a, 0.3f));
    }

    /** A float alpha as a byte: 0 at or below 0, 255 at or above 1. */
    juce::uint8 toAlphaByte (float x)
    {
        return x <= 0.0f ? (juce::uint8) 0 : x >= 1.0f ? (juce::uint8) 255 : (juce::uint8) std::nearbyint (x * 255.0f);
    }
} // namespace thumbnailPainting

//==============================================================================
juce::Path KobuAudioThumbnail::createCurvePath (int channel, juce::Rectangle<int> lane, juce::RectangleList<int>* bars) const
{
    const juce::ScopedLock sl (lock);
    juce::Path p;
    const auto& curve = result.curve;
    const int n = curve.getNumSamples();

    if (n == 0 || curve.getNumChannels() == 0 || lane.getWidth() <= 0)
        return p;

    // The part of the thumbnail a viewport shows, else all of it.
    float vx = 0.0f, vw = (float) getWidth();

    if (juce::Rectangle<int> visible; getVisibleArea (visible))
    {
        vx = (float) visible.getX();
        vw = (float) visible.getWidth();
    }

    const double f0 = (double) vx / (double) lane.getWidth();
    const double f1 = (double) (vx + vw) / (double) lane.getWidth();
    const int start = juce::jlimit (0, n - 1, (int) std::nearbyint (f0 * n));
    const int end = juce::jlimit (0, n - 1, (int) std::nearbyint (juce::jmax (f0, f1) * n));
    const int count = end - start;

    const auto* data = curve.getReadPointer (juce::jmin (channel, curve.getNumChannels() - 1));
    const float gain = options.displayGain;
    const auto u = [data, gain] (int i)
    {
        const float x = juce::jlimit (-1.0f, 1.0f, data[i] * gain);
        return std::isnormal (x) ? x : 0.0f;
    };

    if (result.curveBars && bars != nullptr)
    {
        bars->clear();

        if (count <= 0)
            return p;

        const float xs = vw / (float) count;
        const int cy = lane.getY() + lane.getHeight() / 2;
        const int barWidth = (int) std::nearbyint (1.5f * xs);

        for (int i = 0; i < count; ++i)
        {
            const float h = std::abs (u (start + i)) * (float) lane.getHeight();

            if (barWidth > 0 && (int) h > 0)
                bars->add ({ (int) ((float) i * xs + vx), (int) ((float) cy - h * 0.5f), barWidth, (int) h });
        }

        return p;
    }

    // A single value has no width to draw.
    if (count <= 0)
        return p;

    p.startNewSubPath ((float) start, -1.0f);
    p.startNewSubPath ((float) end, 1.0f);
    p.startNewSubPath ((float) start, -u (start));

    for (int i = start + 1; i < end; ++i)
        p.lineTo ((float) i, -u (i));

    const auto bounds = p.getBounds();
    const juce::Rectangle<float> target (vx, (float) lane.getY(), vw, (float) lane.getHeight());

    if (bounds.getWidth() > 0.0f && bounds.getHeight() > 0.0f && ! target.isEmpty())
        p.applyTransform (juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit).getTransformToFit (bounds, target));

    return p;
}

bool KobuAudioThumbnail::getVisibleArea (juce::Rectangle<int>& visible) const
{
    if (auto* viewport = findParentComponentOfClass<juce::Viewport>())
        if (auto* viewed = viewport->getViewedComponent())
        {
            visible = getLocalArea (viewed, viewport->getViewArea()).getIntersection (getLocalBounds());
            return true;
        }

    return false;
}

void KobuAudioThumbnail::drawSection (juce::Graphics& g, bool enabled)
{
    auto* m = getMethods();

    if (m == nullptr)
        return;

    const auto area = getLocalBounds();
    const bool curveMode = options.displayMode == ViewCurve;

    // Without samples the one lane still gets its background (and guide lines).
    const int numLanes = juce::jmax (1, result.numChannels);

    for (int ch = 0; ch < numLanes; ++ch)
    {
        const auto lane = getLaneBounds (area, numLanes, ch);
        m->drawThumbnailBackground (g, *this, enabled, lane);

        // The right lane at the waveform's opacity (a method that sets its colour replaces it).
        if (ch > 0)
            g.setOpacity (waveformAlpha);

        if (curveMode)
        {
            juce::RectangleList<int> bars;
            const auto p = createCurvePath (ch, lane, &bars);

            if (! p.isEmpty())
                m->drawThumbnailPath (g, *this, enabled, p);
            else if (! bars.isEmpty())
                m->drawThumbnailRectList (g, *this, enabled, bars);
        }
        else if (! result.waveforms[ch].isEmpty())
        {
            // An outline of lone bounds points (no samples) has nothing to draw.
            m->drawThumbnailPath (g, *this, enabled, result.waveforms[ch]);
        }
    }
}

void KobuAudioThumbnail::paint (juce::Graphics& g)
{
    const juce::ScopedLock sl (lock);

    if (isClear)
        return;

    const int w = getWidth(), h = getHeight();

    // The spectrogram at its opacity; inside a viewport only the frames it shows. Switched
    // off (at 0) or not computed, nothing of it is drawn.
    const auto spectrumOpacity = thumbnailPainting::toAlphaByte (spectrumAlpha);
    g.setColour (juce::Colours::black.withAlpha (spectrumOpacity));

    if (spectrumOpacity > 0 && result.spectrum.isValid())
    {
        const juce::Graphics::ScopedSaveState save (g);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

        if (juce::Rectangle<int> view; getVisibleArea (view))
        {
            const auto& image = result.spectrum;
            const int rows = image.getHeight();
            const int y0 = (int) std::nearbyint ((double) view.getX() / (double) juce::jmax (1, w) * rows);
            const int y1 = juce::jmax (y0, (int) std::nearbyint ((double) view.getRight() / (double) juce::jmax (1, w) * rows));
            drawSpectrumImage (g, image.getClippedImage ({ 0, y0, image.getWidth(), y1 - y0 }),
                               { view.getX(), view.getY(), view.getWidth(), juce::jmax (0, h) });
        }
        else
        {
            drawSpectrumImage (g, result.spectrum, { 0, 0, w, h });
        }
    }

    if (leftBound > 0 || rightBound > 0)
    {
        const int l = juce::jlimit (0, w, leftBound);
        const int r = juce::jlimit (0, w - l, rightBound);

        {
            juce::Graphics::ScopedSaveState save (g);
            g.excludeClipRegion ({ 0, 0, l, h });
            g.excludeClipRegion ({ w - r, 0, r, h });
            drawSection (g, true);
        }

        juce::Graphics::ScopedSaveState save (g);
        g.excludeClipRegion ({ l, 0, w - l - r, h });
        drawSection (g, false);
        return;
    }

    drawSection (g, true);
}

void KobuAudioThumbnail::drawSpectrumImage (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area)
{
    kobu::drawSpectrumImage (g, image, area, juce::Graphics::highResamplingQuality);
}


void KobuAudioThumbnail::LookAndFeelMethods::drawThumbnailRectList (juce::Graphics& g, KobuAudioThumbnail& th, bool areaIsEnabled,
                                                                     const juce::RectangleList<int>& bars)
{
    const auto id = th.getRenderOptions().displayMode == ViewCurve ? textColour : itemColour;
    const auto c = thumbnailPainting::withDrawingAlpha (th.findColour (id), th.waveformAlpha * th.waveformAlpha, areaIsEnabled);

    if (c.getAlpha() == 0)
        return;

    g.setColour (c);
    g.fillRectList (bars);
}

void KobuAudioThumbnail::LookAndFeelMethods::drawThumbnailBackground (juce::Graphics& g, KobuAudioThumbnail& th, bool areaIsEnabled,
                                                                       juce::Rectangle<int> lane)
{
    // Outside a highlighted range everything is drawn at 0.3 of its alpha.
    const auto c = thumbnailPainting::withDrawingAlpha (th.findColour (bgColour), 1.0f, areaIsEnabled);

    if (c.getAlpha() != 0)
    {
        g.setColour (c);
        g.fillRect (lane);
    }

    // Guide lines at a quarter and three quarters of the lane, faint in the item colour.
    if (th.getRenderOptions().drawHorizontalLines && th.getWidth() > 0)
    {
        const auto a = thumbnailPainting::toAlphaByte (th.waveformAlpha * th.waveformAlpha * 0.15f);
        g.setColour (th.findColour (itemColour).withAlpha (a));
        g.fillRect (0, lane.getY() + lane.getHeight() / 4, th.getWidth(), 1);
        g.fillRect (0, lane.getY() + (3 * lane.getHeight()) / 4, th.getWidth(), 1);
    }
}

void KobuAudioThumbnail::LookAndFeelMethods::drawThumbnailRange (juce::Graphics& g, KobuAudioThumbnail& th, juce::Rectangle<float> area,
                                                                  int, juce::Colour rangeColour, bool rangeEnabled)
{
    // The outline one physical pixel wide, its edges on the physical pixel grid: the area goes
    // from the component it is drawn in (a sample area, not the thumbnail: under a zoom the two
    // start at different fractions of a pixel) into the top-level component's coordinates,
    // through every zoom on the way, is rounded there to that component's physical pixels
    // (what the graphics scale beyond the zooms: a display's or a snapshot's scale) and comes back.
    const auto scale = juce::jmax (0.01f, g.getInternalContext().getPhysicalPixelScaleFactor());
    auto& painter = th.getRangePainter();
    auto* top = painter.getTopLevelComponent();
    const auto zoom = top->getLocalArea (&painter, juce::Rectangle<float> (1.0f, 1.0f)).getWidth();
    const auto topScale = zoom > 0.0f ? scale / zoom : 1.0f;
    const auto snap = [topScale] (float v) { return std::nearbyint (v * topScale) / topScale; };
    const auto inTop = top->getLocalArea (&painter, area);
    const auto snapped = juce::Rectangle<float>::leftTopRightBottom (snap (inTop.getX()), snap (inTop.getY()),
                                                                     snap (inTop.getRight()), snap (inTop.getBottom()));
    const auto outline = painter.getLocalArea (top, snapped);

    // The fill covers what the outline encloses. The clip of a zoomed area is rounded outwards
    // to whole pixels, so filling all of it would reach a column past the outline's side.
    g.setColour (rangeColour.withAlpha ((juce::uint8) (rangeEnabled ? 0x1a : 0x05)));
    g.fillRect (outline);

    g.setColour (rangeColour.withAlpha ((juce::uint8) 0x4c));
    g.drawRect (outline, 1.0f / scale);
}

void KobuAudioThumbnail::LookAndFeelMethods::drawThumbnailRuler (juce::Graphics& g, KobuAudioThumbnail& th, int xPosition)
{
    const auto h = (float) th.getHeight();
    g.setColour (juce::Colour (0xffd3d3d3).withAlpha ((juce::uint8) 0x0d));
    g.fillRect ((float) xPosition, 0.0f, xPosition == 0 ? 5.0f : 10.0f, h);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x99));
    g.drawLine ((float) xPosition, 0.0f, (float) xPosition, h, 0.5f);
}

void KobuAudioThumbnail::LookAndFeelMethods::drawThumbnailText (juce::Graphics& g, KobuAudioThumbnail&, const juce::String& text,
                                                                 juce::Rectangle<float> area)
{
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x80));
    g.fillRect (area);

    // The text in the outline's colour.
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x80));
    g.drawRect (area, 1.0f);
    g.setFont (StaticTypefaces::getDefaultFont (14.0f));
    g.drawText (text, area, juce::Justification::centred, true);
}

KobuAudioThumbnail::RenderOptions KobuAudioThumbnail::LookAndFeelMethods::getThumbnailRenderOptions (KobuAudioThumbnail&, const RenderOptions& current)
{
    return current;
}

void KobuAudioThumbnail::LookAndFeelMethods::drawThumbnailPath (juce::Graphics& g, KobuAudioThumbnail& th, bool enabled, const juce::Path& p)
{
    const float k = th.waveformAlpha * th.waveformAlpha;
    const auto fill = thumbnailPainting::withDrawingAlpha (th.findColour (itemColour), k, enabled);
    const auto line = thumbnailPainting::withDrawingAlpha (th.findColour (textColour), k, enabled);

    if (fill.getAlpha() != 0 && ! g.getClipBounds().isEmpty() && ! p.isEmpty())
    {
        g.setColour (fill);
        g.fillPath (p);
    }

    if (line.getAlpha() != 0)
    {
        g.setColour (line);
        g.strokePath (p, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
}

} // namespace kobu
