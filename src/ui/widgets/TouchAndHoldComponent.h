#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu
{

/**
    A mix-in that turns a press held still into a secondary action (on touch screens the
    replacement of the right-click menu).

    The widget starts the timer on a press (startTouch()), reports how far the press has
    moved (setDragDistance()) and stops it on release (abortTouch()). When the timer fires and
    the press has moved less than 8 pixels, touchAndHold() is called with the press position.
*/
class TouchAndHoldComponent
{
public:
    TouchAndHoldComponent();
    virtual ~TouchAndHoldComponent();

    /** The secondary action. */
    virtual void touchAndHold (juce::Point<int> downPosition) = 0;

    /** Starts the one-shot timer for a press at the position. */
    void startTouch (juce::Point<int> downPosition, int holdTimeMs = 1000);

    /** The distance the press has moved so far. */
    void setDragDistance (float newDistance) noexcept       { updateTimer.distance = newDistance; }

    void abortTouch()                                       { updateTimer.stopTimer(); }
    bool isTouchTimerRunning() const noexcept               { return updateTimer.isTimerRunning(); }

    /** What the timer does when it fires: stops, and calls the action unless the press has
        moved 8 pixels or more.
    */
    void fireTouchTimer()                                   { updateTimer.timerCallback(); }

private:
    struct UpdateTimer : public juce::Timer
    {
        explicit UpdateTimer (TouchAndHoldComponent& o) : owner (o) {}

        void timerCallback() override;

        juce::Point<int> downPosition;
        float distance = 0.0f;
        TouchAndHoldComponent& owner;
    };

    UpdateTimer updateTimer;

    JUCE_DECLARE_NON_COPYABLE (TouchAndHoldComponent)
};

} // namespace kobu
