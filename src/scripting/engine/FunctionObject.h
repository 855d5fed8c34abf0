#pragma once

#include "scripting/api/DebugableObject.h"
#include "scripting/api/WeakCallbackHolder.h"
#include "scripting/engine/CyclicReferenceCheckBase.h"
#include "scripting/engine/Expression.h"
#include "scripting/engine/LocalScopeCreator.h"

#include <atomic>
#include <vector>

namespace kobu
{

/** The value of a `function` declaration, a function expression or an arrow function: its
    parameters, its body, the source text it was read from and, for a function expression with
    a capture list (`function [a, b] (x) { ... }`), the values captured for those names.

    A call runs the body in a fresh scope object that holds "this", the parameters (missing
    arguments undefined) and the captured values. Calls check the depth of script calls and the
    time limit of the run, so that runaway recursion ends in a script error instead of a stack
    overflow or a hang. Written as JSON, a function object is "function " and its text,
    unquoted.

    A function read against a root's data may point into that data (its registers, its
    callbacks' parameters, its inline functions). Such a value can outlive its engine, for
    instance in the globals object that all scripts of a program share; once the engine has
    ended, a call of it is a script error at the call instead of a run over freed tables.

    In the watch table a function shows as a "function" named with its parameter list, with no
    members, and its description gives its comment and parameters.
*/
class KobuJavascriptEngine::RootObject::FunctionObject : public juce::DynamicObject,
                                                          public DebugableObject,
                                                          public WeakCallbackHolder::CallableObject,
                                                          public KobuJavascriptEngine::CyclicReferenceCheckBase,
                                                          public KobuJavascriptEngine::RootObject::LocalScopeCreator
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<FunctionObject>;

    FunctionObject();
    ~FunctionObject() override;

    /** Runs the function with the this-value and arguments of the record. The location is
        that of the call, where a call-depth or time-out error is raised.
    */
    juce::var invokeWithThis (const Scope& caller, const juce::var::NativeFunctionArgs& args,
                              const ScriptLocation& callLocation) const;

    /** Runs the function in a scope object that the caller made and keeps between calls: the
        parameters (missing arguments undefined) and the captured values are written into it,
        "this" is left as the caller set it. Call depth, time-out and an ended script are
        thrown as texts, for the calling node to raise at its location.
    */
    juce::var invokeInScopeObject (const Scope& caller, const juce::var::NativeFunctionArgs& args,
                                   juce::DynamicObject& scopeObject) const;

    /** Takes captured values: with the swap flag the two sets exchange their contents,
        otherwise each given value is set by name. Nothing happens without a capture list.
    */
    void transferCapturedLocals (juce::NamedValueSet& values, bool swap) override;

    /** Native code may not run a script function on the audio thread: a call allocates. */
    bool isRealtimeSafe() const override                  { return false; }

    /** The function expressions of the code that hold this function (FunctionLiteral). */
    int getNumCodeReferences() const noexcept override   { return numCodeReferences.load(); }
    juce::String getCallableName() const override        { return name; }
    juce::String getComment() const override             { return comment; }

    /** Ties the function to the root data it was read against (null for none): once that
        script's engine has ended, calls are refused.
    */
    void setDefiningScript (JavascriptNamespace* rootData);

    /** True when the function was read against a root data whose engine has ended. */
    bool hasOutlivedItsScript() const noexcept;

    /** The text of the error that a call of a function whose script has ended raises. */
    static juce::String getEndedScriptMessage (const juce::String& functionName);

    /** A new function object read afresh from the source text. */
    juce::DynamicObject::Ptr clone() override;

    /** Writes "function " followed by the source text. */
    void writeAsJSON (juce::OutputStream&, int indentLevel, bool allOnOneLine, int maximumDecimalPlaces) override;

    //==============================================================================
    juce::Identifier getObjectName() const override     { return "Function"; }
    juce::String getValueText() const override          { return {}; }
    juce::String getDisplayName() const override        { return displayName; }
    juce::String getCategory() const override           { return "function"; }
    int getNumChildElements() const override            { return 0; }
    Location getLocation() const override               { return { locationFile, locationOffset }; }

    /** The comment written before the declaration and the parameter names. */
    juce::AttributedString getDescription() const override;

    //==============================================================================
    void prepareCyclicCheck() override                  { cycleCheckRunning = true; }

    /** The values a function captured (`function [a] () {}`): they are the captured objects
        themselves, not copies, so an object that holds the function in turn is a cycle
        ("Reference: a -> a.f.a"). The body is code and holds no value.
    */
    bool collectCyclicReferences (CycleCheckState&, const juce::Identifier&) override;

    /** An empty object: a function keeps no locals between calls for a debugger to show. */
    juce::DynamicObject::Ptr createScope() override     { return new juce::DynamicObject(); }

    bool cycleCheckRunning = false;

    /** Counted by the nodes of function expressions that hold the function. */
    std::atomic<int> numCodeReferences { 0 };

    juce::String name;
    juce::String locationFile;
    int locationOffset = 0;
    juce::String functionCode;
    juce::Array<juce::Identifier> parameters;
    std::vector<std::unique_ptr<Expression>> captureList;
    juce::NamedValueSet capturedValues;
    std::unique_ptr<BlockStatement> body;
    juce::String comment;
    juce::String displayName;

private:
    juce::WeakReference<JavascriptNamespace> definingScript;
    bool hasDefiningScript = false;

    JUCE_DECLARE_NON_COPYABLE (FunctionObject)
};

} // namespace kobu
