#pragma once

#include "markdown/ui/codeeditor/TextSpan.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vesk
{

class TextDocument;

/** One edit of the code editor: the span to replace and its replacement. A text that ends in
    the delete-key or backspace-key code first widens an empty span by one character.
*/
struct Transaction
{
    TextSpan span;
    juce::String text;
    juce::Rectangle<float> dirtyArea;
    int reverse = 0;

    /** The characters that end a text to delete forward or backward. JUCE's own key codes
        differ between platforms (and on Linux do not fit in a string), so these are the
        fixed values of the macOS key codes; isDeleteCode() and isBackspaceCode() also accept
        the platform's codes where a string can hold them.
    */
    static constexpr juce::juce_wchar deleteCharacter = 0xF728;
    static constexpr juce::juce_wchar backspaceCharacter = 0x7F;

    static bool isDeleteCode (juce::juce_wchar c) noexcept
    {
        return c == deleteCharacter || (c != 0 && c == (juce::juce_wchar) juce::KeyPress::deleteKey);
    }

    static bool isBackspaceCode (juce::juce_wchar c) noexcept
    {
        return c == backspaceCharacter || (c != 0 && c == (juce::juce_wchar) juce::KeyPress::backspaceKey);
    }

    class Undoable;
};

/** Performs an edit on a document and remembers the edit that undoes it. It is used for
    one edit at a time: the undo history is the backing code document's.
*/
class Transaction::Undoable : public juce::UndoableAction
{
public:
    using Callback = std::function<void (const Transaction&)>;

    Undoable (TextDocument& documentToUse, Callback onAppliedToUse, const Transaction& editToUse);

    bool perform() override;
    bool undo() override;

    Callback onApplied;
    Transaction edit;
    Transaction inverse;

private:
    TextDocument& document;
};

} // namespace vesk
