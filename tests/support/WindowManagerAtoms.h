#pragma once

namespace kobu::test
{

/** Makes the window-manager atoms that JUCE only looks up.

    A bare X server (Xvfb without a window manager) lacks them, and JUCE then sets window
    properties with atom 0, which the server refuses with a BadAtom error that ends the
    process. It also ignores X errors, as JUCE does in a standalone application (a test
    executable is none for JUCE). The test main calls this before JUCE opens the display;
    without a display it does nothing.
*/
void internWindowManagerAtoms();

} // namespace kobu::test
