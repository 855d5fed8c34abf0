/*
 * Collects the names of a text as completion entries and runs the popup that offers them.
 * setInput() filters the full list into the shown one, and selectRow() is the single place that
 * clamps the mark and scrolls it into view, so keys, clicks and new input all go through it.
 * Painting and hit testing share the first visible row and the row height. A choice leaves through
 * acceptSelection(), which calls back with the entry or dismisses when there is none.
 */
#include "markdown/ui/codeeditor/Autocomplete.h"

#include <map>

namespace vesk
{

// Negative indices are raised to 0. The text found at creation is kept in initialText, while the
// two positions follow later edits; being maintained by the document, they must not outlive it.
Autocomplete::ParameterSelection::ParameterSelection (juce::CodeDocument& doc, int startIndex, int endIndex)
    : startPosition (doc, juce::jmax (0, startIndex)),
      endPosition (doc, juce::jmax (0, endIndex))
{
    startPosition.setPositionMaintained (true);
    endPosition.setPositionMaintained (true);
    initialText = doc.getTextBetween (startPosition, endPosition);
}

//==============================================================================
juce::Array<Autocomplete::Item> Autocomplete::collectWords (const juce::String& text)
{
    // name -> whether the text calls it somewhere
    std::map<juce::String, bool> names;

    const auto add = [&names] (const juce::String& name, bool isCall)
    {
        // A new name starts as not called. One call anywhere in the text is enough, and later
        // plain uses do not take it back.
        auto& called = names[name];
        called = called || isCall;
    };

    auto p = text.getCharPointer();

    while (! p.isEmpty())
    {
        if (! isWordCharacter (*p))
        {
            ++p;
            continue;
        }

        auto end = p;

        while (! end.isEmpty() && isWordCharacter (*end))
            ++end;

        const juce::String run (p, end);
        p = end;

        // Blanks between a name and its bracket are skipped, so "foo (" counts as a call too. At
        // the end of the text the character read is 0, which is no bracket.
        auto next = end;

        while (! next.isEmpty() && (*next == ' ' || *next == '\t'))
            ++next;

        // A run that starts with a digit or a dot is no name; "a..b" is none either.
        if (! (juce::CharacterFunctions::isLetter (run[0]) || run[0] == '_') || run.contains (".."))
            continue;

        const auto word = run.trimCharactersAtEnd (".");
        // A run with a trailing dot, as in "foo.(", is kept as the name "foo" but not as a call.
        const auto isCall = *next == '(' && word == run;

        add (word, isCall);

        // The parts of a dotted name are names too; only the last one is called.
        if (word.containsChar ('.'))
        {
            // "Engine.getSampleRate()" therefore gives three entries: "Engine",
            // "Engine.getSampleRate()" and "getSampleRate()". Parts that begin with a digit are
            // left out.
            const auto parts = juce::StringArray::fromTokens (word, ".", {});

            for (int i = 0; i < parts.size(); ++i)
                if (juce::CharacterFunctions::isLetter (parts[i][0]) || parts[i][0] == '_')
                    add (parts[i], isCall && i == parts.size() - 1);
        }
    }

    juce::Array<Item> result;

    for (const auto& [name, called] : names)
    {
        // A single letter completes nothing worth a list.
        if (name.length() < 2)
            continue;

        Item item;

        if (called)
        {
            item.text = name + "()";
            // An empty range between the brackets: for "foo()" it is 4 to 4, just after the
            // opening one.
            item.ranges.add ({ name.length() + 1, name.length() + 1 });
        }
        else
        {
            item.text = name;
        }

        result.add (item);
    }

    struct Order
    {
        static int compareElements (const Item& a, const Item& b)
        {
            // Names that differ only in case are ordered by a second, exact comparison, so the
            // result does not depend on how the sort treats equal elements.
            const auto c = a.text.compareIgnoreCase (b.text);
            return c != 0 ? c : a.text.compare (b.text);
        }
    };

    Order order;
    result.sort (order);
    return result;
}

//==============================================================================
Autocomplete::Autocomplete (juce::Array<Item> allItems, const juce::Font& fontToUse)
    : items (std::move (allItems)), font (fontToUse)
{
    // The popup never takes the keyboard focus, so typing goes on in the editor; its own keys
    // reach it as a key listener.
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    setAlwaysOnTop (true);
}

void Autocomplete::setInput (const juce::String& word)
{
    // The marked entry's text is copied before the list is cleared, because the pointer leads into
    // shownItems.
    const auto* before = getSelectedItem();
    const auto previous = before != nullptr ? before->text : juce::String();

    input = word;
    shownItems.clearQuick();

    // The prefix test ignores case but the exclusion does not: typing "foo" hides an entry "foo",
    // yet keeps "Foo" and "foo()". An empty word shows every entry that has text.
    for (const auto& item : items)
        if (item.text.startsWithIgnoreCase (word) && item.text != word)
            shownItems.add (item);

    // The entry that was marked stays marked while it is still shown.
    selectedRow = 0;

    for (int i = 0; i < shownItems.size(); ++i)
        if (shownItems.getReference (i).text == previous)
            selectedRow = i;

    // Scrolling restarts at the top, and selectRow() then moves down just far enough to show the
    // mark.
    firstVisibleRow = 0;
    selectRow (selectedRow);

    // Before the popup has a parent or a size, its first bounds are left to whoever opens it.
    if (getParentComponent() != nullptr || ! getBounds().isEmpty())
        setSize (getPreferredBounds().getWidth(), getPreferredBounds().getHeight());

    repaint();
}

void Autocomplete::selectRow (int row)
{
    if (shownItems.isEmpty())
    {
        selectedRow = 0;
        firstVisibleRow = 0;
        repaint();
        return;
    }

    // Rows beyond either end are clamped, so page steps stop at the first or last entry. The view
    // scrolls by the least amount: with 8 rows visible from 0, selecting row 9 makes 9 - 8 + 1 = 2
    // the first visible row.
    selectedRow = juce::jlimit (0, shownItems.size() - 1, row);

    if (selectedRow < firstVisibleRow)
        firstVisibleRow = selectedRow;
    else if (selectedRow >= firstVisibleRow + getNumVisibleRows())
        firstVisibleRow = selectedRow - getNumVisibleRows() + 1;

    repaint();
}

void Autocomplete::acceptSelection()
{
    if (auto* item = getSelectedItem())
    {
        // The callback gets a copy, since it may change the list that the pointer leads into.
        const auto accepted = *item;

        if (onAccept)
            onAccept (accepted);
    }
    else if (onDismiss)
    {
        onDismiss();
    }
}

juce::Rectangle<int> Autocomplete::getPreferredBounds() const
{
    auto widest = 0.0f;

    for (const auto& item : shownItems)
        widest = juce::jmax (widest, font.getStringWidthFloat (item.text));

    // The width has 24 pixels of room beside the text. The height keeps one row even without
    // entries, for the notice that paint() draws, and 2 pixels for the edges: 3 entries with rows
    // of 20 give 62.
    const auto width = juce::jlimit (120, 480, (int) std::ceil (widest) + 24);
    const auto height = juce::jmax (1, getNumVisibleRows()) * getRowHeight() + 2;
    return { width, height };
}

bool Autocomplete::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Combinations with a modifier are left to the editor. A handled key returns true, so that it
    // does not also move the caret or insert a line there.
    if (key.getModifiers().isAnyModifierKeyDown())
        return false;

    const auto code = key.getKeyCode();

    if (code == juce::KeyPress::downKey)       { selectRow (selectedRow + 1); return true; }
    if (code == juce::KeyPress::upKey)         { selectRow (selectedRow - 1); return true; }
    if (code == juce::KeyPress::pageDownKey)   { selectRow (selectedRow + maxVisibleRows); return true; }
    if (code == juce::KeyPress::pageUpKey)     { selectRow (selectedRow - maxVisibleRows); return true; }

    if (code == juce::KeyPress::returnKey || code == juce::KeyPress::tabKey)
    {
        acceptSelection();
        return true;
    }

    if (code == juce::KeyPress::escapeKey)
    {
        if (onDismiss)
            onDismiss();

        return true;
    }

    return false;
}

void Autocomplete::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();

    g.setColour (juce::Colour (0xff2b2d30));
    g.fillRoundedRectangle (area, 3.0f);
    g.setColour (juce::Colour (0xff5a5d62));
    g.drawRoundedRectangle (area.reduced (0.5f), 3.0f, 1.0f);

    g.setFont (font);
    const auto rowHeight = getRowHeight();

    if (shownItems.isEmpty())
    {
        g.setColour (juce::Colours::white.withAlpha (0.4f));
        g.drawText ("No suggestions", getLocalBounds().reduced (8, 1), juce::Justification::centredLeft, true);
        return;
    }

    for (int i = 0; i < getNumVisibleRows(); ++i)
    {
        const auto index = firstVisibleRow + i;

        if (index >= shownItems.size())
            break;

        const auto row = juce::Rectangle<int> (1, 1 + i * rowHeight, getWidth() - 2, rowHeight);

        if (index == selectedRow)
        {
            g.setColour (juce::Colour (0xff3d6a99));
            g.fillRoundedRectangle (row.toFloat().reduced (2.0f, 1.0f), 2.0f);
        }

        const auto& text = shownItems.getReference (index).text;
        // The entry may have other capitals than the input, so its own first characters are drawn,
        // and the rest starts where their width ends.
        const auto typed = juce::jmin (input.length(), text.length());
        const auto textArea = row.reduced (8, 0);
        const auto typedWidth = font.getStringWidth (text.substring (0, typed));

        // What the user typed, brighter; the rest of the entry after it.
        g.setColour (juce::Colour (0xfff2c766));
        g.drawText (text.substring (0, typed), textArea, juce::Justification::centredLeft, false);
        g.setColour (juce::Colours::white.withAlpha (index == selectedRow ? 0.95f : 0.75f));
        g.drawText (text.substring (typed), textArea.withTrimmedLeft (typedWidth), juce::Justification::centredLeft, true);
    }

    // A thin bar shows where the rows in view lie in a longer list.
    if (shownItems.size() > maxVisibleRows)
    {
        // The bar's offset and length are shares of the whole list. For 20 entries, 8 in view from
        // row 5, and a height of 164, it starts at 2 + 160 * 5 / 20 = 42 and is 64 long.
        const auto total = (float) shownItems.size();
        const auto h = (float) getHeight() - 4.0f;
        g.setColour (juce::Colours::white.withAlpha (0.25f));
        g.fillRoundedRectangle ((float) getWidth() - 5.0f, 2.0f + h * (float) firstVisibleRow / total,
                                3.0f, h * (float) getNumVisibleRows() / total, 1.5f);
    }
}

void Autocomplete::mouseDown (const juce::MouseEvent& e)
{
    // A click below the last entry marks the last one, as selectRow() clamps the row.
    selectRow (rowAt (e.getPosition().y));
}

void Autocomplete::mouseDoubleClick (const juce::MouseEvent& e)
{
    selectRow (rowAt (e.getPosition().y));
    acceptSelection();
}

void Autocomplete::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (shownItems.size() <= maxVisibleRows)
        return;

    // The wheel moves the view by one row per event and leaves the mark alone, so the mark can go
    // out of view until the next selectRow().
    const auto step = wheel.deltaY < 0.0f ? 1 : -1;
    firstVisibleRow = juce::jlimit (0, shownItems.size() - maxVisibleRows, firstVisibleRow + step);
    repaint();
}

} // namespace vesk
