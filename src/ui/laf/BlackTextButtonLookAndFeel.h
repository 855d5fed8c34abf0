#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu
{

/** The plain text buttons and check boxes of the framework's dialogs and settings windows:
    translucent white rounded buttons, a white outline while toggled on, and check boxes drawn
    from two small images.
*/
class BlackTextButtonLookAndFeel : public juce::LookAndFeel_V3
{
public:
    BlackTextButtonLookAndFeel();
    ~BlackTextButtonLookAndFeel() override = default;

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool isHighlighted, bool isDown) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool isHighlighted, bool isDown) override;
    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool isHighlighted, bool isDown) override;

    /** The two 18 x 18 check-box images (shared by every instance): an empty box, and the
        box with a bold white tick that leaves it past its top-right corner.
    */
    static juce::Image createTickImage (bool ticked);

    juce::Colour textColour { juce::Colours::white };
    juce::Font buttonFont;
    juce::Image tickOnImage, tickOffImage;

private:
    JUCE_DECLARE_NON_COPYABLE (BlackTextButtonLookAndFeel)
};

} // namespace kobu
