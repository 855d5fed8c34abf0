#include "ui/laf/PathFactory.h"

#include <bit>
#include <cstdint>

namespace kobu
{

namespace pathFactoryHelpers
{
    /** Zero or a normal finite number. Read from the bits: with denormals treated as zero
        (which audio code switches on) a comparison would take a denormal for 0.
    */
    static bool isUsable (float v)
    {
        const auto bits = std::bit_cast<std::uint32_t> (v);
        const auto exponent = (bits >> 23) & 0xffu;
        const auto mantissa = bits & 0x7fffffu;

        if (exponent == 0xffu)
            return false;                   // infinite or NaN

        return exponent != 0 || mantissa == 0;  // normal, or zero (not denormal)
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
