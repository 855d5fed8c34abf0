#include "markdown/ui/codeeditor/TextDocument.h"

namespace vesk
{

TextDocument::TextDocument (juce::CodeDocument& documentToUse)
    : doc (documentToUse)
{
    selections.add ({});
}

juce::String TextDocument::rowText (int row) const
{
    if (row < 0 || row >= doc.getNumLines())
        return {};

    return doc.getLine (row).trimCharactersAtEnd ("\r\n");
}

int TextDocument::columnCount (int row) const
{
    return rowText (row).length();
}

int TextDocument::tabColumns (const juce::String& text, int count)
{
    int width = 0, i = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty() && (count < 0 || i < count); ++i)
        width += p.getAndAdvance() == '\t' ? 4 - (width % 4) : 1;

    return width;
}

juce::juce_wchar TextDocument::characterAt (juce::Point<int> p) const
{
    if (p.x < 0 || p.y < 0)
        return 0;

    if (p.x == doc.getNumLines() && p.y == 0)
        return '\n';

    if (p.y >= columnCount (p.x))
        return '\n';

    return rowText (p.x)[p.y];
}

juce::String TextDocument::selectedText (const TextSpan& span) const
{
    const auto s = span.oriented();

    if (s.isSingleRow())
        return rowText (s.from.x).substring (s.from.y, s.to.y);

    juce::String text (rowText (s.from.x).substring (s.from.y));
    text << "\n";

    for (int row = s.from.x + 1; row < s.to.x; ++row)
        text << rowText (row) << "\n";

    text << rowText (s.to.x).substring (0, s.to.y);
    return text;
}

Transaction TextDocument::applyEdit (const Transaction& edit)
{
    auto e = edit;
    const auto k = e.text.isEmpty() ? (juce::juce_wchar) 0 : e.text.getLastCharacter();

    if (Transaction::isDeleteCode (k) || Transaction::isBackspaceCode (k))
    {
        if (e.span.from.y == e.span.to.y)
        {
            auto& f = e.span.from;

            if (Transaction::isDeleteCode (k))
                stepForward (f);
            else
                stepBack (f);
        }

        cachedCaretX = -1;
        e.text = {};
    }

    const auto oriented = e.span.oriented();
    const auto s = oriented.from, en = oriented.to;

    const auto full = selectedText ({ { s.x, 0 }, { en.x, columnCount (en.x) } });
    const auto n = full.lastIndexOfChar ('\n');
    const auto tailStart = n + en.y + 1;

    juce::String newText;
    newText << full.substring (0, s.y) << e.text;

    if (tailStart > 0)
        newText << full.substring (tailStart);
    else
        newText << full;

    const auto inserted = TextSpan::ofText (e.text).movedTo (s);
    const TextSpan removed (s, en);

    for (auto& sel : selections)
    {
        removed.adjustForRemoval (sel.from);
        removed.adjustForRemoval (sel.to);
        inserted.adjustForInsertion (sel.from);
        inserted.adjustForInsertion (sel.to);
    }

    const juce::CodeDocument::Position start (doc, s.x, s.y), end (doc, en.x, en.y);

    const auto wasApplying = applyingEdit;
    pendingText = newText;
    applyingEdit = true;

    if (e.text.isNotEmpty())
        doc.insertText (end, e.text);

    if (start.getPosition() < end.getPosition())
        doc.deleteSection (start, end);

    applyingEdit = wasApplying;

    Transaction inverse;
    inverse.span = TextSpan (s, inserted.to);
    inverse.text = full.substring (s.y, juce::jmax (s.y, tailStart));
    inverse.dirtyArea = { 0.0f, 0.0f, std::numeric_limits<float>::max(), std::numeric_limits<float>::max() };
    inverse.reverse = e.reverse == 0 ? 1 : 0;
    return inverse;
}

void TextDocument::setSelection (int index, const TextSpan& s, bool notify)
{
    if (! juce::isPositiveAndBelow (index, selections.size()))
        return;

    selections.set (index, s);

    if (notify)
        sendSelectionChanged();
}

void TextDocument::replaceSelections (const juce::Array<TextSpan>& newSelections)
{
    cachedCaretX = -1;

    if (&newSelections != &selections)
        selections = newSelections;

    sendSelectionChanged();
}

void TextDocument::sendSelectionChanged()
{
    for (int i = selectionListeners.size(); --i >= 0;)
    {
        if (auto* l = selectionListeners[i].get())
            l->selectionChanged();
        else
            selectionListeners.remove (i);
    }
}

bool TextDocument::stepBack (juce::Point<int>& p) const
{
    if (p.y > 0)
    {
        --p.y;
        return true;
    }

    if (p.x > 0)
    {
        --p.x;
        p.y = columnCount (p.x);
        return true;
    }

    return false;
}

bool TextDocument::stepForward (juce::Point<int>& p) const
{
    if (p.y < columnCount (p.x))
    {
        ++p.y;
        return true;
    }

    if (p.x < doc.getNumLines())
    {
        ++p.x;
        p.y = 0;
        return true;
    }

    return false;
}

juce::juce_wchar TextDocument::characterBefore (juce::Point<int> p) const
{
    stepBack (p);
    return characterAt (p);
}

void TextDocument::navigate (juce::Point<int>& p, Target target, Direction direction) const
{
    if (direction != Direction::backwardCharacter)
        return;

    cachedCaretX = -1;

    switch (target)
    {
        case Target::rowStart:
        case Target::rowStartOrBlank:
            while (characterBefore (p) != '\n' && stepBack (p)) {}
            break;

        case Target::firstNonBlank:
        case Target::wrappedRowStart:   // rows are never wrapped here
        {
            if (p.y != 0 && characterBefore (p) == '\n')
                stepBack (p);

            auto seen = false;

            while (characterBefore (p) != '\n')
            {
                if (! stepBack (p))
                    break;

                if (! juce::CharacterFunctions::isWhitespace (characterBefore (p)))
                    seen = true;
            }

            if (! seen)
                break;

            for (;;)
            {
                if (juce::CharacterFunctions::isWhitespace (characterBefore (p)))
                {
                    if (! stepForward (p))
                        break;

                    continue;
                }

                stepBack (p);
                break;
            }

            break;
        }

        case Target::character:
        case Target::tokenBoundary:
        default:
            break;
    }
}

} // namespace vesk
