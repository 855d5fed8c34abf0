#pragma once

namespace kobu::tool
{

/** Makes the window-manager atoms that JUCE only looks up.

    A bare X server (Xvfb without a window manager) lacks them, and JUCE then sets window
    properties with atom 0, which the server refuses with a BadAtom error that ends the
    process. It also ignores X errors, as JUCE does in a standalone application (a program
    with a main function of its own, as the test executables and the command-line host, is
    none for JUCE). Such a program calls this before JUCE opens the display, the same one:
    DISPLAY, or ":0.0" when that is unset, as JUCE picks it; without a display it does nothing.
*/
void internWindowManagerAtoms();

} // namespace kobu::tool
