// The statements: blocks, expression statements, var, if, loops, return, switch and
// function definitions.

#include "scripting/engine/Parser.h"

#include "scripting/engine/Assignment.h"
#include "scripting/engine/BlockStatement.h"
#include "scripting/engine/BreakStatement.h"
#include "scripting/engine/ContinueStatement.h"
#include "scripting/engine/IfStatement.h"
#include "scripting/engine/InlineFunctionObject.h"
#include "scripting/engine/KobuSpecialData.h"
#include "scripting/engine/LiteralValue.h"
#include "scripting/engine/LocalVarStatement.h"
#include "scripting/engine/LoopStatement.h"
#include "scripting/engine/ReturnStatement.h"
#include "scripting/engine/SwitchStatement.h"
#include "scripting/engine/UnqualifiedName.h"
#include "scripting/engine/VarStatement.h"

#include <algorithm>

namespace kobu
{

using RootObject = KobuJavascriptEngine::RootObject;
using Parser = RootObject::Parser;
namespace T = ScriptTokens;

//==============================================================================
std::unique_ptr<RootObject::BlockStatement> Parser::readBlock()
{
    auto block = std::make_unique<BlockStatement> (location);

    // Empty statements do not count: the ";" after a scoped statement is one.
    bool hasOrdinaryStatement = false;

    // The loop stops at the closing brace or the end of the text and consumes neither. Each caller
    // then expects the token that it needs, and that is how a missing brace is noticed.
    while (currentType != T::closeBrace && currentType != T::eof)
    {
        if (currentType == T::dot)
        {
            if (hasOrdinaryStatement)
                location.raiseError ("Scoped block statements must be added at the scope start.");

            auto scoped = readScopedStatement();

            // A debug statement is parsed in full, so its syntax errors are reported, and then
            // dropped, so it has no effect when the block runs.
            if (! scoped->isDebugOnly())
                block->scopedStatements.push_back (std::move (scoped));

            continue;
        }

        auto s = readStatement();
        const Statement& read = *s;
        // typeid looks at the dynamic type, so just a plain Statement is left out. readStatement()
        // makes one for `;`, and readInclude() returns one when it read nothing, so `.lock(0);
        // .set(a, 1);` is accepted while `x = 1; .lock(0);` is not. The test must come before the
        // move below, which empties the pointer.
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

// Passes the statement through once its end is confirmed. The semicolon may be missing only at the
// end of the text: `a = 1` can close a script, but `{ a = 1 }` raises an error because a brace
// follows.
RootObject::Statement::Ptr Parser::expectEndOfStatement (Statement::Ptr s)
{
    if (currentType != T::eof)
        expect (T::semicolon);

    return s;
}

// Picks the reader by the first token. Where accept() is used the keyword is already consumed, so
// the reader called starts at the token after it. The order of the tests matters little, as each
// looks for a different token, but the error at the end must stay last.
RootObject::Statement::Ptr Parser::readStatement()
{
    // The guard lives as long as this call, including the nested calls for blocks, branches and
    // loop bodies, and ends on every return and on an exception.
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
    // Tested without being consumed, because readInclude() expects the `include` token itself.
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
        // Noted before skip(), which replaces currentType with the next token.
        const auto isDecrement = currentType == T::minusminus;
        skip();
        return readIncrement (isDecrement, readPrimary(), false);
    }

    if (currentType == T::openParen || currentType == T::openBracket)
        return expectEndOfStatement (readPrimary());

    if (currentType == T::minus || currentType == T::identifier || currentType == T::literal)
        return expectEndOfStatement (readExpression());

    // raiseError() leaves by exception, so nothing has to be returned here.
    location.raiseError ("Found " + describeToken (currentType) + " when expecting a statement");
}

RootObject::Statement::Ptr Parser::readVar()
{
    // A function nested in an inline function may use `var`, since currentInlineFunction is null
    // while such a body is read.
    if (currentInlineFunction != nullptr)
        location.raiseError ("Can't declare var statement in inline function");

    const auto name = readIdentifier();
    // The conflict is checked before the initialiser is read, so a clash is reported ahead of
    // errors in the value.
    checkStorageConflict (StorageKind::variable, name);

    auto loc = location;
    Expression::Ptr initialiser;

    if (accept (T::assign))
        initialiser = readExpression();
    else
        initialiser = std::make_unique<Expression> (location);

    auto s = std::make_unique<VarStatement> (loc, name, std::move (initialiser));

    // The rest of a comma list is read by recursion. `var a = 1, b = 2;` gives a block holding the
    // statement for a and then the one for b; a third name nests another block inside. The
    // innermost call consumes the single semicolon, so this branch must not expect one.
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
    // The inner readStatement() tests for `else` first, so in nested ifs an `else` belongs to the
    // nearest one. Without an `else` the branch is an empty statement and not null.
    s->falseBranch = accept (T::else_) ? readStatement() : std::make_unique<Statement> (location);
    return s;
}

RootObject::Statement::Ptr Parser::readWhile (bool isDoLoop)
{
    auto s = std::make_unique<LoopStatement> (location, isDoLoop);
    // LoopStatement also serves `for`, so the parts that `while` does not have are filled with
    // empty statements.
    s->initialiser = std::make_unique<Statement> (location);
    s->iterator = std::make_unique<Statement> (location);

    if (isDoLoop)
    {
        // The body of a `do` loop needs braces, while that of `while` can be any statement. A
        // semicolon after the closing condition is not consumed here and is read as an empty
        // statement.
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

    // The first expression is read before it is known which kind of loop this is; the token after
    // it decides that below.
    auto initialiser = readExpression();

    if (auto* a = dynamic_cast<Assignment*> (initialiser.get()))
    {
        if (auto* name = dynamic_cast<UnqualifiedName*> (a->target.get()))
        {
            // This happens with or without `var`: a plain `for (i = 0; ...)` defines its variable
            // too.
            name->isDefinition = true;

            // Inside a function the loop variable is a variable of the function, inside an
            // inline function one of its locals.
            if (currentFunction != nullptr)
            {
                // `a` and `name` point into the old initialiser. The new statement is fully built
                // from them before the assignment destroys that tree, so neither may be used
                // afterwards.
                initialiser = std::make_unique<VarStatement> (a->location, name->name, std::move (a->newValue));
            }
            else if (currentInlineFunction != nullptr)
            {
                // The local has to be registered before the condition and body are read, because
                // resolveName() looks the name up in the inline function's locals.
                currentInlineFunction->addLocalName (name->name);
                initialiser = std::make_unique<LocalVarStatement> (a->location, currentInlineFunction, name->name, std::move (a->newValue));
            }
        }
    }

    // After `var` the head is always read as three parts. Without it, a closing bracket right
    // after the first expression makes this a loop over the elements of something.
    if (hadVar || currentType != T::closeParen)
    {
        s->initialiser = std::move (initialiser);

        if (currentType != T::eof)
            expect (T::semicolon);

        if (currentType == T::semicolon)
        {
            // A missing condition counts as true, so `for (var i = 0; ; ++i)` runs until something
            // in its body leaves it.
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
            // A missing last part becomes an empty statement, which leaves the iterator set in
            // either case.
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

    // An entry without a loop is a name still waiting for its owner. Entries of outer loops were
    // claimed before their bodies were read, so they are not taken here.
    auto claimed = std::find_if (pendingIteratorNames.begin(), pendingIteratorNames.end(),
                                 [] (const auto& entry) { return entry.first == nullptr; });

    const auto hasEntry = claimed != pendingIteratorNames.end();

    // Must happen before the body is read: resolveName() turns a name into an iterator of this
    // loop only when its entry carries a loop.
    if (hasEntry)
        claimed->first = s.get();

    expect (T::closeParen);
    s->body = readStatement();

    // The entry is searched for again, since loops inside the body may have changed the list and
    // made the earlier iterator invalid. Once it is erased, the name no longer means this loop's
    // iterator in the code that follows.
    if (hasEntry)
        pendingIteratorNames.erase (std::find_if (pendingIteratorNames.begin(), pendingIteratorNames.end(),
                                                  [&s] (const auto& entry) { return entry.first == s.get(); }));

    return s;
}

RootObject::Statement::Ptr Parser::readReturn()
{
    auto loc = location;

    // A return without a value is recognised by its semicolon alone; with any other token next, an
    // expression is read. After a value the semicolon is optional, so `{ return x }` is accepted.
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

    // Labels whose own body is empty wait here for the next body. In `case 1: case 2: x();` the
    // first case has no body, so 1 is put aside; the second starts with 2 and then receives 1,
    // which gives one case with the conditions 2 and 1.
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
            // Read as a real block, so scoped statements may stand at its start. After the closing
            // brace only another label or the end of the switch can follow, so a `break` belongs
            // inside the braces.
            c->body = readBlock();
            expect (T::closeBrace);
        }
        else if (currentType != T::closeBrace && currentType != T::case_ && currentType != T::default_)
        {
            c->body = std::make_unique<BlockStatement> (location);

            while (currentType != T::case_ && currentType != T::default_ && currentType != T::closeBrace)
            {
                // At the end of the text this expect() is certain to fail, which reports the
                // missing brace instead of asking readStatement() for a statement that is not
                // there.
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

        // Labels put aside go to whichever body comes next, that of `default` included.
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
    // A name that belongs to a known callback is handled as that callback's definition and not as
    // a variable. The name is only looked at, so it is still the current token in both paths.
    if (rootNamespace != nullptr && currentType == T::identifier)
        if (auto* callback = rootNamespace->findCallback (currentIdentifier))
            return readCallbackDefinition (*callback);

    auto loc = location;
    juce::Identifier name;
    auto function = readFunctionLiteral (name);

    // The name is optional in readFunctionLiteral(), which other expressions may use without one,
    // so it is demanded here, after the whole function has been read. The error points to the
    // saved start.
    if (name.isNull())
        loc.raiseError ("Functions defined at statement-level must have a name");

    auto target = std::make_unique<UnqualifiedName> (loc, name);
    target->isDefinition = true;
    // The statement becomes an assignment that defines the name, so the function gets its value
    // when this statement runs.
    return std::make_unique<Assignment> (loc, std::move (target), std::move (function));
}

} // namespace kobu
