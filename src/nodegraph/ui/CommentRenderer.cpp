/*
 * Turns comment markdown into a list of styled blocks and lays them out downwards. parse() walks
 * the text line by line, gathers plain lines into a paragraph and hands finished pieces to
 * addBlock(), which styles their text through appendInline(). getHeightForWidth() and draw() build
 * their layouts from the same blocks, so they agree on the height for a given width. Colour and
 * font size are written into the blocks, so a change of either shows only after another parse().
 */
#include "nodegraph/ui/CommentRenderer.h"

#include "identifiers/StaticTypefaces.h"

namespace vantra
{

namespace
{
    juce::Font getCodeFont (float height)
    {
        return juce::Font (kobu::StaticTypefaces::findByFamilyName ("Menlo", false)).withHeight (height);
    }

    /** The list marker a line starts with ("- ", "1. " ...), or an empty text. */
    juce::String getListMarker (const juce::String& line)
    {
        if (line.startsWith ("- ") || line.startsWith ("* ") || line.startsWith ("+ "))
            return line.substring (0, 2);

        // Digits count only with a dot and a space behind them: "12. Gain" yields "12. ", while
        // "3.5 dB" yields nothing and stays plain text.
        const auto digits = line.initialSectionContainingOnly ("0123456789");

        if (digits.isNotEmpty() && line.substring (digits.length()).startsWith (". "))
            return digits + ". ";

        return {};
    }
} // namespace

void CommentRenderer::setText (const juce::String& newText)
{
    text = newText.removeCharacters ("\r");
}

void CommentRenderer::parse()
{
    blocks.clearQuick();

    juce::StringArray lines;
    lines.addLines (text);

    juce::String paragraph;
    bool inCode = false;

    auto flushParagraph = [&]
    {
        if (paragraph.isNotEmpty())
            addBlock (paragraph, 1.0f, false, false);

        paragraph.clear();
    };

    for (const auto& rawLine : lines)
    {
        const auto line = rawLine.trim();

        if (line.startsWith ("```"))
        {
            // The open paragraph goes out first, which keeps the blocks in text order. The fence
            // line itself is not shown, nor is a language name behind its backticks, and a fence
            // left open turns the rest of the text into code.
            flushParagraph();
            inCode = ! inCode;
            continue;
        }

        if (inCode)
        {
            addBlock (rawLine, 0.9f, false, true);
            continue;
        }

        if (line.isEmpty())
        {
            flushParagraph();
            continue;
        }

        if (line.startsWithChar ('#'))
        {
            // Seven hashes make no heading: the level stops at 6, the character after it is then a
            // hash instead of a space, and the line falls through to the paragraph.
            const auto level = juce::jmin (6, line.initialSectionContainingOnly ("#").length());

            if (line.substring (level).startsWithChar (' '))
            {
                flushParagraph();
                // Levels 1, 2 and 3 scale by 1.45, 1.3 and 1.15. From level 4 on the scale is 1,
                // so only the bold face sets those headings apart from text.
                addBlock (line.substring (level).trim(), juce::jmax (1.0f, 1.6f - 0.15f * (float) level), true, false);
                continue;
            }
        }

        if (const auto marker = getListMarker (line); marker.isNotEmpty())
        {
            flushParagraph();
            addBlock (line.substring (marker.length()), 1.0f, false, false, marker.endsWith (". ") ? marker : juce::String::fromUTF8 ("\xe2\x80\xa2 "));
            continue;
        }

        paragraph << (paragraph.isEmpty() ? "" : " ") << line;
    }

    flushParagraph();
}

void CommentRenderer::addBlock (const juce::String& line, float scale, bool bold, bool code, const juce::String& prefix)
{
    Block b;
    // At size 15 the gap is 12 above an enlarged heading and 6 above other blocks; the first block
    // has none.
    b.gapBefore = blocks.isEmpty() ? 0.0f : fontSize * (scale > 1.0f ? 0.8f : 0.4f);
    b.content.setWordWrap (juce::AttributedString::byWord);
    b.content.setJustification (juce::Justification::topLeft);

    const auto height = fontSize * scale;
    const auto font = code ? getCodeFont (height)
                           : (bold ? kobu::StaticTypefaces::getDefaultFont (height)
                                   : kobu::StaticTypefaces::getRegularFont (height));

    if (prefix.isNotEmpty())
        b.content.append (prefix, font, colour);

    if (code)
        b.content.append (line, font, colour);
    else
        appendInline (b.content, line, font);

    blocks.add (std::move (b));
}

void CommentRenderer::appendInline (juce::AttributedString& s, const juce::String& line, juce::Font font) const
{
    // Splits the line at its markers: ** for bold, * or _ for italic, ` for code.
    bool bold = false, italic = false, code = false;
    juce::String run;

    // Appends the run in the style that was in force while it was read, so a marker has to flush
    // before it toggles its flag.
    auto flush = [&]
    {
        if (run.isEmpty())
            return;

        auto f = code ? getCodeFont (font.getHeight())
                      : (bold ? kobu::StaticTypefaces::getDefaultFont (font.getHeight()) : font);

        if (italic && ! code)
            f = f.italicised();

        s.append (run, f, colour);
        run.clear();
    };

    for (auto p = line.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (c == '`')
        {
            flush();
            code = ! code;
        }
        else if (! code && c == '*' && *p == '*')
        {
            ++p;
            flush();
            bold = ! bold;
        }
        else if (! code && (c == '*' || c == '_'))
        {
            flush();
            italic = ! italic;
        }
        else
        {
            run += juce::String::charToString (c);
        }
    }

    flush();
}

juce::TextLayout CommentRenderer::layout (const juce::AttributedString& s, float width)
{
    juce::TextLayout l;
    l.createLayout (s, juce::jmax (1.0f, width));
    return l;
}

float CommentRenderer::getHeightForWidth (float width) const
{
    float h = 0.0f;

    for (const auto& b : blocks)
        h += b.gapBefore + layout (b.content, width).getHeight();

    return h;
}

void CommentRenderer::draw (juce::Graphics& g, juce::Rectangle<float> area) const
{
    for (const auto& b : blocks)
    {
        area.removeFromTop (juce::jmin (b.gapBefore, area.getHeight()));

        const auto l = layout (b.content, area.getWidth());
        const auto blockArea = area.removeFromTop (juce::jmin (l.getHeight(), area.getHeight()));

        if (blockArea.isEmpty())
            break;

        juce::Graphics::ScopedSaveState s (g);
        g.reduceClipRegion (blockArea.getSmallestIntegerContainer());
        // The layout gets its full height although blockArea may be shorter; the clip region above
        // does the cutting.
        l.draw (g, blockArea.withHeight (l.getHeight()));
    }
}

} // namespace vantra
