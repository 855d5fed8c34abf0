/*
 * Registers typefaces together with their measured widths and answers font look-ups and text
 * measurements from that list. Fonts arrive singly or from a stored tree, whose blocks go through
 * the same registration. The list and the global font share one read-write lock, while the stored
 * tree is handled outside it. Look-ups walk the list in registration order, so the earlier of two
 * equally good matches wins.
 */
#include "frontend/controller/FontRegistry.h"

#include "identifiers/StaticTypefaces.h"

namespace kobu
{

FontRegistry::FontRegistry() = default;
FontRegistry::~FontRegistry() = default;

//==============================================================================
// The default entries

FontEntry FontRegistry::createDefaultFontEntry()
{
    return FontEntry (StaticTypefaces::getRegular(), juce::Identifier ("Oxygen"));
}

juce::Font FontRegistry::createDefaultGlobalFont()
{
    return StaticTypefaces::getRegularFont (13.0f);
}

//==============================================================================
// The registry

void FontRegistry::addCustomTypeface (juce::Typeface::Ptr typeface, const juce::Identifier& id)
{
    // Measured before the lock is taken: asking a typeface for widths may be slow.
    FontEntry entry (std::move (typeface), id);

    {
        const juce::ScopedWriteLock sl (fontLock);
        customTypefaces.push_back (std::move (entry));
    }

    // JUCE keeps the typefaces it found by name; a name may now mean another one.
    juce::Typeface::clearTypefaceCache();
}

void FontRegistry::restoreCustomFonts (const juce::ValueTree& tree)
{
    // An invalid tree becomes an empty one of the expected type, so the walk below finds no
    // children and registers nothing.
    customFontTree = tree.isValid() ? tree : juce::ValueTree ("CustomFonts");

    for (const auto& child : customFontTree)
    {
        const auto& data = child.getProperty ("Data");

        // Anything but a memory block ends the walk: the fonts after it are not registered.
        if (! data.isBinaryData())
            break;

        const auto* block = data.getBinaryData();

        // An empty block costs only its own font; the walk goes on with the next child.
        if (block == nullptr || block->getSize() == 0)
            continue;

        auto typeface = juce::Typeface::createSystemTypefaceFor (block->getData(), block->getSize());
        const auto fontId = child.getProperty ("FontId").toString();

        // A juce::Identifier must not be built from an empty string, so a font without an id gets
        // the default one and is found by its typeface name.
        addCustomTypeface (typeface, fontId.isNotEmpty() ? juce::Identifier (fontId) : juce::Identifier());
    }
}

std::vector<FontEntry> FontRegistry::getCustomTypefaces() const
{
    const juce::ScopedReadLock sl (fontLock);
    return customTypefaces;
}

juce::Typeface::Ptr FontRegistry::findCustomTypeface (const std::vector<FontEntry>& fonts, const juce::String& name)
{
    for (const auto& e : fonts)
        if (e.getKey() == name)
            return e.typeface;

    return {};
}

juce::Typeface::Ptr FontRegistry::findCustomTypeface (const juce::String& name) const
{
    const juce::ScopedReadLock sl (fontLock);
    // The static overload takes no lock itself; the list passed to it must stay unchanged during
    // the search.
    return findCustomTypeface (customTypefaces, name);
}

//==============================================================================
// Measurement and look-up

float FontRegistry::getStringWidth (const juce::String& text, const juce::String& fontName, float fontSize, float spacing) const
{
    const juce::ScopedReadLock sl (fontLock);

    // Points into the registry or at the default entry; the read lock is held to the end, so the
    // entry cannot move while its widths are read.
    const auto* entry = &defaultFontEntry;

    for (const auto& e : customTypefaces)
    {
        if (e.matches (fontName))
        {
            entry = &e;
            break;
        }
    }

    float width = 0.0f;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        // The range check also keeps the index inside the 128 widths. Other characters add no
        // width of their own but still get the spacing.
        if (c >= 32 && c <= 126)
            width += entry->widths[c];

        width += spacing;
    }

    // Widths and spacing are both in units of the height. Two characters of 0.5 and 0.6 with
    // spacing 0.1 sum to 1.3, which gives 26 at size 20.
    return width * fontSize;
}

juce::Font FontRegistry::getFontFromString (const juce::String& fontName, float fontSize) const
{
    // The global font's typeface and style, at the size asked for: a paint routine that sets
    // "Default" at 48 draws (and measures) at 48, not at the global font's own size.
    if (fontName == "Default")
        return getGlobalFont().withHeight (fontSize);

    // Taken only after the "Default" case, which gets its font through getGlobalFont() and that
    // method's own lock.
    const juce::ScopedReadLock sl (fontLock);

    // A registered id is used whole, even when it contains a style text.
    if (fontName.isNotEmpty())
    {
        const juce::Identifier id (fontName);

        for (const auto& e : customTypefaces)
            if (e.id == id && e.typeface != nullptr)
                return juce::Font (e.typeface).withHeight (fontSize);
    }

    const auto bold = fontName.contains (" Bold");
    const auto italic = fontName.contains (" Italic");
    // "Oxygen Bold Italic" becomes "Oxygen" with both flags set. The texts are matched with their
    // leading space and exact case, so "Oxygen bold" stays whole.
    const auto stripped = fontName.replace (" Bold", "").replace (" Italic", "");

    juce::Font font (stripped, fontSize, juce::Font::plain);

    if (auto typeface = findCustomTypeface (customTypefaces, stripped))
        font = juce::Font (typeface).withHeight (fontSize);

    // Styles are set last, because a registered typeface replaces the whole font object above.
    if (bold)
        font.setBold (true);

    if (italic)
        font.setItalic (true);

    return font;
}

juce::Typeface::Ptr FontRegistry::getTypefaceForFont (const juce::Font& font) const
{
    const auto name = font.getTypefaceName();
    const auto style = font.getTypefaceStyle();

    const juce::ScopedReadLock sl (fontLock);

    juce::Typeface::Ptr firstMatch;

    for (const auto& e : customTypefaces)
    {
        if (e.typeface == nullptr || ! e.matches (name))
            continue;

        // A style match anywhere in the list beats an earlier entry of another style. With a
        // Regular and then a Bold entry of one name, asking for Bold gives the second and asking
        // for Italic falls back to the first.
        if (e.typeface->getStyle() == style)
            return e.typeface;

        if (firstMatch == nullptr)
            firstMatch = e.typeface;
    }

    return firstMatch;
}

juce::Font FontRegistry::getGlobalFont() const
{
    const juce::ScopedReadLock sl (fontLock);
    return globalFont;
}

void FontRegistry::setGlobalFont (const juce::Font& newGlobalFont)
{
    {
        const juce::ScopedWriteLock sl (fontLock);
        globalFont = newGlobalFont;
    }

    // Set after the font is stored, so a thread that sees true also finds the new font.
    globalFontSet.store (true);
    globalFontBroadcaster.sendMessage (globalFontBroadcaster.getNumListeners() > 0 ? juce::sendNotificationAsync
                                                                                      : juce::dontSendNotification,
                                       newGlobalFont);
}

} // namespace kobu
