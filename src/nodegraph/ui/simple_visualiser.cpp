/*
 * Turns a subclass's curve into a drawing in two stages. The timer callback empties the three
 * paths, lets rebuildPath() refill them and scales them to the component; paint() then only draws
 * what the last tick left there. Until the first tick the paths are empty, and a resize shows in
 * the curve only from the next tick.
 */
#include "nodegraph/ui/simple_visualiser.h"

#include "nodegraph/ParameterSourceObject.h"

#include <cmath>

namespace vantra
{

namespace
{
    /** Stretches a path with positive width and height onto the area. */
    void scaleOnto (juce::Path& p, juce::Rectangle<float> area)
    {
        const auto b = p.getBounds();

        // A flat path has no extent to divide by, so it keeps its own coordinates.
        if (b.getWidth() > 0.0f && b.getHeight() > 0.0f)
            p.scaleToFit (area.getX(), area.getY(), area.getWidth(), area.getHeight(), false);
    }
} // namespace

simple_visualiser::simple_visualiser (kobu::PooledUIUpdater* updater)
    : VantraExtraComponent<mothernode> (nullptr, updater)
{
    setSize (100, 60);
}

simple_visualiser::~simple_visualiser() = default;

float simple_visualiser::getOnePixelThickness (float physicalScale) noexcept
{
    // A scale of 1.5 gives 1 / 1.5 = 0.67 units, one device pixel; a scale of 2 gives 1 unit, two
    // device pixels.
    const float whole = std::floor (physicalScale);
    return whole > 0.0f ? whole / physicalScale : 1.0f;
}

void simple_visualiser::timerCallback()
{
    dashedPath.clear();
    valuePath.clear();
    shadowPath.clear();

    rebuildPath (valuePath);

    // A 100 x 60 component leaves 92 x 52; the clamp keeps sizes below 8 pixels from going
    // negative.
    const auto w = (float) juce::jmax (0, getWidth() - 8);
    const auto h = (float) juce::jmax (0, getHeight() - 8);
    const juce::Rectangle<float> area (4.0f, 4.0f, w, h);

    scaleOnto (valuePath, area);

    // A dashed path is stretched like the others (or left as built when flat) and then
    // always replaced by its dashes: a flat reference line drawn solid would fill nothing.
    scaleOnto (dashedPath, area);

    if (! dashedPath.isEmpty())
    {
        // Dashing comes after scaling so that the 2-unit dashes and the 1.5 line width are not
        // stretched with the shape.
        const float dashes[] = { 2.0f, 2.0f };
        const juce::PathStrokeType stroke (1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
        const auto source = dashedPath;
        stroke.createDashedStroke (dashedPath, source, dashes, 2, {}, 1.0f);
    }

    scaleOnto (shadowPath, area);

    repaint();
}

void simple_visualiser::paint (juce::Graphics& g)
{
    if (drawBackground)
    {
        g.fillAll (juce::Colour (0xff262626));
        g.setColour (juce::Colour (0xff060609));
        g.drawRect (getLocalBounds(), 1);
    }

    if (! shadowPath.isEmpty())
    {
        g.setColour (juce::Colour (0x80000000));
        const auto thickness = getOnePixelThickness (g.getInternalContext().getPhysicalPixelScaleFactor());
        g.strokePath (shadowPath, juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    g.setColour (getNodeColour (*this));

    // The dashes are already a closed outline, so they are filled, not stroked.
    if (! dashedPath.isEmpty() && ! g.getClipBounds().isEmpty())
        g.fillPath (dashedPath);

    g.strokePath (valuePath, juce::PathStrokeType (valueThickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

double simple_visualiser::getParameter (int index) const
{
    if (auto* source = findParameterSource (*this))
        return source->getParameterValue (index);

    return 0.0;
}

} // namespace vantra
