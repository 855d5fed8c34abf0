// The display's events reach the windows of a test when it delivers the pending messages,
// also those that JUCE's connection has read already while it waited for an answer of the
// display: nothing else hands them on until more data arrives on the connection.

#include "support/Display.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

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

} // namespace kobu::test
