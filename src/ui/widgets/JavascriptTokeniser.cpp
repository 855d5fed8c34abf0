#include "ui/widgets/JavascriptTokeniser.h"

namespace kobu
{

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
    return length >= 2 && length <= 11 && keywords.contains (word, false);
}

int JavascriptTokeniser::readNextToken (juce::CodeDocument::Iterator& source)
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
            F::skipIfNextCharMatches (source, firstChar);
            F::skipIfNextCharMatches (source, '=');
            return tokenType_operator;

        case '!': case '%': case '*': case '=':
            source.skip();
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

        if (result == juce::CPlusPlusCodeTokeniser::tokenType_error)
        {
            source.skip();
            return firstChar == '.' ? tokenType_punctuation : tokenType_error;
        }

        return result;
    }

    if (F::isIdentifierStart (firstChar))
    {
        juce::String word;

        while (F::isIdentifierBody (source.peekNextChar()))
        {
            const auto c = source.nextChar();

            if (word.length() <= 12)
                word << juce::String::charToString (c);
        }

        return isKeyword (word) ? tokenType_keyword : tokenType_identifier;
    }

    source.skip();
    return tokenType_error;
}

juce::CodeEditorComponent::ColourScheme JavascriptTokeniser::getDefaultColourScheme()
{
    struct Entry { const char* name; juce::uint32 colour; };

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
