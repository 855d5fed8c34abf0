/*
 * Paints alert boxes, text buttons, progress bars and the popup menu background from two colour
 * members, darkColour and brightColour. The constructor copies them once into the popup menu
 * colour ids, and the menu background reads its id while the dialog drawing reads the members at
 * paint time. A member changed later therefore shows in the dialogs but not in the menu colours.
 * createForDialog() decides whether a dialog gets this look or the scripted one.
 */
#include "ui/laf/AlertWindowLookAndFeel.h"

#include "frontend/controller/MainController.h"
#include "identifiers/StaticTypefaces.h"
#include "ui/laf/ScriptedLookAndFeelFactory.h"

namespace kobu
{

AlertWindowLookAndFeel::AlertWindowLookAndFeel()
{
    setColour (juce::PopupMenu::backgroundColourId, darkColour);
    setColour (juce::PopupMenu::textColourId, brightColour);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, brightColour);
    setColour (juce::PopupMenu::highlightedTextColourId, darkColour);
    setColour (juce::PopupMenu::headerTextColourId, darkColour);
    // Alpha 0x80 leaves the selection about half transparent; the focus outline is the same green,
    // opaque.
    setColour (juce::TextEditor::highlightColourId, juce::Colour (0x8090ffb1));
    setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xff90ffb1));
}

std::unique_ptr<juce::LookAndFeel> AlertWindowLookAndFeel::createForDialog (MainController* mc)
{
    // The interface script's global look-and-feel draws what it defines of the dialog (the
    // message's icon and style, buttons, the box) and leaves the rest to the framework.
    if (auto scripted = ScriptedLookAndFeelFactory::createIfTheScriptMadeOne (mc))
        return scripted;

    return std::make_unique<AlertWindowLookAndFeel>();
}

void AlertWindowLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                   bool isMouseOver, bool isButtonDown)
{
    // A colour set on the button itself wins over brightColour; the background colour passed in is
    // ignored.
    auto c = button.isColourSpecified (KobuColourIds::bgColour) ? button.findColour (KobuColourIds::bgColour) : brightColour;

    // The default grey has no saturation, so keyboard focus is visible on buttons with a coloured
    // fill and changes nothing on the default one.
    c = c.withMultipliedSaturation (button.hasKeyboardFocus (true) ? 1.3f : 0.9f);
    c = c.withMultipliedAlpha (button.isEnabled() ? 0.9f : 0.5f);

    // Pressed is tested first because a pressed button is usually under the mouse too.
    // contrasting() darkens a light fill and lightens a dark one.
    if (isButtonDown)
        c = c.contrasting (0.2f);
    else if (isMouseOver)
        c = c.contrasting (0.1f);

    g.setColour (c);
    g.fillRoundedRectangle (button.getLocalBounds().toFloat(), 3.0f);
}

void AlertWindowLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto font = getTextButtonFont (button, button.getHeight());
    g.setFont (font);

    const auto c = button.isColourSpecified (KobuColourIds::textColour) ? button.findColour (KobuColourIds::textColour) : darkColour;
    g.setColour (c.withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));

    const auto w = button.getWidth();
    const auto h = button.getHeight();
    // Side margins shrink with the font and the button, and more on a side joined to a neighbour.
    // A free-standing 100 x 28 button with a 14 point font gets fh 8, yIndent 4, corner 14 and
    // indents of min (8, 9) = 8, so the text has 84 x 20 pixels. A connected side would get min
    // (8, 5) = 5.
    const auto fh = juce::roundToInt (font.getHeight() * 0.6f);
    const auto yIndent = juce::jmin (juce::roundToInt ((float) h * 0.3f), 4);
    const auto corner = juce::jmin (w, h) / 2;
    const auto leftIndent = juce::jmin (fh, 2 + corner / (button.isConnectedOnLeft() ? 4 : 2));
    const auto rightIndent = juce::jmin (fh, 2 + corner / (button.isConnectedOnRight() ? 4 : 2));

    g.drawFittedText (button.getButtonText(), leftIndent, yIndent, w - leftIndent - rightIndent, h - 2 * yIndent,
                      juce::Justification::centred, 2);
}

void AlertWindowLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                                           juce::TextLayout& textLayout)
{
    g.setGradientFill (juce::ColourGradient (darkColour.withMultipliedBrightness (1.4f), 0.0f, 0.0f,
                                             darkColour, 0.0f, (float) alert.getHeight(), false));
    // Filling the clip bounds is enough for a partial repaint: the gradient is fixed to the
    // window's coordinates, so the repainted piece matches its surroundings.
    g.fillRect (g.getClipBounds());

    // White at about 10% lightens a strip 37 pixels high along the top edge.
    g.setColour (juce::Colour (0x1affffff));
    g.fillRect (0, 0, alert.getWidth(), 37);

    g.setColour (brightColour);

    for (int i = 0; i < textLayout.getNumLines(); ++i)
    {
        auto& line = textLayout.getLine (i);

        // A line may have no runs, and getUnchecked() does not test the index. Just the first run
        // is recoloured, in the caller's own layout, so this has to happen before draw().
        if (line.runs.size() > 0)
            line.runs.getUnchecked (0)->colour = brightColour;
    }

    textLayout.draw (g, textArea.toFloat());

    g.setColour (brightColour);
    g.drawRect (alert.getLocalBounds(), 1);
}

juce::Font AlertWindowLookAndFeel::getAlertWindowTitleFont()    { return StaticTypefaces::getDefaultFont (17.0f); }
juce::Font AlertWindowLookAndFeel::getAlertWindowMessageFont()  { return StaticTypefaces::getDefaultFont (14.0f); }
// Text buttons use this font as well, through getTextButtonFont().
juce::Font AlertWindowLookAndFeel::getAlertWindowFont()         { return StaticTypefaces::getDefaultFont (14.0f); }
juce::Font AlertWindowLookAndFeel::getPopupMenuFont()           { return StaticTypefaces::getDefaultFont (14.0f); }
juce::Font AlertWindowLookAndFeel::getComboBoxFont (juce::ComboBox&) { return StaticTypefaces::getRegularFont (13.0f); }

void AlertWindowLookAndFeel::drawProgressBar (juce::Graphics& g, juce::ProgressBar&, int width, int height,
                                              double progress, const juce::String& textToShow)
{
    g.fillAll (darkColour);

    // A progress outside 0...1, which JUCE uses for work of unknown length, and a finished 1.0
    // draw no frame or bar, just the background and the text.
    if (progress >= 0.0 && progress < 1.0)
    {
        g.setColour (brightColour);
        g.drawRect (0, 0, width, height, 1);

        g.setGradientFill (juce::ColourGradient (brightColour, 0.0f, 0.0f,
                                                 brightColour.withAlpha ((juce::uint8) 0x99), 0.0f, (float) height, false));
        // The bar starts 2 pixels in, which leaves a 1 pixel gap inside the frame. At width 204
        // and progress 0.25 it is 200 * 0.25 = 50 pixels wide; fractions are cut off.
        g.fillRect (2, 2, (int) ((double) (width - 4) * progress), height - 4);
    }

    if (textToShow.isNotEmpty())
    {
        // The text can lie across both the bar and the empty part, so its colour has to stand out
        // against both.
        g.setColour (juce::Colour::contrasting (brightColour, darkColour));
        g.setFont (StaticTypefaces::getRegularFont (13.0f));
        g.drawText (textToShow, 0, 0, width, height, juce::Justification::centred, false);
    }
}

void AlertWindowLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    // Reading the id instead of darkColour lets a setColour() on this object change the menus
    // alone.
    g.setColour (findColour (juce::PopupMenu::backgroundColourId));
    g.fillRect (0, 0, width, height);
}

} // namespace kobu
