/*
 * Turns script text into token types, one token for each call of readNextToken(). The plain path
 * picks a token by its first character and keeps nothing between calls. The scoped path first
 * consults its own state, the stack of open statements and the note that an opening brace was just
 * read, and hands whatever it does not claim to the plain path. Because of that state, scoped
 * reading needs the tokens in document order from position 0, where the state is cleared.
 */
#include "ui/widgets/JavascriptTokeniser.h"

#include "update/UnicodeCharacters.h"

namespace kobu
{

namespace javascriptTokeniserHelpers
{
    bool isAsciiDigit (juce::juce_wchar c) noexcept     { return c >= '0' && c <= '9'; }

    bool isIdentifierStart (juce::juce_wchar c) noexcept
    {
        return JavascriptTokeniser::isLetter (c) || c == '_' || c == '@';
    }

    bool isIdentifierBody (juce::juce_wchar c) noexcept
    {
        return isIdentifierStart (c) || isAsciiDigit (c);
    }

    // The whitespace after the character becomes part of the same token, so the caller can look
    // straight at the next meaningful character, as the test for ':' after a closing parenthesis
    // does.
    void skipCharAndWhitespace (juce::CodeDocument::Iterator& source)
    {
        source.skip();
        source.skipWhitespace();
    }
} // namespace javascriptTokeniserHelpers

bool JavascriptTokeniser::isLetter (juce::juce_wchar c) noexcept
{
    return UnicodeCharacters::isLetter (c);
}

bool JavascriptTokeniser::isScopedStatementKeyword (const juce::String& word)
{
    static const juce::StringArray keywords { "if", "set", "lock", "call", "dump", "noop", "count", "print", "defer",
                                              "after", "trace", "before", "bypass", "sample", "profile" };

    return keywords.contains (word, false);
}

// Consumes the whole word but stores at most its first 18 characters. A name of 30 characters
// comes back with length 18, above the limits in isKeyword() (11) and readScopedWord() (16). If
// the next character cannot start an identifier, nothing is consumed and the result is empty.
juce::String JavascriptTokeniser::readIdentifier (juce::CodeDocument::Iterator& source)
{
    juce::String word;

    if (! javascriptTokeniserHelpers::isIdentifierStart (source.peekNextChar()))
        return word;

    while (javascriptTokeniserHelpers::isIdentifierBody (source.peekNextChar()))
    {
        const auto c = source.nextChar();

        // Longer words are never keywords: their length is all that is needed.
        if (word.length() <= 17)
            word << juce::String::charToString (c);
    }

    return word;
}

bool JavascriptTokeniser::isKeyword (const juce::String& word)
{
    static const juce::StringArray keywords {
        "if", "in", "do", "or",
        "for", "reg", "let", "int", "new", "try", "var", "NaN",
        "void", "this", "true", "JSON", "long", "else", "char", "Math", "enum", "case", "goto", "byte", "eval", "null", "with",
        "Synth", "float", "const", "while", "break", "false", "class", "catch", "Array", "trace", "local",
        "string", "Engine", "return", "delete", "Buffer", "double", "export", "public", "static", "switch", "global", "typeof",
        "inline", "object", "number", "Server",
        "Console", "Content", "Colours", "default", "finally", "Message", "private", "Sampler", "Threads",
        "continue", "function", "parseInt", "Settings",
        "FileSystem", "namespace", "protected", "undefined", "isDefined", "Rectangle"
    };

    const auto length = word.length();
    // The length test spares the list search for words that cannot match. A new keyword of more
    // than 11 characters would need a higher limit here as well as an entry in the list.
    return length >= 2 && length <= 11 && keywords.contains (word, false);
}

int JavascriptTokeniser::readNextToken (juce::CodeDocument::Iterator& source)
{
    return scopedStatementMode ? readScopedToken (source) : readPlainToken (source);
}

// Length decides before content: "lock" is a statement and "lokc" an error, but a single letter,
// an empty word or one of 17 or more characters is a plain identifier. The limit of 7 has to cover
// the longest entry of the statement list, "profile".
int JavascriptTokeniser::readScopedWord (juce::CodeDocument::Iterator& source)
{
    const auto word = readIdentifier (source);
    const auto length = word.length();

    if (length >= 2 && length <= 7 && isScopedStatementKeyword (word))
        return tokenType_scopedstatement;

    if (length >= 2 && length <= 16)
        return tokenType_error;

    return tokenType_identifier;
}

// In "{.lock(x); y}" the brace is a bracket and sets afterOpeningBrace, ".lock" pushes a scope,
// "(" and ")" raise and lower its parenthesis depth, ";" ends the head, "y" is plain, and "}" pops
// the scope.
int JavascriptTokeniser::readScopedToken (juce::CodeDocument::Iterator& source)
{
    using namespace javascriptTokeniserHelpers;

    if (source.getPosition() == 0)
    {
        scopeStack.clearQuick();
        afterOpeningBrace = false;
    }

    source.skipWhitespace();
    const auto c = source.peekNextChar();

    // While the innermost head is open, the two brace branches further down are not reached, so
    // the braces of an object literal among the arguments leave braceDepth alone and are coloured
    // by the plain path.
    if (! scopeStack.isEmpty() && scopeStack.getReference (scopeStack.size() - 1).active)
    {
        auto& scope = scopeStack.getReference (scopeStack.size() - 1);

        if (c == '(')
        {
            // The depth changes whether or not the test succeeds. In "((a))" only the outer pair
            // gets the statement colour; the inner one moves the depth from 1 to 2 and falls
            // through to a plain bracket.
            if (scope.parenthesisDepth++ == 0)
            {
                skipCharAndWhitespace (source);
                scope.insideParentheses = true;
                return tokenType_scopedstatement;
            }
        }
        else if (c == ')')
        {
            if (scope.parenthesisDepth-- == 1)
            {
                skipCharAndWhitespace (source);
                scope.insideParentheses = false;

                if (source.peekNextChar() == ':')
                {
                    skipCharAndWhitespace (source);
                    return readScopedWord (source);
                }

                return tokenType_scopedstatement;
            }
        }
        else if (c == '.' && ! scope.insideParentheses)
        {
            skipCharAndWhitespace (source);
            return readScopedWord (source);
        }
        else if (c == ';')
        {
            skipCharAndWhitespace (source);
            scope.active = false;
            return tokenType_scopedstatement;
        }
    }
    else if (! scopeStack.isEmpty() && c == '}')
    {
        for (auto& scope : scopeStack)
            --scope.braceDepth;

        // The brace before the statement's dot was read before its scope existed and is not
        // counted in it. The matching closing brace therefore takes the depth from 0 to -1, which
        // marks the end of the statement's block.
        if (scopeStack.getReference (scopeStack.size() - 1).braceDepth < 0)
        {
            scopeStack.removeLast();
            skipCharAndWhitespace (source);
            return tokenType_bracket;
        }
    }
    else if (c == '{')
    {
        skipCharAndWhitespace (source);

        if (! scopeStack.isEmpty())
            ++scopeStack.getReference (scopeStack.size() - 1).braceDepth;

        afterOpeningBrace = true;
        return tokenType_bracket;
    }

    if (afterOpeningBrace && c == '.')
    {
        skipCharAndWhitespace (source);
        scopeStack.add ({});
        return readScopedWord (source);
    }

    const auto type = readPlainToken (source);

    if (type != tokenType_comment && type != tokenType_preprocessor)
        afterOpeningBrace = false;

    return type;
}

int JavascriptTokeniser::readPlainToken (juce::CodeDocument::Iterator& source)
{
    using F = juce::CppTokeniserFunctions;

    source.skipWhitespace();
    const auto firstChar = source.peekNextChar();

    switch (firstChar)
    {
        case 0:
            return tokenType_error;

        case '"': case '\'':
            F::skipQuotedString (source);
            return tokenType_string;

        case '#':
            F::skipPreprocessorLine (source);
            return tokenType_preprocessor;

        case '&': case '<': case '>': case '^': case '|':
            source.skip();
            // The first character, an optional twin and an optional '=' form one token, which
            // covers "&", "&&", "&=" and "<<=".
            F::skipIfNextCharMatches (source, firstChar);
            F::skipIfNextCharMatches (source, '=');
            return tokenType_operator;

        case '!': case '%': case '*': case '=':
            source.skip();
            // At most one '=' is taken, so "===" is read as "==" and "=", two tokens of the same
            // colour.
            F::skipIfNextCharMatches (source, '=');
            return tokenType_operator;

        case '(': case ')': case '[': case ']': case '{': case '}':
            source.skip();
            return tokenType_bracket;

        case '+':
            source.skip();
            F::skipIfNextCharMatches (source, '+', '=');
            return tokenType_operator;

        case '?': case '~':
            source.skip();
            return tokenType_operator;

        case ',': case ':': case ';':
            source.skip();
            return tokenType_punctuation;

        case '-':
        {
            source.skip();
            const auto result = F::parseNumber (source);

            // A failed parseNumber() leaves the iterator where it was, just after the minus, so
            // "--" and "-=" can still be completed here.
            if (result == juce::CPlusPlusCodeTokeniser::tokenType_error)
            {
                F::skipIfNextCharMatches (source, '-', '=');
                return tokenType_operator;
            }

            return result;
        }

        case '/':
        {
            source.skip();
            const auto next = source.peekNextChar();

            if (next == '/')
            {
                source.skipToEndOfLine();
                return tokenType_comment;
            }

            if (next == '*')
            {
                source.skip();
                F::skipComment (source);
                return tokenType_comment;
            }

            F::skipIfNextCharMatches (source, '=');
            return tokenType_operator;
        }

        default:
            break;
    }

    if (firstChar == '.' || juce::CharacterFunctions::isDigit (firstChar))
    {
        const auto result = F::parseNumber (source);

        // A dot that starts no number, as in "a.b", is punctuation, while ".5" is a number. The
        // character is skipped in either case so that reading moves on.
        if (result == juce::CPlusPlusCodeTokeniser::tokenType_error)
        {
            source.skip();
            return firstChar == '.' ? tokenType_punctuation : tokenType_error;
        }

        return result;
    }

    if (javascriptTokeniserHelpers::isIdentifierStart (firstChar))
        return isKeyword (readIdentifier (source)) ? tokenType_keyword : tokenType_identifier;

    source.skip();
    return tokenType_error;
}

juce::CodeEditorComponent::ColourScheme JavascriptTokeniser::getDefaultColourScheme()
{
    struct Entry { const char* name; juce::uint32 colour; };

    // The editor uses the token type as an index into the scheme, so the rows must stay in the
    // order of TokenType. The names must differ too, because set() replaces the colour of an
    // existing name instead of adding a row.
    static const Entry entries[] = {
        { "Error", 0xffbb3333 }, { "Comment", 0xff77cc77 }, { "Keyword", 0xffbbbbff }, { "Operator", 0xffcccccc },
        { "Identifier", 0xffddddff }, { "Integer", 0xffddaadd }, { "Float", 0xffeeaa00 }, { "String", 0xffddaaaa },
        { "Bracket", 0xffffffff }, { "Punctuation", 0xffcccccc }, { "Preprocessor Text", 0xffcc7777 },
        { "ScopedStatement", 0xff88bec5 }, { "Preprocessor Deactive", 0xff444444 }
    };

    juce::CodeEditorComponent::ColourScheme scheme;

    for (const auto& e : entries)
        scheme.set (e.name, juce::Colour (e.colour));

    return scheme;
}

} // namespace kobu
