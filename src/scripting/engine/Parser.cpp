#include "scripting/engine/Parser.h"

#include "frontend/controller/GlobalScriptCompileBroadcaster.h"
#include "scripting/engine/AdditionOp.h"
#include "scripting/engine/AnonymousFunctionWithCapture.h"
#include "scripting/engine/ArrayDeclaration.h"
#include "scripting/engine/ApiCall.h"
#include "scripting/engine/ArraySubscript.h"
#include "scripting/engine/Assignment.h"
#include "scripting/engine/BitwiseAndOp.h"
#include "scripting/engine/BitwiseOrOp.h"
#include "scripting/engine/BitwiseXorOp.h"
#include "scripting/engine/BlockStatement.h"
#include "scripting/engine/BreakStatement.h"
#include "scripting/engine/CallbackLocalReference.h"
#include "scripting/engine/CallbackLocalStatement.h"
#include "scripting/engine/CallbackParameterReference.h"
#include "scripting/engine/ConstReference.h"
#include "scripting/engine/ConstVarStatement.h"
#include "scripting/engine/ConditionalOp.h"
#include "scripting/engine/ContinueStatement.h"
#include "scripting/engine/DivideOp.h"
#include "scripting/engine/DotOperator.h"
#include "scripting/engine/Error.h"
#include "scripting/engine/EqualsOp.h"
#include "scripting/engine/ExpressionList.h"
#include "scripting/engine/FunctionCall.h"
#include "scripting/engine/FunctionObject.h"
#include "scripting/engine/GlobalReference.h"
#include "scripting/engine/GlobalVarStatement.h"
#include "scripting/engine/GreaterThanOp.h"
#include "scripting/engine/GreaterThanOrEqualOp.h"
#include "scripting/engine/IfStatement.h"
#include "scripting/engine/IncludedFile.h"
#include "scripting/engine/InlineFunctionCall.h"
#include "scripting/engine/InlineParameterReference.h"
#include "scripting/engine/IsDefinedTest.h"
#include "scripting/engine/IteratorName.h"
#include "scripting/engine/KobuSpecialData.h"
#include "scripting/engine/LeftShiftOp.h"
#include "scripting/engine/LessThanOp.h"
#include "scripting/engine/LessThanOrEqualOp.h"
#include "scripting/engine/LiteralValue.h"
#include "scripting/engine/LocalReference.h"
#include "scripting/engine/LocalVarStatement.h"
#include "scripting/engine/LogicalAndOp.h"
#include "scripting/engine/LogicalOrOp.h"
#include "scripting/engine/LoopStatement.h"
#include "scripting/engine/ModuloOp.h"
#include "scripting/engine/MultiplyOp.h"
#include "scripting/engine/NotEqualsOp.h"
#include "scripting/engine/ObjectDeclaration.h"
#include "scripting/engine/PostAssignment.h"
#include "scripting/engine/RegisterName.h"
#include "scripting/engine/RegisterVarStatement.h"
#include "scripting/engine/ReturnStatement.h"
#include "scripting/engine/RightShiftOp.h"
#include "scripting/engine/RightShiftUnsignedOp.h"
#include "scripting/engine/SelfAssignment.h"
#include "scripting/engine/ScriptNameCache.h"
#include "scripting/engine/SubtractionOp.h"
#include "scripting/engine/SwitchStatement.h"
#include "scripting/engine/TypeEqualsOp.h"
#include "scripting/engine/TypeNotEqualsOp.h"
#include "scripting/engine/UnqualifiedName.h"
#include "scripting/engine/VarStatement.h"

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

    /** The length in bytes of the well-formed UTF-8 sequence at `p` (which lies before
        `end`), with its character in `c`; 0 when the bytes there are not well-formed UTF-8.

        JUCE's own decoder reads anything: a stray continuation byte or an overlong form
        decodes to an ordinary character ("f" and 0xB2 read as "f2"). Text made of such bytes
        must never become a name, because JUCE's string pool would then hand its bytes back
        for the other spelling for the rest of the process. So this decoder refuses stray
        continuation bytes, overlong forms, surrogates, values past U+10FFFF and truncated
        sequences.
    */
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

    /** Identifier::isValidIdentifier() for a text that is well-formed UTF-8 (every token's
        text is): only ASCII characters belong to the set, so the bytes can be tested alone.
    */
    bool isValidIdentifierText (const juce::String& text) noexcept
    {
        const auto* p = text.toRawUTF8();

        if (*p == 0)
            return false;

        for (; *p != 0; ++p)
        {
            const auto b = (unsigned char) *p;
            const auto isInSet = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9')
                                  || b == '_' || b == '-' || b == ':' || b == '#' || b == '@' || b == '$' || b == '%';

            if (! isInSet)
                return false;
        }

        return true;
    }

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
std::unique_ptr<RootObject::BlockStatement> Parser::readBlock()
{
    auto block = std::make_unique<BlockStatement> (location);

    // Empty statements do not count: the ";" after a scoped statement is one.
    bool hasOrdinaryStatement = false;

    while (currentType != T::closeBrace && currentType != T::eof)
    {
        if (currentType == T::dot)
        {
            if (hasOrdinaryStatement)
                location.raiseError ("Scoped block statements must be added at the scope start.");

            auto scoped = readScopedStatement();

            if (! scoped->isDebugOnly())
                block->scopedStatements.push_back (std::move (scoped));

            continue;
        }

        auto s = readStatement();
        const Statement& read = *s;
        hasOrdinaryStatement = hasOrdinaryStatement || typeid (read) != typeid (Statement);
        block->statements.push_back (std::move (s));
    }

    return block;
}

std::unique_ptr<RootObject::BlockStatement> Parser::readProgram()
{
    auto block = readBlock();

    // A stray "}" would otherwise end the program silently, dropping the rest of the text.
    expect (T::eof);
    return block;
}

RootObject::Statement::Ptr Parser::expectEndOfStatement (Statement::Ptr s)
{
    if (currentType != T::eof)
        expect (T::semicolon);

    return s;
}

RootObject::Statement::Ptr Parser::readStatement()
{
    NestingGuard guard (*this);

    if (currentType == T::openBrace)
    {
        skip();
        auto block = readBlock();
        expect (T::closeBrace);
        return block;
    }

    if (accept (T::var))           return readVar();
    if (accept (T::const_))        return readConst();
    if (accept (T::reg))           return readRegisterVar();
    if (accept (T::global))        return readGlobalVar();
    if (accept (T::local))         return readLocalVar();
    if (accept (T::inline_))       return readInlineFunction();
    if (accept (T::namespace_))    return readNamespace();
    if (currentType == T::include) return readInclude();
    if (accept (T::if_))           return readIf();
    if (accept (T::while_))        return readWhile (false);
    if (accept (T::do_))           return readWhile (true);
    if (accept (T::for_))          return readFor();
    if (accept (T::return_))       return readReturn();
    if (accept (T::switch_))       return readSwitch();
    if (accept (T::function))      return readFunctionStatement();

    if (currentType == T::break_)
    {
        auto s = std::make_unique<BreakStatement> (location);
        skip();
        return s;
    }

    if (currentType == T::continue_)
    {
        auto s = std::make_unique<ContinueStatement> (location);
        skip();
        return s;
    }

    if (currentType == T::semicolon)
    {
        auto s = std::make_unique<Statement> (location);
        skip();
        return s;
    }

    // Only a block runs the exit of a scoped statement: as the body of an `if` or a loop, or
    // in a `case` without braces, its entry would run alone (and a lock would stay held).
    if (currentType == T::dot)
        location.raiseError ("Scoped block statements must be written inside a block in braces.");

    if (currentType == T::plusplus || currentType == T::minusminus)
    {
        const auto isDecrement = currentType == T::minusminus;
        skip();
        return readIncrement (isDecrement, readPrimary(), false);
    }

    if (currentType == T::openParen || currentType == T::openBracket)
        return expectEndOfStatement (readPrimary());

    if (currentType == T::minus || currentType == T::identifier || currentType == T::literal)
        return expectEndOfStatement (readExpression());

    location.raiseError ("Found " + describeToken (currentType) + " when expecting a statement");
}

RootObject::Statement::Ptr Parser::readVar()
{
    if (currentInlineFunction != nullptr)
        location.raiseError ("Can't declare var statement in inline function");

    const auto name = readIdentifier();
    checkStorageConflict (StorageKind::variable, name);

    auto loc = location;
    Expression::Ptr initialiser;

    if (accept (T::assign))
        initialiser = readExpression();
    else
        initialiser = std::make_unique<Expression> (location);

    auto s = std::make_unique<VarStatement> (loc, name, std::move (initialiser));

    if (accept (T::comma))
    {
        auto block = std::make_unique<BlockStatement> (location);
        block->statements.push_back (std::move (s));
        block->statements.push_back (readVar());
        return block;
    }

    expect (T::semicolon);
    return s;
}

RootObject::Statement::Ptr Parser::readIf()
{
    auto s = std::make_unique<IfStatement> (location);
    expect (T::openParen);
    s->condition = readExpression();
    expect (T::closeParen);
    s->trueBranch = readStatement();
    s->falseBranch = accept (T::else_) ? readStatement() : std::make_unique<Statement> (location);
    return s;
}

RootObject::Statement::Ptr Parser::readWhile (bool isDoLoop)
{
    auto s = std::make_unique<LoopStatement> (location, isDoLoop);
    s->initialiser = std::make_unique<Statement> (location);
    s->iterator = std::make_unique<Statement> (location);

    if (isDoLoop)
    {
        expect (T::openBrace);
        s->body = readBlock();
        expect (T::closeBrace);
        expect (T::while_);
    }

    expect (T::openParen);
    s->condition = readExpression();
    expect (T::closeParen);

    if (! isDoLoop)
        s->body = readStatement();

    return s;
}

RootObject::Statement::Ptr Parser::readFor()
{
    auto s = std::make_unique<LoopStatement> (location, false);
    expect (T::openParen);

    const auto hadVar = accept (T::var);

    // An inline function keeps its locals in fixed slots declared with `local`.
    if (hadVar && currentInlineFunction != nullptr)
        location.raiseError ("Can't use var initialiser inside inline function");

    auto initialiser = readExpression();

    if (auto* a = dynamic_cast<Assignment*> (initialiser.get()))
    {
        if (auto* name = dynamic_cast<UnqualifiedName*> (a->target.get()))
        {
            name->isDefinition = true;

            // Inside a function the loop variable is a variable of the function, inside an
            // inline function one of its locals.
            if (currentFunction != nullptr)
            {
                initialiser = std::make_unique<VarStatement> (a->location, name->name, std::move (a->newValue));
            }
            else if (currentInlineFunction != nullptr)
            {
                currentInlineFunction->addLocalName (name->name);
                initialiser = std::make_unique<LocalVarStatement> (a->location, currentInlineFunction, name->name, std::move (a->newValue));
            }
        }
    }

    if (hadVar || currentType != T::closeParen)
    {
        s->initialiser = std::move (initialiser);

        if (currentType != T::eof)
            expect (T::semicolon);

        if (currentType == T::semicolon)
        {
            s->condition = std::make_unique<LiteralValue> (location, true);
            skip();
        }
        else
        {
            s->condition = readExpression();
            expect (T::semicolon);
        }

        if (currentType == T::closeParen)
        {
            s->iterator = std::make_unique<Statement> (location);
            skip();
        }
        else
        {
            s->iterator = readExpression();
            expect (T::closeParen);
        }

        s->body = readStatement();
        return s;
    }

    s->isForIn = true;
    s->iteratedExpression = std::move (initialiser);
    s->condition = std::make_unique<LiteralValue> (location, true);

    auto claimed = std::find_if (pendingIteratorNames.begin(), pendingIteratorNames.end(),
                                 [] (const auto& entry) { return entry.first == nullptr; });

    const auto hasEntry = claimed != pendingIteratorNames.end();

    if (hasEntry)
        claimed->first = s.get();

    expect (T::closeParen);
    s->body = readStatement();

    if (hasEntry)
        pendingIteratorNames.erase (std::find_if (pendingIteratorNames.begin(), pendingIteratorNames.end(),
                                                  [&s] (const auto& entry) { return entry.first == s.get(); }));

    return s;
}

RootObject::Statement::Ptr Parser::readReturn()
{
    auto loc = location;

    if (accept (T::semicolon))
        return std::make_unique<ReturnStatement> (loc, std::make_unique<Expression> (loc));

    auto s = std::make_unique<ReturnStatement> (loc, readExpression());
    accept (T::semicolon);
    return s;
}

RootObject::Statement::Ptr Parser::readSwitch()
{
    auto s = std::make_unique<SwitchStatement> (location);
    expect (T::openParen);
    s->condition = readExpression();
    expect (T::closeParen);
    expect (T::openBrace);

    std::vector<Expression::Ptr> pendingLabels;

    while (currentType == T::case_ || currentType == T::default_)
    {
        const auto isCase = currentType == T::case_;
        auto c = std::make_unique<CaseStatement> (location, isCase);
        skip();

        if (isCase)
            c->conditions.push_back (readExpression());

        expect (T::colon);

        if (currentType == T::openBrace)
        {
            skip();
            c->body = readBlock();
            expect (T::closeBrace);
        }
        else if (currentType != T::closeBrace && currentType != T::case_ && currentType != T::default_)
        {
            c->body = std::make_unique<BlockStatement> (location);

            while (currentType != T::case_ && currentType != T::default_ && currentType != T::closeBrace)
            {
                if (currentType == T::eof)
                    expect (T::closeBrace);

                c->body->statements.push_back (readStatement());
            }
        }

        if (c->body == nullptr)
        {
            for (auto& label : c->conditions)
                pendingLabels.push_back (std::move (label));

            continue;
        }

        for (auto& label : pendingLabels)
            c->conditions.push_back (std::move (label));

        pendingLabels.clear();

        if (isCase)
            s->cases.push_back (std::move (c));
        else
            s->defaultCase = std::move (c);
    }

    expect (T::closeBrace);
    return s;
}

RootObject::Statement::Ptr Parser::readFunctionStatement()
{
    if (rootNamespace != nullptr && currentType == T::identifier)
        if (auto* callback = rootNamespace->findCallback (currentIdentifier))
            return readCallbackDefinition (*callback);

    auto loc = location;
    juce::Identifier name;
    auto function = readFunctionLiteral (name);

    if (name.isNull())
        loc.raiseError ("Functions defined at statement-level must have a name");

    auto target = std::make_unique<UnqualifiedName> (loc, name);
    target->isDefinition = true;
    return std::make_unique<Assignment> (loc, std::move (target), std::move (function));
}

//==============================================================================
RootObject::Expression::Ptr Parser::makeBinaryOperator (TokenType op, Expression::Ptr a, Expression::Ptr b) const
{
    const auto& l = location;

    if (op == T::logicalAnd)            return std::make_unique<LogicalAndOp> (l, std::move (a), std::move (b));
    if (op == T::logicalOr)             return std::make_unique<LogicalOrOp> (l, std::move (a), std::move (b));
    if (op == T::bitwiseAnd)            return std::make_unique<BitwiseAndOp> (l, std::move (a), std::move (b));
    if (op == T::bitwiseOr)             return std::make_unique<BitwiseOrOp> (l, std::move (a), std::move (b));
    if (op == T::bitwiseXor)            return std::make_unique<BitwiseXorOp> (l, std::move (a), std::move (b));
    if (op == T::equals)                return std::make_unique<EqualsOp> (l, std::move (a), std::move (b));
    if (op == T::notEquals)             return std::make_unique<NotEqualsOp> (l, std::move (a), std::move (b));
    if (op == T::typeEquals)            return std::make_unique<TypeEqualsOp> (l, std::move (a), std::move (b));
    if (op == T::typeNotEquals)         return std::make_unique<TypeNotEqualsOp> (l, std::move (a), std::move (b));
    if (op == T::lessThan)              return std::make_unique<LessThanOp> (l, std::move (a), std::move (b));
    if (op == T::lessThanOrEqual)       return std::make_unique<LessThanOrEqualOp> (l, std::move (a), std::move (b));
    if (op == T::greaterThan)           return std::make_unique<GreaterThanOp> (l, std::move (a), std::move (b));
    if (op == T::greaterThanOrEqual)    return std::make_unique<GreaterThanOrEqualOp> (l, std::move (a), std::move (b));
    if (op == T::plus)                  return std::make_unique<AdditionOp> (l, std::move (a), std::move (b));
    if (op == T::minus)                 return std::make_unique<SubtractionOp> (l, std::move (a), std::move (b));
    if (op == T::times)                 return std::make_unique<MultiplyOp> (l, std::move (a), std::move (b));
    if (op == T::divide)                return std::make_unique<DivideOp> (l, std::move (a), std::move (b));
    if (op == T::modulo)                return std::make_unique<ModuloOp> (l, std::move (a), std::move (b));
    if (op == T::leftShift)             return std::make_unique<LeftShiftOp> (l, std::move (a), std::move (b));
    if (op == T::rightShift)            return std::make_unique<RightShiftOp> (l, std::move (a), std::move (b));
    if (op == T::rightShiftUnsigned)    return std::make_unique<RightShiftUnsignedOp> (l, std::move (a), std::move (b));

    jassertfalse;
    return a;
}

RootObject::Expression::Ptr Parser::readExpression()
{
    NestingGuard guard (*this);

    // The last identifier or literal read: for an expression that begins with a name, the name.
    juce::String startName;

    if (currentValue.isString())
        if (auto text = currentValue.toString(); isValidIdentifierText (text))
            startName = std::move (text);

    auto lhs = readLogicalChain();

    if (accept (T::in))
    {
        auto rhs = readExpression();
        pendingIteratorNames.emplace_back (nullptr, startName.isEmpty() ? juce::Identifier() : juce::Identifier (startName));
        return rhs;
    }

    if (accept (T::arrow))
        return readArrowFunction (std::move (lhs));

    if (accept (T::question))
    {
        auto trueBranch = readExpression();
        expect (T::colon);
        auto falseBranch = readExpression();
        return std::make_unique<ConditionalOp> (location, std::move (lhs), std::move (trueBranch), std::move (falseBranch));
    }

    if (accept (T::assign))
    {
        auto rhs = readExpression();
        return std::make_unique<Assignment> (location, std::move (lhs), std::move (rhs));
    }

    if (accept (T::plusEquals))         return readCompoundAssignment (T::plus, std::move (lhs));
    if (accept (T::minusEquals))        return readCompoundAssignment (T::minus, std::move (lhs));
    if (accept (T::timesEquals))        return readCompoundAssignment (T::times, std::move (lhs));
    if (accept (T::divideEquals))       return readCompoundAssignment (T::divide, std::move (lhs));
    if (accept (T::moduloEquals))       return readCompoundAssignment (T::modulo, std::move (lhs));
    if (accept (T::leftShiftEquals))    return readCompoundAssignment (T::leftShift, std::move (lhs));
    if (accept (T::andEquals))          return readCompoundAssignment (T::bitwiseAnd, std::move (lhs));
    if (accept (T::orEquals))           return readCompoundAssignment (T::bitwiseOr, std::move (lhs));
    if (accept (T::xorEquals))          return readCompoundAssignment (T::bitwiseXor, std::move (lhs));
    if (accept (T::rightShiftEquals))   return readCompoundAssignment (T::rightShift, std::move (lhs));

    // An expression that begins with Console (a console call) is dropped with its arguments.
    if (startName == "Console")
        return std::make_unique<Expression> (location);

    return lhs;
}

RootObject::Expression::Ptr Parser::readCompoundAssignment (TokenType op, Expression::Ptr lhs)
{
    auto rhs = readExpression();
    auto* target = lhs.get();
    auto newValue = makeBinaryOperator (op, std::move (lhs), std::move (rhs));
    return std::make_unique<SelfAssignment> (location, target, std::move (newValue));
}

RootObject::Expression::Ptr Parser::readLogicalChain()
{
    NestingGuard guard (*this, 0);
    auto a = readComparison();

    for (;;)
    {
        const auto op = currentType;

        if (op != T::logicalAnd && op != T::logicalOr && op != T::bitwiseAnd && op != T::bitwiseOr && op != T::bitwiseXor)
            return a;

        guard.enter();
        skip();
        auto b = readComparison();
        a = makeBinaryOperator (op, std::move (a), std::move (b));
    }
}

RootObject::Expression::Ptr Parser::readComparison()
{
    NestingGuard guard (*this, 0);
    auto a = readShiftAndAdditive();

    for (;;)
    {
        const auto op = currentType;

        if (op != T::equals && op != T::notEquals && op != T::typeEquals && op != T::typeNotEquals
             && op != T::lessThan && op != T::lessThanOrEqual && op != T::greaterThan && op != T::greaterThanOrEqual)
            return a;

        guard.enter();
        skip();
        auto b = readShiftAndAdditive();
        a = makeBinaryOperator (op, std::move (a), std::move (b));
    }
}

RootObject::Expression::Ptr Parser::readShiftAndAdditive()
{
    NestingGuard guard (*this, 0);
    auto a = readMultiplicative();

    while (currentType == T::plus || currentType == T::minus)
    {
        const auto op = currentType;
        guard.enter();
        skip();
        auto b = readMultiplicative();
        a = makeBinaryOperator (op, std::move (a), std::move (b));
    }

    while (currentType == T::leftShift || currentType == T::rightShift || currentType == T::rightShiftUnsigned)
    {
        const auto op = currentType;
        guard.enter();
        skip();
        auto b = readExpression();
        a = makeBinaryOperator (op, std::move (a), std::move (b));
    }

    return a;
}

RootObject::Expression::Ptr Parser::readMultiplicative()
{
    NestingGuard guard (*this, 0);
    auto a = readUnary();

    while (currentType == T::times || currentType == T::divide || currentType == T::modulo)
    {
        const auto op = currentType;
        guard.enter();
        skip();
        auto b = readUnary();
        a = makeBinaryOperator (op, std::move (a), std::move (b));
    }

    return a;
}

RootObject::Expression::Ptr Parser::readUnary()
{
    // Only a prefix adds a level.
    NestingGuard guard (*this, 0);

    if (currentType == T::minus || currentType == T::logicalNot || currentType == T::plusplus
         || currentType == T::minusminus || currentType == T::typeof_)
        guard.enter();

    if (accept (T::minus))
    {
        auto zero = std::make_unique<LiteralValue> (location, (juce::int64) 0);
        auto operand = readUnary();
        return std::make_unique<SubtractionOp> (location, std::move (zero), std::move (operand));
    }

    if (accept (T::logicalNot))
    {
        auto zero = std::make_unique<LiteralValue> (location, (juce::int64) 0);
        auto operand = readUnary();
        return std::make_unique<EqualsOp> (location, std::move (zero), std::move (operand));
    }

    if (currentType == T::plusplus || currentType == T::minusminus)
    {
        const auto isDecrement = currentType == T::minusminus;
        skip();
        return readIncrement (isDecrement, readPrimary(), false);
    }

    if (accept (T::typeof_))
    {
        static const juce::Identifier typeofId ("typeof");

        auto function = std::make_unique<UnqualifiedName> (location, typeofId);
        function->isDefinition = true;

        auto call = std::make_unique<FunctionCall> (location, std::move (function));
        call->arguments.push_back (readUnary());
        return call;
    }

    return readPrimary();
}

RootObject::Expression::Ptr Parser::readIncrement (bool isDecrement, Expression::Ptr target, bool isPost)
{
    auto* t = target.get();
    auto one = std::make_unique<LiteralValue> (location, (juce::int64) 1);
    auto newValue = makeBinaryOperator (isDecrement ? T::minus : T::plus, std::move (target), std::move (one));

    if (isPost)
        return std::make_unique<PostAssignment> (location, t, std::move (newValue));

    return std::make_unique<SelfAssignment> (location, t, std::move (newValue));
}

void Parser::readCallArguments (std::vector<Expression::Ptr>& arguments)
{
    expect (T::openParen);

    while (currentType != T::closeParen)
    {
        arguments.push_back (readExpression());

        if (currentType != T::closeParen)
            expect (T::comma);
    }

    expect (T::closeParen);
}

RootObject::Expression::Ptr Parser::readPrimary (JavascriptNamespace* prefixNamespace)
{
    NestingGuard guard (*this);
    auto loc = location;

    if (currentType == T::identifier || prefixNamespace != nullptr)
        return resolveName (prefixNamespace);

    if (accept (T::openParen))
    {
        auto first = readExpression();

        if (currentType == T::closeParen)
        {
            skip();
            return readPostfix (std::move (first));
        }

        auto list = std::make_unique<ExpressionList> (loc);
        list->expressions.push_back (std::move (first));

        while (currentType != T::closeParen)
        {
            expect (T::comma);
            list->expressions.push_back (readExpression());
        }

        skip();
        return readPostfix (std::move (list));
    }

    if (accept (T::true_))      return readPostfix (std::make_unique<LiteralValue> (loc, 1));
    if (accept (T::false_))     return readPostfix (std::make_unique<LiteralValue> (loc, 0));
    if (accept (T::null))       return readPostfix (std::make_unique<LiteralValue> (loc, juce::var()));
    if (accept (T::undefined))  return readPostfix (std::make_unique<Expression> (loc));

    if (currentType == T::literal)
    {
        auto v = currentValue;
        skip();
        return readPostfix (std::make_unique<LiteralValue> (loc, v));
    }

    if (accept (T::openBrace))
    {
        auto o = std::make_unique<ObjectDeclaration> (loc);

        while (currentType != T::closeBrace)
        {
            const auto keyText = currentValue.toString();
            const auto keyName = currentType == T::identifier ? currentIdentifier : juce::Identifier();

            if (currentType == T::literal && currentValue.isString())
                skip();
            else
                expect (T::identifier);

            if (keyText.isEmpty())
                location.raiseError ("An empty text cannot name a property");

            expect (T::colon);
            o->names.push_back (keyName.isValid() ? keyName : juce::Identifier (keyText));
            o->initialisers.push_back (readExpression());

            if (currentType == T::closeBrace)
                break;

            expect (T::comma);
        }

        expect (T::closeBrace);
        return readPostfix (std::move (o));
    }

    if (accept (T::openBracket))
    {
        auto a = std::make_unique<ArrayDeclaration> (loc);

        while (currentType != T::closeBracket)
        {
            a->values.push_back (readExpression());

            if (currentType == T::closeBracket)
                break;

            expect (T::comma);
        }

        expect (T::closeBracket);
        return readPostfix (std::move (a));
    }

    if (accept (T::function))
    {
        juce::Identifier name;
        auto f = readFunctionLiteral (name);

        if (! name.isNull())
            loc.raiseError ("Inline functions definitions cannot have a name");

        // A function with a capture list refreshes the captured values on every evaluation.
        if (auto* literal = dynamic_cast<LiteralValue*> (f.get()))
            if (auto* fo = dynamic_cast<FunctionObject*> (literal->value.getObject()); fo != nullptr && ! fo->captureList.empty())
                return std::make_unique<AnonymousFunctionWithCapture> (loc, literal->value);

        return f;
    }

    if (currentType == T::new_)
        location.raiseError ("new is not supported anymore");

    if (accept (T::isDefined))
    {
        expect (T::openParen);
        auto e = readExpression();
        expect (T::closeParen);
        return std::make_unique<IsDefinedTest> (loc, std::move (e));
    }

    location.raiseError ("Found " + describeToken (currentType) + " when expecting an expression");
}

RootObject::Expression::Ptr Parser::readApiExpression()
{
    const auto start = location;

    try
    {
        const auto objectName = readIdentifier();
        ApiClass::Ptr apiClass (root->getApiObject (objectName));

        expect (T::dot);
        const auto member = readIdentifier();
        const auto fullName = objectName.toString() + "." + member.toString();

        // A constant is copied now: later changes of it are not seen by this code.
        const auto constantIndex = apiClass->findConstant (member);

        if (constantIndex >= 0)
            return std::make_unique<ApiConstant> (start, apiClass->getConstantValue (constantIndex));

        const auto slot = apiClass->findMethod (member);

        if (! slot.exists())
            start.raiseError ("Function / constant not found: " + fullName);

        if (! accept (T::openParen))
        {
            // Named without a call: a method value that checks its arguments when called.
            ApiCall::DynamicCall call { start, apiClass, slot.index, slot.numArguments };
            return std::make_unique<LiteralValue> (start, juce::var (juce::var::NativeFunction (std::move (call))));
        }

        auto call = std::make_unique<ApiCall> (start, apiClass, slot.index, slot.numArguments, member.toString());
        int numRead = 0;

        while (currentType != T::closeParen)
        {
            if (numRead >= slot.numArguments)
                start.raiseError ("Too many arguments in API call " + fullName + "(). Expected: " + juce::String (slot.numArguments));

            call->arguments[numRead++] = readExpression();

            if (currentType != T::closeParen)
                expect (T::comma);
        }

        if (numRead != slot.numArguments)
            start.raiseError ("Call to " + fullName + "(): argument number mismatch : " + juce::String (numRead)
                              + " (Expected : " + juce::String (slot.numArguments) + ")");

        expect (T::closeParen);
        return call;
    }
    catch (const Error& e)
    {
        // Every error of an API expression is located at the object's name.
        throw Error::fromLocation (start, e.message);
    }
}

RootObject::Expression::Ptr Parser::readPostfix (Expression::Ptr e)
{
    NestingGuard guard (*this, 0);

    for (;;)
    {
        if (accept (T::dot))
        {
            guard.enter();
            const auto member = readIdentifier();
            e = std::make_unique<DotOperator> (location, std::move (e), member);
        }
        else if (currentType == T::openParen)
        {
            guard.enter();
            auto call = std::make_unique<FunctionCall> (location, std::move (e));
            readCallArguments (call->arguments);
            e = std::move (call);
        }
        else if (accept (T::openBracket))
        {
            guard.enter();
            auto index = readExpression();
            e = std::make_unique<ArraySubscript> (location, std::move (e), std::move (index));
            expect (T::closeBracket);
        }
        else if (currentType == T::plusplus || currentType == T::minusminus)
        {
            const auto isDecrement = currentType == T::minusminus;
            skip();
            return readIncrement (isDecrement, std::move (e), true);
        }
        else
        {
            return e;
        }
    }
}

RootObject::Expression::Ptr Parser::readArrowFunction (Expression::Ptr parameters)
{
    FunctionObject::Ptr f (new FunctionObject());
    f->setDefiningScript (rootNamespace);
    f->locationFile = getLocationName();
    f->locationOffset = location.getByteOffset();

    if (auto* list = dynamic_cast<ExpressionList*> (parameters.get()))
    {
        for (auto& e : list->expressions)
            if (auto* n = dynamic_cast<UnqualifiedName*> (e.get()))
                f->parameters.add (n->name);
    }
    else if (auto* n = dynamic_cast<UnqualifiedName*> (parameters.get()))
    {
        f->parameters.add (n->name);
    }

    // Inside a function body the inline function around it is the enclosing one: its
    // parameters and locals are not reachable from there.
    const juce::ScopedValueSetter<InlineFunction::Object*> enclosing (enclosingInlineFunction,
                                                                      currentInlineFunction != nullptr ? currentInlineFunction : enclosingInlineFunction);
    const juce::ScopedValueSetter<InlineFunction::Object*> noInline (currentInlineFunction, nullptr);

    auto* previousFunction = std::exchange (currentFunction, f.get());
    const auto restore = [this, previousFunction] { currentFunction = previousFunction; };

    try
    {
        if (accept (T::openBrace))
        {
            f->body = readBlock();
            expect (T::closeBrace);
        }
        else
        {
            f->body = std::make_unique<BlockStatement> (location);
            auto value = readExpression();
            f->body->statements.push_back (std::make_unique<ReturnStatement> (location, std::move (value)));
        }
    }
    catch (...)
    {
        restore();
        throw;
    }

    restore();

    static const juce::Identifier unusedArrowId ("unusedArrow");
    auto target = std::make_unique<UnqualifiedName> (location, unusedArrowId);
    target->isDefinition = true;

    return std::make_unique<Assignment> (location, std::move (target),
                                         std::make_unique<LiteralValue> (location, juce::var (f.get())));
}

RootObject::Expression::Ptr Parser::readFunctionLiteral (juce::Identifier& name)
{
    auto loc = location;
    const auto* start = location.position.getAddress();

    FunctionObject::Ptr f (new FunctionObject());
    f->setDefiningScript (rootNamespace);

    if (currentType == T::identifier)
        name = readIdentifier();

    f->locationFile = getLocationName();
    f->locationOffset = location.getByteOffset();

    readFunctionSignatureAndBody (*f);

    const auto* end = location.position.getAddress();

    if (end > start)
        f->functionCode = juce::String (juce::CharPointer_UTF8 (start), juce::CharPointer_UTF8 (end)).trimEnd();

    f->name = name.toString();
    juce::StringArray parameterNames;

    for (auto& p : f->parameters)
        parameterNames.add (p.toString());

    f->displayName = f->name + "(" + parameterNames.joinIntoString (", ") + ")";
    f->comment = std::exchange (lastComment, {});

    return std::make_unique<LiteralValue> (loc, juce::var (f.get()));
}

void Parser::readFunctionSignatureAndBody (FunctionObject& f, bool skipName)
{
    if (skipName && currentType == T::identifier)
        skip();

    if (accept (T::openBracket))
    {
        while (currentType != T::closeBracket)
        {
            auto captured = readExpression();

            if (captured->getVariableName().isNull())
                location.raiseError ("Can't capture anonymous expressions");

            f.captureList.push_back (std::move (captured));

            if (currentType != T::closeBracket)
                expect (T::comma);
        }

        expect (T::closeBracket);
    }

    expect (T::openParen);

    while (currentType != T::closeParen)
    {
        f.parameters.add (readIdentifier());

        if (currentType != T::closeParen)
            expect (T::comma);
    }

    expect (T::closeParen);

    // Inside a function body the inline function around it is the enclosing one: its
    // parameters and locals are not reachable from there.
    const juce::ScopedValueSetter<InlineFunction::Object*> enclosing (enclosingInlineFunction,
                                                                      currentInlineFunction != nullptr ? currentInlineFunction : enclosingInlineFunction);
    const juce::ScopedValueSetter<InlineFunction::Object*> noInline (currentInlineFunction, nullptr);

    auto* previousFunction = std::exchange (currentFunction, &f);

    try
    {
        expect (T::openBrace);
        f.body = readBlock();
        expect (T::closeBrace);
    }
    catch (...)
    {
        currentFunction = previousFunction;
        throw;
    }

    currentFunction = previousFunction;
}

juce::String Parser::resolveIncludeReference (const juce::String& reference)
{
    return reference.removeCharacters ("\"'").replace ("{DEVICE}", "Desktop");
}

juce::String Parser::fetchIncludedFile (const juce::String& reference, juce::String& resolvedReference, bool allowDuplicates)
{
    resolvedReference = resolveIncludeReference (reference);

    const auto first = resolvedReference[0];

    if (first == '~' || first == '/')
    {
        if (root == nullptr || ! root->getSpecialData().areAbsoluteIncludesAllowed())
            location.raiseError ("Including a file by its absolute path is not allowed: " + resolvedReference);

        const juce::File file (resolvedReference);

        if (! allowDuplicates)
            for (auto* record : root->getSpecialData().includedFiles)
                if (record->file.getFullPathName() == file.getFullPathName())
                    return {};

        return file.loadFileAsString();
    }

    if (root == nullptr)
        return {};

    auto& data = root->getSpecialData();

    if (! allowDuplicates)
        for (auto* record : data.includedFiles)
            if (record->scriptName == resolvedReference)
                return {};

    if (auto* scripts = data.getEmbeddedScriptSource())
        return scripts->getEmbeddedScriptContent (reference);

    return {};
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

//==============================================================================
void Parser::setRoot (RootObject* newRoot)
{
    root = newRoot;
    rootNamespace = newRoot != nullptr ? &newRoot->getSpecialData() : nullptr;
    currentNamespace = rootNamespace;
}

//==============================================================================
RootObject::Expression::Ptr Parser::resolveName (JavascriptNamespace* prefixNamespace)
{
    auto loc = location;
    auto name = currentType == T::identifier ? currentIdentifier : juce::Identifier();

    // The namespace whose storage is searched before the root's.
    auto* lookup = prefixNamespace;

    if (prefixNamespace == nullptr && currentNamespace != nullptr && currentNamespace != rootNamespace)
    {
        lookup = currentNamespace;

        // A namespace may name itself as a prefix.
        if (name == currentNamespace->id)
        {
            readIdentifier();
            expect (T::dot);
            loc = location;
            name = currentType == T::identifier ? currentIdentifier : juce::Identifier();
        }
    }

    if (prefixNamespace == nullptr)
    {
        for (auto& entry : pendingIteratorNames)
        {
            if (entry.second != name)
                continue;

            if (entry.first != nullptr)
            {
                readIdentifier();
                return readPostfix (std::make_unique<LoopStatement::IteratorName> (loc, name, entry.first));
            }

            break;
        }

        const auto isCaptured = [this, &name]
        {
            if (currentFunction != nullptr)
                for (auto& captured : currentFunction->captureList)
                    if (captured->getVariableName() == name)
                        return true;

            return false;
        };

        if (enclosingInlineFunction != nullptr)
        {
            if (! isCaptured())
            {
                if (enclosingInlineFunction->parameterNames.contains (name))
                    location.raiseError ("Can't reference inline function parameters in nested function body");

                if (enclosingInlineFunction->getLocalIndex (name) >= 0)
                    location.raiseError ("Can't reference local variables in nested function body");
            }
        }
        else if (currentInlineFunction != nullptr)
        {
            const auto index = currentInlineFunction->parameterNames.indexOf (name);

            if (index >= 0)
            {
                readIdentifier();
                return readPostfix (std::make_unique<InlineFunction::ParameterReference> (loc, currentInlineFunction, index));
            }

            if (currentInlineFunction->getLocalIndex (name) >= 0)
            {
                readIdentifier();
                return readPostfix (std::make_unique<LocalReference> (loc, currentInlineFunction, name));
            }
        }

        if (rootNamespace != nullptr)
        {
            if (auto* ns = rootNamespace->findNamespace (name))
            {
                readIdentifier();
                expect (T::dot);
                return readPrimary (ns);
            }
        }

        if (isCaptured())
        {
            readIdentifier();
            return readPostfix (std::make_unique<UnqualifiedName> (loc, name));
        }
    }

    if (rootNamespace != nullptr && ! name.isNull())
    {
        // Inline functions, constants and registers: the namespace first, then the root.
        auto* f = lookup != nullptr ? lookup->findInlineFunction (name) : nullptr;

        if (f == nullptr)
            f = rootNamespace->findInlineFunction (name);

        if (f != nullptr)
        {
            readIdentifier();

            if (currentType != T::openParen)
                return readPostfix (std::make_unique<LiteralValue> (loc, juce::var (f)));

            auto call = std::make_unique<InlineFunction::FunctionCall> (loc, InlineFunction::Object::Ptr (f));
            expect (T::openParen);

            while (currentType != T::closeParen)
            {
                call->arguments.push_back (readExpression());

                if (currentType != T::closeParen)
                    expect (T::comma);
            }

            if ((int) call->arguments.size() != f->getNumParameters())
                location.raiseError ("Inline function call " + name.toString() + ": parameter amount mismatch: "
                                     + juce::String ((int) call->arguments.size()) + " (Expected: "
                                     + juce::String (f->getNumParameters()) + ")");

            expect (T::closeParen);
            return readPostfix (std::move (call));
        }

        for (auto* ns : { lookup, static_cast<JavascriptNamespace*> (rootNamespace) })
        {
            if (ns == nullptr)
                continue;

            const auto index = ns->getConstIndex (name);

            if (index >= 0)
            {
                readIdentifier();
                return readPostfix (std::make_unique<ConstReference> (loc, ns, index));
            }
        }

        for (auto* ns : { lookup, static_cast<JavascriptNamespace*> (rootNamespace) })
        {
            if (ns == nullptr)
                continue;

            const auto index = ns->registers.getRegisterIndex (name);

            if (index >= 0)
            {
                readIdentifier();
                return readPostfix (std::make_unique<RegisterName> (loc, &ns->registers, index, ns->registers.getVarPointer (index), name));
            }
        }

        // An API object wins over a global of the same name.
        const auto apiIndex = rootNamespace->getApiIndex (name);

        if (apiIndex >= 0)
            return parseApiReference (apiIndex);

        if (auto* globals = rootNamespace->globals.get(); globals != nullptr && globals->hasProperty (name))
        {
            readIdentifier();
            return readPostfix (std::make_unique<GlobalReference> (loc, globals, name));
        }

        if (! currentCallbackName.isNull())
        {
            if (auto* callback = rootNamespace->findCallback (currentCallbackName))
            {
                const auto index = callback->getParameterIndex (name);

                if (index >= 0)
                {
                    readIdentifier();
                    return readPostfix (std::make_unique<CallbackParameterReference> (loc, callback->getParameterSlot (index)));
                }

                if (callback->localProperties.contains (name))
                {
                    readIdentifier();
                    return readPostfix (std::make_unique<CallbackLocalReference> (loc, &callback->localProperties, name));
                }
            }
        }

        // A root that no processor gave the shared globals yet reaches its own ones by name.
        static const juce::Identifier globalsId ("Globals");

        if (name == globalsId && rootNamespace->globals != nullptr && (root == nullptr || ! root->hasProperty (name)))
        {
            readIdentifier();
            return readPostfix (std::make_unique<LiteralValue> (loc, juce::var (rootNamespace->globals.get())));
        }
    }

    readIdentifier();
    return readPostfix (std::make_unique<UnqualifiedName> (loc, name));
}

RootObject::Expression::Ptr Parser::parseApiReference (int apiIndex)
{
    if (dynamic_cast<ApiClass*> (rootNamespace->apiClasses[apiIndex].get()) != nullptr)
        return readPostfix (readApiExpression());

    // Any other object as a value: its members are found when the expression runs.
    auto loc = location;
    readIdentifier();
    return readPostfix (std::make_unique<LiteralValue> (loc, juce::var (rootNamespace->apiClasses[apiIndex].get())));
}

//==============================================================================
void Parser::checkStorageConflict (StorageKind declared, const juce::Identifier& name)
{
    if (rootNamespace == nullptr || name.isNull())
        return;

    auto existing = StorageKind::undeclared;

    if (rootNamespace->constObjects.contains (name))
        existing = StorageKind::constVariable;
    else if (rootNamespace->registers.getRegisterIndex (name) >= 0)
        existing = StorageKind::registerVariable;
    else if (rootNamespace->globals != nullptr && rootNamespace->globals->hasProperty (name))
        existing = StorageKind::globalVariable;
    else if (root != nullptr && root->hasProperty (name))
        existing = StorageKind::variable;

    if (existing == StorageKind::undeclared || existing == declared)
        return;

    const char* kindText = existing == StorageKind::variable         ? "variable"
                         : existing == StorageKind::registerVariable ? "register variable"
                         : existing == StorageKind::constVariable    ? "const variable"
                                                                     : "global variable";

    location.raiseError ("Identifier " + name.toString() + " is already defined as " + kindText);
}

RootObject::Statement::Ptr Parser::readCommaRest (Statement::Ptr first)
{
    if (accept (T::comma))
    {
        auto block = std::make_unique<BlockStatement> (location);
        block->statements.push_back (std::move (first));
        block->statements.push_back (readVar());
        return block;
    }

    expect (T::semicolon);
    return first;
}

RootObject::Statement::Ptr Parser::readConst()
{
    accept (T::var);

    if (currentFunction != nullptr || currentInlineFunction != nullptr || enclosingInlineFunction != nullptr)
        location.raiseError ("Can't declare const var statement inside function body");

    if (currentNamespace == nullptr)
        location.raiseError ("Constants need a script root");

    auto loc = location;
    const auto name = readIdentifier();
    checkStorageConflict (StorageKind::constVariable, name);

    auto initialiser = accept (T::assign) ? readExpression() : std::make_unique<Expression> (location);

    currentNamespace->constObjects.set (name, "uninitialised");

    if (lastComment.isNotEmpty())
        currentNamespace->comments.set (name, std::exchange (lastComment, {}));

    Statement::Ptr s = std::make_unique<ConstVarStatement> (loc, currentNamespace, name, std::move (initialiser));

    if (accept (T::comma))
    {
        auto block = std::make_unique<BlockStatement> (location);
        block->statements.push_back (std::move (s));
        block->statements.push_back (readVar());
        return block;
    }

    return s;
}

RootObject::Statement::Ptr Parser::readRegisterVar()
{
    if (currentNamespace == nullptr)
        location.raiseError ("Registers need a script root");

    if (accept (T::colon))
        readIdentifier();

    auto loc = location;
    const auto name = readIdentifier();
    checkStorageConflict (StorageKind::registerVariable, name);

    auto initialiser = accept (T::assign) ? readExpression() : std::make_unique<Expression> (location);
    return readCommaRest (std::make_unique<RegisterVarStatement> (loc, &currentNamespace->registers, name, std::move (initialiser)));
}

RootObject::Statement::Ptr Parser::readGlobalVar()
{
    auto loc = location;
    const auto name = readIdentifier();

    // Created at once, so that the rest of the script resolves the name to the global.
    if (rootNamespace != nullptr && rootNamespace->globals != nullptr && ! rootNamespace->globals->hasProperty (name))
        rootNamespace->globals->setProperty (name, juce::var::undefined());

    auto initialiser = accept (T::assign) ? readExpression() : std::make_unique<Expression> (location);
    return readCommaRest (std::make_unique<GlobalVarStatement> (loc, name, std::move (initialiser)));
}

RootObject::Statement::Ptr Parser::readLocalVar()
{
    auto loc = location;

    if (currentInlineFunction != nullptr)
    {
        const auto name = readIdentifier();
        currentInlineFunction->addLocalName (name);

        auto initialiser = accept (T::assign) ? readExpression() : std::make_unique<Expression> (location);
        return readCommaRest (std::make_unique<LocalVarStatement> (loc, currentInlineFunction, name, std::move (initialiser)));
    }

    auto* callback = (rootNamespace != nullptr && ! currentCallbackName.isNull()) ? rootNamespace->findCallback (currentCallbackName)
                                                                                   : nullptr;

    if (callback == nullptr)
        location.raiseError ("Cannot define local variables outside of inline functions or callbacks.");

    const auto name = readIdentifier();
    callback->localProperties.set (name, juce::var());

    auto initialiser = accept (T::assign) ? readExpression() : std::make_unique<Expression> (location);
    return readCommaRest (std::make_unique<CallbackLocalStatement> (loc, callback, name, std::move (initialiser)));
}

RootObject::Statement::Ptr Parser::readInlineFunction()
{
    auto loc = location;

    if (currentInlineFunction != nullptr)
        location.raiseError ("No nested inline functions allowed.");

    expect (T::function);

    if (accept (T::colon))
        readIdentifier();

    const auto name = readIdentifier();
    expect (T::openParen);

    // The parameters were recorded by the declaration pre-pass.
    while (currentType != T::closeParen && currentType != T::eof)
        skip();

    expect (T::closeParen);

    auto* f = currentNamespace != nullptr ? currentNamespace->findInlineFunction (name) : nullptr;

    if (f == nullptr)
        location.raiseError ("Error at inline function parsing");

    f->comment = std::exchange (lastComment, {});

    {
        const juce::ScopedValueSetter<InlineFunction::Object*> inFunction (currentInlineFunction, f);
        expect (T::openBrace);
        f->body = readBlock();
        expect (T::closeBrace);
    }

    accept (T::semicolon);
    return std::make_unique<Statement> (loc);
}

RootObject::Statement::Ptr Parser::readNamespace()
{
    const auto name = readIdentifier();

    static const juce::StringArray reservedNames { "Settings", "Engine", "Message", "Server",
                                                   "FileSystem", "Synth", "Sampler", "Console" };

    if (reservedNames.contains (name.toString()))
        location.raiseError ("Illegal namespace ID");

    auto* ns = rootNamespace != nullptr ? rootNamespace->findNamespace (name) : nullptr;

    if (ns == nullptr)
        location.raiseError ("Error at parsing namespace");

    const juce::ScopedValueSetter<JavascriptNamespace*> inNamespace (currentNamespace, ns);

    expect (T::openBrace);
    auto block = readBlock();
    expect (T::closeBrace);
    return block;
}

RootObject::Statement::Ptr Parser::readCallbackDefinition (Callback& callback)
{
    auto loc = location;
    readIdentifier();
    expect (T::openParen);

    for (int i = 0; i < callback.getNumArgs(); ++i)
    {
        callback.parameters[i] = readIdentifier();

        if (i < callback.getNumArgs() - 1)
            expect (T::comma);
    }

    expect (T::closeParen);

    std::unique_ptr<BlockStatement> body;

    {
        const juce::ScopedValueSetter<juce::Identifier> inCallback (currentCallbackName, callback.getName());
        expect (T::openBrace);
        body = readBlock();
        expect (T::closeBrace);
    }

    callback.setDefinition (callback.parameters, callback.getNumArgs(), std::move (body));
    return std::make_unique<Statement> (loc);
}

//==============================================================================
void Parser::checkIncludeEntry (const juce::String& resolvedReference) const
{
    if (rootNamespace == nullptr)
        return;

    if (rootNamespace->includeStack.contains (resolvedReference))
        location.raiseError ("The included file " + resolvedReference + " includes itself");

    if (rootNamespace->includeStack.size() >= KobuSpecialData::maxIncludeDepth)
        location.raiseError ("Includes nested deeper than " + juce::String (KobuSpecialData::maxIncludeDepth) + " levels");
}

RootObject::Statement::Ptr Parser::readInclude()
{
    auto loc = location;

    if (currentNamespace != rootNamespace)
        location.raiseError ("Including files inside namespaces is not supported");

    expect (T::include);
    expect (T::openParen);

    const auto reference = currentValue.toString();
    const auto resolved = resolveIncludeReference (reference);

    // A file that is being read must not be read again from inside itself: it would never end.
    checkIncludeEntry (resolved);

    juce::String resolvedReference;
    auto content = fetchIncludedFile (reference, resolvedReference, false);
    Statement::Ptr result;

    if (content.isNotEmpty() && rootNamespace != nullptr)
    {
        const auto isAbsolute = resolved.startsWithChar ('~') || resolved.startsWithChar ('/');
        const auto file = isAbsolute ? juce::File (resolved) : juce::File();

        // The reference names the record, so that a second include of it is found.
        auto* record = rootNamespace->includedFiles.add (new IncludedFile (file, isAbsolute ? file.getFullPathName() : resolved));

        content = fetchIncludedFile (reference, resolvedReference, true);

        Parser fileParser (content, resolved);
        fileParser.setRoot (root);
        fileParser.names = names;
        rootNamespace->includeStack.add (resolved);

        try
        {
            result = fileParser.readProgram();
        }
        catch (const Error& e)
        {
            record->setParseError (e.toString());
            rootNamespace->includeStack.removeString (resolved);
            throw;
        }

        rootNamespace->includeStack.removeString (resolved);
    }

    expect (T::literal);
    expect (T::closeParen);
    expect (T::semicolon);

    if (result == nullptr)
        result = std::make_unique<Statement> (loc);

    return result;
}

//==============================================================================
void Parser::preparse (const juce::String& text, const juce::String& externalFile)
{
    if (text.isEmpty() || rootNamespace == nullptr)
        return;

    static const juce::var placeholder ("undeclared");

    // The pass looks at few of the names it meets: it makes only those.
    Parser reader (text, externalFile, NameReading::onDemand);
    reader.setRoot (root);
    reader.names = names;

    JavascriptNamespace* ns = rootNamespace;
    int braceDepth = 0;

    while (reader.currentType != T::eof)
    {
        const auto t = reader.currentType;

        if (t == T::namespace_)
        {
            if (ns != rootNamespace)
                reader.location.raiseError ("Nesting of namespaces is not allowed");

            reader.expect (T::namespace_);

            if (reader.currentType != T::identifier)
                continue;

            const auto name = reader.getCurrentIdentifier();

            // `namespace root { ... }` reads its block at the root.
            if (name == rootNamespace->id)
                continue;

            for (auto* existing : rootNamespace->namespaces)
                if (existing->id == name)
                    reader.location.raiseError ("Duplicate namespace " + name.toString());

            JavascriptNamespace::Ptr newNamespace (new JavascriptNamespace (name));
            newNamespace->declarationLocation = { text, reader.location.getByteOffset() };
            rootNamespace->namespaces.add (newNamespace);
            ns = newNamespace.get();
        }
        else if (t == T::extern_)
        {
            // The block after extern is passed over whole; its braces change nothing.
            int externDepth = 0;

            do
            {
                if (reader.currentType == T::openBrace)
                    ++externDepth;
                else if (reader.currentType == T::closeBrace)
                    --externDepth;

                const auto wasClose = reader.currentType == T::closeBrace;
                reader.skip();

                if (wasClose && externDepth == 0)
                    break;
            }
            while (reader.currentType != T::eof);
        }
        else if (t == T::include)
        {
            preparseInclude (reader);
        }
        else if (t == T::openBrace)
        {
            reader.skip();
            ++braceDepth;
        }
        else if (t == T::closeBrace)
        {
            reader.skip();

            if (--braceDepth <= 0)
            {
                braceDepth = 0;
                ns = rootNamespace;
            }
        }
        else if (t == T::inline_)
        {
            reader.skip();
            preparseInlineFunction (reader, *ns);
        }
        else if (t == T::reg)
        {
            reader.skip();
            preparseRegister (reader, *ns);
        }
        else if (t == T::const_)
        {
            reader.expect (T::const_);

            if (reader.currentType == T::var)
                reader.skip();

            const auto name = reader.currentType == T::identifier ? reader.getCurrentIdentifier() : juce::Identifier();

            if (ns == rootNamespace && braceDepth != 0)
                reader.location.raiseError ("const var declaration must be on global level");

            if (name.isNull())
                reader.location.raiseError ("Expected identifier for const var declaration");

            if (ns->constObjects.contains (name))
                reader.location.raiseError ("Duplicate const var declaration.");

            ns->constObjects.set (name, placeholder);
            ns->constLocations.add ({ text, reader.location.getByteOffset() });
        }
        else
        {
            reader.skip();
        }
    }

    if (ns != rootNamespace)
        reader.location.raiseError ("Parsing error (open namespace)");
}

void Parser::preparseInlineFunction (Parser& reader, JavascriptNamespace& ns)
{
    const auto file = reader.location.externalFile;
    const auto offset = reader.getCharacterOffset();

    reader.expect (T::function);

    if (reader.accept (T::colon))
        reader.readIdentifier();

    const auto name = reader.readIdentifier();
    reader.expect (T::openParen);

    juce::Array<juce::Identifier> parameters;

    while (reader.currentType != T::closeParen)
    {
        parameters.add (reader.readIdentifier());

        if (reader.accept (T::colon))
            reader.readIdentifier();

        if (reader.currentType != T::closeParen)
            reader.expect (T::comma);
    }

    reader.expect (T::closeParen);

    InlineFunction::Object::Ptr f (new InlineFunction::Object (name, parameters));
    f->setDefiningScript (rootNamespace);
    f->locationFile = file;
    f->locationOffset = offset;
    ns.inlineFunctions.add (f);

    reader.accept (T::semicolon);
}

void Parser::preparseRegister (Parser& reader, JavascriptNamespace& ns)
{
    if (reader.accept (T::colon))
        reader.readIdentifier();

    if (reader.currentType != T::identifier)
        return;

    const auto name = reader.getCurrentIdentifier();

    ns.registers.addRegister (name, juce::var::undefined());
    ns.registerLocations.add ({ reader.location.externalFile, reader.getCharacterOffset() });

    if (reader.lastComment.isNotEmpty())
        ns.comments.set (name, std::exchange (reader.lastComment, {}));

    // A second register of one name, or a 33rd name, finds no slot of its own.
    if (ns.registerLocations.size() != ns.registers.getNumUsedRegisters())
        reader.location.raiseError ((ns.id.isNull() ? juce::String() : ns.id.toString() + ".")
                                    + name.toString() + ": error at definition");
}

void Parser::preparseInclude (Parser& reader)
{
    reader.expect (T::include);
    reader.expect (T::openParen);

    const auto reference = reader.getCurrentValue().toString();
    const auto resolved = resolveIncludeReference (reference);

    reader.checkIncludeEntry (resolved);

    if (preparsedIncludes.contains (resolved))
        return;

    juce::String resolvedReference;
    const auto content = reader.fetchIncludedFile (reference, resolvedReference, true);

    if (content.isEmpty())
        return;

    preparsedIncludes.add (resolved);
    rootNamespace->includeStack.add (resolved);

    try
    {
        preparse (content, resolved);
    }
    catch (const Error& e)
    {
        rootNamespace->includeStack.removeString (resolved);

        // An error of the file itself is kept on its record.
        if (e.file == resolved)
        {
            auto* record = rootNamespace->includedFiles.add (new IncludedFile ({}, resolved));
            record->setParseError (e.toString());
        }

        throw;
    }

    rootNamespace->includeStack.removeString (resolved);
}

} // namespace kobu
