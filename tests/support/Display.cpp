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

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#if JUCE_LINUX
 #include <juce_events/native/juce_linux_EventLoopInternal.h>
#endif

namespace kobu::test
{

#if JUCE_LINUX
namespace
{
    /** JUCE's connection to the X server and the component's window there (no connection
        when the component has no window).
    */
    struct XWindowOf
    {
        explicit XWindowOf (juce::Component& c)
        {
            auto* xWindowSystem = juce::XWindowSystem::getInstanceWithoutCreating();

            if (auto* peer = c.getPeer(); peer != nullptr && xWindowSystem != nullptr)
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

bool keepTheDisplaysPointerAway (juce::Component& window)
{
   #if JUCE_LINUX
    const XWindowOf x (window);

    if (x.display == nullptr)
        return false;

    auto* x11 = juce::X11Symbols::getInstance();

    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        XWindowAttributes attributes {};

        if (x11->xGetWindowAttributes (x.display, x.handle, &attributes) == 0)
            return false;

        constexpr long pointerEvents = ButtonPressMask | ButtonReleaseMask | PointerMotionMask | PointerMotionHintMask
                                     | ButtonMotionMask | Button1MotionMask | Button2MotionMask | Button3MotionMask
                                     | Button4MotionMask | Button5MotionMask | EnterWindowMask | LeaveWindowMask;

        x11->xSelectInput (x.display, x.handle, attributes.your_event_mask & ~pointerEvents);

        // Once the server has the new selection, every pointer event it sent before is in this
        // connection's queue, where the message loop would find it only with the next data that
        // arrives on the connection (in the middle of the test): they go.
        x11->xSync (x.display, False);
        XEvent event;

        while (x11->xCheckWindowEvent (x.display, x.handle, pointerEvents, &event) == True)
        {
        }
    }

    dispatchPendingMessages();

    // What reached the window before may have left JUCE's mouse over a component of it, which
    // would then draw itself lit whenever the real pointer passes over it: the mouse leaves.
    if (auto* peer = window.getPeer())
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, { -100.0f, -100.0f }, {},
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());

    return true;
   #else
    juce::ignoreUnused (window);
    return false;
   #endif
}

namespace
{
    /** The lock file's descriptor while this process holds the display's keyboard, else -1. */
    int displayKeyboardLock = -1;
}

void holdTheDisplaysKeyboard()
{
    if (displayKeyboardLock >= 0)
        return;

    // One lock file per display, outside the process's own temporary folder; the lock goes
    // with the process, however it ends.
    auto display = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).retainCharacters ("0123456789.");
    const auto path = "/tmp/kobu-tests-keyboard-of-display-" + display + ".lock";
    const auto fd = ::open (path.toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);

    if (fd < 0)
        return;

    while (::flock (fd, LOCK_EX) != 0 && errno == EINTR)
    {
    }

    displayKeyboardLock = fd;
}

void releaseTheDisplaysKeyboard()
{
    if (displayKeyboardLock < 0)
        return;

    ::close (displayKeyboardLock);
    displayKeyboardLock = -1;
}

bool holdsTheDisplaysKeyboard()
{
    return displayKeyboardLock >= 0;
}

bool keepTheDisplaysKeyboardAwayFrom (juce::Component& window, bool keepAway)
{
    holdTheDisplaysKeyboard();

   #if JUCE_LINUX
    const XWindowOf x (window);

    if (x.display == nullptr)
        return false;

    auto* x11 = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;

    // The window's requests for the keyboard carry the time of its user's last input, which it
    // reads from this property: the server ignores a request older than the last change of the
    // focus. Without the property a request carries the server's present time.
    const auto userTime = x11->xInternAtom (x.display, "_NET_WM_USER_TIME", False);

    if (keepAway)
    {
        const long longAgo = 1;
        x11->xChangeProperty (x.display, x.handle, userTime, XA_CARDINAL, 32, PropModeReplace, (const unsigned char*) &longAgo, 1);
        x11->xSetInputFocus (x.display, PointerRoot, RevertToPointerRoot, CurrentTime);
    }
    else
    {
        x11->xDeleteProperty (x.display, x.handle, userTime);
    }

    x11->xSync (x.display, False);
    return true;
   #else
    juce::ignoreUnused (window, keepAway);
    return false;
   #endif
}

::testing::AssertionResult askUntil (const std::string& what, const std::function<void()>& ask,
                                     const std::function<bool()>& condition, int timeoutMilliseconds)
{
    holdTheDisplaysKeyboard();
    auto lastAsked = juce::Time::getMillisecondCounter();
    ask();

    return runMessageLoopUntil (what, [&]
    {
        if (condition())
            return true;

        // The counter wraps; the difference does not.
        if (juce::Time::getMillisecondCounter() - lastAsked >= (juce::uint32) askIntervalMilliseconds)
        {
            lastAsked = juce::Time::getMillisecondCounter();
            ask();
        }

        return condition();
    }, timeoutMilliseconds);
}

::testing::AssertionResult giveKeyboardFocus (juce::Component& c)
{
    holdTheDisplaysKeyboard();
    return askUntil ("the component to have the keyboard focus",
                     [&c] { if (! c.hasKeyboardFocus (false)) c.grabKeyboardFocus(); },
                     [&c] { return c.hasKeyboardFocus (false); });
}

bool deliverDisplayEventsAlreadyRead()
{
   #if JUCE_LINUX
    auto* xWindowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = xWindowSystem != nullptr ? xWindowSystem->getDisplay() : nullptr;

    if (display == nullptr)
        return false;

    auto* x11 = juce::X11Symbols::getInstance();
    int queued = 0, connection = -1;

    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        queued = x11->xEventsQueued (display, QueuedAlready);
        connection = x11->xConnectionNumber (display);
    }

    if (queued <= 0)
        return false;

    // JUCE's own reader of the connection, as when data arrives: it handles every queued event.
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (connection);
    return true;
   #else
    return false;
   #endif
}

} // namespace kobu::test
