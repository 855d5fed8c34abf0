/*
 * Times a press with a one-shot timer and calls the action unless the press has moved too far.
 */
#include "ui/widgets/TouchAndHoldComponent.h"

namespace kobu
{

TouchAndHoldComponent::TouchAndHoldComponent()
    : updateTimer (*this)
{
}

TouchAndHoldComponent::~TouchAndHoldComponent()
{
    updateTimer.stopTimer();
}

void TouchAndHoldComponent::startTouch (juce::Point<int> downPosition, int holdTimeMs)
{
    updateTimer.downPosition = downPosition;
    updateTimer.distance = 0.0f;
    updateTimer.startTimer (holdTimeMs);
}

void TouchAndHoldComponent::UpdateTimer::timerCallback()
{
    // A JUCE timer repeats until stopped; stopping first lets the action start another touch.
    stopTimer();

    if (distance < 8.0f)
        owner.touchAndHold (downPosition);
}

} // namespace kobu
