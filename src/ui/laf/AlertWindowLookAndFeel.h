#pragma once

#include "identifiers/StaticTypefaces.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu
{

/** The framework's default look of dialogs and overlays: dark, with the bold interface font. */
class AlertWindowLookAndFeel : public juce::LookAndFeel_V3
{
public:
    AlertWindowLookAndFeel()
    {
        setColour (juce::AlertWindow::backgroundColourId, juce::Colour (0xff222222));
        setColour (juce::AlertWindow::textColourId, juce::Colours::white);
        setColour (juce::AlertWindow::outlineColourId, juce::Colours::white.withAlpha (0.3f));
    }

    juce::Font getAlertWindowTitleFont() override               { return StaticTypefaces::getDefaultFont (17.0f); }
    juce::Font getAlertWindowMessageFont() override             { return StaticTypefaces::getRegularFont (15.0f); }
    juce::Font getAlertWindowFont() override                    { return StaticTypefaces::getRegularFont (14.0f); }

    JUCE_DECLARE_NON_COPYABLE (AlertWindowLookAndFeel)
};

} // namespace kobu
