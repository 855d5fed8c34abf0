#include "frontend/util/CustomKeyboardState.h"

namespace kobu
{

CustomKeyboardState::CustomKeyboardState()
    : SafeChangeBroadcaster ("Keyboard State")
{
    // Every key starts without a colour; the notifications collapse into one delivery.
    for (int i = 0; i < 128; ++i)
        setColourForKey (i, juce::Colours::transparentBlack);
}

CustomKeyboardState::~CustomKeyboardState() = default;

void CustomKeyboardState::setColourForKey (int noteNumber, juce::Colour colour)
{
    if (juce::isPositiveAndBelow (noteNumber, 128))
        keyColours[noteNumber].store (colour.getARGB());

    sendAsynchronousChangeMessage();
}

void CustomKeyboardState::AllNotesOffUpdater::handleAsyncUpdate()
{
    state.allNotesOff (0);
    state.reset();
}

juce::Colour CustomKeyboardState::getColourForKey (int noteNumber) const noexcept
{
    if (! juce::isPositiveAndBelow (noteNumber, 128))
        return juce::Colours::transparentBlack;

    return juce::Colour (keyColours[noteNumber].load());
}

} // namespace kobu
