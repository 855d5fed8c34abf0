#include "markdown/ui/codeeditor/TextEditor.h"

namespace vesk
{

TextEditor::TextEditor (TextDocument& documentToUse)
    : document (documentToUse)
{
    setWantsKeyboardFocus (true);
}

TextEditor::~TextEditor()
{
    completionPopup.reset();
    masterReference.clear();
}

void TextEditor::insert (const juce::String& text)
{
    const juce::ScopedValueSetter<bool> scope (inserting, true);
    const auto now = (double) juce::Time::getApproximateMillisecondCounter();

    if (currentParameter == nullptr)
        clearParameterSelections();

    if (now > lastInsertTime + 400.0)
        lastInsertTime = (double) juce::Time::getApproximateMillisecondCounter();

    for (int i = 0; i < document.getSelections().size(); ++i)
    {
        Transaction t;
        t.span = document.getSelection (i);
        t.text = text;

        Transaction::Undoable action (document, [this, i] (const Transaction& r)
        {
            if (r.reverse == 1)
                document.setSelection (i, TextSpan (r.span.to, r.span.to), true);
            else
                document.setSelection (i, r.span, true);

            if (r.dirtyArea.getWidth() > 0.0f && r.dirtyArea.getHeight() > 0.0f)
                repaint();
        }, t);

        action.perform();
    }

    if (text.isEmpty())
        stopTimer();
}

//==============================================================================
TextEditor::Action::Action (TextEditor& e, const ParameterList& previous, const ParameterList& next,
                            Autocomplete::ParameterSelection::Ptr previousCurrentToUse,
                            Autocomplete::ParameterSelection::Ptr nextCurrentToUse)
    : editor (&e), previousParameters (previous), nextParameters (next),
      previousCurrent (std::move (previousCurrentToUse)), nextCurrent (std::move (nextCurrentToUse))
{
}

bool TextEditor::Action::perform()
{
    auto* e = editor.get();

    if (e == nullptr)
        return false;

    e->setParameterSelections (nextParameters, nextCurrent, false);
    return true;
}

bool TextEditor::Action::undo()
{
    auto* e = editor.get();

    if (e == nullptr)
        return false;

    e->setParameterSelections (previousParameters, previousCurrent, false);
    return true;
}

void TextEditor::setParameterSelections (const ParameterList& list, Autocomplete::ParameterSelection::Ptr current, bool undoable)
{
    if (undoable)
    {
        document.getCodeDocument().getUndoManager().perform (new Action (*this, parameters, list, currentParameter, current));
        return;
    }

    parameters = list;
    currentParameter = current;

    if (current != nullptr)
    {
        const auto& a = current->startPosition;
        const auto& b = current->endPosition;
        document.replaceSelections ({ TextSpan ({ a.getLineNumber(), a.getIndexInLine() }, { b.getLineNumber(), b.getIndexInLine() }) });
    }

    if (isShowing())
        grabKeyboardFocus();

    repaint();
}

void TextEditor::showAutocomplete (const TextSpan& spanToComplete)
{
    completionSpan = spanToComplete;
    completionPopup = std::make_unique<Autocomplete>();
    addChildComponent (*completionPopup);
}

void TextEditor::closeAutocomplete (bool deferred, const juce::String& text, const juce::Array<juce::Range<int>>& ranges)
{
    if (completionPopup == nullptr)
        return;

    if (! deferred)
    {
        completeNow (text, ranges);
        return;
    }

    // The posted step may outlive the editor: it holds it weakly and does nothing then.
    juce::WeakReference<TextEditor> safeThis (this);

    juce::MessageManager::callAsync ([safeThis, text, ranges]
    {
        if (auto* e = safeThis.get())
            e->completeNow (text, ranges);
    });
}

void TextEditor::completeNow (const juce::String& text, const juce::Array<juce::Range<int>>& ranges)
{
    if (completionPopup != nullptr)
    {
        completionPopup->setVisible (false);

        if (auto* p = completionPopup->getParentComponent())
            p->removeChildComponent (completionPopup.get());

        completionPopup.reset();
    }

    if (text.isEmpty())
    {
        completionSpan = {};
        return;
    }

    auto t = text;
    auto r = ranges;
    auto& codeDoc = document.getCodeDocument();

    for (auto* range : document.foldRanges)
    {
        if (! range->containsRow (completionSpan.from.x))
            continue;

        auto prefix = codeDoc.getLine (range->start.getLineNumber()).substring (range->start.getIndexInLine())
                          .trimCharactersAtStart ("#").trim().replace ("namespace ", "")
                          .upToFirstOccurrenceOf ("(", false, false) + ".";

        if (t.startsWith (prefix))
        {
            const auto length = prefix.length();
            t = t.substring (length);

            for (auto& x : r)
                x = { x.getStart() - length, juce::jmax (x.getStart(), x.getEnd()) - length };
        }

        break;
    }

    if (t.containsChar ('\n'))
    {
        auto a = completionSpan.from, b = completionSpan.from;
        document.navigate (a, TextDocument::Target::rowStart, TextDocument::Direction::backwardCharacter);
        document.navigate (b, TextDocument::Target::firstNonBlank, TextDocument::Direction::backwardCharacter);
        const auto indent = document.selectedText ({ b, a });

        if (indent.isNotEmpty())
        {
            r.clearQuick();
            t = t.replace ("\n", "\n" + indent);
        }
    }

    const juce::ScopedValueSetter<bool> scope (completing, true);

    document.replaceSelections ({ completionSpan });
    insert (t);

    const auto first = document.getSelections().isEmpty() ? TextSpan() : document.getSelection (0);
    const auto caret = TextSpan::isBefore (first.from, first.to) ? first.to : first.from;
    const juce::CodeDocument::Position p (codeDoc, caret.x, caret.y);
    const auto n = t.length();

    if (parameters.isEmpty())
        setParameterSelections ({}, nullptr, true);

    if (currentParameter == nullptr)
    {
        clearParameterSelections();

        if (! r.isEmpty())
        {
            const auto start = p.getPosition() - n;
            ParameterList list;

            for (const auto& x : r)
                list.add (new Autocomplete::ParameterSelection (codeDoc, start + x.getStart(), start + x.getEnd()));

            setParameterSelections (list, list.getFirst(), true);
        }

        completionEndPosition = p;
        completionEndPosition.setPositionMaintained (true);
    }

    if (currentParameter != nullptr)
    {
        const auto& s = currentParameter->startPosition;
        const auto& e = currentParameter->endPosition;
        document.replaceSelections ({ TextSpan ({ s.getLineNumber(), s.getIndexInLine() }, { e.getLineNumber(), e.getIndexInLine() }) });
    }

    completionSpan = {};
}

void TextEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff262626));
    const juce::Font font (juce::Font::getDefaultMonospacedFontName(), 14.0f, juce::Font::plain);
    g.setFont (font);
    const auto rowHeight = (int) std::ceil (font.getHeight());
    const auto columnWidth = font.getStringWidthFloat ("M");

    for (int row = 0; row < document.getNumRows() && row * rowHeight < getHeight(); ++row)
    {
        g.setColour (juce::Colours::white.withAlpha (0.8f));
        g.drawText (document.rowText (row), 4, row * rowHeight, getWidth() - 8, rowHeight, juce::Justification::centredLeft, false);
    }

    g.setColour (juce::Colours::white);

    for (const auto& s : document.getSelections())
    {
        const auto x = 4.0f + columnWidth * (float) TextDocument::tabColumns (document.rowText (s.from.x), s.from.y);
        g.fillRect (x, (float) (s.from.x * rowHeight), 1.5f, (float) rowHeight);
    }
}

} // namespace vesk
