// The scoped statements that open a block: `.lock(kind)`, `.set(target, value)` and the rest,
// read by the parser (see Parser::readScopedStatement).

#include "scripting/engine/Parser.h"

#include "update/threading/LockHelpers.h"
#include "scripting/engine/Error.h"
#include "scripting/engine/Scope.h"
#include "scripting/engine/ScopedBypasser.h"
#include "scripting/engine/ScopedCall.h"
#include "scripting/engine/ScopedDebugStatements.h"
#include "scripting/engine/ScopedLocker.h"
#include "scripting/engine/ScopedSetter.h"
#include "scripting/engine/ScopedSuspender.h"

namespace kobu
{

using RootObject = KobuJavascriptEngine::RootObject;
using Parser = RootObject::Parser;
namespace T = ScriptTokens;

// Reads one scoped statement, from its dot to the end of its arguments, and builds the matching
// ScopedBlockStatement. The form is a dot, an optional `if (condition):`, a keyword and the
// arguments in parentheses, which small local readers take in the shape that the keyword needs.
// readBlock() calls it while a block has no ordinary statement yet, and keeps the result unless it
// is for debugging only. The kind of a lock is the one argument evaluated while parsing, by
// evaluateLockKind(); the other expressions are handed on unevaluated or dropped.
std::unique_ptr<RootObject::ScopedBlockStatement> Parser::readScopedStatement()
{
    static const juce::Identifier set ("set"), defer ("defer"), bypass ("bypass"), trace ("trace"),
                                  profile ("profile"), call ("call"), count ("count"), dump ("dump"),
                                  noop ("noop"), sample ("sample"), print ("print"), lock ("lock"),
                                  before ("before"), after ("after");

    // Taken at the dot, so the statement and the errors about its keyword point to its start and
    // not to the token reached later.
    const auto statementLocation = location;
    expect (T::dot);

    Expression::Ptr condition;

    // The condition stands before the keyword, as in `.if (x): set(a, 1)`, so it is kept aside
    // until the statement object exists.
    if (accept (T::if_))
    {
        expect (T::openParen);
        condition = readExpression();
        expect (T::closeParen);
        expect (T::colon);
    }

    const auto keyword = readIdentifier();

    const auto readString = [this]
    {
        expect (T::openParen);
        // The value is copied before expect() moves on to the next token. If the token is not a
        // literal, expect() raises the error and the copy is dropped.
        const auto text = currentValue.toString();
        expect (T::literal);
        expect (T::closeParen);
        return text;
    };

    const auto readOne = [this]
    {
        expect (T::openParen);
        auto e = readExpression();
        expect (T::closeParen);
        return e;
    };

    const auto readTwo = [this]
    {
        expect (T::openParen);
        std::pair<Expression::Ptr, Expression::Ptr> e;
        // Two separate statements fix the order of reading; as arguments of one call, the two
        // reads could happen in either order.
        e.first = readExpression();
        expect (T::comma);
        e.second = readExpression();
        expect (T::closeParen);
        return e;
    };

    // The expressions up to ")" (or the end of the text), each followed by an optional ",";
    // the closing token is skipped.
    const auto readList = [this]
    {
        std::vector<Expression::Ptr> list;

        // The caller has already consumed the opening bracket. Testing for the end of the text
        // keeps an unclosed list from looping on.
        while (currentType != T::closeParen && currentType != T::eof)
        {
            list.push_back (readExpression());
            accept (T::comma);
        }

        skip();
        return list;
    };

    std::unique_ptr<ScopedBlockStatement> statement;

    if (keyword == set)
    {
        auto e = readTwo();
        statement = std::make_unique<ScopedSetter> (statementLocation, std::move (e.first), std::move (e.second));
    }
    else if (keyword == defer)
    {
        statement = ScopedSuspender::create (statementLocation, readString());

        // The keyword was known but its string gave no statement. This has to stop here, because
        // the condition is stored through the pointer below.
        if (statement == nullptr)
            statementLocation.raiseError ("unknown scope statement type " + keyword.toString());
    }
    else if (keyword == bypass)
    {
        auto e = readTwo();
        statement = std::make_unique<ScopedBypasser> (statementLocation, std::move (e.first), std::move (e.second));
    }
    else if (keyword == trace)
    {
        // The offset is capped, so the jump text has at most seven digits after the `@`: 120 stays
        // 120, and 12000000 becomes 9999999.
        const auto offset = juce::jmin (statementLocation.getByteOffset(), 9999999);
        const auto jump = "goto " + statementLocation.externalFile + "@" + juce::String (offset);
        statement = std::make_unique<ScopedTracer> (statementLocation, readString(), jump);
    }
    else if (keyword == profile)
    {
        // The string has to be there for the syntax, but its text is not used.
        readString();
        statement = std::make_unique<ScopedProfiler> (statementLocation);
    }
    else if (keyword == call)
    {
        expect (T::openParen);
        auto callee = readExpression();
        std::vector<Expression::Ptr> arguments;

        // Either branch consumes the closing bracket once. For `.call(f, 1, 2)` readList() takes
        // 1, 2 and the bracket; for `.call(f)` just the bracket is left.
        if (accept (T::comma))
            arguments = readList();
        else
            expect (T::closeParen);

        statement = std::make_unique<ScopedCall> (statementLocation, std::move (callee), std::move (arguments));
    }
    else if (keyword == count)
    {
        statement = std::make_unique<ScopedCounter> (statementLocation, readString());
    }
    else if (keyword == dump)
    {
        expect (T::openParen);
        auto expressions = readList();

        // readList() accepts an empty list, so the demand for at least one expression is made
        // here.
        if (expressions.empty())
            location.raiseError ("expected expressions");

        statement = std::make_unique<ScopedDumper> (statementLocation, std::move (expressions));
    }
    else if (keyword == noop)
    {
        expect (T::openParen);
        // The arguments must still parse, but their expressions are dropped at once and never run.
        readList();
        accept (T::closeParen);
        statement = std::make_unique<ScopedNoop> (statementLocation);
    }
    else if (keyword == sample)
    {
        statement = std::make_unique<ScopedSampling> (statementLocation, readOne());
    }
    else if (keyword == print)
    {
        statement = std::make_unique<ScopedPrinter> (statementLocation, readString());
    }
    else if (keyword == lock)
    {
        expect (T::openParen);
        // The temporary expression lives until the end of this full statement, so the reference
        // passed on stays valid during the call.
        const auto kind = evaluateLockKind (*readExpression());
        expect (T::closeParen);
        statement = std::make_unique<ScopedLocker> (statementLocation, kind);
    }
    else if (keyword == before || keyword == after)
    {
        auto e = readTwo();

        if (keyword == before)
            statement = std::make_unique<ScopedBefore> (statementLocation, std::move (e.first), std::move (e.second));
        else
            statement = std::make_unique<ScopedAfter> (statementLocation, std::move (e.first), std::move (e.second));
    }
    else
    {
        statementLocation.raiseError ("unknown scope statement type " + keyword.toString());
    }

    // Every branch has either set the statement or raised an error, so the pointer is not null
    // here. Without an `if` the condition stored is null.
    statement->condition = std::move (condition);
    return statement;
}

// Evaluates the kind expression once, at parse time, and returns it as an integer from 0 up to but
// not including LockHelpers::numLockTypes. Any other value raises an error at the expression
// itself.
int Parser::evaluateLockKind (const Expression& kindExpression)
{
    // The kind is fixed now, so it has to be a constant (an API constant or a number): it is
    // evaluated where no script variable exists, and a name reads as undefined (kind 0).
    const RootObject::Ptr emptyRoot (new RootObject());
    // The empty object serves as both root and scope, and there is no parent scope, so no name of
    // the script being parsed can be found from here.
    const Scope scope (nullptr, emptyRoot.get(), emptyRoot.get());
    juce::var value;

    try
    {
        value = kindExpression.evaluate (scope);
    }
    catch (const juce::String& message)
    {
        // An evaluation error arrives as a plain String without a position, so it is raised again
        // at the kind expression.
        kindExpression.location.raiseError (message);
    }

    // Compared as a double, so that no value (a huge one, or not a number) is converted to an
    // integer outside its range.
    const auto number = (double) value;

    // The test is written as a negated range because each comparison with a NaN is false: `number
    // < 0 || number >= limit` would let a NaN through to the cast.
    if (! (number >= 0.0 && number < (double) LockHelpers::numLockTypes))
        kindExpression.location.raiseError ("unknown lock kind " + value.toString());

    // The cast drops a fraction, so 0.5 gives kind 0, but -0.5 has already been refused above and
    // does not become 0.
    return (int) number;
}

} // namespace kobu
