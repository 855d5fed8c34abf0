// The expressions: assignments, the binary operators by precedence, prefixes and
// increments, primary expressions (literals, brackets, object and array literals) and the
// postfix chain of members, calls and subscripts.

#include "scripting/engine/Parser.h"

#include "scripting/engine/AdditionOp.h"
#include "scripting/engine/AnonymousFunctionWithCapture.h"
#include "scripting/engine/ArrayDeclaration.h"
#include "scripting/engine/ArraySubscript.h"
#include "scripting/engine/Assignment.h"
#include "scripting/engine/BitwiseAndOp.h"
#include "scripting/engine/BitwiseOrOp.h"
#include "scripting/engine/BitwiseXorOp.h"
#include "scripting/engine/ConditionalOp.h"
#include "scripting/engine/DivideOp.h"
#include "scripting/engine/DotOperator.h"
#include "scripting/engine/EqualsOp.h"
#include "scripting/engine/ExpressionList.h"
#include "scripting/engine/FunctionCall.h"
#include "scripting/engine/FunctionObject.h"
#include "scripting/engine/GreaterThanOp.h"
#include "scripting/engine/GreaterThanOrEqualOp.h"
#include "scripting/engine/IsDefinedTest.h"
#include "scripting/engine/LeftShiftOp.h"
#include "scripting/engine/LessThanOp.h"
#include "scripting/engine/LessThanOrEqualOp.h"
#include "scripting/engine/LiteralValue.h"
#include "scripting/engine/LogicalAndOp.h"
#include "scripting/engine/LogicalOrOp.h"
#include "scripting/engine/ModuloOp.h"
#include "scripting/engine/MultiplyOp.h"
#include "scripting/engine/NotEqualsOp.h"
#include "scripting/engine/ObjectDeclaration.h"
#include "scripting/engine/PostAssignment.h"
#include "scripting/engine/RightShiftOp.h"
#include "scripting/engine/RightShiftUnsignedOp.h"
#include "scripting/engine/SelfAssignment.h"
#include "scripting/engine/SubtractionOp.h"
#include "scripting/engine/TypeEqualsOp.h"
#include "scripting/engine/TypeNotEqualsOp.h"
#include "scripting/engine/UnqualifiedName.h"

namespace kobu
{

using RootObject = KobuJavascriptEngine::RootObject;
using Parser = RootObject::Parser;
namespace T = ScriptTokens;

namespace
{
    /** Identifier::isValidIdentifier() for a text that is well-formed UTF-8 (every token's
        text is): only ASCII characters belong to the set, so the bytes can be tested alone.
    */
    bool isValidIdentifierText (const juce::String& text) noexcept
    {
        const auto* p = text.toRawUTF8();

        // An empty text would pass the loop without a single test, so it is refused first.
        if (*p == 0)
            return false;

        for (; *p != 0; ++p)
        {
            // Every byte of a character outside ASCII is 128 or more, so the first such byte fails
            // the test.
            const auto b = (unsigned char) *p;
            const auto isInSet = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9')
                                  || b == '_' || b == '-' || b == ':' || b == '#' || b == '@' || b == '$' || b == '%';

            if (! isInSet)
                return false;
        }

        return true;
    }
}

//==============================================================================
RootObject::Expression::Ptr Parser::makeBinaryOperator (TokenType op, Expression::Ptr a, Expression::Ptr b) const
{
    // The callers have read the right operand by now, so the node's location is where the parser
    // stands after the operands, not at the operator.
    const auto& l = location;

    // Each operand has one owner. Only the branch that matches moves a and b, so they are intact
    // for the tests that follow.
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

    // Reached only by an operator that has no node in the list above. Debug builds stop here;
    // otherwise the left operand is returned and the right one is discarded.
    jassertfalse;
    return a;
}

// The lowest level of precedence: reads a chain of operators and then looks for `in`, an arrow, a
// condition or an assignment after it. The right sides call this method again, so these group from
// the right.
RootObject::Expression::Ptr Parser::readExpression()
{
    NestingGuard guard (*this);

    // The last identifier or literal read: for an expression that begins with a name, the name.
    juce::String startName;

    // Has to be noted before the chain is read, which moves past the first token. A text that
    // can't be an identifier leaves startName empty.
    if (currentValue.isString())
        if (auto text = currentValue.toString(); isValidIdentifierText (text))
            startName = std::move (text);

    auto lhs = readLogicalChain();

    // For `x in list` only the list is returned. The left side is dropped and its name is kept in
    // pendingIteratorNames for the loop that is being read.
    if (accept (T::in))
    {
        auto rhs = readExpression();
        // Added after the right side was read, so an `in` nested there has placed its entry first
        // and this one is the last in the list.
        pendingIteratorNames.emplace_back (nullptr, startName.isEmpty() ? juce::Identifier() : juce::Identifier (startName));
        return rhs;
    }

    // The parameters have already been read as an ordinary expression: `(a, b)` arrives here as an
    // ExpressionList, a single name as itself.
    if (accept (T::arrow))
        return readArrowFunction (std::move (lhs));

    if (accept (T::question))
    {
        // Both branches are complete expressions, so `a ? 1 : b ? 2 : 3` is read as `a ? 1 : (b ?
        // 2 : 3)`.
        auto trueBranch = readExpression();
        expect (T::colon);
        auto falseBranch = readExpression();
        return std::make_unique<ConditionalOp> (location, std::move (lhs), std::move (trueBranch), std::move (falseBranch));
    }

    if (accept (T::assign))
    {
        // In `a = b = 3` this call reads `b = 3`, and its result is what a receives. It also means
        // that a console call on the right side is dropped by the inner call.
        auto rhs = readExpression();
        return std::make_unique<Assignment> (location, std::move (lhs), std::move (rhs));
    }

    // Each compound form is passed on with its plain operator: `a += 2` is built as an addition
    // whose result is stored in a.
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
    // The address is taken before lhs is moved away. The moved node stays where it is and is owned
    // by newValue, so target remains valid as long as the SelfAssignment keeps newValue.
    auto* target = lhs.get();
    // The right side is one finished operand: `a -= 3 - 1` subtracts 2 from a.
    auto newValue = makeBinaryOperator (op, std::move (lhs), std::move (rhs));
    return std::make_unique<SelfAssignment> (location, target, std::move (newValue));
}

// The five logical and bitwise operators share one level and group from the left, so `a || b && c`
// is built as `(a || b) && c`. Comparisons bind tighter: `a & b == c` is `a & (b == c)`.
RootObject::Expression::Ptr Parser::readLogicalChain()
{
    // Starts without a level of its own; one is entered per operator. Each operator puts the tree
    // so far under a new node, so a long chain is as deep as nested brackets and has to count in
    // the same way.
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

// Equality and order comparisons share one level, from left to right: `a < b == c` is `(a < b) ==
// c`. The operands are complete sums and shifts.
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

// Reads sums first and then shifts, so the left side of a shift is the whole sum before it: `1 + 1
// << 3` is `2 << 3`, which is 16.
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
        // The result becomes the left operand of the next turn, so `10 - 4 - 3` is `(10 - 4) - 3`,
        // which is 3.
        a = makeBinaryOperator (op, std::move (a), std::move (b));
    }

    while (currentType == T::leftShift || currentType == T::rightShift || currentType == T::rightShiftUnsigned)
    {
        const auto op = currentType;
        guard.enter();
        skip();
        // The right side is read as a complete expression, not as one operand: `1 << 2 + 1` shifts
        // by 3 and gives 8.
        auto b = readExpression();
        a = makeBinaryOperator (op, std::move (a), std::move (b));
    }

    return a;
}

// Binds tighter than the sums that call it and groups from the left: `8 / 4 * 2` is `(8 / 4) * 2`,
// which is 4.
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

// The prefixes have no node classes of their own here: they are rewritten as operators,
// assignments or calls that exist already. Prefixes may be stacked, since most of them read their
// operand through this method again.
RootObject::Expression::Ptr Parser::readUnary()
{
    // Only a prefix adds a level.
    NestingGuard guard (*this, 0);

    if (currentType == T::minus || currentType == T::logicalNot || currentType == T::plusplus
         || currentType == T::minusminus || currentType == T::typeof_)
        guard.enter();

    if (accept (T::minus))
    {
        // There are no negative literals: `-5` becomes `0 - 5`. The operand is a single unary
        // expression, so `-2 * 3` is `(0 - 2) * 3`.
        auto zero = std::make_unique<LiteralValue> (location, (juce::int64) 0);
        auto operand = readUnary();
        return std::make_unique<SubtractionOp> (location, std::move (zero), std::move (operand));
    }

    if (accept (T::logicalNot))
    {
        // `!x` is built as `0 == x`, so it is true where x compares equal to 0. This fits the
        // literal `false`, which readPrimary stores as 0.
        auto zero = std::make_unique<LiteralValue> (location, (juce::int64) 0);
        auto operand = readUnary();
        return std::make_unique<EqualsOp> (location, std::move (zero), std::move (operand));
    }

    if (currentType == T::plusplus || currentType == T::minusminus)
    {
        const auto isDecrement = currentType == T::minusminus;
        skip();
        // The operand comes from readPrimary, so another prefix can't follow: `++-x` ends in the
        // error at the end of that method.
        return readIncrement (isDecrement, readPrimary(), false);
    }

    if (accept (T::typeof_))
    {
        static const juce::Identifier typeofId ("typeof");

        // `typeof x` becomes a call of a function named typeof with x as its one argument.
        auto function = std::make_unique<UnqualifiedName> (location, typeofId);
        function->isDefinition = true;

        auto call = std::make_unique<FunctionCall> (location, std::move (function));
        // Only one unary expression is taken, so `typeof a + b` is `typeof (a) + b`.
        call->arguments.push_back (readUnary());
        return call;
    }

    return readPrimary();
}

// Builds both forms as an addition or subtraction of 1. `x++` becomes a PostAssignment and `++x` a
// SelfAssignment, each with x + 1 as the new value.
RootObject::Expression::Ptr Parser::readIncrement (bool isDecrement, Expression::Ptr target, bool isPost)
{
    // As in readCompoundAssignment, the pointer is taken before the move, and newValue owns the
    // node it points to.
    auto* t = target.get();
    auto one = std::make_unique<LiteralValue> (location, (juce::int64) 1);
    auto newValue = makeBinaryOperator (isDecrement ? T::minus : T::plus, std::move (target), std::move (one));

    if (isPost)
        return std::make_unique<PostAssignment> (location, t, std::move (newValue));

    return std::make_unique<SelfAssignment> (location, t, std::move (newValue));
}

// Appends to the caller's list, one expression per argument. A comma before the closing
// parenthesis is accepted, so `f(1,)` has one argument.
void Parser::readCallArguments (std::vector<Expression::Ptr>& arguments)
{
    expect (T::openParen);

    while (currentType != T::closeParen)
    {
        // If the text ends inside the list, the error raised for the missing expression ends the
        // loop.
        arguments.push_back (readExpression());

        if (currentType != T::closeParen)
            expect (T::comma);
    }

    expect (T::closeParen);
}

// Reads one operand with what follows it. A given prefixNamespace means that the token is a name
// to be looked up there, so it goes to resolveName whatever its type.
RootObject::Expression::Ptr Parser::readPrimary (JavascriptNamespace* prefixNamespace)
{
    NestingGuard guard (*this);
    // Kept from the first token, because location moves on while the inner parts are read.
    auto loc = location;

    if (currentType == T::identifier || prefixNamespace != nullptr)
        return resolveName (prefixNamespace);

    if (accept (T::openParen))
    {
        auto first = readExpression();

        // One expression in parentheses needs no node of its own: its grouping is already in the
        // shape of the tree. Only a comma, as in `(a, b)`, makes a list.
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

    // The truth values are the integers 1 and 0. `null` is a literal with an empty value, while
    // `undefined` is the plain Expression node that missing initialisers use as well.
    if (accept (T::true_))      return readPostfix (std::make_unique<LiteralValue> (loc, 1));
    if (accept (T::false_))     return readPostfix (std::make_unique<LiteralValue> (loc, 0));
    if (accept (T::null))       return readPostfix (std::make_unique<LiteralValue> (loc, juce::var()));
    if (accept (T::undefined))  return readPostfix (std::make_unique<Expression> (loc));

    if (currentType == T::literal)
    {
        // Copied first, since skip reads the next token and replaces currentValue.
        auto v = currentValue;
        skip();
        return readPostfix (std::make_unique<LiteralValue> (loc, v));
    }

    // Where an operand is expected, an opening brace can only begin an object; blocks are read by
    // readBlock.
    if (accept (T::openBrace))
    {
        auto o = std::make_unique<ObjectDeclaration> (loc);

        while (currentType != T::closeBrace)
        {
            // Text and identifier are both taken before the key is consumed. A name or a quoted
            // text may be a key; a number fails in the expect below.
            const auto keyText = currentValue.toString();
            const auto keyName = currentType == T::identifier ? currentIdentifier : juce::Identifier();

            if (currentType == T::literal && currentValue.isString())
                skip();
            else
                expect (T::identifier);

            // A quoted key can be empty, and an Identifier can't be made from an empty text.
            if (keyText.isEmpty())
                location.raiseError ("An empty text cannot name a property");

            expect (T::colon);
            // A plain name reuses the identifier already made; only a quoted key needs a new one.
            // Names and initialisers are added in pairs, so equal indices belong together.
            o->names.push_back (keyName.isValid() ? keyName : juce::Identifier (keyText));
            o->initialisers.push_back (readExpression());

            // Leaving here or by the loop's own test lets the last entry have a comma after it or
            // not: `{ a: 1, }` has one property.
            if (currentType == T::closeBrace)
                break;

            expect (T::comma);
        }

        expect (T::closeBrace);
        return readPostfix (std::move (o));
    }

    // Works like the object literal: `[1, 2, ]` has two values. A gap such as `[1, , 2]` fails, as
    // an expression is expected at the second comma.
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
        // Filled in by readFunctionLiteral. It stays null for a function without a name, the only
        // form allowed inside an expression.
        juce::Identifier name;
        auto f = readFunctionLiteral (name);

        if (! name.isNull())
            loc.raiseError ("Inline functions definitions cannot have a name");

        // A function with a capture list refreshes the captured values on every evaluation.
        if (auto* literal = dynamic_cast<LiteralValue*> (f.get()))
            if (auto* fo = dynamic_cast<FunctionObject*> (literal->value.getObject()); fo != nullptr && ! fo->captureList.empty())
                return std::make_unique<AnonymousFunctionWithCapture> (loc, literal->value);

        // Without a capture list the literal itself is enough, and each evaluation gives the same
        // function object. The result does not pass through readPostfix.
        return f;
    }

    if (currentType == T::new_)
        location.raiseError ("new is not supported anymore");

    // Handled as a word of the language and not as a call, so exactly one expression is accepted
    // between the parentheses.
    if (accept (T::isDefined))
    {
        expect (T::openParen);
        auto e = readExpression();
        expect (T::closeParen);
        return std::make_unique<IsDefinedTest> (loc, std::move (e));
    }

    // raiseError does not return, so no value is needed after it. The end of the text arrives here
    // too, which stops the loops that wait for a closing bracket.
    location.raiseError ("Found " + describeToken (currentType) + " when expecting an expression");
}

// Wraps e in one node for each suffix, from left to right: `a.b(1)[2]` becomes a subscript of a
// call of the member b of a.
RootObject::Expression::Ptr Parser::readPostfix (Expression::Ptr e)
{
    NestingGuard guard (*this, 0);

    for (;;)
    {
        if (accept (T::dot))
        {
            // Each suffix makes the tree one node deeper, so it counts as a level although this
            // loop does not recurse.
            guard.enter();
            const auto member = readIdentifier();
            e = std::make_unique<DotOperator> (location, std::move (e), member);
        }
        else if (currentType == T::openParen)
        {
            // The parenthesis is only looked at, not consumed, because readCallArguments expects
            // it itself.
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
            // An increment ends the chain: in `x++` the result is a value, so no member, call or
            // subscript is read after it.
            return readIncrement (isDecrement, std::move (e), true);
        }
        else
        {
            return e;
        }
    }
}

} // namespace kobu
