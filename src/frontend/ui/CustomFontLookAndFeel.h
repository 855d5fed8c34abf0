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
    otherwise JUCE's own look-up. A font that names no face of its own (JUCE's default
    sans-serif, serif and monospaced names) is drawn in a static typeface as well: Lato, or
    the embedded monospaced face; only a named family that no embedded face has is the
    system's.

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

    /** Call after making this the default look-and-feel. JUCE keeps the typeface it found for
        each font name: a default font name that an earlier default look-and-feel gave a face
        of the system would keep it. When one of them has another face than this look-and-feel
        gives, the typeface cache is cleared, so that every name is found again through this one.
    */
    void forgetFacesFoundElsewhere();

private:
    juce::WeakReference<MainController> mainController;

    JUCE_DECLARE_NON_COPYABLE (CustomFontLookAndFeel)
};

} // namespace kobu
