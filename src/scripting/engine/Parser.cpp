// The reader's construction and its tokeniser: blanks and comments, names, numbers, string
// literals and operators. The grammar is read in the other Parser*.cpp files.

#include "scripting/engine/Parser.h"

#include "scripting/engine/KobuSpecialData.h"
#include "scripting/engine/ScriptNameCache.h"

#include <array>
#include <charconv>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>

namespace kobu
{

using RootObject = KobuJavascriptEngine::RootObject;
using Parser = RootObject::Parser;
namespace T = ScriptTokens;

namespace
{
    bool isDigit (char c) noexcept             { return c >= '0' && c <= '9'; }
    bool isHexDigit (char c) noexcept          { return juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) c) >= 0; }

    bool isAsciiIdentifierBody (unsigned char b) noexcept
    {
        return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '_';
    }

    bool isIdentifierStart (juce::juce_wchar c) noexcept
    {
        // ASCII as the body's bytes are tested: in every locale its letters are A-Z and a-z.
        if (c < 0x80)
            return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');

        return juce::CharacterFunctions::isLetter (c);
    }

    bool isIdentifierBody (juce::juce_wchar c) noexcept
    {
        return c == '_' || juce::CharacterFunctions::isLetterOrDigit (c);
    }

    /** The byte lengths of the operators' texts, in the order of ScriptTokens::operators. */
    constexpr auto operatorLengths = []
    {
        std::array<size_t, std::size (ScriptTokens::operators)> lengths {};

        for (size_t i = 0; i < lengths.size(); ++i)
            lengths[i] = std::char_traits<char>::length (ScriptTokens::operators[i]);

        return lengths;
    }();

    /** For each first byte, the range of ScriptTokens::operators to try (the first and one past
        the last operator that begins with it; an empty range for a byte that begins none): the
        same operators in the same order as a walk over the whole list.
    */
    struct OperatorRange
    {
        unsigned char begin = 0, end = 0;
    };

    constexpr auto operatorRanges = []
    {
        std::array<OperatorRange, 256> ranges {};

        for (size_t i = 0; i < std::size (ScriptTokens::operators); ++i)
        {
            auto& r = ranges[(unsigned char) ScriptTokens::operators[i][0]];

            if (r.begin == r.end)
                r.begin = (unsigned char) i;

            r.end = (unsigned char) (i + 1);
        }

        return ranges;
    }();

    static_assert (std::size (ScriptTokens::operators) < 256);

    /** The length in bytes of the well-formed UTF-8 sequence at `p` (which lies before
        `end`), with its character in `c`; 0 when the bytes there are not well-formed UTF-8.

        JUCE's own decoder reads anything: a stray continuation byte or an overlong form
        decodes to an ordinary character ("f" and 0xB2 read as "f2"). Text made of such bytes
        must never become a name, because JUCE's string pool would then hand its bytes back
        for the other spelling for the rest of the process. So this decoder refuses stray
        continuation bytes, overlong forms, surrogates, values past U+10FFFF and truncated
        sequences.
    */
    int readWellFormedUtf8 (const char* p, const char* end, juce::juce_wchar& c) noexcept
    {
        const auto b0 = (unsigned char) *p;

        if (b0 < 0x80)
        {
            c = (juce::juce_wchar) b0;
            return 1;
        }

        int length = 0;
        juce::uint32 value = 0, minimum = 0;

        if (b0 >= 0xC2 && b0 <= 0xDF)       { length = 2; value = b0 & 0x1Fu; minimum = 0x80; }
        else if (b0 >= 0xE0 && b0 <= 0xEF)  { length = 3; value = b0 & 0x0Fu; minimum = 0x800; }
        else if (b0 >= 0xF0 && b0 <= 0xF4)  { length = 4; value = b0 & 0x07u; minimum = 0x10000; }
        else                                return 0;

        if (end - p < length)
            return 0;

        for (int i = 1; i < length; ++i)
        {
            const auto b = (unsigned char) p[i];

            if ((b & 0xC0) != 0x80)
                return 0;

            value = (value << 6) | (b & 0x3Fu);
        }

        if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return 0;

        c = (juce::juce_wchar) value;
        return length;
    }
}

//==============================================================================
void Parser::NestingGuard::enter()
{
    ++levels;

    if (++parser.depth > maxNestingDepth)
        parser.location.raiseError ("Script nested too deeply: more than " + juce::String (maxNestingDepth)
                                    + " levels of brackets, blocks or operators");
}

Parser::Parser (const juce::String& program, const juce::String& externalFile, NameReading nameReading)
    : location (program, externalFile), namesOnDemand (nameReading == NameReading::onDemand)
{
    // A string's bytes run up to its terminating zero (strlen finds the end faster than
    // JUCE's count of the bytes character by character).
    readPosition = location.program.getCharPointer().getAddress();
    textEnd = readPosition + std::strlen (readPosition);
    skip();
}

//==============================================================================
void Parser::skip()
{
    skipBlanksAndComments();
    location.position = juce::String::CharPointerType (readPosition);
    currentType = readNextToken();
}

bool Parser::accept (TokenType t)
{
    if (currentType != t)
        return false;

    skip();
    return true;
}

void Parser::expect (TokenType t)
{
    if (currentType != t)
        location.raiseError ("Found " + describeToken (currentType) + " when expecting " + describeToken (t));

    skip();
}

juce::String Parser::describeToken (TokenType t)
{
    if (t[0] == '$')
        return juce::String (t + 1);

    return "'" + juce::String (t) + "'";
}

bool Parser::tryMatchText (const char* text, size_t length)
{
    if ((size_t) (textEnd - readPosition) < length || std::memcmp (readPosition, text, length) != 0)
        return false;

    readPosition += length;
    return true;
}

void Parser::skipBlanksAndComments()
{
    for (;;)
    {
        while ((*readPosition >= 9 && *readPosition <= 13) || *readPosition == ' ')
            ++readPosition;

        if (readPosition[0] == '/' && readPosition[1] == '/')
        {
            while (*readPosition != 0 && *readPosition != '\n')
                ++readPosition;

            continue;
        }

        if (readPosition[0] == '/' && readPosition[1] == '*')
        {
            const auto* start = readPosition;
            location.position = juce::String::CharPointerType (start);

            const auto* end = std::strstr (start + 2, "*/");

            if (end == nullptr)
                location.raiseError ("Unterminated '/*' comment");

            const juce::String comment { juce::CharPointer_UTF8 (start), juce::CharPointer_UTF8 (end) };
            const auto docStart = comment.indexOf ("/**");
            lastComment = docStart >= 0 ? comment.substring (docStart + 3).trim() : juce::String();

            readPosition = end + 2;
            continue;
        }

        return;
    }
}

Parser::TokenType Parser::readNextToken()
{
    const auto c = *readPosition;

    if (c == 0)
        return T::eof;

    juce::juce_wchar firstChar = 0;
    const auto firstLength = readWellFormedUtf8 (readPosition, textEnd, firstChar);

    if (firstLength == 0)
        raiseInvalidEncoding (readPosition);

    if (isIdentifierStart (firstChar))
    {
        const auto* end = readPosition + firstLength;

        for (;;)
        {
            if (end >= textEnd)
                break;

            // ASCII bytes, most of every name, are tested as they are: in every locale the
            // letters and digits among them are A-Z, a-z and 0-9.
            if (const auto b = (unsigned char) *end; b < 0x80)
            {
                if (! isAsciiIdentifierBody (b))
                    break;

                ++end;
                continue;
            }

            juce::juce_wchar next = 0;
            const auto nextLength = readWellFormedUtf8 (end, textEnd, next);

            if (nextLength == 0)
                raiseInvalidEncoding (end);

            if (! isIdentifierBody (next))
                break;

            end += nextLength;
        }

        const auto length = (size_t) (end - readPosition);

        if (length >= 2 && length <= 9)
        {
            for (auto* keyword : T::keywords[length - 2])
            {
                if (keyword != nullptr && keyword[0] == c && std::memcmp (keyword, readPosition, length) == 0)
                {
                    readPosition = end;
                    return keyword;
                }
            }
        }

        if (namesOnDemand)
        {
            pendingNameStart = readPosition;
            pendingNameEnd = end;
            identifierPending = valuePending = true;
        }
        else
        {
            currentIdentifier = getName (readPosition, end);
            currentValue = currentIdentifier.toString();
        }

        readPosition = end;
        return T::identifier;
    }

    if (isDigit (c))
    {
        readNumber();
        valuePending = false;
        return T::literal;
    }

    if (c == '"' || c == '\'')
    {
        // A literal without escapes is the bytes between its quotes (JUCE's reader below
        // gives the same text, decoding and encoding each character again).
        const auto* close = readPosition + 1;

        while (close < textEnd && *close != c && *close != '\\')
            ++close;

        if (close < textEnd && *close == c)
        {
            for (const auto* b = readPosition; b < close;)
            {
                juce::juce_wchar ignored = 0;
                const auto n = readWellFormedUtf8 (b, textEnd, ignored);

                if (n == 0)
                    raiseInvalidEncoding (b);

                b += n;
            }

            currentValue = juce::String (juce::CharPointer_UTF8 (readPosition + 1), juce::CharPointer_UTF8 (close));
            valuePending = false;
            readPosition = close + 1;
            return T::literal;
        }

        auto text = juce::String::CharPointerType (readPosition);
        juce::var value;
        const auto result = juce::JSON::parseQuotedString (text, value);

        // The reader puts its own "line:column: error: " before the message; the location
        // of a script error is that of the literal.
        if (result.failed())
            location.raiseError (result.getErrorMessage().fromLastOccurrenceOf ("error: ", false, false));

        // JUCE's reader decodes broken bytes into other characters: a literal keeps the
        // characters it was written with or is refused.
        for (const auto* b = readPosition; b < text.getAddress();)
        {
            juce::juce_wchar ignored = 0;
            const auto n = readWellFormedUtf8 (b, textEnd, ignored);

            if (n == 0)
                raiseInvalidEncoding (b);

            b += n;
        }

        currentValue = value;
        valuePending = false;
        readPosition = text.getAddress();
        return T::literal;
    }

    if (c == '.' && readFloatLiteral())
    {
        valuePending = false;
        return T::literal;
    }

    const auto range = operatorRanges[(unsigned char) c];

    for (size_t i = range.begin; i < range.end; ++i)
        if (T::operators[i][0] == c && tryMatchText (T::operators[i], operatorLengths[i]))
            return T::operators[i];

    location.raiseError ("Unexpected character '" + juce::String::charToString (firstChar) + "' in source");
}

const juce::Identifier& Parser::getCurrentIdentifier()
{
    if (identifierPending)
    {
        currentIdentifier = getName (pendingNameStart, pendingNameEnd);
        identifierPending = false;
    }

    return currentIdentifier;
}

const juce::var& Parser::getCurrentValue()
{
    if (valuePending)
    {
        currentValue = getCurrentIdentifier().toString();
        valuePending = false;
    }

    return currentValue;
}

const juce::Identifier& Parser::getName (const char* start, const char* end)
{
    const std::string_view text (start, (size_t) (end - start));

    if (auto found = names->find (text); found != names->end())
        return found->second;

    const auto name = ScriptNameCache::get (text);
    const std::string_view pooledText (name.getCharPointer().getAddress(), text.size());
    return names->emplace (pooledText, name).first->second;
}

int Parser::getCharacterOffset()
{
    const auto* target = location.position.getAddress();

    if (target == nullptr)
        return 0;

    // The count from the text's start, walked as the character pointer walks it: it ends at
    // the target or at a character that reads as 0 (a count that ended so stays).
    if (countedPosition == nullptr || target < countedPosition)
    {
        countedPosition = location.program.getCharPointer().getAddress();
        countedCharacters = 0;
        countStopped = false;
    }

    const auto* p = countedPosition;

    while (! countStopped && p < target)
    {
        // An ASCII byte other than 0 is one character of one byte.
        const auto* run = p;

        while (p < target && (unsigned char) (*p - 1) < 0x7f)
            ++p;

        countedCharacters += (int) (p - run);

        if (p >= target)
            break;

        juce::CharPointer_UTF8 c (p);

        if (c.getAndAdvance() == 0)
            countStopped = true;
        else
            ++countedCharacters;

        p = c.getAddress();
    }

    countedPosition = p;
    return countedCharacters;
}

void Parser::raiseInvalidEncoding (const char* badByte)
{
    location.position = juce::String::CharPointerType (badByte);
    location.raiseError ("Invalid UTF-8 byte 0x" + juce::String::toHexString ((int) (unsigned char) *badByte).toUpperCase()
                         + " in source");
}

void Parser::readNumber()
{
    // Integer literals are 64-bit values computed with wrapping arithmetic.
    juce::uint64 value = 0;

    if (readPosition[0] == '0' && (readPosition[1] == 'x' || readPosition[1] == 'X') && isHexDigit (readPosition[2]))
    {
        readPosition += 2;

        while (isHexDigit (*readPosition))
            value = value * 16 + (juce::uint64) juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) *readPosition++);

        currentValue = (juce::int64) value;
        return;
    }

    if (readFloatLiteral())
        return;

    if (*readPosition == '0')
    {
        ++readPosition;

        while (isDigit (*readPosition))
        {
            if (*readPosition >= '8')
                location.raiseError ("Decimal digit in octal constant");

            value = value * 8 + (juce::uint64) (*readPosition++ - '0');
        }

        currentValue = (juce::int64) value;
        return;
    }

    while (isDigit (*readPosition))
        value = value * 10 + (juce::uint64) (*readPosition++ - '0');

    currentValue = (juce::int64) value;
}

bool Parser::readFloatLiteral()
{
    const auto* p = readPosition;
    int numDigits = 0;
    bool hasPoint = false, hasExponent = false;

    while (isDigit (*p))    { ++p; ++numDigits; }

    if (*p == '.')
    {
        hasPoint = true;
        ++p;

        while (isDigit (*p))    { ++p; ++numDigits; }
    }

    if (numDigits == 0)
        return false;

    bool negativeExponent = false;

    if (*p == 'e' || *p == 'E')
    {
        const auto* q = p + 1;

        if (*q == '+' || *q == '-')
            negativeExponent = *q++ == '-';

        if (! isDigit (*q))
            return false;

        while (isDigit (*q))
            ++q;

        p = q;
        hasExponent = true;
    }

    if (! hasPoint && ! hasExponent)
        return false;

    // The nearest double to the literal, whatever the process's locale: JUCE's reader sums
    // digits in floating point and lands one step off on texts such as 1e-20.
    double value = 0.0;
    const auto result = std::from_chars (readPosition, p, value, std::chars_format::general);

    if (result.ec == std::errc::result_out_of_range)
    {
        bool mantissaIsZero = true;

        for (const auto* m = readPosition; isDigit (*m) || *m == '.'; ++m)
            if (isDigit (*m) && *m != '0')
                mantissaIsZero = false;

        value = (mantissaIsZero || negativeExponent) ? 0.0 : std::numeric_limits<double>::infinity();
    }

    currentValue = value;
    readPosition = p;
    return true;
}

juce::Identifier Parser::readIdentifier()
{
    juce::Identifier name;

    if (currentType == T::identifier)
        name = getCurrentIdentifier();

    expect (T::identifier);
    return name;
}

//==============================================================================
void Parser::setRoot (RootObject* newRoot)
{
    root = newRoot;
    rootNamespace = newRoot != nullptr ? &newRoot->getSpecialData() : nullptr;
    currentNamespace = rootNamespace;
}

juce::String Parser::getLocationName() const
{
    const auto& program = location.program;

    if (program.startsWith ("function"))
        return program.fromFirstOccurrenceOf ("function ", false, false).upToFirstOccurrenceOf ("(", false, false);

    if (location.externalFile.isEmpty())
        return "onInit";

    return location.externalFile.replaceCharacter ('\\', '/').fromLastOccurrenceOf ("/", false, false);
}

} // namespace kobu
