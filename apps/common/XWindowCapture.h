#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kobu::tool
{

/** The pixels of an X window as the X server holds them, child windows included (what a
    screenshot of a window made by another process, or by a plug-in's own copy of JUCE, such
    as an embedded view, shows).

    The display is an X11 `Display*` and the window an X11 `Window`; they are passed without the
    X11 types so that callers need not include the X11 headers beside JUCE's. An empty image
    when the window's attributes or pixels cannot be read.
*/
juce::Image captureXWindow (void* display, unsigned long window);

/** The same, on the display that DISPLAY names, opened for the call (an empty image when it
    can't be opened).
*/
juce::Image captureXWindow (unsigned long window);

/** Whether two captures show the same picture: both valid, of one size, and no channel of a
    pixel more than the tolerance apart (a window whose antialiased edges repaint with every
    tick may come out a step apart).
*/
bool isSamePicture (const juce::Image& a, const juce::Image& b, int tolerance = 0);

} // namespace kobu::tool
