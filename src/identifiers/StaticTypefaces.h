#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kobu
{

/** The framework's default typefaces, made from font files that are built into the binary,
    so that they look the same whatever fonts the system has installed.

    - bold: the default interface font (panels without a named font, popup menus, captions);
    - regular: regular text (the main controller's default font);
    - code and codeBold: Source Code Pro, the faces offered to scripts under the family name
      "Source Code Pro" (OpenType with CFF outlines, under the SIL Open Font License 1.1);
    - oxygenBold: "Oxygen Bold", the font that a floating-tile panel names by default (the
      family "Oxygen" in the bold weight);
    - monospace and monospaceBold: DejaVu Sans Mono, the face that stands in for "Menlo" (a
      system font elsewhere) and for the platform's default monospaced font.

    Each face is made once per process, on first use, from the embedded bytes; after that any
    thread reads them without a lock. JUCE finds a typeface made from memory by its family
    name, and gives the default font names these faces, only through a look-and-feel that
    asks findEmbeddedFace() (see CustomFontLookAndFeel).
*/
struct StaticTypefaces
{
    enum class Face
    {
        bold,
        regular,
        code,
        codeBold,
        oxygenBold,
        monospace,
        monospaceBold,
        numFaces
    };

    /** The typeface; never null. */
    static juce::Typeface::Ptr get (Face face);

    static juce::Typeface::Ptr getBold()                        { return get (Face::bold); }
    static juce::Typeface::Ptr getRegular()                     { return get (Face::regular); }

    /** The default interface font (bold) at the height. */
    static juce::Font getDefaultFont (float height)             { return juce::Font (getBold()).withHeight (height); }

    /** The regular text font at the height. */
    static juce::Font getRegularFont (float height)             { return juce::Font (getRegular()).withHeight (height); }

    /** The embedded monospaced face, plain, at the height: the face that "Menlo" stands for,
        set in the font itself, so that it draws the same under any look-and-feel (a plain one
        would find a face of the system for the name).
    */
    static juce::Font getMonospaceFont (float height)           { return juce::Font (get (Face::monospace)).withHeight (height); }

    /** The embedded font file of a face. */
    static juce::MemoryBlock getFontData (Face face);

    /** The family names under which the faces are found: the embedded files' own family
        names (Lato, Source Code Pro, DejaVu Sans Mono), "Menlo" for the monospaced faces,
        "Oxygen" for Oxygen Bold.
    */
    static juce::StringArray getFamilyNames();

    /** The face of a family name (see getFamilyNames()) in the bold or the regular weight;
        null for any other name. "Oxygen" has only its bold face ("Oxygen Bold" names it
        whatever the weight); its regular weight is null.
    */
    static juce::Typeface::Ptr findByFamilyName (const juce::String& familyName, bool bold);

    /** The embedded face of a font that names one or names none of its own: its family's
        (findByFamilyName(), bold by the font's style or its style name), the monospaced face
        for JUCE's default monospaced name, Lato in the font's weight for the default
        sans-serif and serif names (and an empty one). Null for any other family, which is
        left to the system.
    */
    static juce::Typeface::Ptr findEmbeddedFace (const juce::Font& font);

    /** The face that a look-and-feel drawing only with the embedded faces gives a font:
        findEmbeddedFace(), else Lato in the font's weight.
    */
    static juce::Typeface::Ptr findForFont (const juce::Font& font);
};

} // namespace kobu
