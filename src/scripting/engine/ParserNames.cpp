// How a name is resolved while it is read: iterator names, inline function parameters and
// locals, namespaces, inline functions, constants, registers, API objects, globals and
// callback parameters and locals.

#include "scripting/engine/Parser.h"

#include "scripting/engine/ApiCall.h"
#include "scripting/engine/CallbackLocalReference.h"
#include "scripting/engine/CallbackParameterReference.h"
#include "scripting/engine/ConstReference.h"
#include "scripting/engine/Error.h"
#include "scripting/engine/FunctionObject.h"
#include "scripting/engine/GlobalReference.h"
#include "scripting/engine/InlineFunctionCall.h"
#include "scripting/engine/InlineParameterReference.h"
#include "scripting/engine/IteratorName.h"
#include "scripting/engine/KobuSpecialData.h"
#include "scripting/engine/LiteralValue.h"
#include "scripting/engine/LocalReference.h"
#include "scripting/engine/LoopStatement.h"
#include "scripting/engine/RegisterName.h"
#include "scripting/engine/UnqualifiedName.h"

namespace kobu
{

using RootObject = KobuJavascriptEngine::RootObject;
using Parser = RootObject::Parser;
namespace T = ScriptTokens;

namespace
{
    /** An error that an API expression has placed at its object's name, so that the API
        expressions around it leave it there.
    */
    struct ApiExpressionError : RootObject::Error
    {
        explicit ApiExpressionError (const RootObject::Error& e) : RootObject::Error (e) {}
    };
} // namespace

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

RootObject::Expression::Ptr Parser::readApiExpression()
{
    const auto start = location;

    try
    {
        const auto objectName = readIdentifier();
        ApiClass::Ptr apiClass (root->getApiObject (objectName));

        // Name["member"]: the object as a value, whose constant of that text is found when the
        // subscript runs (a constant whose name has blanks has no other way in).
        if (currentType == T::openBracket)
            return std::make_unique<LiteralValue> (start, juce::var (apiClass.get()));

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
    catch (const ApiExpressionError&)
    {
        // An API expression among the arguments has placed its error at its own object's name.
        throw;
    }
    catch (const Error& e)
    {
        // Every other error of an API expression is located at the object's name.
        throw ApiExpressionError (Error::fromLocation (start, e.message));
    }
}

} // namespace kobu
