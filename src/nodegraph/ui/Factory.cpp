/*
 * Builds each icon from a few simple shapes on a grid of about 10 by 10 units, chosen by name.
 */
#include "nodegraph/ui/Factory.h"

namespace vantra::parameter::ui
{

juce::Path Factory::createPath (const juce::String& name) const
{
    iconIds.addIfNotAlreadyThere (name);

    juce::Path p;

    if (name == "add")
    {
        p.addRectangle (4.0f, 0.0f, 2.0f, 10.0f);
        p.addRectangle (0.0f, 4.0f, 10.0f, 2.0f);
    }
    else if (name == "delete")
    {
        p.addLineSegment ({ 1.0f, 1.0f, 9.0f, 9.0f }, 1.5f);
        p.addLineSegment ({ 9.0f, 1.0f, 1.0f, 9.0f }, 1.5f);
    }
    else if (name == "local")
    {
        p.addEllipse (0.0f, 3.0f, 4.0f, 4.0f);
        p.addEllipse (6.0f, 3.0f, 4.0f, 4.0f);
        p.addRectangle (3.0f, 4.5f, 4.0f, 1.0f);
    }
    else if (name == "drag")
    {
        p.addEllipse (0.0f, 0.0f, 10.0f, 10.0f);
        // With even-odd filling the second circle cuts a hole into the first and the third fills
        // its middle again.
        p.setUsingNonZeroWinding (false);
        p.addEllipse (1.5f, 1.5f, 7.0f, 7.0f);
        p.addEllipse (3.5f, 3.5f, 3.0f, 3.0f);
    }
    else if (name == "edit")
    {
        p.addLineSegment ({ 1.5f, 8.5f, 8.0f, 2.0f }, 2.0f);
        p.addTriangle (0.0f, 10.0f, 0.5f, 7.5f, 2.5f, 9.5f);
        // Having no width, this draws nothing, but it stretches the path's bounds to the full
        // height from 0 to 10.
        p.addRectangle (0.0f, 0.0f, 0.0f, 10.0f);
    }

    return p;
}

} // namespace vantra::parameter::ui
