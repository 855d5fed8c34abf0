#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vantra::routing
{

/** The symbols that the targets of global cables answer with getTargetIcon(), for the lists
    that name a cable's targets. Each is a fixed shape in a 10 x 10 box; the node editors
    draw the same shapes on their own buttons. Any thread.
*/
class CableTargetIcons
{
public:
    /** A knob: a ring with a pointer at the top (a module or macro parameter, and the node
        editor's parameter button).
    */
    static juce::Path parameter();

    /** A round plug with a lead out of it to the right (a node or a control on a cable, and
        the cable editors' own symbol).
    */
    static juce::Path cable();

    /** A chip with three pins on either side (the compiled networks behind a cable). */
    static juce::Path runtimeTarget();
};

} // namespace vantra::routing
