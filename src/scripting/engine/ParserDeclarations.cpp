// The declarations: const, reg, global and local variables, inline functions, namespaces and
// callback definitions.

#include "scripting/engine/Parser.h"

#include "scripting/engine/BlockStatement.h"
#include "scripting/engine/CallbackLocalStatement.h"
#include "scripting/engine/ConstVarStatement.h"
#include "scripting/engine/GlobalVarStatement.h"
#include "scripting/engine/InlineFunctionObject.h"
#include "scripting/engine/KobuSpecialData.h"
#include "scripting/engine/LocalVarStatement.h"
#include "scripting/engine/RegisterVarStatement.h"

namespace kobu
{

using RootObject = KobuJavascriptEngine::RootObject;
using Parser = RootObject::Parser;
namespace T = ScriptTokens;

//==============================================================================
void Parser::checkStorageConflict (StorageKind declared, const juce::Identifier& name)
{
    if (rootNamespace == nullptr || name.isNull())
        return;

    // The order of the lookups decides which kind is reported when several stores hold the name:
    // constants, then registers, globals and the properties of the root object.
    auto existing = StorageKind::undeclared;

    if (rootNamespace->constObjects.contains (name))
        existing = StorageKind::constVariable;
    else if (rootNamespace->registers.getRegisterIndex (name) >= 0)
        existing = StorageKind::registerVariable;
    else if (rootNamespace->globals != nullptr && rootNamespace->globals->hasProperty (name))
        existing = StorageKind::globalVariable;
    else if (root != nullptr && root->hasProperty (name))
        existing = StorageKind::variable;

    // The pre-pass has already entered constants and registers, so a declaration normally finds
    // itself here and must pass. For the same reason `reg x; const var x;` fails at the first of
    // the two: x is already among the constants when the register is read.
    if (existing == StorageKind::undeclared || existing == declared)
        return;

    const char* kindText = existing == StorageKind::variable         ? "variable"
                         : existing == StorageKind::registerVariable ? "register variable"
                         : existing == StorageKind::constVariable    ? "const variable"
                                                                     : "global variable";

    location.raiseError ("Identifier " + name.toString() + " is already defined as " + kindText);
}

// Ends a declaration that may continue after a comma. The caller gets one statement either way:
// the first declaration itself, or a block holding it and the rest.
RootObject::Statement::Ptr Parser::readCommaRest (Statement::Ptr first)
{
    if (accept (T::comma))
    {
        auto block = std::make_unique<BlockStatement> (location);
        block->statements.push_back (std::move (first));
        // readVar takes over the whole remainder, including its end, so no semicolon is expected
        // in this branch.
        block->statements.push_back (readVar());
        return block;
    }

    expect (T::semicolon);
    return first;
}

// Reads a constant after the word `const`. Unlike the other declarations it does not ask for a
// semicolon, which is left to the caller.
RootObject::Statement::Ptr Parser::readConst()
{
    accept (T::var);

    // Constants belong to a namespace and not to a call, so every kind of function body is ruled
    // out.
    if (currentFunction != nullptr || currentInlineFunction != nullptr || enclosingInlineFunction != nullptr)
        location.raiseError ("Can't declare const var statement inside function body");

    if (currentNamespace == nullptr)
        location.raiseError ("Constants need a script root");

    // Copied before the name is consumed, so that the statement refers to the name and not to the
    // end of its initialiser.
    auto loc = location;
    const auto name = readIdentifier();
    checkStorageConflict (StorageKind::constVariable, name);

    // Without `=` the value is a plain Expression, the same node that readPrimary returns for
    // `undefined`.
    auto initialiser = accept (T::assign) ? readExpression() : std::make_unique<Expression> (location);

    // Set after the initialiser was read: until then the entry still has the "undeclared" of the
    // pre-pass.
    currentNamespace->constObjects.set (name, "uninitialised");

    if (lastComment.isNotEmpty())
        currentNamespace->comments.set (name, std::exchange (lastComment, {}));

    // The namespace is fixed at parse time, so the value goes to the namespace the declaration
    // stands in, whichever code runs later.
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

// The slot was reserved by preparseRegister; this adds the statement that gives the register its
// value.
RootObject::Statement::Ptr Parser::readRegisterVar()
{
    if (currentNamespace == nullptr)
        location.raiseError ("Registers need a script root");

    // An optional word after a colon, as in `reg:int x`, is read and dropped, as in the pre-pass.
    if (accept (T::colon))
        readIdentifier();

    auto loc = location;
    const auto name = readIdentifier();
    checkStorageConflict (StorageKind::registerVariable, name);

    auto initialiser = accept (T::assign) ? readExpression() : std::make_unique<Expression> (location);
    // The registers are those of the current namespace, so a register inside a namespace block
    // does not use a slot of the root.
    return readCommaRest (std::make_unique<RegisterVarStatement> (loc, &currentNamespace->registers, name, std::move (initialiser)));
}

// Globals are kept with the root namespace, even when declared inside another one. A global that
// already exists keeps its value until the statement runs.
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

// A local belongs to the inline function being read or, failing that, to the callback being read.
// Anywhere else it is an error.
RootObject::Statement::Ptr Parser::readLocalVar()
{
    auto loc = location;

    if (currentInlineFunction != nullptr)
    {
        const auto name = readIdentifier();
        // The name is added before the initialiser and the rest of the body are read, so both can
        // find it as a local.
        currentInlineFunction->addLocalName (name);

        auto initialiser = accept (T::assign) ? readExpression() : std::make_unique<Expression> (location);
        return readCommaRest (std::make_unique<LocalVarStatement> (loc, currentInlineFunction, name, std::move (initialiser)));
    }

    // currentCallbackName is set by readCallbackDefinition only while it reads the body.
    auto* callback = (rootNamespace != nullptr && ! currentCallbackName.isNull()) ? rootNamespace->findCallback (currentCallbackName)
                                                                                   : nullptr;

    if (callback == nullptr)
        location.raiseError ("Cannot define local variables outside of inline functions or callbacks.");

    const auto name = readIdentifier();
    // Creates the local at parse time, with an empty value; the statement returned below sets the
    // real one.
    callback->localProperties.set (name, juce::var());

    auto initialiser = accept (T::assign) ? readExpression() : std::make_unique<Expression> (location);
    return readCommaRest (std::make_unique<CallbackLocalStatement> (loc, callback, name, std::move (initialiser)));
}

// Completes the object that preparseInlineFunction created. Function and parameters are already
// known, so only the comment and the body are taken from the text here.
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

    // Searched in the current namespace, where the pre-pass put it. Nothing is found if the
    // pre-pass did not run over this text.
    auto* f = currentNamespace != nullptr ? currentNamespace->findInlineFunction (name) : nullptr;

    if (f == nullptr)
        location.raiseError ("Error at inline function parsing");

    // Has to be taken before the body is read, where comments of inner declarations would replace
    // it.
    f->comment = std::exchange (lastComment, {});

    {
        // Makes readLocalVar add its names to this function and readConst refuse constants. The
        // old value returns at the end of the scope, also when an error is thrown.
        const juce::ScopedValueSetter<InlineFunction::Object*> inFunction (currentInlineFunction, f);
        expect (T::openBrace);
        f->body = readBlock();
        expect (T::closeBrace);
    }

    accept (T::semicolon);
    // The definition itself has nothing to execute, but the caller needs a statement, so it gets
    // an empty one.
    return std::make_unique<Statement> (loc);
}

RootObject::Statement::Ptr Parser::readNamespace()
{
    const auto name = readIdentifier();

    static const juce::StringArray reservedNames { "Settings", "Engine", "Message", "Server",
                                                   "FileSystem", "Synth", "Sampler", "Console" };

    // The comparison is case-sensitive: `Console` is refused, `console` is not.
    if (reservedNames.contains (name.toString()))
        location.raiseError ("Illegal namespace ID");

    // The pre-pass has created the namespace, so that its constants, registers and inline
    // functions are known before its block is read.
    auto* ns = rootNamespace != nullptr ? rootNamespace->findNamespace (name) : nullptr;

    if (ns == nullptr)
        location.raiseError ("Error at parsing namespace");

    // While the block is read, constants, registers and inline functions are looked up and stored
    // in ns. Leaving the scope restores the previous namespace.
    const juce::ScopedValueSetter<JavascriptNamespace*> inNamespace (currentNamespace, ns);

    expect (T::openBrace);
    auto block = readBlock();
    expect (T::closeBrace);
    return block;
}

RootObject::Statement::Ptr Parser::readCallbackDefinition (Callback& callback)
{
    auto loc = location;
    // The name is only passed over, since the caller has already chosen the callback.
    readIdentifier();
    expect (T::openParen);

    // Exactly as many names as the callback has arguments are required. With two, as in `(number,
    // value)`, a comma is expected after the first only; with none the parentheses must be empty.
    for (int i = 0; i < callback.getNumArgs(); ++i)
    {
        callback.parameters[i] = readIdentifier();

        if (i < callback.getNumArgs() - 1)
            expect (T::comma);
    }

    expect (T::closeParen);

    std::unique_ptr<BlockStatement> body;

    {
        // This is how readLocalVar finds the callback that owns a `local` in the body.
        const juce::ScopedValueSetter<juce::Identifier> inCallback (currentCallbackName, callback.getName());
        expect (T::openBrace);
        body = readBlock();
        expect (T::closeBrace);
    }

    // Reached only when the whole body was read: a syntax error leaves by an exception before the
    // definition is replaced.
    callback.setDefinition (callback.parameters, callback.getNumArgs(), std::move (body));
    return std::make_unique<Statement> (loc);
}

} // namespace kobu
