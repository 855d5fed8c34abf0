#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu
{

class MainController;

/** A look-and-feel that lets a juce::Font find the typefaces that were made from memory.

    JUCE resolves a font's typeface name through the default look-and-feel. On this platform
    a typeface made from font data in memory is not known to the system, so a font that names
    it would fall back to a system font. This look-and-feel answers such names itself, in this
    order: the main controller's registered fonts (by id or by typeface name, preferring the
    font's style), the framework's static typefaces ("Lato", "Source Code Pro", "Menlo"), and
    otherwise JUCE's own look-up.

    The editor makes one the desktop's default look-and-feel while it is open.
*/
class CustomFontLookAndFeel : public juce::LookAndFeel_V3
{
public:
    /** The controller may be null: then only the static typefaces are added to JUCE's
        look-up.
    */
    explicit CustomFontLookAndFeel (MainController* mc);

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

    /** The typeface this look-and-feel gives for the font, or null when JUCE's own look-up
        should answer.
    */
    static juce::Typeface::Ptr findCustomTypeface (MainController* mc, const juce::Font& font);

private:
    juce::WeakReference<MainController> mainController;

    JUCE_DECLARE_NON_COPYABLE (CustomFontLookAndFeel)
};

} // namespace kobu
