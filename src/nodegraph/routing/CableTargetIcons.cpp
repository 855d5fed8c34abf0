/*
 * Draws three symbols as vector paths from ellipses and rectangles; the winding rule set on a path
 * decides whether overlapping parts leave a hole.
 */
#include "nodegraph/routing/CableTargetIcons.h"

namespace vantra::routing
{

juce::Path CableTargetIcons::parameter()
{
    juce::Path p;
    p.addEllipse (0.0f, 0.0f, 10.0f, 10.0f);
    p.setUsingNonZeroWinding (false);
    p.addEllipse (2.0f, 2.0f, 6.0f, 6.0f);
    // Under even-odd filling the pointer is a gap where it crosses the ring (y 0 to 2) and solid
    // inside the hole (y 2 to 4).
    p.addRectangle (4.5f, 0.0f, 1.0f, 4.0f);
    return p;
}

juce::Path CableTargetIcons::cable()
{
    juce::Path p;
    p.setUsingNonZeroWinding (true);
    p.addEllipse (0.0f, 2.0f, 6.0f, 6.0f);
    p.addEllipse (1.2f, 3.2f, 3.6f, 3.6f);
    p.addRectangle (6.0f, 4.2f, 4.0f, 1.6f);
    return p;
}

juce::Path CableTargetIcons::runtimeTarget()
{
    juce::Path p;
    p.setUsingNonZeroWinding (false);
    p.addRectangle (2.0f, 1.0f, 6.0f, 8.0f);
    p.addRectangle (3.2f, 2.2f, 3.6f, 5.6f);

    for (const float y : { 2.0f, 4.5f, 7.0f })
    {
        p.addRectangle (0.0f, y, 2.0f, 1.0f);
        p.addRectangle (8.0f, y, 2.0f, 1.0f);
    }

    return p;
}

} // namespace vantra::routing
