#pragma once

#include <juce_core/juce_core.h>

namespace kobu
{

/** A key press as scripts name it: a key code, modifier flags and the typed character, with
    the same values as the key presses of the widget toolkit on this platform, so that the
    interface side compares the two directly.

    Modifier flags: shift 1, ctrl 2, alt 4, command 8 on macOS; elsewhere the toolkit's command
    key is ctrl, so command is 2 as well (a description's or an object's "cmd" sets 2).

    Two key presses are equal when their modifier flags are equal, their characters are equal
    or either is 0, and their key codes are equal or are both below 256 and equal when
    lower-cased. The empty key press has key code 0, no modifiers and character 0.

    A description is read as the toolkit reads one: modifier words ("ctrl", "control", "ctl",
    "shift", "shft", "alt", "option", "command", "cmd") anywhere as whole words, a key name
    ("spacebar", "return", "escape", "backspace", "cursor left", "page up", "home", "tab",
    ...), "numpad " followed by a digit or an operator, "F1" to "F35", "#" and a hexadecimal
    key code, or else the last character, upper-cased.
*/
struct ScriptKeyPress
{
    enum Modifiers
    {
        shiftModifier = 1,
        ctrlModifier = 2,
        altModifier = 4,
       #if JUCE_MAC || JUCE_IOS
        commandModifier = 8
       #else
        // As in the toolkit: the command key is the control key here, so that a key that
        // names "cmd" or "ctrl" matches a press of that key.
        commandModifier = ctrlModifier
       #endif
    };

    //==============================================================================
    // The key codes of the toolkit's named keys on this platform.
    static constexpr int extendedKeyModifier = 0x10000000;

    static constexpr int spaceKey = 0x20;
    static constexpr int returnKey = 0x0d;
    static constexpr int escapeKey = 0x1b;
    static constexpr int backspaceKey = 0x08;
    static constexpr int tabKey = 0x09;
    static constexpr int leftKey = 0x51 | extendedKeyModifier;
    static constexpr int upKey = 0x52 | extendedKeyModifier;
    static constexpr int rightKey = 0x53 | extendedKeyModifier;
    static constexpr int downKey = 0x54 | extendedKeyModifier;
    static constexpr int pageUpKey = 0x55 | extendedKeyModifier;
    static constexpr int pageDownKey = 0x56 | extendedKeyModifier;
    static constexpr int endKey = 0x57 | extendedKeyModifier;
    static constexpr int homeKey = 0x50 | extendedKeyModifier;
    static constexpr int insertKey = 0x63 | extendedKeyModifier;
    static constexpr int deleteKey = 0xff | extendedKeyModifier;
    static constexpr int F1Key = 0xbe | extendedKeyModifier;
    static constexpr int numberPad0 = 0xb0 | extendedKeyModifier;
    static constexpr int numberPadAdd = 0xab | extendedKeyModifier;
    static constexpr int numberPadSubtract = 0xad | extendedKeyModifier;
    static constexpr int numberPadMultiply = 0xaa | extendedKeyModifier;
    static constexpr int numberPadDivide = 0xaf | extendedKeyModifier;
    static constexpr int numberPadSeparator = 0xac | extendedKeyModifier;
    static constexpr int numberPadDecimalPoint = 0xae | extendedKeyModifier;
    static constexpr int numberPadEquals = 0xbd | extendedKeyModifier;
    static constexpr int numberPadDelete = 0x9f | extendedKeyModifier;
    static constexpr int playKey = (int) 0xffeeff00 | extendedKeyModifier;
    static constexpr int stopKey = (int) 0xffeeff01 | extendedKeyModifier;
    static constexpr int fastForwardKey = (int) 0xffeeff02 | extendedKeyModifier;
    static constexpr int rewindKey = (int) 0xffeeff03 | extendedKeyModifier;

    //==============================================================================
    ScriptKeyPress() = default;
    ScriptKeyPress (int code, int modifierFlags, juce::juce_wchar character) noexcept
        : keyCode (code), modifiers (modifierFlags), textCharacter (character) {}

    bool isEmpty() const noexcept       { return keyCode == 0 && modifiers == 0 && textCharacter == 0; }

    /** The equality of the class description. */
    bool matches (const ScriptKeyPress& other) const noexcept;

    bool operator== (const ScriptKeyPress& other) const noexcept   { return matches (other); }

    /** Reads a key description (see the class). */
    static ScriptKeyPress fromDescription (const juce::String& description);

    /** Reads what a script gives: a description, or an object with "keyCode" (0 is not a
        valid key code), "shift", "cmd" or "ctrl" (either sets ctrl and command), "alt" and
        "character" (its first character). A failure leaves its text in the error text (when
        given): "not a valid key press", "not a valid key code" or "invalid keypress
        information, use a JSON or a string"; the key press read so far is returned all the
        same (the empty one for a value of another kind).
    */
    static ScriptKeyPress fromVar (const juce::var& value, juce::String* errorText = nullptr);

    int keyCode = 0;
    int modifiers = 0;
    juce::juce_wchar textCharacter = 0;
};

} // namespace kobu
