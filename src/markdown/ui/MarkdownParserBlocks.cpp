/*
 * Turns the text under iterator into a list of elements, one for each block it recognises. parse()
 * looks at the first characters of a block and calls the matching reader, which moves iterator
 * past the block and adds its element; parseImage() instead returns the element for its caller to
 * take. Readers of styled text share currentText, currentLinks, currentFont and currentColour:
 * they clear and set these, let parseLine() or parseCellText() fill them, then pass them to the
 * new element. Errors travel as a thrown juce::String, which ends the pass and becomes a failed
 * result.
 */
#include "markdown/ui/MarkdownParser.h"

#include "markdown/ui/MarkdownElements.h"

#include <string>

/*  The block readers of the parser: the pass over the lines, and one reader per kind of block. */

namespace kobu
{

namespace markdownParserHelpers
{
    // Tells whether a line that starts with c ends the paragraph or list item above it. '*', '$'
    // and '`' are not in the set, so a line starting with one of them is joined to the running
    // text. The value 0 is the end of the text, which also stops the loops that test this.
    bool endsParagraph (juce::juce_wchar c) noexcept
    {
        return c == 0 || c == '\n' || c == '!' || c == '#' || c == '-' || c == '>' || c == '|'
            || (c >= '0' && c <= '9');
    }

    bool isDigit (juce::juce_wchar c) noexcept   { return c >= '0' && c <= '9'; }
}

//==============================================================================
void MarkdownParser::resetCurrentBlock()
{
    // Font, colour and the bold, italic and code flags stay as they are, so a reader has to set
    // currentFont and currentColour itself before it reads text.
    currentText = {};
    // Text left in the tail would be appended to the next block by flushUnstyledTail().
    unstyledTail.clear();
    currentText.setLineSpacing (8.0f);
    currentText.setJustification (juce::Justification::left);
    currentText.setWordWrap (juce::AttributedString::byWord);
    currentLinks.clearQuick();
    // Without this the first appendSoftBreak() of a block could put a blank in front of its text.
    softBreakPending = false;
}

void MarkdownParser::skipMarker()
{
    if (iterator.isAtEnd())
        return;

    // Takes one character, whatever it is, and at most one blank: "-  a" leaves " a" for the text.
    iterator.next();
    iterator.advanceIfNext (' ');
}

//==============================================================================
void MarkdownParser::parse()
{
    hasLinks = false;

    try
    {
        // Front matter is looked for at the very start only; a "---" further down reaches
        // parseRuler().
        if (iterator.startsWith ("---"))
            parseFrontMatter();

        while (! iterator.isAtEnd())
        {
            const auto c = iterator.peek();

            // Each branch has to consume at least one character, or the loop would not end.
            // parseText() does so even for a character that endsParagraph() accepts, because it
            // reads a line before it tests.
            switch (c)
            {
                case '\n':  iterator.match ('\n'); break;
                case '!':
                    if (iterator.startsWith ("!["))
                        elements.add (parseImage());
                    else
                        parseText();
                    break;
                case '#':   parseHeadline(); break;
                case '$':   parseActionButton(); break;
                case '*': case '-': case '_':
                {
                    // The ruler is tested before the bullet because "---" also starts with a '-'.
                    // A '*' opens no bullet list: "*word*" goes to parseText() as italic text.
                    const auto start = iterator.peekString (3);

                    if (start == "---" || start == "___" || start == "***")
                        parseRuler();
                    else if (c == '-')
                        parseBulletList();
                    else
                        parseText();
                    break;
                }
                case '>':   parseComment(); break;
                case '`':
                    if (iterator.startsWith ("```"))
                        parseCodeBlock();
                    else
                        parseText();
                    break;
                case '|':   parseTable(); break;
                default:
                    // A line that starts with 0 is text here, although parseEnumerationList()
                    // accepts a 0 once a list has begun.
                    if (c >= '1' && c <= '9')
                        parseEnumerationList();
                    else
                        parseText();
                    break;
            }
        }
    }
    catch (const juce::String& error)
    {
        // Elements added before the error stay in the list, and the footer is left out.
        currentParseResult = juce::Result::fail (error);
        return;
    }

    // The list is not cleared in this method, so a footer that already ends it is not added a
    // second time.
    if (createFooter && (elements.isEmpty() || dynamic_cast<ContentFooter*> (elements.getLast()) == nullptr))
    {
        juce::AttributedString footer;
        footer.append ("Author: " + header.getFirstValue ("author") + "\n", juce::Colour (0xff808080));
        footer.append ("Modified: " + header.getFirstValue ("modified"), juce::Colour (0xff808080));
        elements.add (new ContentFooter (this, iterator.getLine(), footer));
    }

    currentParseResult = juce::Result::ok();
}

void MarkdownParser::parseFrontMatter()
{
    header.read (iterator);

    const auto title = header.getTitle();

    if (title.isNotEmpty())
    {
        juce::AttributedString s;
        s.setLineSpacing (0.0f);
        // With a fontSize of 16 the title is set at 16 * 1.5 + 21 = 45.
        s.append (title, headlineFont (styleData.fontSize * 1.5f + 21.0f), styleData.headlineColour);
        elements.add (new Headline (this, iterator.getLine(), 1, header.getFirstValue ("icon"), s, true));
    }
}

void MarkdownParser::parseHeadline()
{
    resetCurrentBlock();
    // Taken before the text is read, since parseLine() moves past the line end.
    const auto line = iterator.getLine();
    currentColour = juce::Colour (0xff90ffb1);

    int level = 0;

    while (iterator.advanceIfNext ('#'))
        ++level;

    // The clamp keeps the index into headlineFontSize within 0 to 3: "######" counts 6, becomes
    // level 4 and uses entry 3.
    level = juce::jlimit (1, 4, level);
    currentFont = headlineFont (styleData.fontSize * styleData.headlineFontSize[level - 1]);

    while (! iterator.isAtEnd() && juce::CharacterFunctions::isWhitespace (iterator.peek()))
        iterator.next();

    std::wstring icon;

    // An image right after the marks gives the icon: in "# ![x](star) Title" the name "x" is
    // dropped, "star" is kept and the rest is the headline text.
    if (iterator.peek() == '!')
    {
        iterator.match ('!');
        iterator.match ('[');

        while (! iterator.isAtEnd() && iterator.next() != ']')
        {}

        iterator.match ('(');

        while (! iterator.isAtEnd() && iterator.peek() != ')')
            icon.push_back ((wchar_t) iterator.next());

        iterator.advanceIfNext (')');
    }

    parseLine();
    // A "**" left open in the headline would otherwise make the next "**" in a later block switch
    // bold off instead of on.
    isBold = false;

    // Has to be read before the add below. A title from the front matter is already in the list,
    // so the first '#' headline after it gets false.
    const bool first = elements.isEmpty();
    elements.add (new Headline (this, line, level, juce::String (icon.c_str(), icon.size()), currentText, first));
}

void MarkdownParser::parseRuler()
{
    iterator.readLine();
    elements.add (new HorizontalRuler (this, iterator.getLine()));
}

void MarkdownParser::parseBulletList()
{
    const auto line = iterator.getLine();
    juce::Array<juce::AttributedString> items;
    juce::Array<juce::Array<HyperLink>> links;

    // One line makes one item. items and links grow together, so the same index in both belongs to
    // the same item.
    while (iterator.peek() == '-')
    {
        skipMarker();
        resetCurrentBlock();
        currentFont = bodyFont();
        currentColour = styleData.textColour;
        resetCurrentBlock();
        parseLine();
        items.add (currentText);
        links.add (currentLinks);
    }

    elements.add (new BulletPointList (this, line, items, links));
    currentFont = bodyFont();
}

void MarkdownParser::parseEnumerationList()
{
    const auto line = iterator.getLine();
    juce::Array<juce::AttributedString> items;
    juce::Array<juce::Array<HyperLink>> links;

    for (;;)
    {
        if (! markdownParserHelpers::isDigit (iterator.peek()))
            break;

        // A copy to return to, because the digits are consumed before it is known whether a "."
        // follows.
        const auto lineStart = iterator;

        while (markdownParserHelpers::isDigit (iterator.peek()))
        {
            iterator.next();
            iterator.advanceIfNext (' ');
        }

        if (iterator.isAtEnd() || iterator.peek() != '.')
        {
            // Digits without a "." (a year at the start of a line): the items read so far stay
            // a list, the line becomes a paragraph, its digits included.
            if (! items.isEmpty())
                elements.add (new EnumerationList (this, line, items, links));

            iterator = lineStart;
            currentFont = bodyFont();
            parseText();
            return;
        }

        // Drops the "." and one blank. The typed number is not kept: "3. a" and "7. b" give the
        // items "a" and "b".
        skipMarker();
        resetCurrentBlock();
        currentFont = bodyFont();
        currentColour = styleData.textColour;
        resetCurrentBlock();

        // Lines below the item are joined to it until one ends the paragraph: "1. one", "two", "2.
        // three" gives the items "one two" and "three".
        do
        {
            appendSoftBreak();
            parseLine();
        }
        while (! iterator.isAtEnd() && ! markdownParserHelpers::endsParagraph (iterator.peek()));

        items.add (currentText);
        links.add (currentLinks);
    }

    elements.add (new EnumerationList (this, line, items, links));
    currentFont = bodyFont();
}

void MarkdownParser::parseCodeBlock()
{
    const auto line = iterator.getLine();

    for (int i = 0; i < 3; ++i)
        iterator.match ('`');

    std::wstring rawChars;
    int backticks = 0;
    bool closed = false;

    while (! iterator.isAtEnd())
    {
        const auto c = iterator.next();
        rawChars.push_back ((wchar_t) c);
        // Counts backticks in a row, so one or two of them inside the code do not close the block.
        backticks = (c == '`') ? backticks + 1 : 0;

        if (backticks == 3)
        {
            closed = true;
            break;
        }
    }

    if (! closed)
        throw juce::String ("end tag ``` missing");

    // The three closing backticks were collected too and are cut off here; closed guarantees that
    // there are at least three characters.
    auto raw = juce::String (rawChars.c_str(), rawChars.size() - 3);

    struct LanguageEntry { const char* word; CodeLanguage language; };

    static const LanguageEntry table[] = {
        { "cpp", Cpp }, { "javascript", Javascript }, { "!javascript", JavascriptBang },
        { "!!javascript", JavascriptDoubleBang }, { "floating-tile", FloatingTile }, { "css", Css },
        { "xml", Xml }, { "snippet", Snippet }, { "scriptcontent", ScriptContent }
    };

    auto language = Undefined;

    for (const auto& e : table)
    {
        // The first match wins, so a word that begins another must stand after it: a "c" placed
        // before "cpp" would leave "pp" in the code. "cpp\nint a;" becomes Cpp with "int a;" after
        // the trim.
        if (raw.startsWith (e.word))
        {
            language = e.language;
            raw = raw.substring ((int) strlen (e.word));
            break;
        }
    }

    elements.add (new CodeBlock (this, line, raw.trim(), language));
}

void MarkdownParser::parseComment()
{
    currentFont = bodyFont();
    currentColour = styleData.textColour;
    resetCurrentBlock();
    skipMarker();
    const auto line = iterator.getLine();
    parseLine();
    elements.add (new Comment (this, line, currentText));
}

void MarkdownParser::parseActionButton()
{
    iterator.match ('$');
    iterator.match ('[');

    std::wstring text, link;

    while (! iterator.isAtEnd() && iterator.peek() != ']')
        text.push_back ((wchar_t) iterator.next());

    // Without a "]" the text runs to the end of the document and the button gets an empty link.
    if (! iterator.isAtEnd())
    {
        iterator.match (']');
        iterator.match ('(');

        while (! iterator.isAtEnd() && iterator.peek() != ')')
            link.push_back ((wchar_t) iterator.next());

        iterator.advanceIfNext (')');
    }

    elements.add (new ActionButton (this, iterator.getLine(), juce::String (text.c_str(), text.size()),
                                    juce::String (link.c_str(), link.size())));
}

void MarkdownParser::parseText()
{
    currentFont = bodyFont();
    currentColour = styleData.textColour;
    resetCurrentBlock();
    // The same alpha that toggleCode() restores after a code span, so the text on both sides of it
    // matches. The cast picks the 0 to 255 overload of withAlpha() over the float one.
    currentColour = styleData.textColour.withAlpha ((juce::uint8) 0xcc);
    const auto line = iterator.getLine();

    do
    {
        // Joins the lines: "one" and "two" on separate lines become "one two".
        appendSoftBreak();
        parseLine();
    }
    while (! markdownParserHelpers::endsParagraph (iterator.peek()));

    elements.add (new TextBlock (this, line, currentText, currentLinks));
}

MarkdownParser::Element* MarkdownParser::parseImage()
{
    iterator.match ('!');
    iterator.match ('[');

    const auto name = iterator.peekUpTo (']');
    iterator.advance (name.length());
    iterator.match (']');
    iterator.match ('(');

    const auto url = iterator.peekUpTo (')');
    iterator.advance (url.length());
    iterator.match (')');

    // The caller takes ownership: parse() puts the element in the list, readCellImage() deletes
    // it.
    auto* e = new ImageElement (this, iterator.getLine(), name, MarkdownLink ({}, url));

    HyperLink h;
    h.valid = true;
    h.url = e->imageURL;
    h.displayString = name;
    e->hyperLinks.add (h);
    return e;
}

MarkdownLink MarkdownParser::readCellImage()
{
    if (iterator.peek() != '!' || iterator.peekNext() != '[')
        return {};

    // The image element is read for its link only. The cell ends with the image's markup: what
    // follows it before the next "|" is read as the next cell (a blank there is an empty cell,
    // which is dropped).
    std::unique_ptr<Element> e (parseImage());
    // The cast holds because parseImage() creates nothing but an ImageElement. The link is copied
    // out before e deletes the element.
    return static_cast<ImageElement*> (e.get())->imageURL;
}

//==============================================================================
void MarkdownParser::parseTable()
{
    using Table = MarkdownTable;
    const auto line = iterator.getLine();

    auto atLineEnd = [this] { const auto c = iterator.peek(); return c == 0 || c == '\n' || c == '\r'; };

    // One cell of a header or body row, up to its "|": an image, or text that is not empty. A
    // header cell is set in the bold font (a style's own bold font as it is, with its own
    // height); a body cell keeps its links.
    auto readCell = [this] (Table::Row& row, bool isHeaderCell)
    {
        currentFont = bodyFont();
        currentColour = styleData.textColour;
        resetCurrentBlock();

        if (const auto image = readCellImage(); image.isValid())
        {
            Table::Cell cell;
            cell.imageURL = image;
            row.cells.add (cell);
            return;
        }

        // Stops before the line end, unlike parseLine(), so that atLineEnd() can still see it and
        // one row does not run into the next.
        parseCellText();

        if (isHeaderCell)
            currentText.setFont (styleData.useSpecialBoldFont ? styleData.boldFont : getBoldFont (bodyFont()));

        if (currentText.getText().isEmpty())
            return;

        Table::Cell cell;
        cell.content = currentText;

        if (! isHeaderCell)
            cell.cellLinks = currentLinks;

        row.cells.add (cell);
    };

    Table::Row headerRow;

    // A header line, unless it is a separator already.
    {
        bool firstCell = true;

        while (! atLineEnd())
        {
            // The first time this passes the leading "|". After a text cell parseCellText() has
            // already consumed the "|", and this passes the blank behind it.
            skipMarker();

            // Tested for the first cell only, so a later header cell may start with '-'. With
            // "|---|---|" as first line the widths become 2 and 3.
            if (firstCell && (iterator.peek() == '-' || iterator.peek() == '='))
                break;

            firstCell = false;
            readCell (headerRow, true);
        }

        // One character is passed over here in both cases: the header line's end, or, when
        // the first line is the separator, its first character (that cell counts one less).
        iterator.advance (1);

        if (iterator.isAtEnd())
            throw juce::String ("Table lines needed");
    }

    juce::Array<int> widths;

    // The separator: column widths by the number of dashes, or fixed after a ":".
    while (! atLineEnd())
    {
        resetCurrentBlock();
        parseCellText();
        const auto t = currentText.getText();
        int value = 0;

        // "---" gives 3 and ":50" gives 100050, so the offset keeps fixed widths apart from dash
        // counts.
        if (t.containsChar (':'))
            value = t.fromFirstOccurrenceOf (":", false, false).getIntValue() + 100000;
        else if (t.containsOnly ("-=_ "))
            value = t.length();
        else
            throw juce::String ("Table lines illegal text: " + t);

        // The leading "|" reads as an empty cell of length 0, which must not take up a column.
        if (value != 0)
            widths.add (value);
    }

    iterator.advance (1);

    if (iterator.isAtEnd())
        throw juce::String ("No table rows defined");

    juce::Array<Table::Row> rows;

    // The first line that does not start with "|" ends the table and is left for parse().
    while (iterator.peek() == '|')
    {
        Table::Row row;

        while (! atLineEnd())
        {
            skipMarker();

            if (atLineEnd())
                break;

            readCell (row, false);
        }

        iterator.advance (1);
        rows.add (row);
    }

    auto assignColumns = [&widths] (Table::Row& r)
    {
        for (int i = 0; i < r.cells.size(); ++i)
        {
            // The index counts the cells that were kept, so a dropped empty cell moves those after
            // it one column to the left.
            r.cells.getReference (i).columnIndex = i;
            // juce::Array returns 0 for an index out of range, so cells beyond the separator's
            // columns get a widthSpec of 0.
            r.cells.getReference (i).widthSpec = widths[i];
        }
    };

    assignColumns (headerRow);

    for (auto& r : rows)
        assignColumns (r);

    elements.add (new MarkdownTable (this, line, headerRow, rows));
}

} // namespace kobu
