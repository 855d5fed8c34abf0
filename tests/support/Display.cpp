// JUCE's own connection to the X server and the X11 functions it loaded: only that connection
// can change what the server sends JUCE's windows (each client selects its own events). The X
// headers come after GoogleTest's, whose names (None, Bool) they take for macros.
#include <gtest/gtest.h>

#if defined (__linux__)
 #define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#endif

#include <juce_gui_basics/juce_gui_basics.h>

#include "support/Display.h"
#include "support/MessageLoop.h"

namespace kobu::test
{

bool keepTheDisplaysPointerAway (juce::Component& window)
{
   #if JUCE_LINUX
    auto* peer = window.getPeer();
    auto* xWindowSystem = juce::XWindowSystem::getInstanceWithoutCreating();

    if (peer == nullptr || xWindowSystem == nullptr || xWindowSystem->getDisplay() == nullptr)
        return false;

    auto* display = xWindowSystem->getDisplay();
    const auto handle = (::Window) peer->getNativeHandle();
    auto* x11 = juce::X11Symbols::getInstance();

    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        XWindowAttributes attributes {};

        if (x11->xGetWindowAttributes (display, handle, &attributes) == 0)
            return false;

        constexpr long pointerEvents = ButtonPressMask | ButtonReleaseMask | PointerMotionMask | PointerMotionHintMask
                                     | ButtonMotionMask | Button1MotionMask | Button2MotionMask | Button3MotionMask
                                     | Button4MotionMask | Button5MotionMask | EnterWindowMask | LeaveWindowMask;

        x11->xSelectInput (display, handle, attributes.your_event_mask & ~pointerEvents);

        // Once the server has the new selection, every pointer event it sent before is in this
        // connection's queue, where the message loop would find it only with the next data that
        // arrives on the connection (in the middle of the test): they go.
        x11->xSync (display, False);
        XEvent event;

        while (x11->xCheckWindowEvent (display, handle, pointerEvents, &event) == True)
        {
        }
    }

    dispatchPendingMessages();

    // What reached the window before may have left JUCE's mouse over a component of it, which
    // would then draw itself lit whenever the real pointer passes over it: the mouse leaves.
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, { -100.0f, -100.0f }, {},
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::Time::currentTimeMillis());
    return true;
   #else
    juce::ignoreUnused (window);
    return false;
   #endif
}

} // namespace kobu::test
