/*
 * Draws the browser's text buttons: a background while toggled on, and a caption delegated to the
 * shared preset-browser method.
 */
#include "ui/presetbrowser/DefaultPresetBrowserLookAndFeel.h"

namespace kobu
{

void DefaultPresetBrowserLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                            bool, bool)
{
    if (! button.getToggleState())
        return;

    g.setColour (highlightColour.withAlpha ((juce::uint8) 0x1a));
    const auto area = button.getLocalBounds();
    // Inset by 3 pixels at the sides and 1 above and below: a 100 x 30 button gets a 94 x 28 fill.
    // jmax stops the size of a tiny button from going negative.
    g.fillRoundedRectangle (juce::Rectangle<int> (3, 1, juce::jmax (0, area.getWidth() - 6),
                                                  juce::jmax (0, area.getHeight() - 2)).toFloat(), 2.0f);
}

void DefaultPresetBrowserLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool isMouseOver,
                                                      bool isButtonDown)
{
    drawPresetBrowserButtonText (g, button, isMouseOver, isButtonDown);
}

} // namespace kobu
