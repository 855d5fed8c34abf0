#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu
{

/**
    A juce::ToggleButton that can act momentarily: with isMomentary set it is on while it is
    pressed and off once released (also when the pointer left it in between). The right button
    never changes its state.
*/
class MomentaryToggleButton : public juce::ToggleButton
{
public:
    explicit MomentaryToggleButton (const juce::String& name = {}) : juce::ToggleButton (name) {}

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    bool isMomentary = false;
};

} // namespace kobu
