/*
 * Paints the rows, section headers, buttons and bar sliders of a property sheet and decides how
 * each row is split between its name and its editor. getPropertyComponentContentPosition() is the
 * one source of that split: JUCE asks it where to put the editor, and drawPropertyComponentLabel()
 * asks it where the name has to end. The fonts, labelWidth and propertyBgColour are plain members
 * that are read while drawing or laying out, so a change to them shows only after the components
 * are laid out or painted again.
 */
#include "ui/laf/KoPropertyPanelLookAndFeel.h"

#include "identifiers/StaticTypefaces.h"

#include <cmath>

namespace kobu
{

KoPropertyPanelLookAndFeel::KoPropertyPanelLookAndFeel()
    : comboBoxFont (StaticTypefaces::getRegularFont (13.0f)),
      textButtonFont (StaticTypefaces::getRegularFont (13.0f)),
      labelFont (StaticTypefaces::getRegularFont (13.0f)),
      popupMenuFont (StaticTypefaces::getRegularFont (13.0f))
{
    // Normal and highlighted items use the same two greys with the roles swapped, so changing one
    // pair means changing the other.
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff333333));
    setColour (juce::PopupMenu::textColourId, juce::Colour (0xff999999));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xff999999));
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (0xff333333));
    setColour (juce::PopupMenu::headerTextColourId, juce::Colour (0xff999999));
    setColour (juce::TextEditor::highlightColourId, juce::Colour (0x8090ffb1));
    setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xff90ffb1));
}

// The getters hand these members out and drawPropertyComponentLabel() reads labelFont directly.
// Nothing is repainted here, so a caller with a visible panel has to trigger that.
void KoPropertyPanelLookAndFeel::setAllFonts (const juce::Font& font)
{
    comboBoxFont = font;
    textButtonFont = font;
    labelFont = font;
    popupMenuFont = font;
}

// Layers add up: the green fill when toggled on, then one thin white veil for hovering and another
// for pressing, so a hovered and pressed button gets the veil twice. An idle button that is off
// draws nothing and the parent shows through.
void KoPropertyPanelLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                       bool isHighlighted, bool isDown)
{
    const auto r = button.getLocalBounds().toFloat();

    if (button.getToggleState())
    {
        g.setColour (juce::Colour (0x6690ffb1));
        g.fillRoundedRectangle (r, 2.0f);
    }

    g.setColour (juce::Colour (0x1affffff));

    if (isHighlighted)
        g.fillRoundedRectangle (r, 2.0f);

    if (isDown)
        g.fillRoundedRectangle (r, 2.0f);
}

void KoPropertyPanelLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setFont (StaticTypefaces::getDefaultFont (14.0f));
    g.setColour (button.getToggleState() ? juce::Colours::black : juce::Colours::white);
    g.drawText (button.getButtonText(), button.getLocalBounds().toFloat(), juce::Justification::centred, true);
}

void KoPropertyPanelLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.setColour (findColour (juce::PopupMenu::backgroundColourId));
    g.fillRect (0, 0, width, height);
}

void KoPropertyPanelLookAndFeel::drawLinearSlider (juce::Graphics& g, int, int, int width, int height,
                                                   float, float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    const auto start = slider.getMinimum();
    const auto end = slider.getMaximum();
    const auto value = slider.getValue();

    g.setColour (slider.findColour (juce::Slider::backgroundColourId));
    g.fillRect (g.getClipBounds());

    const auto w = (float) (width - 2);
    float left, barWidth;

    // A range that crosses zero grows its bar from the middle of the track. For -1 to 1 and a
    // value of 0.5, p is 0.75, so the bar starts at half of w and is a quarter of w long; for
    // -0.5, p is 0.25 and the bar covers the quarter left of the middle.
    if (start < 0.0 && end > 0.0)
    {
        const auto p = (float) ((value - start) / (end - start));
        left = juce::jmin (p, 0.5f) * w + 2.0f;
        barWidth = std::abs (0.5f - p) * w;
    }
    else
    {
        left = 2.0f;
        // The skew factor bends the proportion as the slider does: in 0 to 100 with skew 0.5, the
        // value 25 gives 0.25 to the power 0.5, a half-filled bar.
        barWidth = (float) ((double) w * std::pow ((value - start) / (end - start), slider.getSkewFactor()));
    }

    // Also false for NaN, which the division above yields when minimum and maximum are equal, so
    // an empty range usually shows just the background.
    if (barWidth > 0.0f)
    {
        const auto c = slider.findColour (juce::Slider::thumbColourId);
        g.setColour (c.withMultipliedAlpha (slider.isEnabled() ? 0.8f : 0.4f));
        g.fillRect (juce::Rectangle<float> (left, 2.0f, barWidth, (float) height - 2.0f));
    }
}

void KoPropertyPanelLookAndFeel::drawPropertyPanelSectionHeader (juce::Graphics& g, const juce::String& name, bool isOpen,
                                                                 int width, int height)
{
    g.setColour (juce::Colour (0xff1b1b1b));
    g.fillRect (0, 0, width, height);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0x06ffffff), 0.0f, 0.0f,
                                             juce::Colour (0x10000000), 0.0f, (float) height, false));
    g.fillRect (0, 0, width, height);

    if (width > 0)
    {
        g.setColour (juce::Colour (0x10ffffff));
        g.fillRect (0, 0, width, 1);
        g.setColour (juce::Colour (0x58000000));
        g.fillRect (0, height - 1, width, 1);
    }

    // A header 24 high gives a box of 18 with an indent of 3 and text from x = 26, leaving 4
    // pixels free at the right.
    const auto s = (float) height * 0.75f;
    const auto indent = ((float) height - s) * 0.5f;

    drawTreeviewPlusMinusBox (g, { indent, indent, s, s }, juce::Colours::black, isOpen, false);

    g.setColour (juce::Colour (0xffa2a2a2));
    g.setFont (StaticTypefaces::getDefaultFont (14.0f));

    const auto textX = (int) (indent * 2.0f + s + 2.0f);
    g.drawText (name, juce::Rectangle<float> ((float) textX, 0.0f, (float) (width - textX - 4), (float) height),
                juce::Justification::centredLeft, true);
}

void KoPropertyPanelLookAndFeel::drawPropertyComponentBackground (juce::Graphics& g, int width, int height, juce::PropertyComponent&)
{
    g.setColour (propertyBgColour);
    g.fillRect (g.getClipBounds());

    if (width > 0)
    {
        g.setColour (juce::Colour (0x08ffffff));
        g.fillRect (0, 0, width, 1);
        g.setColour (juce::Colour (0x0d000000));
        g.fillRect (0, height - 1, width, 1);
    }
}

void KoPropertyPanelLookAndFeel::drawPropertyComponentLabel (juce::Graphics& g, int, int, juce::PropertyComponent& component)
{
    g.setColour (juce::Colour (component.isEnabled() ? 0xffdddddd : 0x99dddddd));
    g.setFont (labelFont);

    const auto r = getPropertyComponentContentPosition (component);

    // The name is 8 pixels narrower than the column, so the check keeps its width at 1 or more. A
    // column of 100 puts the text between 3 and 95.
    if (r.getX() >= 9)
        g.drawFittedText (component.getName(), 3, r.getY(), r.getX() - 8, r.getHeight(), juce::Justification::centredRight, 2);
}

juce::Rectangle<int> KoPropertyPanelLookAndFeel::getPropertyComponentContentPosition (juce::PropertyComponent& component)
{
    const auto w = component.getWidth();
    const auto h = component.getHeight();
    // With the default labelWidth, a row 300 wide gets a column of 100 and one 600 wide is capped
    // at 110.
    const auto t = juce::jmin (w / 3, labelWidth);
    return { t, 1, w - t - 1, h - 3 };
}

} // namespace kobu
