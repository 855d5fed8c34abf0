#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>

namespace vesk
{

/** The code editor's completion popup: the entries that complete the word being typed.

    The editor opens it while the user types (TextEditor::showAutocomplete()) and tells it the
    word so far with setInput(); it lists the entries that begin with that word, the part typed
    so far drawn brighter, and marks one of them. Listening to the editor's keys, it moves the
    mark with the cursor and page keys, accepts the marked entry with Return or Tab and closes
    without a choice on Escape; a click marks an entry and a double click accepts it. Accepting
    and closing go through onAccept and onDismiss (the editor's closeAutocomplete()).
*/
class Autocomplete : public juce::Component,
                     public juce::KeyListener
{
public:
    /** One placeholder range inside inserted code; its positions move with the edits. */
    struct ParameterSelection : public juce::ReferenceCountedObject
    {
        using Ptr = juce::ReferenceCountedObjectPtr<ParameterSelection>;

        ParameterSelection (juce::CodeDocument& doc, int startIndex, int endIndex);

        juce::CodeDocument::Position startPosition, endPosition;
        juce::String initialText;
    };

    /** One entry: the text it inserts and the ranges of that text that become placeholders. */
    struct Item
    {
        juce::String text;
        juce::Array<juce::Range<int>> ranges;

        bool operator== (const Item& other) const           { return text == other.text && ranges == other.ranges; }
    };

    /** The entries that the words of a text offer: every name (letters, digits and "_", also
        joined by dots, as in "Engine.getSampleRate"), once, sorted without regard to case. A
        name that the text calls (an opening bracket follows it) is offered as a call, "name()",
        with a placeholder between the brackets.
    */
    static juce::Array<Item> collectWords (const juce::String& text);

    /** Whether the character may be part of a completed word. */
    static bool isWordCharacter (juce::juce_wchar c) noexcept
    {
        return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '.';
    }

    Autocomplete (juce::Array<Item> allItems, const juce::Font& fontToUse);
    ~Autocomplete() override = default;

    /** Shows the entries that begin with the word (ignoring case), except one that is the word
        itself, and marks the first.
    */
    void setInput (const juce::String& word);
    const juce::String& getInput() const noexcept           { return input; }

    const juce::Array<Item>& getShownItems() const noexcept { return shownItems; }
    int getSelectedRow() const noexcept                     { return selectedRow; }
    void selectRow (int row);

    /** The marked entry; null when nothing is shown. */
    const Item* getSelectedItem() const                     { return juce::isPositiveAndBelow (selectedRow, shownItems.size()) ? &shownItems.getReference (selectedRow) : nullptr; }

    /** Accepts the marked entry (onAccept), or closes without one when nothing is shown. */
    void acceptSelection();

    /** The size that shows the widest entry and up to maxVisibleRows rows. */
    juce::Rectangle<int> getPreferredBounds() const;

    int getRowHeight() const noexcept                       { return juce::roundToInt (font.getHeight() * 1.6f); }

    static constexpr int maxVisibleRows = 8;

    std::function<void (const Item&)> onAccept;
    std::function<void()> onDismiss;

    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;
    using juce::Component::keyPressed;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

private:
    int rowAt (int y) const                                 { return firstVisibleRow + y / juce::jmax (1, getRowHeight()); }
    int getNumVisibleRows() const                           { return juce::jmin (maxVisibleRows, shownItems.size()); }

    juce::Array<Item> items, shownItems;
    juce::String input;
    juce::Font font;
    int selectedRow = 0;
    int firstVisibleRow = 0;

    JUCE_DECLARE_NON_COPYABLE (Autocomplete)
};

} // namespace vesk
