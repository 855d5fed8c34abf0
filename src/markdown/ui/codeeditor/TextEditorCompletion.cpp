/*
 * Completion runs from typeText, which inserts the text and hands over to updateCompletion; that
 * opens, refilters or closes the popup according to the word before the caret. The popup reports
 * back through callbacks that lead to closeAutocomplete and completeNow, where the word is
 * replaced and the placeholders are made. completionSpan ties these steps together: it marks the
 * word to replace and is reset once a completion ends. Placeholder changes marked undoable pass
 * through Action, so they share the code document's undo history with the text edits. Points here
 * hold the row in x and the column in y.
 */
#include "markdown/ui/codeeditor/TextEditor.h"

#include "ui/widgets/TopLevelWindowWithOptionalOpenGL.h"

/*  The text editor's autocompletion: the list of completions under the caret, the parameters
    of a completed call that the tab key steps through, and their undoable selections.
*/

namespace vesk
{

// Both states are held complete, lists and current placeholder alike, so perform and undo each
// just install one of them and need no difference between the two. The editor is held weakly
// because the undo manager belongs to the code document and may keep the action after the editor
// is gone.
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

    // Returning false tells the undo manager that the step failed; it then doesn't count the
    // action as done.
    if (e == nullptr)
        return false;

    // The last argument must be false here: with true, this call would create and perform another
    // Action, without end.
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

// Works in two passes when undoable: the first wraps the old and new state in an Action, and the
// undo manager performs it at once, which calls back here with undoable false to do the real
// change. The list is therefore already installed when the undoable call returns.
void TextEditor::setParameterSelections (const ParameterList& list, Autocomplete::ParameterSelection::Ptr current, bool undoable)
{
    if (undoable)
    {
        // The undo manager takes ownership of the action.
        document.getCodeDocument().getUndoManager().perform (new Action (*this, parameters, list, currentParameter, current));
        return;
    }

    parameters = list;
    currentParameter = current;

    // A null current placeholder leaves the document's selections as they are.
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

// Replaces any open popup without a fade. The popup is filled and placed while still hidden, and
// it is shown even if nothing matches, so a caller that doesn't want an empty list has to check
// getShownItems afterwards, as updateCompletion does.
void TextEditor::showAutocomplete (const TextSpan& spanToComplete)
{
    removeCompletionPopup (false);

    completionSpan = spanToComplete;
    // The list's font follows the zoom but never drops below half the document's size: at a
    // viewScale of 0.25 a 16 point font gives 8, not 4.
    const auto& docFont = document.getFont();
    completionPopup = std::make_unique<Autocomplete> (Autocomplete::collectWords (document.getCodeDocument().getAllContent()),
                                                      docFont.withHeight (docFont.getHeight() * juce::jmax (0.5f, viewScale)));

    juce::WeakReference<TextEditor> safeThis (this);

    completionPopup->onAccept = [safeThis] (const Autocomplete::Item& item)
    {
        // An accepted entry is one step of the undo history.
        if (auto* e = safeThis.get())
        {
            e->document.getCodeDocument().newTransaction();
            e->closeAutocomplete (false, item.text, item.ranges);
        }
    };

    // An empty text means dismissal: completeNow then removes the popup and leaves the document
    // untouched.
    completionPopup->onDismiss = [safeThis]
    {
        if (auto* e = safeThis.get())
            e->closeAutocomplete (false, {}, {});
    };

    juce::Component* target = this;

    for (auto* p = getParentComponent(); p != nullptr; p = p->getParentComponent())
    {
        if (dynamic_cast<kobu::TopLevelWindowWithOptionalOpenGL*> (p) != nullptr)
        {
            target = p;
            break;
        }
    }

    target->addChildComponent (*completionPopup);
    addKeyListener (completionPopup.get());
    completionPopup->setInput (document.selectedText (spanToComplete));
    placeCompletionPopup();
    completionPopup->setVisible (true);
}

// Undoes what showAutocomplete set up, key listener first, since the editor must not keep a
// pointer to a destroyed listener. The popup is gone on return; without one the call does nothing.
void TextEditor::removeCompletionPopup (bool fade)
{
    if (completionPopup == nullptr)
        return;

    removeKeyListener (completionPopup.get());

    // The animator fades a snapshot of the component, so the popup itself can be hidden and
    // destroyed right away.
    if (fade && completionPopup->isShowing())
        juce::Desktop::getInstance().getAnimator().fadeOut (completionPopup.get(), 300);

    completionPopup->setVisible (false);

    if (auto* p = completionPopup->getParentComponent())
        p->removeChildComponent (completionPopup.get());

    completionPopup.reset();
}

// Anchors the popup to the first character of the word, so it stays put while the word grows. For
// example, with a parent 600 high, a word from y 560 to 580 and a popup 200 high, the place below
// would end at 782, so the popup moves up to 358. If neither side has room, it stays below.
void TextEditor::placeCompletionPopup()
{
    auto* parent = completionPopup != nullptr ? completionPopup->getParentComponent() : nullptr;

    if (parent == nullptr)
        return;

    const auto from = completionSpan.oriented().from;
    const auto boxes = document.glyphBoxes (from.x, { from.y, from.y + 1 }, 2);
    const auto word = (boxes.isEmpty() ? juce::Rectangle<float>() : boxes.getRectangle (0)).transformedBy (viewTransform)
                          .getSmallestIntegerContainer();
    const auto anchor = parent->getLocalArea (this, word);
    auto bounds = completionPopup->getPreferredBounds().withPosition (anchor.getX() - 8, anchor.getBottom() + 2);

    // Above the word when there is no room below it, and never past the right edge.
    if (bounds.getBottom() > parent->getHeight() && anchor.getY() - bounds.getHeight() - 2 >= 0)
        bounds.setY (anchor.getY() - bounds.getHeight() - 2);

    if (bounds.getRight() > parent->getWidth())
        bounds.setX (juce::jmax (0, parent->getWidth() - bounds.getWidth()));

    completionPopup->setBounds (bounds.withX (juce::jmax (0, bounds.getX())));
}

// The span is written only when there is a single caret within its row; on the early returns it
// keeps the caller's value. With the caret at column 10 of "x = 12.foo", the backward walk stops
// at column 4, then the forward walk skips "12." and yields "foo" from column 7. A plain number
// leaves an empty word and an empty span at the caret.
juce::String TextEditor::getWordBeforeCaret (TextSpan& span) const
{
    const auto& selections = document.getSelections();

    if (selections.size() != 1 || ! selections.getReference (0).isEmpty())
        return {};

    const auto caret = selections.getReference (0).from;
    const auto row = document.rowText (caret.x);

    if (caret.y > row.length())
        return {};

    auto start = caret.y;

    while (start > 0 && Autocomplete::isWordCharacter (row[start - 1]))
        --start;

    // The word starts at its first letter or "_": digits and dots before it belong to no name.
    while (start < caret.y && ! (juce::CharacterFunctions::isLetter (row[start]) || row[start] == '_'))
        ++start;

    span = TextSpan ({ caret.x, start }, caret);
    return row.substring (start, caret.y);
}

// A word character stays in the current undo step if it comes within 400 ms of lastInsertTime;
// anything else starts a new step. Delete and backspace arrive as one-character texts too, and
// they may refilter an open popup but never open one.
void TextEditor::typeText (const juce::String& text)
{
    const auto typedWordCharacter = text.length() == 1 && Autocomplete::isWordCharacter (text[0]);
    const auto erased = text.length() == 1 && (Transaction::isDeleteCode (text[0]) || Transaction::isBackspaceCode (text[0]));

    // The undo history takes a word typed in one go as one step.
    if (! typedWordCharacter || (double) juce::Time::getApproximateMillisecondCounter() > lastInsertTime + 400.0)
        document.getCodeDocument().newTransaction();

    {
        // Typing updates an open popup instead of closing it with the view's refresh.
        const juce::ScopedValueSetter<bool> keep (closeCompletionOnRefresh, false);
        insert (text);
    }

    updateCompletion (typedWordCharacter || (erased && completionPopup != nullptr));
}

void TextEditor::updateCompletion (bool typedWordCharacter)
{
    TextSpan span;
    const auto word = getWordBeforeCaret (span);

    if (completionPopup != nullptr)
    {
        // The popup is bound to the place where its word starts. Once that start moves, or the
        // word is erased, the list belongs to another word and is closed.
        if (! typedWordCharacter || word.isEmpty() || span.from != completionSpan.oriented().from)
        {
            closeAutocomplete (false, {}, {});
            return;
        }

        completionSpan = span;
        completionPopup->setInput (word);

        if (completionPopup->getShownItems().isEmpty())
            closeAutocomplete (false, {}, {});
        else
            placeCompletionPopup();

        return;
    }

    if (! typedWordCharacter || ! autoAutocomplete || word.length() < minimumCompletionLength)
        return;

    showAutocomplete (span);

    if (completionPopup != nullptr && completionPopup->getShownItems().isEmpty())
        removeCompletionPopup (false);
}

void TextEditor::stepToNextParameter (bool forward)
{
    const auto index = parameters.indexOf (currentParameter);
    const auto next = index + (forward ? 1 : -1);

    if (index >= 0 && juce::isPositiveAndBelow (next, parameters.size()))
    {
        setParameterSelections (parameters, parameters[next], false);
        return;
    }

    // Stepping back from the first placeholder does nothing; only stepping forward leaves the
    // list.
    if (! forward)
        return;

    const auto end = completionEndPosition;
    setParameterSelections ({}, nullptr, true);

    const juce::Point<int> p (end.getLineNumber(), end.getIndexInLine());
    document.replaceSelections ({ TextSpan (p, p) });
    repaint();
}

// Does nothing without an open popup, so a text passed then is not inserted.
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
    removeCompletionPopup (true);

    if (text.isEmpty())
    {
        completionSpan = {};
        return;
    }

    auto t = text;
    auto r = ranges;
    auto& codeDoc = document.getCodeDocument();

    // Inside a fold range whose first line reads "namespace Synth", the prefix is "Synth.", so an
    // accepted "Synth.play" is inserted as "play" and its range 6 to 10 becomes 0 to 4. Only the
    // first range that contains the row is considered.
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

    // Following lines take over the indentation of the word's row. The added characters would
    // shift the ranges, so a text that gets indented loses its placeholders.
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

    // Selecting the word first makes insert type over it.
    document.replaceSelections ({ completionSpan });
    insert (t);

    const auto first = document.getSelections().isEmpty() ? TextSpan() : document.getSelection (0);
    const auto caret = TextSpan::isBefore (first.from, first.to) ? first.to : first.from;
    const juce::CodeDocument::Position p (codeDoc, caret.x, caret.y);

    refreshLineWrapping();

    const auto n = t.length();

    if (parameters.isEmpty())
        setParameterSelections ({}, nullptr, true);

    // A completion accepted while a placeholder is current keeps the outer list and its end
    // position, so stepping on still leads through the outer call.
    if (currentParameter == nullptr)
    {
        clearParameterSelections();

        if (! r.isEmpty())
        {
            // Ranges count from the start of the inserted text, found by going back from its end:
            // with the caret at 120 and 10 characters inserted, range 5 to 9 becomes 115 to 119.
            const auto start = p.getPosition() - n;
            ParameterList list;

            for (const auto& x : r)
                list.add (new Autocomplete::ParameterSelection (codeDoc, start + x.getStart(), start + x.getEnd()));

            setParameterSelections (list, list.getFirst(), true);
        }

        completionEndPosition = p;
        // A maintained position moves along with later edits, so text typed into the placeholders
        // pushes the end forward and stepToNextParameter still lands behind the completion.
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

} // namespace vesk
