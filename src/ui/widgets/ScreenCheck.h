#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu
{

class MainController;

/** Asks whether windows can be opened before one is.

    JUCE lays out an alert window, a dialog or a file chooser on the area of the screen it will
    appear on; where there is no screen at all (a host on a render farm, a validator run without
    a display) it reads a screen that does not exist and takes the host down with it. Every place
    that opens such a window asks here first: without a screen the window is not opened, and the
    instance's console says what was not shown.
*/
class ScreenCheck
{
public:
    /** True when the desktop has a screen that windows can be shown on. Message thread. */
    static bool hasScreen();

    /** True when a window can be shown. Otherwise nothing is opened: the console of the instance
        (JUCE's logger where there is none) gets "<what> not shown: there is no screen to show it
        on", followed by the detail when there is one, and false comes back. Message thread.
    */
    static bool canShowWindow (MainController* mc, const juce::String& what, const juce::String& detail = {});

    /** The console line for a window that was not shown. */
    static juce::String getNotShownMessage (const juce::String& what, const juce::String& detail);
};

} // namespace kobu
