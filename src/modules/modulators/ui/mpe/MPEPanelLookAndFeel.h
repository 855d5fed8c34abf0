#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/laf/PopupLookAndFeel.h"

namespace kobu
{

/** The look of the MPE panel and its rows: flat buttons, combo boxes that show only their
    text and, for a gesture, its icon, and slider bars that grow from the left (or, for a
    range around 0, from the centre). Popup menus come from PopupLookAndFeel.

    The panel sets the colours from its tile colours; bgColour is kept for the tile and not
    drawn.
*/
class MPEPanelLookAndFeel : public PopupLookAndFeel
{
public:
    MPEPanelLookAndFeel();
    ~MPEPanelLookAndFeel() override = default;

    /** A fill while toggled on, another over it while pressed; the MPE switch adds its icon. */
    void drawButtonBackground (juce::Graphics& g, juce::Button& b, const juce::Colour& backgroundColour,
                               bool isHighlighted, bool isDown) override;

    void drawButtonText (juce::Graphics& g, juce::TextButton& b, bool isHighlighted, bool isDown) override;

    /** No background and no arrow: only the icon named by the box's text, when there is one. */
    void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox& box) override;

    juce::Font getComboBoxFont (juce::ComboBox&) override           { return font; }

    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;

    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle style, juce::Slider& s) override;

    /** The bar of a slider of the value, range and skew, inside a box of the width and height. */
    static juce::Rectangle<float> getBarArea (double value, juce::Range<double> range, double skew, int width, int height);

    /** The name of the MPE switch, which draws the switch icon. */
    static const juce::String& getSwitchName();

    juce::Font font;
    juce::Colour bgColour { 0x00000000 };
    juce::Colour textColour { 0xffffffff };
    juce::Colour fillColour { 0x80ffffff };
    juce::Colour lineColour { 0x1affffff };

private:
    JUCE_DECLARE_NON_COPYABLE (MPEPanelLookAndFeel)
};

} // namespace kobu
