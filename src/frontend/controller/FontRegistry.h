#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include "frontend/controller/FontEntry.h"
#include "update/LambdaBroadcaster.h"

#include <atomic>
#include <vector>

namespace kobu
{

/** The fonts of one instance: the registered custom typefaces with their width tables, the
    default entry that measures text when no registered font matches, the global font and the
    tree of the embedded font files. A base of the main controller.

    Registration, look-up and measurement may run on any thread; a read-write lock guards the
    registry.
*/
class FontRegistry
{
public:
    FontRegistry();
    virtual ~FontRegistry();

    /** Adds a font to the registry (after the ones registered before) and clears JUCE's
        typeface cache, so that fonts of that name are looked up again.
    */
    void addCustomTypeface (juce::Typeface::Ptr typeface, const juce::Identifier& id);

    /** Replaces the custom-font tree and registers its fonts: for each child in order, a
        "Data" property that is not a memory block ends the walk, an empty block is skipped,
        and any other block becomes a typeface registered under "FontId" (or the empty id).
    */
    void restoreCustomFonts (const juce::ValueTree& customFontTree);

    /** The tree of the embedded font files (type "CustomFonts"). */
    juce::ValueTree getCustomFontTree() const                       { return customFontTree; }

    /** A copy of the registered fonts, in registration order. */
    std::vector<FontEntry> getCustomTypefaces() const;

    /** The entry that measures text when no registered font matches ("Oxygen"). */
    const FontEntry& getDefaultFontEntry() const noexcept           { return defaultFontEntry; }

    /** The typeface of the first entry whose key is the name, or null. */
    static juce::Typeface::Ptr findCustomTypeface (const std::vector<FontEntry>& fonts, const juce::String& name);
    juce::Typeface::Ptr findCustomTypeface (const juce::String& name) const;

    /** The width of the text in the font (the registered font whose key or typeface name is
        the font name, else the default entry) at the size, with the spacing added once per
        character in units of the font height. Measures from the width tables only.
    */
    float getStringWidth (const juce::String& text, const juce::String& fontName, float fontSize, float spacing = 0.0f) const;

    /** The font of a name at the size: "Default" is the global font (at that size); a
        registered id is its font; otherwise " Bold" and " Italic" are taken off the name as
        styles and the rest is a registered key or a family name.
    */
    juce::Font getFontFromString (const juce::String& fontName, float fontSize) const;

    /** The registered typeface for a JUCE font: an entry whose key or typeface name is the
        font's typeface name, preferring one of the font's style; null when none matches.
        Look-and-feels answer JUCE's typeface look-up with it (see CustomFontLookAndFeel).
    */
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) const;

    /** The font built-in widgets use; "Default" in getFontFromString() (there at the size
        asked for).
    */
    juce::Font getGlobalFont() const;

    /** Replaces the global font (a script's Engine.setGlobalFont): the interfaces' global
        look-and-feels take it as the font of the widgets they draw (see
        getGlobalFontBroadcaster()).
    */
    void setGlobalFont (const juce::Font& newGlobalFont);

    /** True once a global font was set: until then the widgets keep the framework's own fonts. */
    bool isGlobalFontSet() const noexcept                           { return globalFontSet.load(); }

    /** Sends every new global font, on the message thread. */
    LambdaBroadcaster<juce::Font>& getGlobalFontBroadcaster() noexcept { return globalFontBroadcaster; }

private:
    /** The default entry ("Oxygen") and the global font, made from the framework's regular
        typeface (the font at height 13).
    */
    static FontEntry createDefaultFontEntry();
    static juce::Font createDefaultGlobalFont();

    juce::ReadWriteLock fontLock;
    std::vector<FontEntry> customTypefaces;
    FontEntry defaultFontEntry = createDefaultFontEntry();
    juce::Font globalFont = createDefaultGlobalFont();
    std::atomic<bool> globalFontSet { false };
    LambdaBroadcaster<juce::Font> globalFontBroadcaster;
    juce::ValueTree customFontTree { "CustomFonts" };

    JUCE_DECLARE_NON_COPYABLE (FontRegistry)
};

} // namespace kobu
