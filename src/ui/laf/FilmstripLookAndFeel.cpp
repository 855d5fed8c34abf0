/*
 * Draws knobs and toggle buttons by copying single frames out of a filmstrip image.
 * setFilmstripImage() works out the frame size, the two draw methods turn the slider's value or
 * the button's state into a frame index, and drawFrame() paints that frame from the top left
 * corner at stripScale.
 */
#include "ui/laf/FilmstripLookAndFeel.h"

#include <cmath>

namespace kobu
{

void FilmstripLookAndFeel::setFilmstripImage (const juce::Image& image, int numStrips, bool isVertical)
{
    filmstripImage = image;
    stripCount = juce::jmax (0, numStrips);
    verticalStrips = isVertical;

    if (! image.isValid() || stripCount == 0)
    {
        stripWidth = stripHeight = 0;
        return;
    }

    // Integer division: 1000 pixels in 64 frames give frames of 15 pixels, and the last 40 pixels
    // belong to none.
    stripWidth = isVertical ? image.getWidth() : image.getWidth() / stripCount;
    stripHeight = isVertical ? image.getHeight() / stripCount : image.getHeight();
}

void FilmstripLookAndFeel::drawFrame (juce::Graphics& g, juce::Component& c, int index) const
{
    const auto area = verticalStrips ? juce::Rectangle<int> (0, index * stripHeight, stripWidth, stripHeight)
                                     : juce::Rectangle<int> (index * stripWidth, 0, stripWidth, stripHeight);

    const auto frame = filmstripImage.getClippedImage (area);

    // drawImage() takes its opacity from the current colour, so a disabled control is drawn at
    // about half strength.
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) (c.isEnabled() ? 0xff : 0x80)));
    g.drawImage (frame, 0, 0, (int) ((float) stripWidth * stripScale), (int) ((float) stripHeight * stripScale),
                 0, 0, stripWidth, stripHeight);
}

void FilmstripLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                             float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    if (! filmstripImage.isValid() || stripCount == 0)
    {
        GlobalKobuLookAndFeel::drawRotarySlider (g, x, y, width, height, sliderPos, rotaryStartAngle, rotaryEndAngle, slider);
        return;
    }

    const auto range = slider.getRange();
    const auto p = std::pow ((slider.getValue() - range.getStart()) / range.getLength(), slider.getSkewFactor());

    // Truncated: with 128 frames the middle position, 63.5, shows frame 63, and the last frame
    // appears at the very end of the range.
    drawFrame (g, slider, (int) ((double) (stripCount - 1) * p));
}

void FilmstripLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool isMouseOver, bool isButtonDown)
{
    const auto on = button.getToggleState() ? 1 : 0;

    if (filmstripImage.isValid() && stripCount == 2)
    {
        drawFrame (g, button, on);
    }
    else if (filmstripImage.isValid() && stripCount == 6)
    {
        // The frames are off/on pairs for normal, pressed and hovered, so a pressed button that is
        // on shows 1 + 2 = 3.
        drawFrame (g, button, on + (isButtonDown ? 2 : (isMouseOver ? 4 : 0)));
    }
    else
    {
        GlobalKobuLookAndFeel::drawToggleButton (g, button, isMouseOver, isButtonDown);
    }
}

} // namespace kobu
