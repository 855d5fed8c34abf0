/*
 * Draws a wavetable as a sheared stack of waveforms and marks the table at the current position. A
 * timer polls displayFunction: a new sound makes rebuildPaths() turn the tables into paths and
 * boxes, while a new position only causes a repaint. paint() draws the stack from back to front,
 * or a prerendered image of it, and then the current table with its glowing neighbours on top. The
 * drawing goes through LookAndFeelMethods, which reads flags on the component to learn which pass
 * it is in. Paths and boxes share their indexes, so they have to change together.
 */
#include "ui/panels/WaterfallComponent.h"

#include "complexdata/ExternalDataHolder.h"
#include "complexdata/MultiChannelAudioBuffer.h"
#include "frontend/controller/MainController.h"
#include "resources/pools/PoolReference.h"
#include "identifiers/StaticTypefaces.h"
#include "core/synth/WavetableSound.h"

#include <cmath>
#include <vector>

namespace kobu
{

namespace waterfallHelpers
{
    // Eases 0 to 1 with a flat slope at both ends: 0.25 gives 0.0625 * 2.5 = 0.156 and 0.5 stays
    // 0.5.
    float waterfallSmoothStep (float t)
    {
        return juce::jlimit (0.0f, 1.0f, t * t * (3.0f - 2.0f * t));
    }

    // Goes through a signed 32-bit value, so colours with a high alpha come out negative: opaque
    // white is stored as -1. colourFromVar() turns that back into the same colour.
    juce::int64 colourToSignedInt (juce::Colour c)
    {
        return (juce::int64) (juce::int32) c.getARGB();
    }

    // Accepts a number, a decimal string or a hex string with a 0x prefix. A missing property
    // arrives as void and keeps the fallback.
    juce::Colour colourFromVar (const juce::var& v, juce::Colour fallback)
    {
        if (v.isVoid() || v.isUndefined())
            return fallback;

        if (v.isString())
        {
            const auto s = v.toString().trim();

            if (s.startsWithIgnoreCase ("0x"))
                return juce::Colour ((juce::uint32) s.substring (2).getHexValue64());

            return juce::Colour ((juce::uint32) s.getLargeIntValue());
        }

        // The narrowing keeps the low 32 bits, so signed and unsigned forms of one colour agree:
        // -1 and 4294967295 both become 0xffffffff.
        return juce::Colour ((juce::uint32) (juce::int64) v);
    }

    float floatOr (const juce::var& obj, const char* key, float fallback)
    {
        const auto v = obj.getProperty (key, juce::var());
        return v.isVoid() ? fallback : (float) v;
    }
} // namespace waterfallHelpers

//==============================================================================
juce::var WaterfallComponent::AlphaData::toVar() const
{
    using namespace waterfallHelpers;
    auto* obj = new juce::DynamicObject();
    obj->setProperty ("NeighbourGlow", neighbourGlow);
    obj->setProperty ("ActiveGlowColour", colourToSignedInt (activeGlowColour));
    obj->setProperty ("ActiveGlowRadius", activeGlowRadius);
    obj->setProperty ("Decay3D", decay3D);
    obj->setProperty ("FillGain", fillGain);
    obj->setProperty ("FillGainCenter", fillGainCenter);
    obj->setProperty ("PeakGain", peakGain);
    obj->setProperty ("PrerenderBackground", prerenderBackground);
    obj->setProperty ("NumHighlights", numHighlights);
    obj->setProperty ("HighlightColour", colourToSignedInt (highlightColour));
    obj->setProperty ("SmoothRange", juce::Array<juce::var> { smoothRange.getStart(), smoothRange.getEnd() });
    return juce::var (obj);
}

// Starts from a default record and replaces just the properties that are present, so a partial
// object is valid and a value that is no object gives the defaults.
WaterfallComponent::AlphaData WaterfallComponent::AlphaData::fromVar (const juce::var& v)
{
    using namespace waterfallHelpers;
    AlphaData d;

    if (! v.isObject())
        return d;

    d.neighbourGlow = floatOr (v, "NeighbourGlow", d.neighbourGlow);
    d.activeGlowColour = colourFromVar (v.getProperty ("ActiveGlowColour", {}), d.activeGlowColour);
    d.activeGlowRadius = floatOr (v, "ActiveGlowRadius", d.activeGlowRadius);
    d.decay3D = floatOr (v, "Decay3D", d.decay3D);
    d.fillGain = floatOr (v, "FillGain", d.fillGain);
    d.fillGainCenter = floatOr (v, "FillGainCenter", d.fillGainCenter);
    d.peakGain = floatOr (v, "PeakGain", d.peakGain);
    d.prerenderBackground = (bool) v.getProperty ("PrerenderBackground", d.prerenderBackground);
    d.numHighlights = (int) v.getProperty ("NumHighlights", d.numHighlights);
    d.highlightColour = colourFromVar (v.getProperty ("HighlightColour", {}), d.highlightColour);

    const auto range = v.getProperty ("SmoothRange", {});

    if (auto* a = range.getArray(); a != nullptr && ! a->isEmpty())
    {
        const auto first = (float) a->getUnchecked (0);
        // A single number is paired with 0, so [0.5] becomes the range 0 to 0.5.
        const auto second = a->size() > 1 ? (float) a->getUnchecked (1) : 0.0f;
        // The two numbers may come in either order. They are sorted because a juce::Range whose
        // end lies before its start would collapse to an empty one.
        d.smoothRange = { juce::jmin (first, second), juce::jmax (first, second) };
    }

    return d;
}

//==============================================================================
WaterfallComponent::WaterfallComponent (MainController* mc, Processor* synth, SoundPtr initialSound)
    : SimpleTimer (mc != nullptr ? mc->getGlobalUIUpdater() : nullptr),
      ControlledObject (mc),
      processor (synth),
      sound (initialSound)
{
    setOpaque (true);
    // These formats decide which file extensions isInterestedInFileDrag() accepts.
    formatManager.registerBasicFormats();

    setColour (backgroundColour, juce::Colour (0xff222222));
    setColour (activeTableColour, juce::Colour (0xffffffff));
    setColour (tableColour, juce::Colour (0x14ffffff));
    setColour (frameColour, juce::Colour (0x0dffffff));
    setColour (textColour, juce::Colour (0x33ffffff));
    // Applies until setAlphaData() is called, which replaces the whole record, this gain included.
    alphaData.peakGain = 7.0f;

    setLookAndFeel (&defaultLaf);
}

WaterfallComponent::~WaterfallComponent()
{
    // A JUCE look and feel must not be destroyed while a component still refers to it, so the
    // reference to defaultLaf is dropped first.
    setLookAndFeel (nullptr);
}

// A look and feel assigned from outside, or inherited from a parent, takes over the drawing if it
// also implements LookAndFeelMethods. With any other one the built-in drawing is used.
WaterfallComponent::LookAndFeelMethods& WaterfallComponent::getMethods()
{
    if (auto* m = dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel()))
        return *m;

    return defaultLaf;
}

void WaterfallComponent::setAlphaData (const AlphaData& newData)
{
    alphaData = newData;
    repaint();
}

// Returns the glow of a table by its distance from the current one. With 64 paths, a distance of 8
// and a smooth range of 0.75 to 1, the closeness is 0.875, t is 0.5 and the result is half of
// neighbourGlow.
float WaterfallComponent::getNeighbourIntensity (int tableIndex, int numPaths) const
{
    if (numPaths <= 0)
        return 0.0f;

    const auto closeness = 1.0f - (float) std::abs (tableIndex - currentIndex) / (float) numPaths;
    const auto length = alphaData.smoothRange.getLength();
    // An empty smooth range would divide by zero, so it acts as a hard threshold at its start
    // instead.
    const auto t = length > 0.0f ? juce::jlimit (0.0f, 1.0f, (closeness - alphaData.smoothRange.getStart()) / length)
                                 : (closeness >= alphaData.smoothRange.getStart() ? 1.0f : 0.0f);
    return alphaData.neighbourGlow * waterfallHelpers::waterfallSmoothStep (t);
}

// Picks evenly spaced tables, counted from the front. With 64 tables and 4 highlights the spacing
// is 16, so the tables with 48, 32, 16 and 0 still to follow are highlighted.
bool WaterfallComponent::isHighlightedInPass (int drawnSoFar, int numTables) const
{
    if (alphaData.numHighlights <= 0 || alphaData.highlightColour.getAlpha() == 0 || numTables <= 0)
        return false;

    // Limiting the count to numTables keeps the spacing at 1 or more, so the modulo below never
    // divides by zero.
    const auto spacing = numTables / juce::jmin (alphaData.numHighlights, numTables);
    return (numTables - 1 - drawnSoFar) % spacing == 0;
}

//==============================================================================
void WaterfallComponent::timerCallback()
{
    if (! displayFunction)
        return;

    const auto data = displayFunction();
    // Position 0 stands for the first path and 1 for the last: with 65 paths, 0.25 gives index 16.
    const auto v = (float) (paths.size() - 1) * data.position;

    if (data.sound != sound)
    {
        sound = data.sound;
        rebuildPaths();
    }

    // Repainting only when the rounded index changes keeps small movements of the position from
    // redrawing the whole stack.
    if (const auto index = juce::roundToInt (v); index != currentIndex)
    {
        currentIndex = index;
        repaint();
    }
}

// Works in four steps: one flat path and box per display table in the same content rectangle, then
// a shift and shear per path, then one common stretch back onto the content area, and last the
// swap into the members. Without a usable sound the lists end up empty, and paint() passes that on
// to the background drawing.
void WaterfallComponent::rebuildPaths()
{
    juce::Array<juce::Path> newPaths;
    juce::Array<TableBox> newBoxes;

    const auto m = margin;
    const auto w = juce::jmax (0.0f, (float) getWidth() - 2.0f * m);
    const auto h = juce::jmax (0.0f, (float) getHeight() - 2.0f * m);
    const auto hh = h * 0.5f;

    stereo = sound != nullptr && sound->isStereo();

    if (sound != nullptr && sound->getTableMaximum() > 0.0f && numDisplayTables > 0 && sound->getNumTables() > 0)
    {
        const auto T = sound->getNumTables();
        const auto L = sound->getTableSize();
        // A stereo sound lays both channels side by side in one path, the first in the left half
        // and the second in the right half.
        const auto N = stereo ? 2 * L : L;
        const auto& peaks = sound->getTablePeaks();
        const auto reversed = sound->isReversed() != 0.0f;
        std::vector<float> a ((size_t) N), b ((size_t) N);

        // Copies one table into dest, channel c starting at c * L. The offsets are computed as
        // size_t so that a large table index cannot overflow an int. A channel without data leaves
        // its part of dest unchanged.
        auto copyTable = [&] (int table, std::vector<float>& dest)
        {
            for (int c = 0; c < (stereo ? 2 : 1); ++c)
                if (auto* src = sound->getWaveTableData (c))
                    std::copy (src + (size_t) table * (size_t) L, src + (size_t) (table + 1) * (size_t) L, dest.begin() + c * L);
        };

        // A table without a peak entry counts as silent.
        auto peakOf = [&] (int table) { return juce::isPositiveAndBelow (table, peaks.size()) ? peaks.getUnchecked (table) : 0.0f; };

        for (int i = 0; i < numDisplayTables; ++i)
        {
            int v = i, vNext = i;
            float f = 0.0f;
            bool interpolate = false;

            if (T == numDisplayTables)
            {
                v = vNext = reversed ? T - 1 - i : i;
            }
            else
            {
                // Spreads the display tables over the sound's tables. With 16 tables shown as 64,
                // i = 6 gives x = 1.5: tables 1 and 2 blended half and half.
                const auto x = (float) i / (float) numDisplayTables * (float) T;
                v = juce::jlimit (0, T - 1, (int) x);
                vNext = juce::jmin (T - 1, v + 1);
                f = x - (float) (int) x;
                interpolate = v != vNext && f > 0.001f;
            }

            copyTable (v, a);

            if (interpolate)
                copyTable (vNext, b);

            // The peak is blended like the samples and serves only to detect silence. Silent
            // tables get no path, so there can be fewer paths than numDisplayTables, and a path's
            // index is not a table number of the sound.
            const auto peak = interpolate ? peakOf (vNext) * f + peakOf (v) * (1.0f - f) : peakOf (v);

            if (peak == 0.0f)
                continue;

            juce::Path p;
            // The two extra sub-paths at the top and bottom left draw nothing but stretch the
            // path's bounds to the full height, which the channel label and divider rely on. The
            // waveform itself starts on the centre line.
            p.startNewSubPath (m, m);
            p.startNewSubPath (m, m + h);
            p.startNewSubPath (m, m + hh);

            if ((float) getWidth() - 2.0f * m > 0.0f)
            {
                // The step in pixels has a lower limit above zero, so the loop below ends even for
                // a factor of 0.
                const auto step = juce::jlimit (0.25f, 8.0f, downsamplingFactor);

                for (float x = 0.0f; x < w; x += step)
                {
                    // Maps the pixel to a fractional sample position: x = 50 of 200 pixels with
                    // 2048 samples gives 512. The value is then interpolated between that sample
                    // and the next, with the last sample repeated at the end.
                    const auto s = x / w * (float) N;
                    const auto k = juce::jlimit (0, N - 1, (int) s);
                    const auto k1 = juce::jlimit (0, N - 1, k + 1);
                    const auto g = s - (float) k;
                    auto y = a[(size_t) k] * (1.0f - g) + a[(size_t) k1] * g;

                    if (interpolate)
                        y = y * (1.0f - f) + (b[(size_t) k] * (1.0f - g) + b[(size_t) k1] * g) * f;

                    // A sample of 1 lands on the top edge, 0 on the centre line and -1 on the
                    // bottom edge.
                    p.lineTo (m + x, m + (1.0f - y) * hh);
                }
            }

            // Ending on the centre line, where the path began, lets the fill close along that
            // line.
            p.lineTo (m + w, m + hh);
            newPaths.add (p);
            // The order of the points is top, middle and bottom, left before right in each pair.
            // The frame drawing and the gradients address them by these indexes.
            newBoxes.add ({ juce::Point<float> (m, m), { m + w, m }, { m, m + hh }, { m + w, m + hh }, { m, m + h }, { m + w, m + h } });
        }

        // Each later path moves by one displacement step; all are sheared.
        const auto P = newPaths.size();
        // Widens the step when silent tables were left out, so the stack keeps about the same
        // depth: 32 paths for 64 display tables move by two displacement steps each.
        const auto r = P > 0 ? (float) numDisplayTables / (float) P : 0.0f;

        for (int j = 0; j < P; ++j)
        {
            // The shear adds isometricFactor * x to y and is the same for each path, whereas the
            // shift grows with the path's index.
            const auto t = juce::AffineTransform (1.0f, 0.0f, displacement.x * (float) j * r,
                                                  isometricFactor, 1.0f, displacement.y * (float) j * r);
            newPaths.getReference (j).applyTransform (t);

            for (auto& pt : newBoxes.getReference (j))
                pt.applyTransform (t);
        }

        // The whole stack is stretched onto the content area.
        juce::Rectangle<float> u;

        for (const auto& box : newBoxes)
        {
            const auto rect = juce::Rectangle<float> (box[0], box[5]);

            // Only boxes with a positive width and height count, since a flat one would add
            // nothing to fit.
            if (box[5].x - box[0].x > 0.0f && box[5].y - box[0].y > 0.0f)
                u = u.isEmpty() ? rect : u.getUnion (rect);
        }

        if (! u.isEmpty())
        {
            // Three corner pairs fix the transform, which scales width and height independently.
            // The source must not be empty, or there would be no such transform.
            const auto fit = juce::AffineTransform::fromTargetPoints (u.getTopLeft(), { m, m },
                                                                      u.getTopRight(), { m + w, m },
                                                                      u.getBottomLeft(), { m, m + h });

            for (auto& p : newPaths)
                p.applyTransform (fit);

            for (auto& box : newBoxes)
                for (auto& pt : box)
                    pt.applyTransform (fit);
        }
        else
        {
            // Nothing to fit into: nothing visible.
            newPaths.clear();
            // Cleared along with the paths so that the indexes of both lists still match.
            newBoxes.clear();
        }
    }

    paths.swapWith (newPaths);
    boxes.swapWith (newBoxes);

    if (alphaData.prerenderBackground && getWidth() > 0 && getHeight() > 0)
    {
        // The snapshot calls paint() again. The flag makes that call draw the plain stack instead
        // of the old image and leave out the current table, which later paints draw on top.
        const ScopedFlag rendering (renderingBackground, true);
        backgroundImage = createComponentSnapshot (getLocalBounds(), true, 2.0f);
    }

    repaint();
}

//==============================================================================
void WaterfallComponent::paint (juce::Graphics& g)
{
    auto& methods = getMethods();
    const auto P = paths.size();
    const auto n = numDisplayTables;

    // The stack is drawn here either directly on each paint or once for the snapshot.
    if (! alphaData.prerenderBackground || renderingBackground)
    {
        methods.drawWavetableBackground (g, *this, paths.isEmpty());

        if (n != 0 && P > 0)
        {
            // Filled from back to front, so the indexes never rise along the list; the neighbour
            // search below depends on that. With a prerendered background the list stays as the
            // snapshot's pass left it.
            drawnIndexes.clearQuick();
            const auto ratio = n >= 2 ? (float) P / (float) n : 0.0f;
            int drawnSoFar = 0;

            for (int i = n - 1; i >= 0; --i)
            {
                // With fewer paths than display tables the rounding can choose a path twice or
                // reach P. For 64 tables and 10 paths, i = 63 gives 9.84, rounded to 10, which is
                // skipped.
                const auto k = juce::roundToInt ((float) i * ratio);

                if (k >= P)
                    continue;

                drawnIndexes.add (k);
                const ScopedFlag highlight (highlighted, isHighlightedInPass (drawnSoFar, n));
                methods.drawWavetablePath (g, *this, paths.getReference (k), k, stereo, currentIndex, P);
                ++drawnSoFar;
            }
        }
    }
    else if (backgroundImage.isValid())
    {
        // The image was rendered at twice the component's size, so the factor is normally 0.5.
        // Taking it from the actual sizes also fits an image made before a resize.
        g.drawImageTransformed (backgroundImage,
                                juce::AffineTransform::scale ((float) getWidth() / (float) backgroundImage.getWidth(),
                                                              (float) getHeight() / (float) backgroundImage.getHeight()));
    }

    // The index can lie outside the list, for instance when there are no paths, so it is checked
    // before any access.
    if (renderingBackground || ! juce::isPositiveAndBelow (currentIndex, P))
        return;

    auto drawCurrent = [&] { methods.drawWavetablePath (g, *this, paths.getReference (currentIndex), currentIndex, stereo, currentIndex, P); };

    if (alphaData.neighbourGlow == 0.0f)
    {
        drawCurrent();
        return;
    }

    int q = -1;

    for (int i = 0; i < drawnIndexes.size(); ++i)
    {
        // Finds the first drawn path in front of the current one. If the list holds 7 down to 0
        // and the current index is 4, q is 4, the position of path 3; position 3 holds the current
        // path itself.
        if (drawnIndexes.getUnchecked (i) < currentIndex)
        {
            q = i;
            break;
        }
    }

    // Returns false when the neighbour is too faint: the search on that side ends.
    auto drawNeighbourAt = [&] (int position)
    {
        // Positions past either end are passed over without ending the search.
        if (! juce::isPositiveAndBelow (position, drawnIndexes.size()))
            return true;

        const auto k = drawnIndexes.getUnchecked (position);

        // The current path is drawn separately between the two searches, so it is skipped here.
        if (k == currentIndex)
            return true;

        const auto a = getNeighbourIntensity (k, P);

        // The intensity does not grow with the distance, so once one neighbour falls below 0.01
        // those further out on that side can be left out too.
        if (a < 0.0f || juce::jmin (a, 1.0f) < 0.01f)
            return false;

        // Makes drawWavetablePath() fade the line towards transparent instead of the table colour,
        // since the plain line is already there.
        const ScopedFlag neighbour (drawingNeighbour, true);
        methods.drawWavetablePath (g, *this, paths.getReference (k), k, stereo, currentIndex, P);
        return true;
    };

    for (int i = 1; i <= 7; ++i)
        if (! drawNeighbourAt (q - i))
            break;

    // Drawn after the neighbours behind it and before those in front, which keeps the order of
    // depth.
    drawCurrent();

    for (int i = 0; i < 8; ++i)
        if (! drawNeighbourAt (q + i))
            return;
}

//==============================================================================
WaterfallComponent::LookAndFeelMethods::LookAndFeelMethods()
{
    // A starting value for layer 0; drawWavetablePath() replaces it before it renders a glow.
    simple_css::ShadowParameters white;
    white.colour = juce::Colours::white;
    white.radius = 10;
    glow.setShadow (0, white);
}

// Fills the background, then draws either a message or a wire frame that joins the first and the
// last box.
void WaterfallComponent::LookAndFeelMethods::drawWavetableBackground (juce::Graphics& g, WaterfallComponent& wc, bool isEmpty)
{
    if (const auto bg = wc.findColour (backgroundColour); ! bg.isTransparent())
        g.fillAll (bg);

    g.setColour (wc.findColour (textColour));

    if (isEmpty)
    {
        g.setFont (StaticTypefaces::getDefaultFont (14.0f));
        g.drawText ("No preview available", wc.getLocalBounds(), juce::Justification::centred, true);
        return;
    }

    g.setColour (wc.findColour (frameColour));

    const auto& boxes = wc.getBoxes();
    // An all-zero box stands in for an empty list, so the references below are valid even if
    // isEmpty is false.
    const TableBox none {};
    const auto& F = boxes.isEmpty() ? none : boxes.getReference (0);
    const auto& B = boxes.isEmpty() ? none : boxes.getReference (boxes.size() - 1);

    auto line = [&] (juce::Point<float> a, juce::Point<float> b) { g.drawLine ({ a, b }, 1.0f); };

    line (F[0], F[4]); line (F[1], F[5]); line (B[0], B[4]); line (B[1], B[5]);
    line (F[0], F[1]); line (F[4], F[5]); line (B[0], B[1]); line (B[4], B[5]);

    // The digits are point indexes, the left points 0, 2, 4 and then the right ones 1, 3, 5. Each
    // joins the same point of the front and the back box, which gives the edges that run into the
    // depth.
    for (int i = 0; i < 6; ++i)
        line (F[(size_t) "024135"[i] - '0'], B[(size_t) "024135"[i] - '0']);
}

// Draws one path in layers: channel marks, line, glow and fill. The line's look follows from the
// table's index and the component's flags; the marks, glow and fill belong to the active table
// alone.
void WaterfallComponent::LookAndFeelMethods::drawWavetablePath (juce::Graphics& g, WaterfallComponent& wc, const juce::Path& p,
                                                                int tableIndex, bool isStereo, int currentTableIndex, int numTables)
{
    const auto& ad = wc.getAlphaData();
    const auto active = tableIndex == currentTableIndex && ! wc.isRenderingBackground();

    // The share of the active colour in the line: 1 for the current table, the glow intensity for
    // others, and 0 throughout the prerendered background, which must not depend on the position.
    float a = 0.0f;

    if (! wc.isRenderingBackground())
    {
        if (tableIndex == currentTableIndex)
            a = 1.0f;
        else if (ad.neighbourGlow != 0.0f)
            a = juce::jlimit (0.0f, 1.0f, wc.getNeighbourIntensity (tableIndex, numTables));
    }

    const auto bounds = p.getBounds();

    if (isStereo && active)
    {
        g.setColour (wc.findColour (textColour));
        g.setFont (StaticTypefaces::getDefaultFont (14.0f));
        g.drawText ("L    R", bounds, juce::Justification::centredTop, true);
        g.setColour (wc.findColour (frameColour));

        if (bounds.getHeight() > 0.0f)
        {
            // Cut to a whole number so that the divider does not wander by fractions of a pixel.
            const auto x = (float) (int) (bounds.getX() + bounds.getWidth() * 0.5f);
            g.drawLine (x, bounds.getY(), x, bounds.getBottom(), 1.0f);
        }
    }

    const auto& boxes = wc.getBoxes();
    // An index without a box gets a zero box, which leaves the gradient without length but causes
    // no access out of range.
    const auto box = juce::isPositiveAndBelow (tableIndex, boxes.size()) ? boxes.getReference (tableIndex) : TableBox {};

    const auto c1 = wc.findColour (activeTableColour);
    const auto c2 = wc.findColour (tableColour);
    const auto thickness = active ? wc.lineThickness[0] : wc.lineThickness[1];

    juce::Colour target = c2;

    if (wc.isDrawingNeighbour())
        target = juce::Colours::transparentBlack;
    else if (wc.isHighlighted() && ! active)
        target = ad.highlightColour;

    // The second argument is the share of the target, so a = 1 gives the pure active colour and a
    // = 0 the pure target.
    auto lineColour = c1.interpolatedWith (target, 1.0f - a);

    if (! active)
    {
        // Tables further back fade: index 32 of 64 with a decay of 0.5 keeps 1 - 0.5 * 0.5 = 75 %
        // of its alpha.
        const auto depth = numTables != 0 ? juce::jlimit (0.0f, 1.0f, (float) tableIndex / (float) numTables) : 0.0f;
        const auto alpha = juce::jlimit (0, 255, juce::roundToInt ((float) lineColour.getAlpha() * (1.0f - depth * ad.decay3D)));
        lineColour = lineColour.withAlpha ((juce::uint8) alpha);
    }

    const auto needsStrokeGradient = ad.peakGain != 1.0f && ! wc.isDrawingNeighbour();
    const auto needsFillGradient = ad.fillGain != ad.fillGainCenter;
    juce::Point<float> gradientStart, gradientEnd;

    if (needsStrokeGradient || needsFillGradient)
    {
        // The gradient starts in the middle of the box's top edge and runs at a right angle to it,
        // for the length of the left edge. A level edge 100 wide with a left edge of 50 ends 50
        // below its middle. Following the edge this way keeps the gradient aligned with the
        // sheared waveform.
        gradientStart = (box[0] + box[1]) * 0.5f;
        const auto d = box[0].getDistanceFrom (box[4]);
        const auto edge = box[1] - box[0];
        const auto edgeLength = edge.getDistanceFromOrigin();
        // Without a top edge there is no direction to normalise, so straight down is used and a
        // division by zero avoided.
        const auto down = edgeLength > 0.0f ? juce::Point<float> (-edge.y, edge.x) / edgeLength : juce::Point<float> (0.0f, 1.0f);
        gradientEnd = gradientStart + down * d;
    }

    juce::FillType strokeFill (lineColour);

    if (needsStrokeGradient)
    {
        // The top is brightened by peakGain and the middle keeps the line colour. The bottom is
        // darkened by the same factor, except on the active table, which keeps its plain colour
        // there.
        juce::ColourGradient grad (lineColour.withMultipliedBrightness (ad.peakGain), gradientStart,
                                   active ? lineColour : lineColour.withMultipliedBrightness (1.0f / ad.peakGain), gradientEnd, false);
        grad.addColour (0.5, lineColour);
        strokeFill = juce::FillType (grad);
    }

    const juce::PathStrokeType stroke (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::butt);
    g.setFillType (strokeFill);
    g.strokePath (p, stroke);

    if (active && ad.activeGlowColour.getAlpha() != 0)
    {
        // The record is read at each drawing, so a new "AlphaData" glows at once; the mask is
        // made again only for a new path, stroke or radius.
        simple_css::ShadowParameters layer;
        layer.colour = ad.activeGlowColour;
        layer.radius = (int) (unsigned int) juce::jmax (0.0f, ad.activeGlowRadius);
        glow.setShadow (0, layer);

        juce::Path outline;
        stroke.createStrokedPath (outline, p);
        glow.render (g, outline);
    }

    if (active && ad.fillGain > 0.001f && ! wc.isDrawingNeighbour())
    {
        // Works on a copy because the path belongs to the component and its stroke must stay open.
        // Closing joins the end to the start on the centre line, so the area between wave and
        // centre line is filled.
        auto closed = p;
        closed.closeSubPath();

        if (needsFillGradient)
        {
            const auto alpha = (float) lineColour.getAlpha();
            // The gain scales the line's own alpha and is capped at 255: an alpha of 200 gives 100
            // at a gain of 0.5 and 255 at a gain of 2.
            auto alphaAt = [&] (float gain) { return (juce::uint8) juce::jmin (255, juce::roundToInt (alpha * gain)); };
            juce::ColourGradient fill (lineColour.withAlpha (alphaAt (ad.fillGain)), gradientStart,
                                       lineColour.withAlpha (alphaAt (ad.fillGain)), gradientEnd, false);
            fill.addColour (0.5, lineColour.withAlpha (alphaAt (ad.fillGainCenter)));
            g.setGradientFill (fill);
        }
        else
        {
            // With equal gains the fill is flat and its alpha comes from fillGain alone, not from
            // the line's alpha.
            g.setColour (lineColour.withAlpha ((juce::uint8) juce::roundToInt (juce::jlimit (0.0f, 1.0f, ad.fillGain) * 255.0f)));
        }

        g.fillPath (closed);
    }
}

//==============================================================================
bool WaterfallComponent::isInterestedInFileDrag (const juce::StringArray& files)
{
    if (! isEnabled() || files.isEmpty())
        return false;

    // Only the first file counts, as in filesDropped(), and it is judged by its extension without
    // being opened.
    return formatManager.findFormatForFileExtension (juce::File (files[0]).getFileExtension()) != nullptr;
}

void WaterfallComponent::filesDropped (const juce::StringArray& files, int, int)
{
    if (! isEnabled())
        return;

    // The synthesiser makes its sound from the file; the next poll shows it.
    const PoolHelpers::Reference ref (getMainController(), files.isEmpty() ? juce::String() : files[0], FileHandlerBase::AudioFiles);

    // A processor that holds no external data, or has no first audio file slot, ignores the drop.
    if (auto* holder = dynamic_cast<brel::ExternalDataHolder*> (processor.get()))
        if (auto* slot = holder->getAudioFile (0))
            slot->fromBase64String (ref.getReferenceString());
}

} // namespace kobu
