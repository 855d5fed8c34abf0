/*
 * Walks a text one code point at a time by moving a UTF-8 pointer over a string that the iterator
 * keeps itself. next() moves the position and counts line feeds, and the other consuming functions
 * go through it, so position and line number stay in step. The look-ahead functions move a copy of
 * the pointer instead.
 */
#include "markdown/MarkdownTextIterator.h"

namespace kobu
{

MarkdownTextIterator::MarkdownTextIterator (const juce::String& textToRead)
    : text (textToRead),
      it (text.getCharPointer())
{
}

juce::juce_wchar MarkdownTextIterator::peekNext() const noexcept
{
    if (isAtEnd())
        return 0;

    auto p = it;
    ++p;
    return *p;
}

juce::juce_wchar MarkdownTextIterator::next() noexcept
{
    const auto c = *it;

    if (c == 0)
        return 0;

    ++it;

    if (c == '\n')
        ++line;

    return c;
}

void MarkdownTextIterator::advance (int numCharacters) noexcept
{
    while (--numCharacters >= 0 && ! isAtEnd())
        next();
}

void MarkdownTextIterator::match (juce::juce_wchar expected)
{
    if (isAtEnd())
        return;

    const auto actual = next();

    if (actual == expected)
        return;

    juce::String error;
    // The wrong character is already consumed here, so the quoted text begins after it. The line
    // number is 0-based and the message counts from 1.
    error << "Line " << juce::String (line + 1) << " - "
          << "Error at '" << peekString (20) << "': "
          << "Expected: " << juce::String::charToString (expected)
          << ", Actual: " << juce::String::charToString (actual);

    throw error;
}

bool MarkdownTextIterator::advanceIfNext (juce::juce_wchar c) noexcept
{
    if (isAtEnd() || *it != c)
        return false;

    next();
    return true;
}

juce::String MarkdownTextIterator::readLine()
{
    const auto start = it;

    while (! isAtEnd())
        if (next() == '\n')
            break;

    return juce::String (start, it);
}

bool MarkdownTextIterator::startsWith (const char* asciiText) const noexcept
{
    // The 0 at the end of the text differs from every character of the pattern, so the loop stops
    // there and does not run past the end.
    auto p = it;

    for (auto* c = asciiText; *c != 0; ++c, ++p)
        if (*p != (juce::juce_wchar) (unsigned char) *c)
            return false;

    return true;
}

juce::String MarkdownTextIterator::peekString (int numCharacters) const
{
    auto end = it;

    for (int i = 0; i < numCharacters && *end != 0; ++i)
        ++end;

    return juce::String (it, end);
}

juce::String MarkdownTextIterator::peekUpTo (juce::juce_wchar c) const
{
    auto end = it;

    while (*end != 0 && *end != c)
        ++end;

    return juce::String (it, end);
}

} // namespace kobu
