#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace juce
{
class Component;
}

namespace kobu
{

/** The laid-out text of one markdown element, and the style of all markdown drawing.

    A styled text (a juce::AttributedString made by the markdown parser's inline rules) is
    broken into lines at a width by its own word-wrapping rule, and its glyphs are sorted into
    plain text, code text and one arrangement per link: a run is code when its font's
    typeface name is "Menlo", and a link when its font is underlined. Code spans and links get
    rounded background boxes, and every link remembers the box it landed in, so that it can
    be clicked.

    The first baseline lies at y = 0, so the glyph tops of the first line are negative; the
    owning element moves the layout with addXOffset() and addYOffset(). Drawing uses the
    colours of the style, not those stored in the text. Text set in "Menlo" or "Lato" is drawn
    with the framework's embedded faces, so that it looks the same on every system.

    Wrapping: every run starts 2 pixels after the end of the previous one (the first at x = 2),
    also when it begins with a punctuation mark; a line feed always starts a new line; after the first whitespace of a line, a word that would end
    beyond width + 1 moves whole to the next line, which starts at x = 2 and lies 1.5 times
    the height of the run's font below. A first word wider than the width overflows, unless
    the layout is made with LongWords::breakAtWidth (a table cell, whose text must stay in its
    column): such a word goes on on the next line where its next character would end beyond
    width + 1.
*/
class MarkdownLayout
{
public:
    /** The width of a word set in a font. */
    using StringWidthFunction = std::function<float (const juce::Font&, const juce::String&)>;

    /** Overrides the space above and below one kind of element (a type of 0: unused). */
    struct MarginEntry
    {
        int elementType = 0;
        float top = 0.0f;
        float bottom = 0.0f;
    };

    /** Fonts, sizes, colours and margins of all markdown drawing. Copied freely. */
    struct StyleData
    {
        StyleData();

        /** Reads the style's JSON form into this style: "Font" and "BoldFont" ("default" or
            missing: the embedded Lato Regular at 13 and Lato Bold at 14, which also sets
            useSpecialBoldFont; any other name: the loader's font, or the current one without
            a loader), "FontSize", "UseSpecialBoldFont" and the colours by their member names
            (ARGB integers; a missing key keeps the value).
        */
        void fromDynamicObject (const juce::var& obj, const std::function<juce::Font (const juce::String&)>& fontLoader);

        /** The markdown look that a CSS style sheet collection gives a component: the
            default style with the font, its size, "color" and "background-color" of the
            component's sheet (the bold font is that font made bold, and is used as such),
            and for each of the "h1" to "h4" rules that exists its "font-size" as the size
            factor of that level and its "margin-top" and "margin-bottom" as the next margin
            entry; the first of them also gives the headline colour. Without a sheet for the
            component, the default style.

            Every markdown text whose look comes from the CSS engine takes it from here (the
            dialog's markdown pages and the script's text boxes). The collection type is the
            CSS engine's (simple_css::StyleSheet::Collection); the function is defined next to
            the markdown components, in markdown/ui/MarkdownStyleFromCSS.cpp, so that the
            layout itself stays free of the interface code.
        */
        template <typename StyleSheetCollection>
        static StyleData fromStyleSheet (StyleSheetCollection& css, juce::Component* c);

        /** The style's JSON form; colours as ARGB integers, or as lower-case hexadecimal texts
            when coloursAsText is set. The headline sizes and margins are not written.
        */
        juce::var toDynamicObject (bool coloursAsText) const;

        /** The dark text on a light background of the preview's bright mode and of the
            offline HTML documentation: background 0xffeeeeee, text and code 0xff333333,
            headlines 0xff444444, links 0xff000044, table header and lines 0x33808080; the
            rest as the default style.
        */
        static StyleData createBright();

        /** The font of bold text: boldFont when useSpecialBoldFont is set, else the bold
            variant of font, at the height.
        */
        juce::Font getBoldFontAt (float height) const;

        juce::Font font;
        juce::Font boldFont;
        float fontSize = 18.0f;

        juce::Colour codeBgColour { 0x33888888 };
        juce::Colour linkBgColour { 0x008888ff };
        juce::Colour textColour { 0xffffffff };
        juce::Colour codeColour { 0xffffffff };
        juce::Colour linkColour { 0xffaaaaff };
        juce::Colour headlineColour { 0xff90ffb1 };
        juce::Colour bgColour { 0xff333333 };
        juce::Colour tableBgColour { 0x33808080 };
        juce::Colour tableHeaderBgColour { 0x33808080 };
        juce::Colour tableLineColour { 0x33808080 };

        bool useSpecialBoldFont = false;

        /** The size factors of the headline levels 1 to 4. */
        float headlineFontSize[4] = { 2.375f, 1.9375f, 1.5f, 1.2f };

        static constexpr int numMargins = 8;
        MarginEntry margins[numMargins];
    };

    /** Where a link run landed: its character range and the box of its glyphs. */
    struct LinkArea
    {
        juce::Range<int> range;
        juce::Rectangle<float> area;
    };

    /** What becomes of a word that is wider than a whole line. */
    enum class LongWords
    {
        overflow,       ///< it stays on its line and runs past the width
        breakAtWidth    ///< it goes on on the next line before a character that would pass the width
    };

    /** Lays the text out at the width (nothing at width 0). With allGlyphsInNormalText every
        glyph goes into normalText in text order, so that the n-th glyph belongs to the n-th
        laid-out character; boxes and link areas are recorded either way.
    */
    MarkdownLayout (const juce::AttributedString& text, float width,
                    const StringWidthFunction& stringWidthFunction = {},
                    bool allGlyphsInNormalText = false,
                    LongWords longWords = LongWords::overflow);

    MarkdownLayout (const MarkdownLayout&) = default;
    MarkdownLayout (MarkdownLayout&&) = default;
    MarkdownLayout& operator= (const MarkdownLayout&) = default;
    MarkdownLayout& operator= (MarkdownLayout&&) = default;

    void addXOffset (float dx);
    void addYOffset (float dy);

    /** From the smaller of 0 and the top of the glyphs to the larger of 0 and their bottom. */
    float getHeight() const noexcept;

    /** The room that the widest line needs from the layout's left edge: the right edge of what
        it draws (its glyphs but the blanks, and the boxes behind code and links), where a line
        after the first counts from its first glyph that is not a blank, placed at x = 2, as a
        word that wraps is. Laid out 1 pixel wide, a text breaks at every blank, and this is
        the room of its longest word (0 for an empty layout).
    */
    float getWidestLine() const;

    /** Draws the boxes and the glyphs in the style's colours. */
    void draw (juce::Graphics& g) const;

    /** Draws as if the layout were moved by the offset, without moving it. */
    void draw (juce::Graphics& g, juce::Point<float> offset) const;

    /** The font a glyph of a run is drawn with: "Menlo" and "Lato" runs in the embedded faces,
        other fonts as they are.
    */
    static juce::Font getGlyphFont (const juce::Font& runFont);

    StyleData styleData;
    StringWidthFunction stringWidthFunction;

    juce::GlyphArrangement normalText;
    juce::GlyphArrangement codeText;
    juce::Array<juce::GlyphArrangement> linkTexts;
    juce::RectangleList<float> codeBoxes;
    juce::RectangleList<float> linkBoxes;
    juce::Array<LinkArea> linkAreas;

private:
    static void drawGlyphs (juce::Graphics& g, const juce::GlyphArrangement& glyphs);
    void addOffset (float dx, float dy);

    juce::Rectangle<float> glyphBounds;
    bool measuresWithFont = true;
};

} // namespace kobu
