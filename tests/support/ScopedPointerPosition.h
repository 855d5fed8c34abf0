#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu::test
{

/** While it lives, JUCE finds the display's pointer where the test puts it, with no button
    held: what a component reads of the live pointer (Desktop::getMousePosition, isMouseOver,
    a popup menu opened at the mouse position) comes from the test, and the real pointer is
    never moved.

    On a display that other programs share, they move the real pointer at any moment: a test
    that warped it to a place and then asked JUCE about the mouse found it somewhere else. A
    test that also sends the window its own mouse events keeps the display's pointer away from
    the window (keepTheDisplaysPointerAway) and puts this pointer where each event happens.

    One at a time, on the message thread; without an X display it changes nothing.
*/
class ScopedPointerPosition
{
public:
    /** Puts the pointer at a position of the screen (in JUCE's logical pixels). */
    explicit ScopedPointerPosition (juce::Point<int> screenPosition);

    /** JUCE reads the display's real pointer again. */
    ~ScopedPointerPosition();

    /** Puts the pointer elsewhere on the screen. */
    void moveTo (juce::Point<int> screenPosition);

private:
    // JUCE's own XQueryPointer, given back at the end (null when none was replaced).
    void (*replacedQuery)() = nullptr;

    JUCE_DECLARE_NON_COPYABLE (ScopedPointerPosition)
};

} // namespace kobu::test
