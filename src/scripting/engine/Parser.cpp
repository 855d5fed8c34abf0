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
#include "scripting/engine/ConditionalOp.h"
#include "scripting/engine/ContinueStatement.h"
#include "scripting/engine/DivideOp.h"
#include "scripting/engine/DotOperator.h"
#include "scripting/engine/Error.h"
#include "scripting/engine/EqualsOp.h"
#include "scripting/engine/ExpressionList.h"
#include "scripting/engine/FunctionCall.h"
#include "scripting/engine/FunctionObject.h"
#include "scripting/engine/GreaterThanOp.h"
#include "scripting/engine/GreaterThanOrEqualOp.h"
#include "scripting/engine/IfStatement.h"
#include "scripting/engine/IncludedFile.h"
#include "scripting/engine/IsDefinedTest.h"
#include "scripting/engine/IteratorName.h"
#include "scripting/engine/LeftShiftOp.h"
#include "scripting/engine/LessThanOp.h"
#include "scripting/engine/LessThanOrEqualOp.h"
#include "scripting/engine/LiteralValue.h"
#include "scripting/engine/LogicalAndOp.h"
#include "scripting/engine/LogicalOrOp.h"
#include "scripting/engine/LoopStatement.h"
#include "scripting/engine/ModuloOp.h"
#include "scripting/engine/MultiplyOp.h"
#include "scripting/engine/NotEqualsOp.h"
#include "scripting/engine/ObjectDeclaration.h"
#include "scripting/engine/PostAssignment.h"
#include "scripting/engine/ReturnStatement.h"
#include "scripting/engine/RightShiftOp.h"
#include "scripting/engine/RightShiftUnsignedOp.h"
#include "scripting/engine/SelfAssignment.h"
#include "scripting/engine/SubtractionOp.h"
#include "scripting/engine/SwitchStatement.h"
#include "scripting/engine/TypeEqualsOp.h"
#include "scripting/engine/TypeNotEqualsOp.h"
#include "scripting/engine/UnqualifiedName.h"
#include "scripting/engine/VarStatement.h"

#include <cstring>
#include <limits>

namespace kobu
{

using RootObject = KobuJavascriptEngine::RootObject;
using Parser = RootObject::Parser;
namespace T = ScriptTokens;

namespace
{
    bool isDigit (char c) noexcept             { return c >= '0' && c <= '9'; }
    bool isHexDigit (char c) noexcept          { return juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) c) >= 0; }

    bool isIdentifierStart (juce::juce_wchar c) noexcept
    {
        return c == '_' || juce::CharacterFunctions::isLetter (c);
    }

    bool isIdentifierBody (juce::juce_wchar c) noexcept
    {
        return c == '_' || juce::CharacterFunctions::isLetterOrDigit (c);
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

Parser::Parser (const juce::String& program, const juce::String& externalFile)
    : location (program, externalFile)
{
    readPosition = location.program.getCharPointer().getAddress();
    textEnd = readPosition + location.program.getNumBytesAsUTF8();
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

    auto p = juce::String::CharPointerType (readPosition);
    const auto firstChar = p.getAndAdvance();

    if (isIdentifierStart (firstChar))
    {
        while (isIdentifierBody (*p))
            ++p;

        const auto* end = p.getAddress();
        const auto length = (size_t) (end - readPosition);

        if (length >= 2 && length <= 9)
        {
            for (auto* keyword : T::keywords[length - 2])
            {
                if (keyword != nullptr && std::memcmp (keyword, readPosition, length) == 0)
                {
                    readPosition = end;
                    return keyword;
                }
            }
        }

        currentValue = juce::String (juce::CharPointer_UTF8 (readPosition), juce::CharPointer_UTF8 (end));
        readPosition = end;
        return T::identifier;
    }

    if (isDigit (c))
    {
        readNumber();
        return T::literal;
    }

    if (c == '"' || c == '\'')
    {
        auto text = juce::String::CharPointerType (readPosition);
        juce::var value;
        const auto result = juce::JSON::parseQuotedString (text, value);

        // The reader puts its own "line:column: error: " before the message; the location
        // of a script error is that of the literal.
        if (result.failed())
            location.raiseError (result.getErrorMessage().fromLastOccurrenceOf ("error: ", false, false));

        currentValue = value;
        readPosition = text.getAddress();
        return T::literal;
    }

    if (c == '.' && readFloatLiteral())
        return T::literal;

    for (auto* op : T::operators)
        if (tryMatchText (op, std::strlen (op)))
            return op;

    location.raiseError ("Unexpected character '" + juce::String::charToString (firstChar) + "' in source");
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

    int exponentDigits = 0;
    bool negativeExponent = false;

    if (*p == 'e' || *p == 'E')
    {
        const auto* q = p + 1;

        if (*q == '+' || *q == '-')
            negativeExponent = *q++ == '-';

        if (! isDigit (*q))
            return false;

        while (*q == '0')
            ++q;

        while (isDigit (*q))
        {
            ++q;
            ++exponentDigits;
        }

        p = q;
        hasExponent = true;
    }

    if (! hasPoint && ! hasExponent)
        return false;

    if (exponentDigits > 6)
    {
        // JUCE's reader overflows its integer exponent on such texts; the value is plain.
        const auto* m = readPosition;
        bool mantissaIsZero = true;

        for (; isDigit (*m) || *m == '.'; ++m)
            if (isDigit (*m) && *m != '0')
                mantissaIsZero = false;

        currentValue = (mantissaIsZero || negativeExponent) ? 0.0 : std::numeric_limits<double>::infinity();
    }
    else
    {
        auto text = juce::String::CharPointerType (readPosition);
        currentValue = juce::CharacterFunctions::readDoubleValue (text);
    }

    readPosition = p;
    return true;
}

juce::Identifier Parser::readIdentifier()
{
    juce::Identifier name;

    if (currentType == T::identifier)
        name = currentValue.toString();

    expect (T::identifier);
    return name;
}

//==============================================================================
std::unique_ptr<RootObject::BlockStatement> Parser::readBlock()
{
    auto block = std::make_unique<BlockStatement> (location);

    while (currentType != T::closeBrace && currentType != T::eof)
    {
        auto s = readStatement();

        if (auto* scoped = dynamic_cast<ScopedBlockStatement*> (s.get()))
        {
            if (! block->statements.empty())
                location.raiseError ("Scoped block statements must be added at the scope start.");

            s.release();
            ScopedBlockStatement::Ptr owned (scoped);

            if (! owned->isDebugOnly())
                block->scopedStatements.push_back (std::move (owned));

            continue;
        }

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
    const auto name = readIdentifier();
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
    auto initialiser = readExpression();

    if (auto* a = dynamic_cast<Assignment*> (initialiser.get()))
    {
        if (auto* name = dynamic_cast<UnqualifiedName*> (a->target.get()))
        {
            name->isDefinition = true;

            // Inside a function the loop variable is a variable of the function.
            if (currentFunction != nullptr)
                initialiser = std::make_unique<VarStatement> (a->location, name->name, std::move (a->newValue));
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

    if (currentValue.isString() && juce::Identifier::isValidIdentifier (currentValue.toString()))
        startName = currentValue.toString();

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

RootObject::Expression::Ptr Parser::readPrimary()
{
    NestingGuard guard (*this);
    auto loc = location;

    if (currentType == T::identifier)
    {
        const juce::Identifier name (currentValue.toString());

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

        if (root != nullptr && root->getApiObject (name) != nullptr)
            return readPostfix (readApiExpression());

        readIdentifier();
        return readPostfix (std::make_unique<UnqualifiedName> (loc, name));
    }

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

            if (currentType == T::literal && currentValue.isString())
                skip();
            else
                expect (T::identifier);

            if (keyText.isEmpty())
                location.raiseError ("An empty text cannot name a property");

            expect (T::colon);
            o->names.emplace_back (keyText);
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
    apiCallStart = location.position;
    const auto clearStart = [this] { apiCallStart = juce::String::CharPointerType (nullptr); };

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
        {
            clearStart();
            return std::make_unique<ApiConstant> (start, apiClass->getConstantValue (constantIndex));
        }

        const auto slot = apiClass->findMethod (member);

        if (! slot.exists())
            start.raiseError ("Function / constant not found: " + fullName);

        if (! accept (T::openParen))
        {
            // Named without a call: a method value that checks its arguments when called.
            ApiCall::DynamicCall call { start, apiClass, slot.index, slot.numArguments };
            clearStart();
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
        clearStart();
        return call;
    }
    catch (const Error& e)
    {
        // Every error of an API expression is located at the object's name.
        clearStart();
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

juce::String Parser::fetchIncludedFile (const juce::String& reference, juce::String& resolvedReference, bool allowDuplicates)
{
    resolvedReference = reference.removeCharacters ("\"'");

    resolvedReference = resolvedReference.replace ("{DEVICE}", "Desktop");

    const auto first = resolvedReference[0];

    if (first == '~' || first == '/')
    {
        if (root == nullptr || ! root->areAbsoluteIncludesAllowed())
            location.raiseError ("Including a file by its absolute path is not allowed: " + resolvedReference);

        const juce::File file (resolvedReference);

        if (! allowDuplicates)
            for (auto* record : root->includedFiles)
                if (record->file.getFullPathName() == file.getFullPathName())
                    return {};

        return file.loadFileAsString();
    }

    if (root == nullptr)
        return {};

    if (! allowDuplicates)
        for (auto* record : root->includedFiles)
            if (record->scriptName == resolvedReference)
                return {};

    if (auto* scripts = root->getEmbeddedScriptSource())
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

} // namespace kobu
