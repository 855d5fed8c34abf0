/*
 * Gives a preset browser label its background and font from the browser's look-and-feel, and
 * leaves both unchanged while there is none.
 */
#include "ui/presetbrowser/BetterLabel.h"

#include "ui/laf/PresetBrowserLookAndFeelMethods.h"

namespace kobu
{

BetterLabel::BetterLabel (PresetBrowser* b)
    : NiceLabel ({}, {}),
      PresetBrowserChildComponentBase (b)
{
    forwardEdits = true;
}

void BetterLabel::updateLook()
{
    if (auto* laf = getPresetBrowserLookAndFeel())
    {
        // Alpha 0x1a is 26 of 255, a tint of about 10 %.
        setColour (juce::Label::backgroundColourId, laf->highlightColour.withAlpha ((juce::uint8) 0x1a));
        setFont (laf->font);
    }
}

} // namespace kobu
