#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu
{

/** Turns short icon names into vector paths.

    Each panel or module that owns icons has its own factory (the processor icons, the node
    graph's icons); a KobuShapeButton asks one for its on and off shapes. scalePath() is the
    fitting rule that the knob painter and the icon painters share.
*/
class PathFactory
{
public:
    /** What the documentation shows of an icon. */
    struct Description
    {
        juce::String url;
        juce::String description;
    };

    virtual ~PathFactory() = default;

    /** The factory's id; empty by default. */
    virtual juce::String getId() const                                  { return {}; }

    /** The icon path for a name; an empty path for a name the factory does not know. */
    virtual juce::Path createPath (const juce::String& id) const = 0;

    /** The icons described for the documentation; none by default. */
    virtual juce::Array<Description> getHelpEntries() const              { return {}; }

    /** Fits the path into the area in place: uniformly scaled to the largest size that fits,
        its centre on the area's centre.

        A path whose bounds hold a value that is not finite or is denormal is left as it is,
        and so is every path when a non-empty area holds such a value; when the area or the
        path has no width or no height nothing changes.
    */
    static void scalePath (juce::Path& path, juce::Rectangle<float> area);

    /** The names of the factory's icons, filled as it is asked (by the const createPath()). */
    mutable juce::StringArray iconIds;
};

} // namespace kobu
