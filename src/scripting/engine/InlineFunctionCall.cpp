#include "scripting/engine/InlineFunctionCall.h"

#include "scripting/engine/BlockStatement.h"
#include "scripting/engine/Scope.h"
#include "scripting/engine/ScriptLocation.h"

#include <array>

namespace kobu
{

using RootObject = KobuJavascriptEngine::RootObject;

namespace
{
    /** Values of a call kept on the stack while the call runs; only calls with more values
        than fit there use the heap.
    */
    struct ValueStore
    {
        explicit ValueStore (int size)
        {
            if (size > RootObject::InlineFunction::FunctionCall::numArgumentsOnStack)
            {
                heap.resize ((size_t) size);
                data = heap.data();
            }
        }

        std::array<juce::var, RootObject::InlineFunction::FunctionCall::numArgumentsOnStack> stack;
        std::vector<juce::var> heap;
        juce::var* data = stack.data();
    };
}

RootObject::InlineFunction::FunctionCall::FunctionCall (const ScriptLocation& l, Object::Ptr f)
    : Expression (l), function (f.get()), functionHolder (std::move (f))
{
    parameterValues.resize (function->getNumParameters());
}

RootObject::InlineFunction::FunctionCall::FunctionCall (const ScriptLocation& l, Object& f)
    : Expression (l), function (&f)
{
    parameterValues.resize (function->getNumParameters());
}

juce::String RootObject::InlineFunction::FunctionCall::getDescription() const
{
    return function->name.toString() + "()";
}

juce::var RootObject::InlineFunction::FunctionCall::evaluate (const Scope& s) const
{
    const auto numParameters = parameterValues.size();
    ValueStore values (numParameters);

    // The arguments may read the parameters of a call of this function that is running now.
    for (int i = 0; i < juce::jmin (numParameters, (int) arguments.size()); ++i)
        values.data[i] = arguments[(size_t) i]->evaluate (s);

    return callWithValues (s, values.data);
}

juce::var RootObject::InlineFunction::FunctionCall::callWithValues (const Scope& s, juce::var* values) const
{
    RootObject::checkCallDepth (s, location);
    s.root->checkTimeOut (location);

    const Scope callScope (&s, s.root, s.scope.get());

    auto& current = function->currentCall.get();
    auto& locals = function->localProperties.get();
    const auto* previousCall = current;
    const auto isNested = previousCall != nullptr;

    // A call from inside a running call of the same function keeps the outer call's locals
    // aside and starts with void ones.
    const auto numOuterLocals = isNested ? locals.size() : 0;
    ValueStore outerLocals (numOuterLocals);

    for (int i = 0; i < numOuterLocals; ++i)
        std::swap (outerLocals.data[i], *locals.getVarPointerAt (i));

    // The node's values (those of an outer call through this node) go aside the same way.
    const auto numParameters = parameterValues.size();

    for (int i = 0; i < numParameters; ++i)
        std::swap (values[i], parameterValues.getReference (i));

    current = this;

    const auto restore = [&]
    {
        current = previousCall;

        for (int i = 0; i < numParameters; ++i)
            std::swap (values[i], parameterValues.getReference (i));

        if (! isNested)
        {
            function->cleanLocalProperties();
            return;
        }

        for (int i = 0; i < locals.size(); ++i)
            *locals.getVarPointerAt (i) = i < numOuterLocals ? std::move (outerLocals.data[i]) : juce::var();
    };

    juce::var result;

    try
    {
        if (function->body != nullptr)
            function->body->perform (callScope, &result);
    }
    catch (...)
    {
        restore();
        throw;
    }

    restore();
    function->lastReturnValue.get() = result;
    return result;
}

} // namespace kobu
