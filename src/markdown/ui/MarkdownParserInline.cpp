#include "markdown/ui/MarkdownParser.h"
#include "markdown/ui/MarkdownDatabaseHolder.h"

#include <string>

/*  The inline rules of the parser: bold, italic, code spans, links and forced line breaks. */

namespace kobu
{

//==============================================================================
void MarkdownParser::appendText (const juce::String& text)
{
    if (text.isEmpty())
        return;

    if (currentText.getNumAttributes() >= maxRunsPerBlock)
        appendUnstyled (text);
    else
        currentText.append (text, currentFont, currentColour);
}

void MarkdownParser::appendUnstyled (const juce::String& text)
{
    // Text that continues the run before it. A block that has no run yet gets the current
    // style: JUCE would give it its default font in black, unreadable on the page.
    if (currentText.getNumAttributes() == 0)
    {
        currentText.append (text, currentFont, currentColour);
        return;
    }

    // Past the last run that may begin, every append continues that run, and appending texts
    // one by one gives what appending them joined gives.
    if (currentText.getNumAttributes() < maxRunsPerBlock)
    {
        currentText.append (text);
        return;
    }

    for (const auto c : text)
        unstyledTail.push_back ((wchar_t) c);
}

void MarkdownParser::flushUnstyledTail()
{
    if (unstyledTail.empty())
        return;

    currentText.append (juce::String (unstyledTail.c_str(), unstyledTail.size()));
    unstyledTail.clear();
}

void MarkdownParser::appendSoftBreak()
{
    // A line break inside a block is no break in the text: the words on either side of it
    // stay apart, as typed, by one space. A line that ends in a blank (or in two, the forced
    // line break) or a next line that starts with one needs none.
    if (softBreakPending && ! juce::CharacterFunctions::isWhitespace (iterator.peek()))
        appendText (" ");

    softBreakPending = false;
}

void MarkdownParser::parseLine()      { parseInline (false); }
void MarkdownParser::parseCellText()  { parseInline (true); }

void MarkdownParser::parseInline (bool stopBeforeLineEnd)
{
    // Characters are collected and appended as one run at each change of style: a
    // juce::AttributedString merges its runs on every append, which costs as much as it has
    // runs. Beyond maxRunsPerBlock runs the styles still switch but the text continues the
    // last run, so that a hostile page of a million emphasis marks stays quick.
    std::wstring pending;

    // Whatever way the line ends, the block's text is whole again after it.
    const juce::ScopeGuard appendTail { [this] { flushUnstyledTail(); } };

    auto flush = [&] (bool force)
    {
        if (pending.empty() || (! force && currentText.getNumAttributes() >= maxRunsPerBlock))
            return;

        appendText (juce::String (pending.c_str(), pending.size()));
        pending.clear();
    };

    // The last character read on this line: a line that ends in a word is joined to the
    // next line of its block by a space (see appendSoftBreak()).
    juce::juce_wchar lastOnLine = 0;
    softBreakPending = false;

    for (;;)
    {
        const auto c = iterator.peek();

        if (c == 0)
            break;

        if (c == '\n' || c == '\r')
        {
            if (! stopBeforeLineEnd)
            {
                iterator.next();
                softBreakPending = lastOnLine != 0 && ! juce::CharacterFunctions::isWhitespace (lastOnLine);
            }

            break;
        }

        iterator.next();
        lastOnLine = c;

        if (c == '|')
        {
            if (! isCode)
                break;

            pending.push_back (L'|');
            continue;
        }

        if (c == ' ')
        {
            pending.push_back (iterator.advanceIfNext (' ') ? L'\n' : L' ');
            continue;
        }

        if (c == '*' && ! isCode)
        {
            flush (false);

            if (iterator.advanceIfNext ('*'))
                toggleBold();
            else
                toggleItalic();

            continue;
        }

        if (c == '`')
        {
            flush (false);
            toggleCode();
            continue;
        }

        if (c == '[' && ! isCode)
        {
            flush (true);
            parseLink();
            continue;
        }

        pending.push_back ((wchar_t) c);
    }

    flush (true);
}

void MarkdownParser::toggleBold()
{
    const auto h = currentFont.getHeight();
    isBold = ! isBold;

    if (isBold)
        currentFont = (styleData.useSpecialBoldFont ? styleData.boldFont : getBoldFont (bodyFont())).withHeight (h);
    else
        currentFont = styleData.font.withHeight (h);
}

void MarkdownParser::toggleItalic()
{
    const auto h = currentFont.getHeight();
    const auto name = currentFont.getTypefaceName();
    isItalic = ! isItalic;

    if (isItalic)
    {
        const auto styleName = currentFont.getTypefaceStyle();

        if (styleName.contains ("Italic") || styleName.contains ("Oblique"))
            return;

        if (name.startsWith ("Oxygen"))
            currentFont = juce::Font ("Lato", "Bold", h);
        else if (name.startsWith ("Source"))
            currentFont = getCodeFont (h);
        else
            currentFont = currentFont.italicised();
    }
    else
    {
        if (name.startsWith ("Oxygen"))
            currentFont = juce::Font ("Lato", "Regular", h);
        else if (name.startsWith ("Source"))
            currentFont = getCodeFont (h);
        else if (currentFont.isBold() || currentFont.isItalic())
            currentFont = currentFont.withStyle (juce::Font::plain);
    }
}

void MarkdownParser::toggleCode()
{
    const auto h = currentFont.getHeight();
    const bool bold = currentFont.isBold(), italic = currentFont.isItalic(), underlined = currentFont.isUnderlined();
    isCode = ! isCode;

    if (isCode)
    {
        currentFont = getCodeFont (14.0f);
        currentColour = styleData.textColour;
    }
    else
    {
        currentFont = bodyFont();
        currentColour = styleData.textColour.withAlpha ((juce::uint8) 0xcc);
    }

    currentFont.setHeight (h);
    currentFont.setBold (bold);
    currentFont.setItalic (italic);
    currentFont.setUnderline (underlined);
}

void MarkdownParser::parseLink()
{
    std::wstring linkChars;
    juce::String target;
    bool codeLink = false, complete = false;

    while (! iterator.isAtEnd() && iterator.peek() != ']')
    {
        const auto c = iterator.next();

        if (c == '`')
            codeLink = true;
        else
            linkChars.push_back ((wchar_t) c);
    }

    auto linkText = juce::String (linkChars.c_str(), linkChars.size());

    if (iterator.advanceIfNext (']') && iterator.advanceIfNext ('('))
    {
        std::wstring targetChars;

        while (! iterator.isAtEnd() && iterator.peek() != ')')
            targetChars.push_back ((wchar_t) iterator.next());

        target = juce::String (targetChars.c_str(), targetChars.size());
        complete = iterator.advanceIfNext (')');
    }

    if (linkText.toLowerCase().startsWith ("button: "))
        linkText = linkText.substring (8);

    if (! complete)
    {
        appendUnstyled ("[" + linkText + "]");
        return;
    }

    if (currentText.getNumAttributes() >= maxRunsPerBlock)
    {
        appendUnstyled (linkText);
        return;
    }

    currentFont = (codeLink ? getCodeFont (styleData.fontSize) : bodyFont()).withHeight (styleData.fontSize);
    currentFont.setUnderline (true);

    HyperLink h;
    h.valid = true;
    h.url = MarkdownLink (databaseHolder != nullptr ? databaseHolder->getSourceFolder() : juce::File(), target);
    h.displayString = linkText;
    h.urlRange = { currentText.getText().length(), currentText.getText().length() + linkText.length() };

    currentText.append (linkText, currentFont, juce::Colour (0xff90ffb1));
    currentLinks.add (h);
    hasLinks = true;

    currentFont = (isCode ? getCodeFont (styleData.fontSize) : bodyFont());
    currentFont.setUnderline (false);
}

} // namespace kobu
