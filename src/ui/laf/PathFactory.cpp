#include "ui/laf/PathFactory.h"

#include <cmath>

namespace kobu
{

namespace pathFactoryHelpers
{
    /** Zero or a normal finite number. */
    static bool isUsable (float v)
    {
        return v == 0.0f || std::isnormal (v);
    }

    static bool isUsable (juce::Rectangle<float> r)
    {
        return isUsable (r.getX()) && isUsable (r.getY()) && isUsable (r.getWidth()) && isUsable (r.getHeight());
    }

    /** Every coordinate of the path is usable. The bounds alone do not tell: JUCE's bounds
        skip a NaN that is not the first point.
    */
    static bool hasUsablePoints (const juce::Path& path)
    {
        for (juce::Path::Iterator i (path); i.next();)
        {
            if (i.elementType == juce::Path::Iterator::closePath)
                continue;

            if (! (isUsable (i.x1) && isUsable (i.y1)))
                return false;

            if (i.elementType == juce::Path::Iterator::quadraticTo || i.elementType == juce::Path::Iterator::cubicTo)
                if (! (isUsable (i.x2) && isUsable (i.y2)))
                    return false;

            if (i.elementType == juce::Path::Iterator::cubicTo)
                if (! (isUsable (i.x3) && isUsable (i.y3)))
                    return false;
        }

        return true;
    }
}

void PathFactory::scalePath (juce::Path& path, juce::Rectangle<float> area)
{
    using namespace pathFactoryHelpers;

    const auto bounds = path.getBounds();

    if (! isUsable (bounds) || ! hasUsablePoints (path))
        return;

    if (area.getWidth() > 0.0f && area.getHeight() > 0.0f && ! isUsable (area))
        return;

    if (area.getWidth() > 0.0f && area.getHeight() > 0.0f && bounds.getWidth() > 0.0f && bounds.getHeight() > 0.0f)
    {
        const auto scale = juce::jmin (area.getWidth() / bounds.getWidth(), area.getHeight() / bounds.getHeight());
        const auto centre = bounds.getCentre();
        const auto target = area.getCentre();

        path.applyTransform (juce::AffineTransform::translation (-centre.x, -centre.y)
                                 .scaled (scale)
                                 .translated (target.x, target.y));
    }
}

} // namespace kobu
