#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kobu::test
{

/** The pixels of an X window as the X server holds them, child windows included (what a
    screenshot of a window made by another process, such as an embedded view, shows).

    The display is an X11 `Display*` and the window an X11 `Window`; they are passed without the
    X11 types so that callers need not include the X11 headers beside JUCE's. An empty image
    when the window's attributes or pixels cannot be read.
*/
juce::Image captureXWindow (void* display, unsigned long window);

} // namespace kobu::test
