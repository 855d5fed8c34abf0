/*
 * Rounds end points to a grid in the top-level component's space, maps them back and fills or
 * outlines there. The constructor works out the thickness p and the grid step q once, so a painter
 * holds good only while the scale and the transforms stay as they were.
 */
#include "nodegraph/ui/PixelSnapPainter.h"

namespace vantra
{

PixelSnapPainter::PixelSnapPainter (juce::Graphics& graphics, const juce::Component& c)
    : g (graphics), component (c), topLevel (c.getTopLevelComponent())
{
    const auto a = getApproximateScale (c);
    const auto f = g.getInternalContext().getPhysicalPixelScaleFactor();
    // With a zoom of 1.5 and f = 3, r is 2, so q is 0.5 and p a third: a top-level x of 10.3 snaps
    // to 10.5.
    const auto r = f / a;

    p = f != 0.0f ? 1.0f / f : 1.0f;
    q = r != 0.0f ? 1.0f / r : 1.0f;
}

float PixelSnapPainter::getApproximateScale (const juce::Component& c)
{
    float a = 1.0f;

    for (auto* x = &c; x != nullptr; x = x->getParentComponent())
    {
        if (x->isTransformed())
        {
            const auto t = x->getTransform();
            // Only the diagonal counts: a scale of 2 by 1 gives 1.5, a quarter turn about 0.
            a *= (std::abs (t.mat00) + std::abs (t.mat11)) * 0.5f;
        }
    }

    return a;
}

float PixelSnapPainter::getPhysicalPixelSize (juce::Graphics& g)
{
    const auto f = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto p = f != 0.0f ? 1.0f / f : 0.0f;
    return p != 0.0f ? p : 1.0f;
}

juce::Point<float> PixelSnapPainter::snap (juce::Point<float> local) const
{
    auto top = topLevel != nullptr ? topLevel->getLocalPoint (&component, local) : local;
    top = { std::round (top.x / q) * q, std::round (top.y / q) * q };
    return topLevel != nullptr ? component.getLocalPoint (topLevel, top) : top;
}

void PixelSnapPainter::drawHorizontalLine (float y, float x1, float x2)
{
    const auto a = snap ({ x1, y });
    const auto b = snap ({ x2, y });
    g.fillRect (juce::Rectangle<float> (a.x, a.y, b.x - a.x, p));
}

void PixelSnapPainter::drawVerticalLine (float x, float y1, float y2)
{
    const auto a = snap ({ x, y1 });
    const auto b = snap ({ x, y2 });
    g.fillRect (juce::Rectangle<float> (a.x, a.y, p, b.y - a.y));
}

void PixelSnapPainter::drawRect (juce::Rectangle<float> r)
{
    const auto a = snap (r.getTopLeft());
    const auto b = snap (r.getBottomRight());

    // With a zoom of 0, q is 0 or NaN and snap() yields NaN.
    if (std::isnan (a.x))
        g.drawRect (r, 1.0f);
    else
        g.drawRect (juce::Rectangle<float> (a, b), p);
}

} // namespace vantra
