/*
 * Draws a combo box as a rounded pill with a triangular arrow at its right end, and supplies its
 * font and text label.
 */
#include "ui/laf/VantraComboBoxLookAndFeel.h"

#include "identifiers/StaticTypefaces.h"
#include "ui/laf/PathFactory.h"

namespace kobu
{

juce::Rectangle<float> VantraComboBoxLookAndFeel::getArrowArea (float w, float h)
{
    const auto s = h / 3.0f;
    const auto m = juce::jmin (w, h);
    // A box of 120 x 30 gives s = 10 and m = 30, hence a 10 x 10 square at (100, 10). In a box
    // much narrower than high the width would turn negative, so it is limited to 0.
    return { w - m + s, s, juce::jmax (m - 2.0f * s, 0.0f), juce::jmax (h - 2.0f * s, 0.0f) };
}

void VantraComboBoxLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool,
                                              int, int, int, int, juce::ComboBox& box)
{
    const auto w = (float) width;
    const auto h = (float) height;
    const auto radius = juce::jmin (w, h) * 0.5f;

    g.setColour (juce::Colour (0xff262626));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, radius);

    g.setColour (juce::Colour (0xff060609));
    // The half-pixel inset keeps the 1-pixel outline inside the component's bounds.
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), radius, 1.0f);

    juce::Path arrow;
    arrow.addTriangle (0.0f, 0.0f, 0.5f, 1.0f, 1.0f, 0.0f);
    PathFactory::scalePath (arrow, getArrowArea (w, h));

    // The arrow follows the box's own text colour, whereas the label's colour is fixed in
    // createComboBoxTextBox.
    g.setColour (box.findColour (juce::ComboBox::textColourId));
    g.fillPath (arrow);
}

juce::Font VantraComboBoxLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return StaticTypefaces::getDefaultFont (14.0f);
}

juce::Label* VantraComboBoxLookAndFeel::createComboBoxTextBox (juce::ComboBox& box)
{
    auto* label = juce::LookAndFeel_V2::createComboBoxTextBox (box);
    label->setColour (juce::Label::textColourId, juce::Colour (0xffaaaaaa));
    return label;
}

} // namespace kobu
