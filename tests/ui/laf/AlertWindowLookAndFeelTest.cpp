// The alert-window look-and-feel: text buttons, progress bars and the alert box.

#include "ui/laf/AlertWindowLookAndFeel.h"

#include "support/Display.h"
#include "support/RecordingGraphics.h"

#include <gtest/gtest.h>

namespace kobu::test
{

TEST (AlertWindowLookAndFeel, TextButtons)
{
    AlertWindowLookAndFeel laf;

    // The caption is dark unless the button itself carries a text colour; a parent's colour
    // does not count.
    juce::Component parent;
    parent.setColour (0xff123536, juce::Colours::red);
    juce::TextButton button ("OK");
    parent.addAndMakeVisible (button);
    button.setSize (80, 28);

    RecordingGraphics text (80, 28);
    laf.drawButtonText (text.get(), button, false, false);
    EXPECT_EQ (text.getSetColours().front(), juce::Colour (0xff252525));

    button.setColour (0xff123536, juce::Colours::white);
    RecordingGraphics own (80, 28);
    laf.drawButtonText (own.get(), button, false, false);
    EXPECT_EQ (own.getSetColours().front(), juce::Colours::white);

    // A disabled button: the bright colour, saturation x 0.9, at half alpha.
    button.setEnabled (false);
    RecordingGraphics background (80, 28);
    laf.drawButtonBackground (background.get(), button, juce::Colours::red, false, false);
    EXPECT_EQ (background.getFills().front().getFirstColour(),
               juce::Colour (0xffaaaaaa).withMultipliedSaturation (0.9f).withAlpha ((juce::uint8) 0x80));
}

TEST (AlertWindowLookAndFeel, ProgressBars)
{
    AlertWindowLookAndFeel laf;
    double progress = 0.0;
    juce::ProgressBar bar (progress);

    // Indeterminate (-1) and full (1.0): the dark background only.
    for (const auto p : { -1.0, 1.0 })
    {
        RecordingGraphics g (104, 20);
        laf.drawProgressBar (g.get(), bar, 104, 20, p, {});
        ASSERT_EQ (g.getFills().size(), 1u) << p;
        EXPECT_EQ (g.getFills()[0].getFirstColour(), juce::Colour (0xff252525));
    }

    // Half way: outline, then a bar of (104 - 4) / 2 from (2, 2).
    RecordingGraphics g (104, 20);
    laf.drawProgressBar (g.get(), bar, 104, 20, 0.5, {});
    ASSERT_EQ (g.getFills().size(), 3u);
    EXPECT_EQ (g.getFills()[2].bounds, juce::Rectangle<float> (2.0f, 2.0f, 50.0f, 16.0f));
}

TEST (AlertWindowLookAndFeel, AlertBoxTextIsAlwaysBright)
{
    KOBU_SKIP_WITHOUT_DISPLAY();

    AlertWindowLookAndFeel laf;
    juce::AlertWindow alert ("Title", "Message", juce::MessageBoxIconType::NoIcon);
    alert.setSize (300, 120);

    juce::AttributedString text;
    text.append ("Red text", juce::Font (14.0f), juce::Colours::red);
    juce::TextLayout layout;
    layout.createLayout (text, 200.0f);

    juce::Image image (juce::Image::ARGB, 300, 120, true);
    juce::Graphics g (image);
    laf.drawAlertBox (g, alert, { 10, 50, 200, 40 }, layout);

    EXPECT_EQ (layout.getLine (0).runs.getFirst()->colour, juce::Colour (0xffaaaaaa));

    // The title band is lighter than the body.
    EXPECT_GT (image.getPixelAt (150, 20).getBrightness(), image.getPixelAt (150, 110).getBrightness());
}

TEST (AlertWindowLookAndFeel, FontsAndMenuColours)
{
    AlertWindowLookAndFeel laf;
    EXPECT_FLOAT_EQ (laf.getAlertWindowTitleFont().getHeight(), 17.0f);
    EXPECT_FLOAT_EQ (laf.getAlertWindowFont().getHeight(), 14.0f);

    juce::ComboBox box;
    EXPECT_FLOAT_EQ (laf.getComboBoxFont (box).getHeight(), 13.0f);
    EXPECT_EQ (laf.findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0xff252525));
    EXPECT_EQ (laf.findColour (juce::TextEditor::focusedOutlineColourId), juce::Colour (0xff90ffb1));

    RecordingGraphics g (50, 50);
    laf.drawPopupMenuBackground (g.get(), 50, 50);
    EXPECT_EQ (g.getFills().size(), 1u);
}

} // namespace kobu::test
