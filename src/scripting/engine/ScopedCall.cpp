#include "scripting/engine/ScopedCall.h"

#include "scripting/api/WeakCallbackHolder.h"
#include "scripting/engine/FunctionObject.h"
#include "scripting/engine/InlineFunctionCall.h"
#include "scripting/engine/KobuSpecialData.h"
#include "scripting/engine/Scope.h"
#include "scripting/processors/JavascriptProcessor.h"

namespace kobu
{

using RootObject = KobuJavascriptEngine::RootObject;

RootObject::ScopedCall::ScopedCall (const ScriptLocation& l, Expression::Ptr functionExpression,
                                    std::vector<Expression::Ptr> argumentExpressions)
    : ScopedBlockStatement (l),
      function (std::move (functionExpression)),
      arguments (std::move (argumentExpressions))
{
    argumentValues.resize ((int) arguments.size());
}

bool RootObject::ScopedCall::isCallable (const juce::var& v) noexcept
{
    if (v.isMethod())
        return false;

    return dynamic_cast<WeakCallbackHolder::CallableObject*> (v.getObject()) != nullptr;
}

RootObject::Statement::PerformResult RootObject::ScopedCall::perform (const Scope& s, juce::var*) const
{
    auto f = function->evaluate (s);

    if (! isCallable (f))
    {
        callable = juce::var();
        location.raiseError ("expression is not a callable object");
    }

    callable = std::move (f);
    callWithFreshArguments (s);
    return ok;
}

void RootObject::ScopedCall::performExit (const Scope& s) const
{
    if (callable.isVoid())
        return;

    // Released also when the call fails, so that the node never keeps a function alive (it
    // may be the very function whose body holds this node).
    struct Release
    {
        ~Release() { target = juce::var(); }
        juce::var& target;
    };

    const Release release { callable };
    callWithFreshArguments (s);
}

void RootObject::ScopedCall::callWithFreshArguments (const Scope& s) const
{
    struct ClearValues
    {
        ~ClearValues()
        {
            for (auto& v : values)
                v = juce::var();
        }

        juce::Array<juce::var>& values;
    };

    const ClearValues clearValues { argumentValues };

    for (size_t i = 0; i < arguments.size(); ++i)
        argumentValues.getReference ((int) i) = arguments[i]->evaluate (s);

    // Held here as well: the call may run a block that replaces `callable`.
    const auto f = callable;

    if (auto* scriptFunction = dynamic_cast<FunctionObject*> (f.getObject()))
    {
        // The record keeps a reference to the this-value: it must outlive the call.
        const juce::var noThis;
        const juce::var::NativeFunctionArgs args (noThis, argumentValues.getRawDataPointer(), argumentValues.size());
        scriptFunction->invokeWithThis (s, args, location);
        return;
    }

    if (auto* inlineFunction = dynamic_cast<InlineFunction::Object*> (f.getObject()))
    {
        if (inlineFunction->hasOutlivedItsScript())
            location.raiseError (FunctionObject::getEndedScriptMessage (inlineFunction->name.toString()));

        // An inline function takes exactly its parameters: missing ones are undefined, extra
        // values are dropped. Up to numValuesOnStack of them are passed without allocating.
        constexpr int numValuesOnStack = 16;
        const auto numParameters = inlineFunction->getNumParameters();
        juce::var stackValues[numValuesOnStack];
        juce::Array<juce::var> heapValues;
        auto* values = stackValues;

        if (numParameters > numValuesOnStack)
        {
            heapValues.resize (numParameters);
            values = heapValues.getRawDataPointer();
        }

        for (int i = 0; i < numParameters; ++i)
            values[i] = i < argumentValues.size() ? argumentValues.getReference (i) : juce::var::undefined();

        inlineFunction->dynamicFunctionCall->callWithValues (s, values);
        return;
    }

    // Any other callable (a broadcaster, which sends the values as a message) is called as
    // native code calls it, through the engine of the script; its result is dropped.
    if (auto* other = dynamic_cast<WeakCallbackHolder::CallableObject*> (f.getObject()))
    {
        auto* processor = s.root != nullptr ? s.root->getSpecialData().processor : nullptr;
        const juce::var noThis;
        const juce::var::NativeFunctionArgs args (noThis, argumentValues.getRawDataPointer(), argumentValues.size());
        other->performCall (processor != nullptr ? processor->getScriptEngine() : nullptr, args, nullptr);
    }
}

} // namespace kobu
