/*
 * Colours CSS text one token at a time for the code editor. readNextToken() looks at the first
 * character after the whitespace, deals with punctuation, strings and comments itself, and hands
 * whatever may be a word or a number to readWord(), which looks words up in the keyword database.
 * Nothing is remembered between calls, so the kind of a token depends only on the text from its
 * start onwards.
 */
#include "ui/css/LanguageManager.h"

namespace kobu::simple_css
{

namespace languageManagerHelpers
{
    // The hyphen counts, so "border-top" is one word. The underscore does not: ".my_id" is read as
    // a class "my", a special character and the word "id".
    bool isWordCharacter (juce::juce_wchar c) noexcept
    {
        return juce::CharacterFunctions::isLetterOrDigit (c) || c == '-';
    }

    // Looks at a character before taking it, so the first one that is not accepted stays for the
    // next token. The result is empty when nothing fits.
    juce::String readWhile (juce::CodeDocument::Iterator& source, bool (*accepts) (juce::juce_wchar))
    {
        juce::String word;

        while (! source.isEOF() && accepts (source.peekNextChar()))
            word += juce::String::charToString (source.nextChar());

        return word;
    }

    /** Everything up to the next ";", "!" or quote; a comment ends it too and is read next. */
    void skipRestOfValue (juce::CodeDocument::Iterator& source)
    {
        while (! source.isEOF())
        {
            const auto c = source.peekNextChar();

            if (c == ';' || c == '!' || c == '"' || c == '\'')
                return;

            source.skip();

            if (c == '/' && source.peekNextChar() == '*')
            {
                source.previousChar();
                return;
            }
        }
    }
} // namespace languageManagerHelpers

int LanguageManager::Tokeniser::readNextToken (juce::CodeDocument::Iterator& source)
{
    using namespace languageManagerHelpers;

    source.skipWhitespace();
    const auto c = source.peekNextChar();

    switch (c)
    {
        case '{':
        case '}':
        case ';':
            source.skip();
            return SpecialCharacters;

        case '!':
            source.skip();
            // The word must follow the "!" directly and in lower case; with a space between them,
            // "!" alone becomes a Value.
            return readWhile (source, isWordCharacter) == "important" ? Important : Value;

        case '"':
        case '\'':
            source.skip();

            // Only the kind of quote that opened the string closes it, so "it's" in double quotes
            // is one token. Without a closing quote the string runs to the end of the text.
            while (! source.isEOF())
                if (source.nextChar() == c)
                    break;

            return String;

        case '*':
            source.skip();
            return Type;

        case '/':
            source.skip();

            if (source.peekNextChar() == '*')
            {
                source.skip();

                while (! source.isEOF())
                {
                    if (source.nextChar() == '*' && source.peekNextChar() == '/')
                    {
                        source.skip();
                        break;
                    }
                }

                return Comment;
            }

            // A single slash joins the token that follows it: "/2" is one Value.
            return readWord (source, -1, false);

        case ':':
            source.skip();

            if (source.peekNextChar() == ':')
            {
                source.skip();
                readWhile (source, isWordCharacter);
                return PseudoClass;
            }

            // The colon may start a pseudo-class ("a:hover") or a value ("color:red"); the lookup
            // in readWord() tells which. In "color: red" the space stops the word at once, so the
            // colon alone is a Value and "red" is the next token.
            return readWord (source, -1, true);

        case '#':   source.skip(); return readWord (source, ID, false);
        case '@':   source.skip(); return readWord (source, AtRule, false);
        case '.':   source.skip(); return readWord (source, Class, false);

        default:
            return readWord (source, -1, false);
    }
}

// A preset kind holds only when a letter follows the prefix: "#fff" is an ID, but "#123" goes on
// to the digit case and is a Value.
int LanguageManager::Tokeniser::readWord (juce::CodeDocument::Iterator& source, int presetType, bool afterColon) const
{
    using namespace languageManagerHelpers;
    using KT = KeywordDataBase::KeywordType;

    const auto next = source.peekNextChar();

    if (juce::CharacterFunctions::isLetter (next))
    {
        const auto word = readWhile (source, isWordCharacter);

        // The test includes 0 because Type, the first kind, has that value; -1 means no preset.
        if (presetType >= 0)
            return presetType;

        const std::pair<KT, int> lists[] = { { KT::Type, Type }, { KT::Property, Properties },
                                             { KT::PseudoClass, PseudoClass }, { KT::AtRule, AtRule },
                                             { KT::Keywords, Keyword }, { KT::Expressions, Expression } };

        // The first list that has the word decides, so a word found in several lists takes the
        // kind of the earliest one here.
        for (const auto& [list, kind] : lists)
            if (database->getKeywords (list).contains (word))
                return kind;

        if (afterColon)
            skipRestOfValue (source);

        return Value;
    }

    if (afterColon)
    {
        readWhile (source, isWordCharacter);
        return Value;
    }

    // The percent sign is accepted here only, which keeps "50%" whole. "1.5em" becomes two tokens,
    // "1" and ".5em", both of them Values.
    if (juce::CharacterFunctions::isDigit (next) || next == '-')
    {
        readWhile (source, [] (juce::juce_wchar ch) { return isWordCharacter (ch) || ch == '%'; });
        return Value;
    }

    // One character is taken even when nothing is recognised; otherwise the next call would start
    // at the same place and never get further.
    source.skip();
    return SpecialCharacters;
}

juce::CodeEditorComponent::ColourScheme LanguageManager::Tokeniser::getDefaultColourScheme()
{
    // The editor uses the token number as an index into this scheme, so the entries must stay in
    // the order of TokenType.
    juce::CodeEditorComponent::ColourScheme scheme;

    scheme.set ("Type", juce::Colour (0xffddaadd));
    scheme.set ("Properties", juce::Colour (0xffbbbbff));
    scheme.set ("PseudoClass", juce::Colour (0xffeeaa00));
    scheme.set ("AtRule", juce::Colour (0xffb474c1));
    scheme.set ("Keyword", juce::Colours::orange);
    scheme.set ("Expression", juce::Colour (0xfff787f5));
    scheme.set ("Class", juce::Colour (0xff88bec5));
    scheme.set ("ID", juce::Colour (0xffddaaaa));
    scheme.set ("SpecialCharacters", juce::Colours::white);
    scheme.set ("Value", juce::Colour (0xffccccee));
    scheme.set ("Comment", juce::Colour (0xff77cc77));
    scheme.set ("Important", juce::Colour (0xffbb3333));
    scheme.set ("String", juce::Colour (0xffccccee).withMultipliedSaturation (0.8f));

    return scheme;
}

} // namespace kobu::simple_css
