#pragma once

#include "ui/laf/PopupLookAndFeel.h"

namespace kobu
{

class MainController;

/** The dark look of dialogs: alert windows, text buttons, progress bars, and the popup menus
    and combo boxes inside them.

    The framework's message boxes, the name entry, the dialogs with a background thread and
    the progress overlay use it; the global look-and-feel derives from it.
*/
class AlertWindowLookAndFeel : public PopupLookAndFeel
{
public:
    AlertWindowLookAndFeel();
    ~AlertWindowLookAndFeel() override = default;

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool isMouseOver, bool isButtonDown) override;

    juce::Font getTextButtonFont (juce::TextButton&, int) override             { return getAlertWindowFont(); }

    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool isMouseOver, bool isButtonDown) override;

    void drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                       juce::TextLayout& textLayout) override;

    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

    void drawProgressBar (juce::Graphics& g, juce::ProgressBar& bar, int width, int height,
                          double progress, const juce::String& textToShow) override;

    /** Flat, without the gradient and outline of the popup look-and-feel. */
    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;

    juce::Font getPopupMenuFont() override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;

    /** The look-and-feel of a new dialog (message box, name entry, dialog with a background
        thread, progress window) of an instance: the script look-and-feel of that instance's
        main controller when its interface script created a global one, else this class (also
        for no controller). Each dialog asks for the controller of the window it is shown on
        (ModalBaseWindow::findMainControllerFor()), never for another instance's. The dialog
        owns it and deletes it after its window. Message thread.
    */
    static std::unique_ptr<juce::LookAndFeel> createForDialog (MainController* mc);

    /** Background of alert boxes and progress bars; default text colour of text buttons. */
    juce::Colour darkColour { 0xff252525 };

    /** Default fill of text buttons; text, outline and bar colour of alert boxes and progress bars. */
    juce::Colour brightColour { 0xffaaaaaa };

private:
    JUCE_DECLARE_NON_COPYABLE (AlertWindowLookAndFeel)
};

} // namespace kobu
