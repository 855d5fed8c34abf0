// The display's events reach the windows of a test when it delivers the pending messages,
// also those that JUCE's connection has read already while it waited for an answer of the
// display: nothing else hands them on until more data arrives on the connection.

#include "support/Display.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <functional>

namespace kobu::test
{

TEST (DisplayEvents, AnEventReadWithAnAnswerOfTheDisplayIsDeliveredWithThePendingMessages)
{
    KOBU_SKIP_WITHOUT_DISPLAY();

    juce::TextEditor window;
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
    window.setBounds (screen.getRight() - 220, screen.getBottom() - 80, 200, 60);
    window.addToDesktop (0);
    window.setVisible (true);
    ASSERT_TRUE (runMessageLoopUntil ("the window", [&] { return window.isShowing() && window.getPeer() != nullptr; }));
    ASSERT_TRUE (giveKeyboardFocus (window));

    // The display takes the keyboard away; the connection waits for the display's answer that
    // this has happened, and reads the window's loss of the focus on the way.
    ASSERT_TRUE (keepTheDisplaysKeyboardAwayFrom (window, true));
    dispatchPendingMessages();
    const bool focusedAfterwards = window.hasKeyboardFocus (false);
    ASSERT_TRUE (keepTheDisplaysKeyboardAwayFrom (window, false));

    EXPECT_FALSE (focusedAfterwards) << "the window heard that it lost the keyboard";
    window.removeFromDesktop();
}

TEST (DisplayEvents, EveryWayOfAskingForTheKeyboardHoldsTheDisplaysKeyboard)
{
    KOBU_SKIP_WITHOUT_DISPLAY();

    juce::TextEditor window;
    window.setBounds (0, 0, 200, 60);
    window.addToDesktop (0);
    window.setVisible (true);
    ASSERT_TRUE (runMessageLoopUntil ("the window", [&] { return window.isShowing() && window.getPeer() != nullptr; }));

    const struct { const char* name; std::function<bool()> ask; } cases[] = {
        { "giveKeyboardFocus", [&] { return (bool) giveKeyboardFocus (window); } },
        { "keepTheDisplaysKeyboardAwayFrom", [&] { return keepTheDisplaysKeyboardAwayFrom (window, true) && keepTheDisplaysKeyboardAwayFrom (window, false); } },
        { "askUntil, as a test that brings its window to the front does",
          [&] { return (bool) askUntil ("the window to have the keyboard", [&] { window.toFront (true); },
                                        [&] { return window.getPeer()->isFocused(); }); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        releaseTheDisplaysKeyboard();
        ASSERT_TRUE (c.ask());
        EXPECT_TRUE (holdsTheDisplaysKeyboard()) << "the test took the keyboard without holding it, from tests of other processes";
    }

    releaseTheDisplaysKeyboard();
    window.removeFromDesktop();
}

} // namespace kobu::test
