/*
 * Turns the font files linked into the binary into JUCE typefaces and picks one for a face, a
 * family name or a font. Start and end symbols delimit the bytes of a file, getFile() maps a face
 * to them, and a shared table holds the typefaces built from them. The lookups are layered:
 * findForFont() asks findEmbeddedFace(), which asks findByFamilyName(), and only the outermost
 * replaces a null result with Lato.
 */
#include "identifiers/StaticTypefaces.h"

#include <array>

// The font files themselves are in StaticTypefaceFiles.cpp.
extern "C"
{
    // Declared as arrays, so that the name itself is the address of the assembler's label. A
    // pointer declaration would instead read the font's first bytes as an address.
    extern const unsigned char kobu_font_lato_bold_begin[], kobu_font_lato_bold_end[];
    extern const unsigned char kobu_font_lato_regular_begin[], kobu_font_lato_regular_end[];
    extern const unsigned char kobu_font_code_regular_begin[], kobu_font_code_regular_end[];
    extern const unsigned char kobu_font_code_bold_begin[], kobu_font_code_bold_end[];
    extern const unsigned char kobu_font_oxygen_bold_begin[], kobu_font_oxygen_bold_end[];
    extern const unsigned char kobu_font_monospace_regular_begin[], kobu_font_monospace_regular_end[];
    extern const unsigned char kobu_font_monospace_bold_begin[], kobu_font_monospace_bold_end[];
}

namespace kobu
{

namespace staticTypefaceHelpers
{
    // A view of bytes in read-only data: it owns nothing, and end is one past the last byte.
    struct EmbeddedFontFile
    {
        const unsigned char* begin;
        const unsigned char* end;

        size_t getSize() const noexcept    { return (size_t) (end - begin); }
    };

    static EmbeddedFontFile getFile (StaticTypefaces::Face face) noexcept
    {
        switch (face)
        {
            case StaticTypefaces::Face::bold:       return { kobu_font_lato_bold_begin, kobu_font_lato_bold_end };
            case StaticTypefaces::Face::regular:    return { kobu_font_lato_regular_begin, kobu_font_lato_regular_end };
            case StaticTypefaces::Face::code:       return { kobu_font_code_regular_begin, kobu_font_code_regular_end };
            case StaticTypefaces::Face::codeBold:   return { kobu_font_code_bold_begin, kobu_font_code_bold_end };
            case StaticTypefaces::Face::oxygenBold: return { kobu_font_oxygen_bold_begin, kobu_font_oxygen_bold_end };
            case StaticTypefaces::Face::monospace:  return { kobu_font_monospace_regular_begin, kobu_font_monospace_regular_end };
            case StaticTypefaces::Face::monospaceBold: return { kobu_font_monospace_bold_begin, kobu_font_monospace_bold_end };
            // numFaces is a count, not a face; it and any value outside the enum reach the Lato
            // Regular fallback below.
            case StaticTypefaces::Face::numFaces:   break;
        }

        return { kobu_font_lato_regular_begin, kobu_font_lato_regular_end };
    }

    /** The faces, made together the first time any of them is asked for. */
    struct Faces
    {
        Faces()
        {
            // The index doubles as the enum value, so the faces must stay numbered from 0 without
            // gaps, with numFaces last.
            for (size_t i = 0; i < faces.size(); ++i)
            {
                const auto file = getFile ((StaticTypefaces::Face) i);
                faces[i] = juce::Typeface::createSystemTypefaceFor (file.begin, file.getSize());
            }
        }

        std::array<juce::Typeface::Ptr, (size_t) StaticTypefaces::Face::numFaces> faces;
    };

    static const Faces& getFaces()
    {
        // C++ initialises a local static once even when several threads arrive together; later
        // callers see a finished, constant table.
        static const Faces faces;
        return faces;
    }

    static const char* const codeFamilyName = "Source Code Pro";
    static const char* const monospaceFamilyName = "Menlo";
    static const char* const oxygenFamilyNames[] = { "Oxygen", "Oxygen Bold" };
}

juce::Typeface::Ptr StaticTypefaces::get (Face face)
{
    // Clamps to the table: with seven faces, numFaces (7) becomes 6, monospaceBold.
    const auto index = juce::jlimit (0, (int) Face::numFaces - 1, (int) face);
    return staticTypefaceHelpers::getFaces().faces[(size_t) index];
}

juce::MemoryBlock StaticTypefaces::getFontData (Face face)
{
    const auto file = staticTypefaceHelpers::getFile (face);
    // The block receives its own copy of the bytes, and no typeface has to be built for it.
    return { file.begin, file.getSize() };
}

juce::StringArray StaticTypefaces::getFamilyNames()
{
    juce::StringArray names;

    // Regular weights suffice here, since a family is listed once; the fixed names below are
    // skipped where a file already reports the same one.
    for (auto face : { Face::regular, Face::code, Face::monospace })
        names.addIfNotAlreadyThere (get (face)->getName());

    names.addIfNotAlreadyThere (staticTypefaceHelpers::codeFamilyName);
    names.addIfNotAlreadyThere (staticTypefaceHelpers::monospaceFamilyName);

    names.addIfNotAlreadyThere (staticTypefaceHelpers::oxygenFamilyNames[0]);
    return names;
}

juce::Typeface::Ptr StaticTypefaces::findByFamilyName (const juce::String& familyName, bool bold)
{
    if (familyName.isEmpty())
        return {};

    if (familyName == get (Face::regular)->getName())
        return get (bold ? Face::bold : Face::regular);

    if (familyName == staticTypefaceHelpers::codeFamilyName || familyName == get (Face::code)->getName())
        return get (bold ? Face::codeBold : Face::code);

    if (familyName == staticTypefaceHelpers::monospaceFamilyName || familyName == get (Face::monospace)->getName())
        return get (bold ? Face::monospaceBold : Face::monospace);

    // Only the bold weight of Oxygen is embedded.
    if (familyName == staticTypefaceHelpers::oxygenFamilyNames[1])
        return get (Face::oxygenBold);

    // "Oxygen" without bold falls through to null, so findForFont() ends up giving it Lato
    // Regular.
    if (bold && (familyName == staticTypefaceHelpers::oxygenFamilyNames[0] || familyName == get (Face::oxygenBold)->getName()))
        return get (Face::oxygenBold);

    return {};
}

juce::Typeface::Ptr StaticTypefaces::findEmbeddedFace (const juce::Font& font)
{
    // The style name counts as well as the flag, and case is ignored: "Semibold" selects the bold
    // face.
    const auto bold = font.isBold() || font.getTypefaceStyle().containsIgnoreCase ("Bold");
    const auto name = font.getTypefaceName();

    if (auto t = findByFamilyName (name, bold))
        return t;

    // Tested after the family names, because JUCE's default names are placeholders and not
    // families of the embedded files.
    if (name == juce::Font::getDefaultMonospacedFontName())
        return get (bold ? Face::monospaceBold : Face::monospace);

    // No serif face is embedded: the default serif name gets Lato like the sans-serif one.
    if (name.isEmpty() || name == juce::Font::getDefaultSansSerifFontName() || name == juce::Font::getDefaultSerifFontName())
        return bold ? getBold() : getRegular();

    return {};
}

juce::Typeface::Ptr StaticTypefaces::findForFont (const juce::Font& font)
{
    if (auto t = findEmbeddedFace (font))
        return t;

    // Reached for a family that is not embedded: a bold font of such a family gets Lato Bold.
    const auto bold = font.isBold() || font.getTypefaceStyle().containsIgnoreCase ("Bold");
    return bold ? getBold() : getRegular();
}

} // namespace kobu
