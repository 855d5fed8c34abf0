#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/laf/PresetBrowserLookAndFeelMethods.h"

namespace kobu
{

/** The look-and-feel that every preset browser owns and draws with unless another one is
    set on it. It draws the browser through the default preset-browser methods and changes
    only the text buttons: a faint rounded fill while toggled on, the caption in the
    highlight colour.
*/
class DefaultPresetBrowserLookAndFeel : public juce::LookAndFeel_V3,
                                        public PresetBrowserLookAndFeelMethods
{
public:
    DefaultPresetBrowserLookAndFeel() = default;

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool isMouseOver, bool isButtonDown) override;

    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool isMouseOver, bool isButtonDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE (DefaultPresetBrowserLookAndFeel)
};

} // namespace kobu
