#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu
{

/** The look of the framework's property sheets: dark section headers with a soft gradient,
    flat rows with hairline separators, a right-aligned label column of limited width, flat
    buttons with a green fill while toggled on and bar-style sliders.
*/
class KoPropertyPanelLookAndFeel : public juce::LookAndFeel_V3
{
public:
    KoPropertyPanelLookAndFeel();
    ~KoPropertyPanelLookAndFeel() override = default;

    /** Gives every text of the panel the font. */
    void setAllFonts (const juce::Font& font);

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool isHighlighted, bool isDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int) override             { return textButtonFont; }
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool isHighlighted, bool isDown) override;

    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;
    juce::Font getPopupMenuFont() override                                      { return popupMenuFont; }
    juce::Font getComboBoxFont (juce::ComboBox&) override                       { return comboBoxFont; }
    juce::Font getLabelFont (juce::Label&) override                             { return labelFont; }

    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle style, juce::Slider& slider) override;

    void drawPropertyPanelSectionHeader (juce::Graphics& g, const juce::String& name, bool isOpen, int width, int height) override;
    void drawPropertyComponentBackground (juce::Graphics& g, int width, int height, juce::PropertyComponent& component) override;
    void drawPropertyComponentLabel (juce::Graphics& g, int width, int height, juce::PropertyComponent& component) override;

    /** The label column is a third of the row, at most labelWidth pixels. */
    juce::Rectangle<int> getPropertyComponentContentPosition (juce::PropertyComponent& component) override;

    int labelWidth = 110;
    juce::Font comboBoxFont, textButtonFont, labelFont, popupMenuFont;

    /** The fill of every row; owners may change it. */
    juce::Colour propertyBgColour { 0xff3d3d3d };

private:
    JUCE_DECLARE_NON_COPYABLE (KoPropertyPanelLookAndFeel)
};

} // namespace kobu
