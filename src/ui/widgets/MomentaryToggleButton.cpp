/*
 * Replaces the toggle's click handling with on at press and off at release when isMomentary is
 * set. Both changes notify listeners synchronously, and a right-button press or release is
 * ignored.
 */
#include "ui/widgets/MomentaryToggleButton.h"

namespace kobu
{

void MomentaryToggleButton::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;

    if (isMomentary)
        setToggleState (true, juce::sendNotificationSync);
    else
        juce::ToggleButton::mouseDown (e);
}

void MomentaryToggleButton::mouseUp (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;

    if (isMomentary)
        setToggleState (false, juce::sendNotificationSync);
    else
        juce::ToggleButton::mouseUp (e);
}

} // namespace kobu
