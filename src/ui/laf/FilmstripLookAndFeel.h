#pragma once

#include "ui/laf/GlobalKobuLookAndFeel.h"

namespace kobu
{

/** Draws knobs and toggle buttons from a filmstrip: one image holding every frame of the
    control, stacked or side by side.

    Without an image (or with a frame count it cannot use) it draws as the global
    look-and-feel does.
*/
class FilmstripLookAndFeel : public GlobalKobuLookAndFeel
{
public:
    FilmstripLookAndFeel() = default;
    ~FilmstripLookAndFeel() override = default;

    /** Sets the image and its frame count; the frame size follows from them. */
    void setFilmstripImage (const juce::Image& image, int numStrips, bool isVertical);

    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool isMouseOver, bool isButtonDown) override;

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

    int stripHeight = 0;
    int stripWidth = 0;
    float stripScale = 1.0f;
    bool verticalStrips = true;
    juce::Image filmstripImage;
    int stripCount = 0;

private:
    void drawFrame (juce::Graphics& g, juce::Component& c, int index) const;

    JUCE_DECLARE_NON_COPYABLE (FilmstripLookAndFeel)
};

} // namespace kobu
