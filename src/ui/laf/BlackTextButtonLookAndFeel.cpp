/*
 * Draws translucent white text buttons, and check boxes from two prepared images. The images are
 * rendered once on first use and kept in function statics; the instances hold handles to the same
 * pixels, so painting a check box is an image copy plus text. The text colour, font and images are
 * public members read at each paint, so a change to them shows with the next repaint.
 */
#include "ui/laf/BlackTextButtonLookAndFeel.h"

#include "identifiers/StaticTypefaces.h"

namespace kobu
{

namespace blackTextButtonHelpers
{
    static juce::Image drawTickImage (bool ticked)
    {
        // The image is cleared to transparent, so whatever lies behind the check box shows through
        // around the drawing.
        juce::Image image (juce::Image::ARGB, 18, 18, true);
        juce::Graphics g (image);

        // The box ends at 14 across and 15 down, and its shadow at 15.5 and 16.5, which still fits
        // the 18 pixels.
        const juce::Rectangle<float> box (2.0f, 3.0f, 12.0f, 12.0f);

        // A soft shadow under and beside the box.
        g.setColour (juce::Colours::black.withAlpha (0.25f));
        g.drawRect (box.translated (1.0f, 1.0f).expanded (0.5f), 1.5f);

        g.setColour (juce::Colours::white.withAlpha (0.6f));
        g.drawRect (box, 1.0f);

        if (ticked)
        {
            juce::Path tick;
            tick.startNewSubPath (4.5f, 9.0f);
            tick.lineTo (8.0f, 12.5f);
            tick.lineTo (16.5f, 1.5f);

            const juce::PathStrokeType stroke (2.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded);

            // The shifted dark copy goes first so that the white tick covers all but its edge.
            g.setColour (juce::Colours::black.withAlpha (0.3f));
            g.strokePath (tick, stroke, juce::AffineTransform::translation (0.7f, 0.7f));
            g.setColour (juce::Colours::white);
            g.strokePath (tick, stroke);
        }

        return image;
    }

    /** An alpha of 0 ... 1 as a byte, rounded to the nearest (ties to even). */
    static juce::uint8 alphaByte (float a)
    {
        // Both ends are handled before the conversion, so the cast never gets a number outside
        // 0...255. An alpha of 0.2 gives 51.
        if (a <= 0.0f)
            return 0;

        if (a >= 1.0f)
            return 0xff;

        return (juce::uint8) juce::roundToInt (a * 255.0f);
    }
}

juce::Image BlackTextButtonLookAndFeel::createTickImage (bool ticked)
{
    // The first call draws both images, whichever is asked for; later calls return another handle
    // to them.
    static const juce::Image on = blackTextButtonHelpers::drawTickImage (true);
    static const juce::Image off = blackTextButtonHelpers::drawTickImage (false);
    return ticked ? on : off;
}

BlackTextButtonLookAndFeel::BlackTextButtonLookAndFeel()
    : buttonFont (StaticTypefaces::getDefaultFont (14.0f)),
      tickOnImage (createTickImage (true)),
      tickOffImage (createTickImage (false))
{
}

void BlackTextButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                       bool isHighlighted, bool isDown)
{
    using namespace blackTextButtonHelpers;

    const auto r = button.getLocalBounds().toFloat();

    if (button.getToggleState())
    {
        // The outline is drawn before the translucent fill, which therefore tints it.
        g.setColour (textColour);
        g.drawRoundedRectangle (r.reduced (1.0f), 4.0f, 1.0f);
    }

    // The fill is 0.2 at rest, 0.3 when either highlighted or down and 0.4 when both; the top of
    // the gradient adds 0.1.
    auto a = isDown ? 0.3f : 0.2f;

    if (isHighlighted)
        a += 0.1f;

    // This has to follow the two steps above, as a disabled button looks the same whatever the
    // mouse does.
    if (! button.isEnabled())
        a = 0.1f;

    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (alphaByte (a + 0.1f)), 0.0f, 0.0f,
                                             juce::Colours::white.withAlpha (alphaByte (a)), 0.0f, (float) button.getHeight(), false));
    g.fillRoundedRectangle (r, 4.0f);
}

void BlackTextButtonLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setColour (textColour.withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));
    g.setFont (buttonFont);
    g.drawText (button.getButtonText(), button.getLocalBounds().toFloat(), juce::Justification::centred, true);
}

void BlackTextButtonLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const auto& image = button.getToggleState() ? tickOnImage : tickOffImage;

    // The images are replaceable members, so an empty one is skipped and the text still appears.
    if (image.isValid() && ! g.getClipBounds().isEmpty())
        g.drawImageAt (image, 0, 3);

    const auto w = button.getWidth();
    const auto h = button.getHeight();

    g.setColour (textColour);
    g.setFont (buttonFont);
    // The text begins 6 pixels after the 18 pixel image and keeps 2 pixels free on the right.
    g.drawFittedText (button.getButtonText(), 24, 4, w - 26, h - 8, juce::Justification::centredLeft, 10);

    if (w > 0)
    {
        // A separator line at 20% alpha along the bottom edge.
        g.setColour (textColour.withAlpha ((juce::uint8) 0x33));
        g.fillRect (0, h - 1, w, 1);
    }
}

} // namespace kobu
