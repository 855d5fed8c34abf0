#pragma once

// Tests that show windows (alert windows, dialogs, popup menus) need a display: JUCE lays out
// an alert window on the screen's area, and without a screen it reads a display that does not
// exist. test.sh runs them on a virtual display (xvfb-run); elsewhere they are skipped, saying
// so, instead of crashing the test process.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "support/MessageLoop.h"

#include <functional>
#include <string>

namespace kobu::test
{

/** True when windows can be shown: a display with at least one screen (on Linux, the X server
    that DISPLAY names: without the variable JUCE falls back to the display ":0", which may
    belong to another session of the machine or vanish while the tests run).
*/
inline bool hasDisplay()
{
   #if JUCE_LINUX
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        return false;
   #endif

    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

/** Stops the display's pointer from reaching the window of a component on the desktop: the X
    server sends the window no more motion, crossing or button events (the keys and the focus
    still arrive), those it sent before and the window has not had yet are dropped, and JUCE's
    mouse has left the window.

    A test that moves the mouse itself, through the window's peer (handleMouseEvent), calls it
    once the window is shown. On a display that other programs share, their windows and their
    moves of the pointer send the window events at the real pointer's place, which holds no
    button: JUCE takes such an event in the middle of the test's gesture for a release, or
    for a drag to elsewhere, and a component under it draws itself lit in a painted image.
    False (and the test goes on unprotected) when the component has no window of the X server.
*/
bool keepTheDisplaysPointerAway (juce::Component& window);

/** Gives the keyboard of the display to no window, as when the user goes to another program,
    and keeps it away from the window of the component: the X server ignores the window's
    requests for it (as a window manager that keeps programs from taking the focus back does)
    until the call with keepAway false lets the window take it again when it asks. The window
    hears of the loss on the next turns of the message loop. False when the component has no
    window of the X server.
*/
bool keepTheDisplaysKeyboardAwayFrom (juce::Component& window, bool keepAway);

/** Runs the message loop until the condition holds, asking the display for what it needs
    (the keyboard for a window: a click, a request for the focus) at once and again only every
    askIntervalMilliseconds while it waits. Windows of tests in other processes share the
    display: asking at every turn of the loop would take the keyboard from them as often. The
    condition is checked at every turn (the window's focus events are delivered meanwhile).
    What it asks for takes the keyboard: it holds the display's keyboard first (see
    holdTheDisplaysKeyboard()). The result is that of runMessageLoopUntil().
*/
[[nodiscard]] ::testing::AssertionResult askUntil (const std::string& what, const std::function<void()>& ask,
                                                   const std::function<bool()>& condition,
                                                   int timeoutMilliseconds = defaultTimeoutMilliseconds);

/** The time between two requests of askUntil(). */
constexpr int askIntervalMilliseconds = 1000;

/** Gives the component the keyboard focus, as a click would, and waits until it has it: asks
    once, and again only as askUntil() does.
*/
[[nodiscard]] ::testing::AssertionResult giveKeyboardFocus (juce::Component& c);

/** Keeps the display's keyboard for this test: tests of other processes on the same display
    that ask for it too (through giveKeyboardFocus(), askUntil() or keepTheDisplaysKeyboardAwayFrom(), which
    call this) wait until this test ends. Each such test otherwise takes the keyboard from the
    others while it waits for it, and a window that loses and gets back the keyboard while a
    focus changes hands gives the focus to the component it had before. Held until the test
    ends (the test main lets it go) or the process ends; a second call does nothing.
*/
void holdTheDisplaysKeyboard();

/** Lets the display's keyboard go at the end of a test (see holdTheDisplaysKeyboard()). */
void releaseTheDisplaysKeyboard();

/** True while this process holds the display's keyboard (see holdTheDisplaysKeyboard()). */
bool holdsTheDisplaysKeyboard();

/** Hands JUCE the events of the display that its connection has read already (a question to
    the display reads every event that came before the answer): nothing else would deliver
    them before more data arrives on the connection. True when there were any. Message thread.
*/
bool deliverDisplayEventsAlreadyRead();

} // namespace kobu::test

/** Skips the test (in a test body or a fixture's SetUp) when there is no display. */
#define KOBU_SKIP_WITHOUT_DISPLAY()                                                             \
    if (! kobu::test::hasDisplay())                                                             \
        GTEST_SKIP() << "no display: run under Xvfb (xvfb-run)"
