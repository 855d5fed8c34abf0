// Function literals and arrow functions: their signature, capture list and body.

#include "scripting/engine/Parser.h"

#include "scripting/engine/Assignment.h"
#include "scripting/engine/BlockStatement.h"
#include "scripting/engine/ExpressionList.h"
#include "scripting/engine/FunctionLiteral.h"
#include "scripting/engine/FunctionObject.h"
#include "scripting/engine/KobuSpecialData.h"
#include "scripting/engine/LiteralValue.h"
#include "scripting/engine/ReturnStatement.h"
#include "scripting/engine/UnqualifiedName.h"

namespace kobu
{

using RootObject = KobuJavascriptEngine::RootObject;
using Parser = RootObject::Parser;
namespace T = ScriptTokens;

// Turns function literals and arrow functions into a FunctionObject, which the resulting
// expression wraps in a FunctionLiteral. readFunctionLiteral() hands the object to
// readFunctionSignatureAndBody() for the capture list, parameters and body, while
// readArrowFunction() gets its parameters as an expression already read and reads just the body.
// While a body is read, currentFunction points to the new object so that resolveName() can consult
// its capture list, and the inline function around it moves to enclosingInlineFunction. All three
// members have to be back at their old values afterwards, also when reading the body throws.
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

    // Inside a function body directly in an inline function, that inline function is the
    // enclosing one: its parameters and locals are reachable only through the capture list.
    // One function deeper no inline function encloses the body.
    const juce::ScopedValueSetter<InlineFunction::Object*> enclosing (enclosingInlineFunction, currentInlineFunction);
    // This has to follow the setter above, which reads currentInlineFunction before it is cleared
    // here. Both setters put the old values back when the scope ends, by return or by exception.
    const juce::ScopedValueSetter<InlineFunction::Object*> noInline (currentInlineFunction, nullptr);

    // Unlike the two members above, this one is restored by hand, on the normal path and in the
    // catch block. Without the second, an error in the body would leave currentFunction pointing
    // to an object that this call has given up.
    auto* previousFunction = std::exchange (currentFunction, f.get());
    const auto restore = [this, previousFunction] { currentFunction = previousFunction; };

    try
    {
        // An opening brace here starts a block of statements, never an object literal.
        if (accept (T::openBrace))
        {
            f->body = readBlock();
            expect (T::closeBrace);
        }
        else
        {
            // A body without braces becomes a block with a single return statement, so `x => x +
            // 1` runs like `x => { return x + 1; }`.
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

    // The caller gets an assignment that defines `unusedArrow` with the function as its value, not
    // the bare literal.
    return std::make_unique<Assignment> (location, std::move (target), std::make_unique<FunctionLiteral> (location, *f));
}

RootObject::Expression::Ptr Parser::readFunctionLiteral (juce::Identifier& name)
{
    auto loc = location;
    // Taken before the name is read, so that the source text kept below includes the name.
    const auto* start = location.position.getAddress();

    FunctionObject::Ptr f (new FunctionObject());
    f->setDefiningScript (rootNamespace);

    if (currentType == T::identifier)
        name = readIdentifier();

    f->locationFile = getLocationName();
    // The name has been read by now, so this offset lies at the signature, while `loc` keeps the
    // start of the literal.
    f->locationOffset = location.getByteOffset();

    readFunctionSignatureAndBody (*f);

    const auto* end = location.position.getAddress();

    // The end is where the token after the body begins, so the white space before that token is
    // trimmed. The text is copied into a String of its own.
    if (end > start)
        f->functionCode = juce::String (juce::CharPointer_UTF8 (start), juce::CharPointer_UTF8 (end)).trimEnd();

    f->name = name.toString();
    juce::StringArray parameterNames;

    for (auto& p : f->parameters)
        parameterNames.add (p.toString());

    // A function `add` with the parameters a and b shows as `add(a, b)`, one without a name as
    // `(a, b)`.
    f->displayName = f->name + "(" + parameterNames.joinIntoString (", ") + ")";
    // Taking the comment also empties lastComment, so the next function does not get the same one.
    f->comment = std::exchange (lastComment, {});

    return std::make_unique<FunctionLiteral> (loc, *f);
}

void Parser::readFunctionSignatureAndBody (FunctionObject& f, bool skipName)
{
    if (skipName && currentType == T::identifier)
        skip();

    if (accept (T::openBracket))
    {
        while (currentType != T::closeBracket)
        {
            // Captures are read before currentFunction and currentInlineFunction change, so they
            // resolve in the surrounding code, where a parameter or local of an inline function
            // can still be reached.
            auto captured = readExpression();

            // resolveName() finds a capture by comparing variable names, so an expression without
            // one could never be matched in the body.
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
        // The loop tests for the closing bracket again after each comma, so an empty list and a
        // trailing comma as in `(a, b, )` are both accepted. The capture list works the same way.
        f.parameters.add (readIdentifier());

        if (currentType != T::closeParen)
            expect (T::comma);
    }

    expect (T::closeParen);

    // Inside a function body directly in an inline function, that inline function is the
    // enclosing one: its parameters and locals are reachable only through the capture list.
    // One function deeper no inline function encloses the body.
    const juce::ScopedValueSetter<InlineFunction::Object*> enclosing (enclosingInlineFunction, currentInlineFunction);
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

} // namespace kobu
