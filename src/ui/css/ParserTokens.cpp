/*
 * Moves a cursor through the text of a style sheet and takes tokens off it. matchIf() tries a
 * token type and reports whether it was there, and match() turns a miss into a ParseError. Both
 * pass over blanks and comments first. The text of a keyword or value string is left in
 * currentToken, which the next one overwrites, so callers have to use it before they go on. Line
 * and column for messages are found by walking the text from the last place asked for.
 */
#include "ui/css/Parser.h"

/*  The parser's tokens: characters, comments, the token types and value strings. */

namespace kobu::simple_css
{

namespace parserHelpers
{
    // Dashes, underscores and digits may stand anywhere, also in front, so "--accent_1" is one
    // keyword.
    bool isKeywordCharacter (juce::juce_wchar c) noexcept
    {
        return juce::CharacterFunctions::isLetterOrDigit (c) || c == '-' || c == '_';
    }

    const char* getTokenName (Parser::TokenType type) noexcept
    {
        switch (type)
        {
            case Parser::TokenType::EndOfFile:      return "EOF";
            case Parser::TokenType::OpenBrace:      return "{";
            case Parser::TokenType::CloseBrace:     return "}";
            case Parser::TokenType::Keyword:        return "css keyword";
            case Parser::TokenType::Colon:          return ":";
            case Parser::TokenType::Semicolon:      return ";";
            case Parser::TokenType::OpenParen:      return "(";
            case Parser::TokenType::CloseParen:     return ")";
            case Parser::TokenType::ValueString:    return "value";
            case Parser::TokenType::At:
            case Parser::TokenType::Dot:
            case Parser::TokenType::Hash:
            case Parser::TokenType::Comma:
            case Parser::TokenType::Quote:
            case Parser::TokenType::Asterisk:
            default:                                return "";
        }
    }

    // Returns 0 for types that are not one fixed character. matchIf() compares the result only
    // when atEnd() is false, and there the current character is not 0, so such a type cannot match
    // by accident.
    juce::juce_wchar getSingleCharacter (Parser::TokenType type) noexcept
    {
        switch (type)
        {
            case Parser::TokenType::OpenBrace:      return '{';
            case Parser::TokenType::CloseBrace:     return '}';
            case Parser::TokenType::At:             return '@';
            case Parser::TokenType::Dot:            return '.';
            case Parser::TokenType::Hash:           return '#';
            case Parser::TokenType::Colon:          return ':';
            case Parser::TokenType::Comma:          return ',';
            case Parser::TokenType::Semicolon:      return ';';
            case Parser::TokenType::OpenParen:      return '(';
            case Parser::TokenType::CloseParen:     return ')';
            case Parser::TokenType::Asterisk:       return '*';
            case Parser::TokenType::EndOfFile:
            case Parser::TokenType::Keyword:
            case Parser::TokenType::Quote:
            case Parser::TokenType::ValueString:
            default:                                return 0;
        }
    }
} // namespace parserHelpers

//==============================================================================
bool Parser::atEnd() const noexcept
{
    // A null character ends the text as the end pointer does. The pointers are compared first, so
    // that nothing at or behind the end is read.
    return ! (current < end) || *current == 0;
}

juce::juce_wchar Parser::peek() const noexcept
{
    // Unlike matchIf(), this does not pass over blanks or comments: the character may be a space.
    return atEnd() ? 0 : *current;
}

void Parser::fail (const juce::String& messageAfterLocation) const
{
    // Never returns. Callers such as match() and matchValueString() count on the throw to leave
    // them.
    throw ParseError { getLocation() + messageAfterLocation };
}

juce::String Parser::getLocation (juce::String::CharPointerType position) const
{
    // Warnings come in text order, so the walk goes on from the last location asked for.
    if (position < lastLocation.position)
        lastLocation = { code.getCharPointer(), 1, 0 };

    auto& [p, line, count] = lastLocation;

    while (p < position && p < end && *p != 0)
    {
        if (p.getAndAdvance() == '\n')
        {
            ++line;
            count = 0;
        }
        else
        {
            ++count;
        }
    }

    return "Line " + juce::String (line) + ", column " + juce::String (count + 1) + ": ";
}

void Parser::skipWhitespaceAndComments()
{
    // Blanks may follow a comment and another comment may follow them, so the search starts again
    // until neither is found.
    for (;;)
    {
        while (! atEnd() && current.isWhitespace())
            ++current;

        if (! atEnd() && *current == '/' && current[1] == '*')
        {
            current += 2;

            while (! atEnd() && ! (*current == '*' && current[1] == '/'))
                ++current;

            if (! atEnd())
                current += 2;

            continue;
        }

        return;
    }
}

bool Parser::matchIf (TokenType type)
{
    // This happens even if the token then does not match: after a false result the cursor may
    // stand further on, behind blanks and comments.
    skipWhitespaceAndComments();

    // At the end only EndOfFile matches. The cases below can therefore read the current character.
    if (atEnd())
        return type == TokenType::EndOfFile;

    switch (type)
    {
        case TokenType::EndOfFile:
            return false;

        case TokenType::Keyword:
        {
            currentToken.clear();
            const auto start = current;

            while (! atEnd() && parserHelpers::isKeywordCharacter (*current))
                ++current;

            // Names are pooled: sheets and components that share a name share its text, and
            // the many comparisons of names while sheets are merged find equal ones at once.
            currentToken = juce::StringPool::getGlobalPool().getPooledString (start, current);
            return currentToken.isNotEmpty();
        }

        case TokenType::Quote:
            // Takes either kind of mark and does not tell which; currentToken is left as it was.
            if (*current == '\'' || *current == '"')
            {
                ++current;
                return true;
            }

            return false;

        case TokenType::ValueString:
            return matchValueString();

        case TokenType::OpenBrace:
        case TokenType::CloseBrace:
        case TokenType::At:
        case TokenType::Dot:
        case TokenType::Hash:
        case TokenType::Colon:
        case TokenType::Comma:
        case TokenType::Semicolon:
        case TokenType::OpenParen:
        case TokenType::CloseParen:
        case TokenType::Asterisk:
        default:
            if (*current == parserHelpers::getSingleCharacter (type))
            {
                ++current;
                return true;
            }

            return false;
    }
}

void Parser::match (TokenType type)
{
    if (! matchIf (type))
        fail ("Expected token: " + juce::String (parserHelpers::getTokenName (type)));
}

// Reads one value up to a blank or ";", which stays in the text. Quoted pieces lose their marks
// and join what stands next to them: a"b c"d gives "ab cd".
bool Parser::matchValueString()
{
    juce::String token;

    while (! atEnd())
    {
        auto c = *current;

        // Has to be tested before the blanks are skipped below, or "1px solid" would lose the gap
        // between its two values.
        if (c == ' ' || c == ';')
            break;

        if (c == '\'' || c == '"')
        {
            ++current;
            const auto start = current;

            // Within quotes, blanks, ";" and braces are plain text. Without a closing mark the
            // piece runs to the end.
            while (! atEnd() && *current != c)
                ++current;

            token += juce::String (start, current);

            if (! atEnd())
                ++current;

            // Returns before the check at the bottom, so an empty pair of quotes right before ";"
            // counts as a value, and blanks inside the quotes are not trimmed.
            if (! atEnd() && *current == ';')
            {
                currentToken = token;
                return true;
            }

            continue;
        }

        skipWhitespaceAndComments();

        if (atEnd())
            break;

        c = *current;

        // A line break, a tab or a comment right before the ";" ends the value as a blank does:
        // the ";" is the end of the declaration, never a character of its value (which would
        // leave the block without its ";" and refuse the whole sheet).
        if (c == ';')
            break;

        // A value that runs straight into "}", as in "b: c}", has no ";" and ends in an error.
        if (c == '}')
        {
            ++current;
            fail ("Expected ;");
        }

        if (c == '(')
        {
            // Reads to the bracket that closes the first one, blanks and commas included:
            // "var(--a, rgb(1, 2, 3))" is one value. The value ends there, whatever follows.
            const auto start = current;
            int depth = 0;

            while (! atEnd())
            {
                const auto p = current.getAndAdvance();

                if (p == '(')
                    ++depth;
                else if (p == ')' && --depth == 0)
                    break;
            }

            token += juce::String (start, current);
            break;
        }

        // A run of ordinary characters: everything up to the next character that the loop
        // treats on its own.
        const auto start = current;

        while (! atEnd())
        {
            const auto next = *current;

            if (next == ' ' || next == ';' || next == '\'' || next == '"' || next == '}' || next == '('
                || current.isWhitespace() || (next == '/' && current[1] == '*'))
                break;

            ++current;
        }

        // An empty run still takes one character. Without this the outer loop would stay at the
        // same place forever.
        if (start == current)
            token += juce::String::charToString (current.getAndAdvance());
        else
            token += juce::String (start, current);
    }

    currentToken = token.trim();
    return currentToken.isNotEmpty();
}

} // namespace kobu::simple_css
