#pragma once

#include "support/Display.h"
#include "support/MessageLoop.h"
#include "support/ScopedPointerPosition.h"

#include <memory>

namespace kobu::test
{

/** Shows a component as a window of its own in the bottom-right corner of the screen, away
    from the windows of the other test programs that share the display, and makes the test the
    window's only mouse: the display's pointer is kept away from the window (which the other
    programs move at any moment), and move() puts JUCE's pointer where each event happens and
    sends the window the event through its peer.

    @code
    KOBU_SKIP_WITHOUT_DISPLAY();
    PointerWindow mouse (window, { 300, 50 });
    ASSERT_TRUE (mouse.isShown());
    mouse.move ({ 100, 20 }, true);     // a button held at (100, 20) of the window
    @endcode

    The window leaves the desktop with this object. Message thread only, one at a time (see
    ScopedPointerPosition); a display is needed.
*/
class PointerWindow
{
public:
    PointerWindow (juce::Component& windowToShow, juce::Point<int> size)
        : window (windowToShow)
    {
        const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
        window.setBounds (screen.getRight() - size.x - 20, screen.getBottom() - size.y - 20, size.x, size.y);

        // A temporary window takes no focus from the test programs that share the display.
        window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        window.setVisible (true);
    }

    ~PointerWindow()
    {
        pointer.reset();

        if (window.isOnDesktop())
            window.removeFromDesktop();
    }

    /** Waits for the window, then keeps the display's pointer away from it and puts JUCE's
        pointer outside it.
    */
    [[nodiscard]] ::testing::AssertionResult isShown()
    {
        if (auto shown = runMessageLoopUntil ("the window", [this] { return window.isShowing() && window.getPeer() != nullptr; }); ! shown)
            return shown;

        if (! keepTheDisplaysPointerAway (window))
            return ::testing::AssertionFailure() << "the display's pointer could not be kept away from the window";

        pointer = std::make_unique<ScopedPointerPosition> (window.localPointToGlobal (juce::Point<int> (-100, -100)));
        return ::testing::AssertionSuccess();
    }

    /** The mouse at a position of the window, with the left button held or not. */
    void move (juce::Point<int> position, bool leftButtonDown)
    {
        pointer->moveTo (window.localPointToGlobal (position));
        window.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position.toFloat(),
                                            leftButtonDown ? juce::ModifierKeys::leftButtonModifier : juce::ModifierKeys(),
                                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                            time += 20);
    }

private:
    juce::Component& window;
    std::unique_ptr<ScopedPointerPosition> pointer;
    juce::int64 time = juce::Time::currentTimeMillis();

    JUCE_DECLARE_NON_COPYABLE (PointerWindow)
};

} // namespace kobu::test
