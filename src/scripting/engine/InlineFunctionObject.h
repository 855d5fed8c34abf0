#pragma once

#include "scripting/engine/InlineFunction.h"
#include "scripting/engine/LocalScopeCreator.h"

#include <vector>

namespace kobu
{

/** An `inline function` of a script: a function with fixed parameters whose calls the parser
    binds to it directly.

    Its parameters live in the call node that runs it and its `local` variables in a set per
    thread whose names the parser registers, so once a thread has called it, calls allocate
    nothing for parameters or locals. Each thread has its own current call, locals and return
    slot; a call of the function from inside its own body keeps the outer call's parameters and
    locals and gives them back when it returns.
*/
class KobuJavascriptEngine::RootObject::InlineFunction::Object : public juce::DynamicObject,
                                                                 public LocalScopeCreator
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<Object>;

    Object (const juce::Identifier& functionName, const juce::Array<juce::Identifier>& parameters);
    ~Object() override;

    int getNumParameters() const noexcept       { return parameterNames.size(); }
    juce::Identifier getParameterName (int index) const noexcept;

    /** The calling thread's locals and parameters (the current call's, or the values of the
        function's own call record outside a call).
    */
    juce::DynamicObject::Ptr createScope() override;

    /** Sets every local of the calling thread to void; the names stay. */
    void cleanLocalProperties();

    juce::Identifier name;
    juce::Array<juce::Identifier> parameterNames;
    std::unique_ptr<BlockStatement> body;
    juce::String displayName;
    juce::String comment;

    /** Where the function is defined: the file name and the character offset. */
    juce::String locationFile;
    int locationOffset = 0;

    juce::ThreadLocalValue<juce::var> lastReturnValue;
    juce::ThreadLocalValue<const FunctionCall*> currentCall;
    juce::ThreadLocalValue<juce::NamedValueSet> localProperties;

    /** The call record for calls with a ready list of values; it holds the function weakly. */
    std::unique_ptr<FunctionCall> dynamicFunctionCall;

    JUCE_DECLARE_NON_COPYABLE (Object)
};

} // namespace kobu
