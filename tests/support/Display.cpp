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

#if JUCE_LINUX
namespace
{
    /** The window's X connection and handle, or nothing without one. */
    struct XWindowOf
    {
        explicit XWindowOf (juce::Component& window)
        {
            auto* peer = window.getPeer();
            auto* xWindowSystem = juce::XWindowSystem::getInstanceWithoutCreating();

            if (peer != nullptr && xWindowSystem != nullptr)
            {
                display = xWindowSystem->getDisplay();
                handle = (::Window) peer->getNativeHandle();
            }
        }

        ::Display* display = nullptr;
        ::Window handle = 0;
    };
}
#endif

bool takeTheDisplaysKeyboardAwayFrom (juce::Component& window)
{
   #if JUCE_LINUX
    const XWindowOf x (window);

    if (x.display == nullptr)
        return false;

    auto* x11 = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;

    // The window asks for the keyboard with the time of its user's last input, which it reads
    // from this property: the server ignores a request older than the last change of the focus.
    const auto userTime = x11->xInternAtom (x.display, "_NET_WM_USER_TIME", False);
    const long longAgo = 1;
    x11->xChangeProperty (x.display, x.handle, userTime, XA_CARDINAL, 32, PropModeReplace, (const unsigned char*) &longAgo, 1);
    x11->xSetInputFocus (x.display, PointerRoot, RevertToPointerRoot, CurrentTime);
    x11->xSync (x.display, False);
    return true;
   #else
    juce::ignoreUnused (window);
    return false;
   #endif
}

bool letTheWindowTakeTheDisplaysKeyboard (juce::Component& window)
{
   #if JUCE_LINUX
    const XWindowOf x (window);

    if (x.display == nullptr)
        return false;

    auto* x11 = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    x11->xDeleteProperty (x.display, x.handle, x11->xInternAtom (x.display, "_NET_WM_USER_TIME", False));
    x11->xSync (x.display, False);
    return true;
   #else
    juce::ignoreUnused (window);
    return false;
   #endif
}

} // namespace kobu::test
