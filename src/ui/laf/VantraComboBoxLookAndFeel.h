#pragma once

#include "ui/laf/PopupLookAndFeel.h"

namespace kobu
{

/** The pill-shaped dark combo boxes of the node graph: the mode selectors of nodes and the
    parameter and property choosers of the node editors. Only the box, its font and its label
    differ from the popup look-and-feel; a pressed box looks like a released one.
*/
class VantraComboBoxLookAndFeel : public PopupLookAndFeel
{
public:
    VantraComboBoxLookAndFeel() = default;
    ~VantraComboBoxLookAndFeel() override = default;

    void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox& box) override;

    juce::Font getComboBoxFont (juce::ComboBox&) override;

    /** JUCE's label with the text in 0xffaaaaaa. */
    juce::Label* createComboBoxTextBox (juce::ComboBox& box) override;

    /** The square at the right end of the box, inset by a third of its height, into which the
        arrow is fitted.
    */
    static juce::Rectangle<float> getArrowArea (float width, float height);

private:
    JUCE_DECLARE_NON_COPYABLE (VantraComboBoxLookAndFeel)
};

} // namespace kobu
