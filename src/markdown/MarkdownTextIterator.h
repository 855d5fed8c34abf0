#pragma once

#include <juce_core/juce_core.h>

namespace kobu
{

/** The reading position of the markdown parser: whole code points of a text, one at a time,
    counting the line feeds it has read.

    The end of the text reads as the character 0. Every operation that consumes a line feed
    adds one to the line number, so that the number is always the 0-based line of the
    current position; elements keep it to find their place in the source again.

    match() is the one check of the syntax: it throws the error text (a juce::String) that
    the parser catches and turns into its failed result.
*/
class MarkdownTextIterator
{
public:
    explicit MarkdownTextIterator (const juce::String& textToRead);

    MarkdownTextIterator (const MarkdownTextIterator&) = default;
    MarkdownTextIterator& operator= (const MarkdownTextIterator&) = default;

    /** The current character; 0 at the end. */
    juce::juce_wchar peek() const noexcept                  { return *it; }

    /** The character after the current one; 0 at or one before the end. */
    juce::juce_wchar peekNext() const noexcept;

    bool isAtEnd() const noexcept                           { return *it == 0; }

    /** Consumes the current character and returns it (0 without moving at the end). */
    juce::juce_wchar next() noexcept;

    /** Consumes that many characters, fewer at the end; nothing for 0 or less. */
    void advance (int numCharacters) noexcept;

    /** Consumes one character and throws, when it is not the expected one,
        "Line <n> - Error at '<the next 20 characters>': Expected: <e>, Actual: <a>".
        At the end of the text it does nothing: constructs left open at the end are accepted.
    */
    void match (juce::juce_wchar expected);

    /** Consumes the current character when it is c. */
    bool advanceIfNext (juce::juce_wchar c) noexcept;

    /** Consumes up to and including the next line feed and returns what it read (without a
        line feed at the end of the text; empty at the very end).
    */
    juce::String readLine();

    /** True when the text at the position starts with the characters. */
    bool startsWith (const char* asciiText) const noexcept;

    /** Up to that many characters from the position on. */
    juce::String peekString (int numCharacters) const;

    /** The rest of the text from the position on, up to the first occurrence of the
        character (all of the rest when it does not occur); nothing is consumed.
    */
    juce::String peekUpTo (juce::juce_wchar c) const;

    int getLine() const noexcept                            { return line; }
    juce::CharPointer_UTF8 getPosition() const noexcept     { return it; }
    const juce::String& getText() const noexcept            { return text; }

private:
    juce::String text;
    juce::CharPointer_UTF8 it;
    int line = 0;
};

} // namespace kobu
