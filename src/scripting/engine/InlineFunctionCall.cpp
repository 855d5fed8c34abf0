#include "scripting/engine/InlineFunctionCall.h"
#include "scripting/engine/LocalScopeCreator.h"

#include "scripting/engine/BlockStatement.h"
#include "scripting/engine/Scope.h"
#include "scripting/engine/ScriptLocation.h"

namespace kobu
{

using RootObject = KobuJavascriptEngine::RootObject;

namespace
{
    /** The innermost inline call running on this thread. */
    thread_local const RootObject::InlineFunction::FunctionCall::RunningCall* innermostCall = nullptr;

    /** Values kept on the stack: only as many as are used are made, since making and ending
        unused values costs more than a small call itself; more than fit there use the heap.
    */
    class ValueStore
    {
    public:
        explicit ValueStore (int size) : num (juce::jmax (0, size))
        {
            if (num > RootObject::InlineFunction::FunctionCall::numArgumentsOnStack)
            {
                heap.resize ((size_t) num);
                data = heap.data();
                return;
            }

            data = reinterpret_cast<juce::var*> (storage);

            for (int i = 0; i < num; ++i)
                new (data + i) juce::var();
        }

        ~ValueStore()
        {
            if (heap.empty())
                for (int i = num; --i >= 0;)
                    data[i].~var();
        }

        juce::var* data = nullptr;

    private:
        alignas (juce::var) unsigned char storage[sizeof (juce::var) * RootObject::InlineFunction::FunctionCall::numArgumentsOnStack];
        std::vector<juce::var> heap;
        int num = 0;

        JUCE_DECLARE_NON_COPYABLE (ValueStore)
    };

    /** Links a call into the thread's chain for as long as it lives. */
    struct ScopedRunningCall
    {
        explicit ScopedRunningCall (RootObject::InlineFunction::FunctionCall::RunningCall& c) noexcept
        {
            c.previous = innermostCall;
            innermostCall = &c;
            ++c.record->numRunningCalls;
        }

        ~ScopedRunningCall()
        {
            --call().record->numRunningCalls;
            innermostCall = innermostCall->previous;
        }

        static const RootObject::InlineFunction::FunctionCall::RunningCall& call() noexcept   { return *innermostCall; }
    };
}

const RootObject::InlineFunction::FunctionCall::RunningCall*
RootObject::InlineFunction::FunctionCall::findRunningCall (const Object& f) noexcept
{
    // Inside a body the innermost call is nearly always its own: arguments of inner calls are
    // evaluated before those calls start.
    for (auto* c = innermostCall; c != nullptr; c = c->previous)
        if (c->function == &f)
            return c;

    return nullptr;
}

RootObject::InlineFunction::FunctionCall::FunctionCall (const ScriptLocation& l, Object::Ptr f)
    : Expression (l), function (f.get()), functionHolder (std::move (f))
{
}

RootObject::InlineFunction::FunctionCall::FunctionCall (const ScriptLocation& l, Object& f)
    : Expression (l), function (&f)
{
}

juce::String RootObject::InlineFunction::FunctionCall::getDescription() const
{
    return function->name.toString() + "()";
}

juce::var RootObject::InlineFunction::FunctionCall::evaluate (const Scope& s) const
{
    const auto numParameters = function->getNumParameters();
    ValueStore values (numParameters);

    // The arguments may read the parameters of a call of this function that is running now.
    for (int i = 0; i < juce::jmin (numParameters, (int) arguments.size()); ++i)
        values.data[i] = arguments[(size_t) i]->evaluate (s);

    return callWithValues (s, values.data);
}

juce::var RootObject::InlineFunction::FunctionCall::callWithValues (const Scope& s, juce::var* values, bool timeLimitJustStarted) const
{
    RootObject::checkCallDepth (s, location);

    // Reading the clock costs as much as a small call: it is read on every 32nd call of a
    // thread, and on the first of a run.
    thread_local unsigned int callsSinceTimeCheck = 0;

    if (timeLimitJustStarted && s.root->hasTimeToRun())
        s.root->checkStepBudget (location);
    else if ((callsSinceTimeCheck++ & 31) == 0 || s.callDepth == 0)
        s.root->checkTimeOut (location);

    auto& record = function->prepareThreadRecord();
    auto& locals = record.localProperties;

    // A call from inside a running call of the same function keeps the outer call's locals
    // aside and starts with void ones.
    const auto isNested = record.numRunningCalls > 0;
    const auto numOuterLocals = isNested ? locals.size() : 0;
    ValueStore outerLocals (numOuterLocals);

    for (int i = 0; i < numOuterLocals; ++i)
        std::swap (outerLocals.data[i], *locals.getVarPointerAt (i));

    const auto restoreLocals = [&]
    {
        if (! isNested)
        {
            for (int i = 0; i < locals.size(); ++i)
                *locals.getVarPointerAt (i) = juce::var();

            return;
        }

        for (int i = 0; i < locals.size(); ++i)
            *locals.getVarPointerAt (i) = i < numOuterLocals ? std::move (outerLocals.data[i]) : juce::var();
    };

    RunningCall call;
    call.function = function;
    call.node = this;
    call.parameters = values;
    call.record = &record;

    juce::var result;
    auto ending = Statement::ok;

    try
    {
        const ScopedRunningCall running (call);
        const LocalScopeCreator::ScopedRunning debuggable (s.root, function);
        const Scope callScope (&s, s.root, s.scope);

        if (function->body != nullptr)
            ending = function->body->perform (callScope, &result);
    }
    catch (KobuJavascriptEngine::Breakpoint& b)
    {
        // A run from native code is where the stop is caught: the watch table shows what the
        // function saw there, taken before its locals are cleaned.
        if (timeLimitJustStarted && b.localScope == nullptr)
            b.localScope = function->createScope (values);

        restoreLocals();
        throw;
    }
    catch (...)
    {
        restoreLocals();
        throw;
    }

    restoreLocals();

    // A body that ends without a return gives void at a call written in the script, and
    // undefined where the function was called as a value (an array method's callback, a
    // function held in a variable, a call from native code).
    if (ending != Statement::returnHit && this == function->dynamicFunctionCall.get())
        result = juce::var::undefined();

    record.lastReturnValue = result;
    return result;
}

} // namespace kobu
