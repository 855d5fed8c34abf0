#include "markdown/MarkdownLayout.h"

#include "identifiers/StaticTypefaces.h"

#include <algorithm>
#include <map>
#include <vector>

namespace kobu
{

namespace markdownLayoutHelpers
{
    bool isWhitespace (juce::juce_wchar c) noexcept
    {
        return c == ' ' || (c >= 9 && c <= 13);
    }

    /** Words longer than this are measured from the glyph advances rather than with a custom
        width function, which would otherwise be called with ever longer texts.
    */
    constexpr int longestMeasuredWord = 256;

    /** Arrangements with fewer glyphs are drawn whole; longer ones only around the clip. */
    constexpr int glyphsDrawnWhole = 512;

    /** How far the box behind a code or link glyph reaches beyond the glyph on either side. */
    constexpr float boxMargin = 2.0f;

    juce::Rectangle<float> boxOf (const juce::PositionedGlyph& g, const juce::Font& font)
    {
        return { g.getLeft() - boxMargin, g.getBaselineY() - font.getAscent(),
                 juce::jmax (0.0f, g.getRight() - g.getLeft() + 2.0f * boxMargin), juce::jmax (0.0f, font.getHeight()) };
    }

    juce::Rectangle<float> boundsOf (const juce::GlyphArrangement& glyphs)
    {
        return glyphs.getNumGlyphs() > 0 ? glyphs.getBoundingBox (0, -1, true) : juce::Rectangle<float>();
    }

} // namespace markdownLayoutHelpers

//==============================================================================
MarkdownLayout::StyleData::StyleData()
    : font (juce::Font (StaticTypefaces::getRegular()).withHeight (13.0f))
{
}

MarkdownLayout::StyleData MarkdownLayout::StyleData::createBright()
{
    StyleData s;
    s.bgColour = juce::Colour (0xffeeeeee);
    s.textColour = juce::Colour (0xff333333);
    s.codeColour = juce::Colour (0xff333333);
    s.linkColour = juce::Colour (0xff000044);
    s.headlineColour = juce::Colour (0xff444444);
    s.tableHeaderBgColour = juce::Colour (0x33808080);
    s.tableLineColour = juce::Colour (0x33808080);
    return s;
}

juce::Font MarkdownLayout::StyleData::getBoldFontAt (float height) const
{
    if (useSpecialBoldFont)
        return boldFont.withHeight (height);

    auto f = font.withHeight (height);
    return f.getTypefaceStyle().contains ("Bold") ? f : f.boldened();
}

void MarkdownLayout::StyleData::fromDynamicObject (const juce::var& obj, const std::function<juce::Font (const juce::String&)>& fontLoader)
{
    const auto fontName = obj.getProperty ("Font", "default").toString();
    const auto boldFontName = obj.getProperty ("BoldFont", "default").toString();

    useSpecialBoldFont = (bool) obj.getProperty ("UseSpecialBoldFont", useSpecialBoldFont);
    fontSize = (float) obj.getProperty ("FontSize", fontSize);

    // Without a loader a named font cannot be made: the style keeps its font rather than
    // throwing std::bad_function_call into a script call.
    if (fontName != "default")
    {
        if (fontLoader)
            font = fontLoader (fontName);
    }
    else
    {
        font = juce::Font (StaticTypefaces::getRegular()).withHeight (13.0f);
    }

    if (boldFontName != "default")
    {
        if (fontLoader)
            boldFont = fontLoader (boldFontName);
    }
    else
    {
        boldFont = juce::Font (StaticTypefaces::getBold()).withHeight (14.0f);
        useSpecialBoldFont = true;
    }

    if (obj.getDynamicObject() == nullptr)
        return;

    auto read = [&obj] (const char* key, juce::Colour& c)
    {
        if (obj.hasProperty (key))
            c = juce::Colour ((juce::uint32) (juce::int64) obj[key]);
    };

    read ("codeBgColour", codeBgColour);
    read ("linkBgColour", linkBgColour);
    read ("textColour", textColour);
    read ("codeColour", codeColour);
    read ("linkColour", linkColour);
    read ("headlineColour", headlineColour);
    read ("bgColour", bgColour);
    read ("tableBgColour", tableBgColour);
    read ("tableHeaderBgColour", tableHeaderBgColour);
    read ("tableLineColour", tableLineColour);
}

juce::var MarkdownLayout::StyleData::toDynamicObject (bool coloursAsText) const
{
    auto* obj = new juce::DynamicObject();
    juce::var result (obj);

    auto write = [obj, coloursAsText] (const char* key, juce::Colour c)
    {
        if (coloursAsText)
            obj->setProperty (key, juce::String::toHexString ((juce::int64) c.getARGB()));
        else
            obj->setProperty (key, (juce::int64) c.getARGB());
    };

    obj->setProperty ("Font", font.getTypefaceName());
    obj->setProperty ("BoldFont", boldFont.getTypefaceName());
    obj->setProperty ("FontSize", (double) fontSize);
    write ("bgColour", bgColour);
    write ("codeBgColour", codeBgColour);
    write ("linkBgColour", linkBgColour);
    write ("textColour", textColour);
    write ("codeColour", codeColour);
    write ("linkColour", linkColour);
    write ("tableHeaderBgColour", tableHeaderBgColour);
    write ("tableLineColour", tableLineColour);
    write ("tableBgColour", tableBgColour);
    write ("headlineColour", headlineColour);
    obj->setProperty ("UseSpecialBoldFont", useSpecialBoldFont);

    return result;
}

//==============================================================================
juce::Font MarkdownLayout::getGlyphFont (const juce::Font& runFont)
{
    // The embedded faces have no italics: italic text is left to the look-and-feel's fonts.
    if (runFont.isItalic())
        return runFont;

    if (auto face = StaticTypefaces::findByFamilyName (runFont.getTypefaceName(), runFont.isBold()))
    {
        juce::Font f (face);
        f.setHeight (runFont.getHeight());
        f.setHorizontalScale (runFont.getHorizontalScale());
        f.setExtraKerningFactor (runFont.getExtraKerningFactor());
        f.setUnderline (runFont.isUnderlined());
        return f;
    }

    return runFont;
}

MarkdownLayout::MarkdownLayout (const juce::AttributedString& text, float width,
                                const StringWidthFunction& widthFunction, bool allGlyphsInNormalText,
                                LongWords longWords)
    : stringWidthFunction (widthFunction),
      measuresWithFont (! widthFunction)
{
    using namespace markdownLayoutHelpers;

    if (! stringWidthFunction)
        stringWidthFunction = [] (const juce::Font& f, const juce::String& s) { return f.getStringWidthFloat (s); };

    if (width == 0.0f)
        return;

    const auto usableWidth = width + 1.0f;
    const auto textCopy = text.getText();
    auto p = textCopy.getCharPointer();
    int position = 0;

    float x = 0.0f, y = 0.0f;
    bool breakFlag = false;

    // Whether the line holds a visible glyph yet: a word is broken only after one, so that
    // every line takes at least one character.
    bool lineHasInk = false;
    const auto breakLongWords = longWords == LongWords::breakAtWidth;

    const auto startNewLine = [&] (const juce::Font& runFont)
    {
        y += runFont.getHeight() * 1.5f;
        x = 2.0f;
        breakFlag = false;
        lineHasInk = false;
    };

    std::vector<juce::juce_wchar> characters;
    juce::Array<int> glyphNumbers;
    juce::Array<float> xOffsets;
    juce::Array<juce::PositionedGlyph> runGlyphs;

    for (int r = 0; r < text.getNumAttributes(); ++r)
    {
        const auto& attribute = text.getAttribute (r);

        // Runs lie one after the other: the text is walked once, whatever its length.
        while (position < attribute.range.getStart() && ! p.isEmpty())
        {
            ++p;
            ++position;
        }

        const auto runStart = p;
        characters.clear();

        while ((int) characters.size() < attribute.range.getLength() && ! p.isEmpty())
            characters.push_back (p.getAndAdvance());

        position += (int) characters.size();

        // Every run starts 2 pixels after the end of the one before, whatever it begins with.
        x += 2.0f;

        if (characters.empty())
            continue;

        const juce::String runText (runStart, p);
        const auto& runFont = attribute.font;
        const auto glyphFont = getGlyphFont (runFont);

        glyphNumbers.clearQuick();
        xOffsets.clearQuick();
        glyphFont.getGlyphPositions (runText, glyphNumbers, xOffsets);

        if (glyphNumbers.isEmpty())
            continue;

        const auto numGlyphs = juce::jmin ((int) characters.size(), glyphNumbers.size(), xOffsets.size() - 1);
        runGlyphs.clearQuick();
        int wordEnd = -1;

        for (int i = 0; i < numGlyphs; ++i)
        {
            const auto c = characters[(size_t) i];
            const auto whitespace = isWhitespace (c);

            if (whitespace)
                breakFlag = true;

            const auto advance = xOffsets[i + 1] - xOffsets[i];

            if (breakFlag)
            {
                auto wordWidth = 0.0f;

                if (! whitespace)
                {
                    if (wordEnd < i)
                    {
                        wordEnd = i;

                        while (wordEnd < numGlyphs && ! isWhitespace (characters[(size_t) wordEnd]))
                            ++wordEnd;
                    }

                    if (measuresWithFont || wordEnd - i > longestMeasuredWord)
                        wordWidth = xOffsets[wordEnd] - xOffsets[i];
                    else
                        wordWidth = stringWidthFunction (runFont, juce::String (juce::CharPointer_UTF32 (reinterpret_cast<const juce::CharPointer_UTF32::CharType*> (characters.data() + i)),
                                                                                (size_t) (wordEnd - i)));
                }
                else if (! measuresWithFont)
                {
                    wordWidth = stringWidthFunction (runFont, {});
                }

                if (x + wordWidth > usableWidth || c == '\n')
                {
                    startNewLine (runFont);

                    if (c == '\n')
                        continue;
                }
            }

            if (! whitespace)
            {
                if (breakLongWords && lineHasInk && x + advance > usableWidth)
                    startNewLine (runFont);

                lineHasInk = true;
            }

            runGlyphs.add (juce::PositionedGlyph (glyphFont, c, glyphNumbers[i], x, y, advance, whitespace));
            x += advance;
        }

        const auto isLink = runFont.isUnderlined();
        const auto isCode = runFont.getTypefaceName() == "Menlo";

        juce::GlyphArrangement* target = &normalText;

        if (isLink)
            linkTexts.add ({});

        if (! allGlyphsInNormalText)
        {
            if (isLink)
                target = &linkTexts.getReference (linkTexts.size() - 1);
            else if (isCode)
                target = &codeText;
        }

        for (auto& g : runGlyphs)
            target->addGlyph (g);

        if (isLink)
        {
            juce::Rectangle<float> box;

            for (auto& g : runGlyphs)
                box = box.getUnion (boxOf (g, glyphFont));

            linkBoxes.add (box);
            linkAreas.add ({ attribute.range, box });
        }
        else if (isCode)
        {
            // The boxes of a run's glyphs on one line overlap: they are added as one.
            juce::Rectangle<float> lineBox;
            auto lineY = 0.0f;

            for (auto& g : runGlyphs)
            {
                const auto box = boxOf (g, glyphFont);

                if (! lineBox.isEmpty() && g.getBaselineY() != lineY)
                {
                    codeBoxes.add (lineBox);
                    lineBox = {};
                }

                lineY = g.getBaselineY();
                lineBox = lineBox.getUnion (box);
            }

            if (! lineBox.isEmpty())
                codeBoxes.add (lineBox);
        }
    }

    codeBoxes.consolidate();
    linkBoxes.consolidate();

    glyphBounds = boundsOf (normalText).getUnion (boundsOf (codeText));

    for (auto& l : linkTexts)
        glyphBounds = glyphBounds.getUnion (boundsOf (l));
}

void MarkdownLayout::addOffset (float dx, float dy)
{
    normalText.moveRangeOfGlyphs (0, -1, dx, dy);
    codeText.moveRangeOfGlyphs (0, -1, dx, dy);

    for (auto& l : linkTexts)
        l.moveRangeOfGlyphs (0, -1, dx, dy);

    codeBoxes.offsetAll (dx, dy);
    linkBoxes.offsetAll (dx, dy);

    for (auto& a : linkAreas)
        a.area.translate (dx, dy);

    glyphBounds.translate (dx, dy);
}

void MarkdownLayout::addXOffset (float dx)
{
    addOffset (dx, 0.0f);
}

void MarkdownLayout::addYOffset (float dy)
{
    addOffset (0.0f, dy);
}

float MarkdownLayout::getHeight() const noexcept
{
    if (glyphBounds.isEmpty())
        return 0.0f;

    return juce::jmax (0.0f, glyphBounds.getBottom()) - juce::jmin (0.0f, glyphBounds.getY());
}

float MarkdownLayout::getWidestLine() const
{
    // Per line (its glyphs share their baseline): the left of its first glyph that is not a
    // blank, and the right edge of what it draws.
    std::map<float, juce::Range<float>> lines;

    const auto addGlyphs = [&lines] (const juce::GlyphArrangement& constGlyphs, float boxMargin)
    {
        // JUCE 7 has no const access to a single glyph; the glyphs are only read here.
        auto& glyphs = const_cast<juce::GlyphArrangement&> (constGlyphs);

        for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
        {
            const auto& glyph = glyphs.getGlyph (i);

            if (glyph.isWhitespace())
                continue;

            const juce::Range<float> ink (glyph.getLeft(), glyph.getRight() + boxMargin);
            const auto [line, isNew] = lines.try_emplace (glyph.getBaselineY(), ink);

            if (! isNew)
                line->second = line->second.getUnionWith (ink);
        }
    };

    // The box behind a code or link glyph reaches beyond its advance.
    using markdownLayoutHelpers::boxMargin;
    addGlyphs (normalText, 0.0f);
    addGlyphs (codeText, boxMargin);

    for (const auto& l : linkTexts)
        addGlyphs (l, boxMargin);

    // A line below the first begins where the blank before its word broke it, or where that
    // word itself went to it (at x = 2, the blank staying behind): measured the second way.
    auto widest = 0.0f;

    for (const auto& [baseline, ink] : lines)
        widest = juce::jmax (widest, baseline > 0.0f ? ink.getEnd() - (ink.getStart() - 2.0f) : ink.getEnd());

    return widest;
}

void MarkdownLayout::drawGlyphs (juce::Graphics& g, const juce::GlyphArrangement& constGlyphs)
{
    // JUCE 7 has no const access to a single glyph; the glyphs are only read here.
    auto& glyphs = const_cast<juce::GlyphArrangement&> (constGlyphs);

    const auto num = glyphs.getNumGlyphs();

    if (num < markdownLayoutHelpers::glyphsDrawnWhole)
    {
        constGlyphs.draw (g);
        return;
    }

    // Lines lie top to bottom: only the glyphs around the clip are drawn. Glyphs far to the
    // side are left out too: a word of a million characters reaches x positions at which the
    // renderer's fixed-point edge tables overflow.
    const auto clip = g.getClipBounds().toFloat().expanded (200.0f, 200.0f);
    int lo = 0, hi = num;

    while (lo < hi)
    {
        const auto mid = (lo + hi) / 2;

        if (glyphs.getGlyph (mid).getBaselineY() < clip.getY())
            lo = mid + 1;
        else
            hi = mid;
    }

    juce::GlyphArrangement visible;

    for (int i = lo; i < num && glyphs.getGlyph (i).getBaselineY() <= clip.getBottom(); ++i)
    {
        const auto& glyph = glyphs.getGlyph (i);

        if (glyph.getRight() >= clip.getX() && glyph.getLeft() <= clip.getRight())
            visible.addGlyph (glyph);
    }

    visible.draw (g);
}

void MarkdownLayout::draw (juce::Graphics& g) const
{
    // Boxes are cut to the clip (with room for their corners), for the same reason as the glyphs.
    const auto clip = g.getClipBounds().toFloat().expanded (8.0f);

    g.setColour (styleData.codeBgColour);

    for (auto r : codeBoxes)
        g.fillRoundedRectangle (r.getIntersection (clip), 2.0f);

    g.setColour (styleData.linkBgColour);

    for (auto r : linkBoxes)
        g.fillRoundedRectangle (r.getIntersection (clip), 2.0f);

    g.setColour (styleData.textColour);
    drawGlyphs (g, normalText);

    g.setColour (styleData.codeColour);
    drawGlyphs (g, codeText);

    g.setColour (styleData.linkColour);

    for (auto& l : linkTexts)
        drawGlyphs (g, l);
}

void MarkdownLayout::draw (juce::Graphics& g, juce::Point<float> offset) const
{
    juce::Graphics::ScopedSaveState state (g);
    g.addTransform (juce::AffineTransform::translation (offset));
    draw (g);
}

} // namespace kobu
