#pragma once

namespace kobu
{

/** The bits of juce::ModifierKeys that carry the mouse's back and forward buttons.

    JUCE 7.0.5 has no flags for them (and its X11 peer drops them); a peer or host that
    reports them sets these bits in the event's modifiers.
*/
struct MouseNavigationButtons
{
    static constexpr int backButtonModifier = 0x80;
    static constexpr int forwardButtonModifier = 0x100;
};

} // namespace kobu
