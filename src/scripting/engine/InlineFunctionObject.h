#pragma once

#include "tools/debug/DebugableObjectBase.h"
#include "scripting/api/WeakCallbackHolder.h"
#include "scripting/engine/CyclicReferenceCheckBase.h"
#include "scripting/engine/InlineFunction.h"
#include "scripting/engine/LocalScopeCreator.h"

#include <array>
#include <atomic>
#include <vector>

namespace kobu
{

/** An `inline function` of a script: a function with fixed parameters whose calls the parser
    binds to it directly.

    Everything a call changes belongs to the thread that makes it: the parameter values live
    in the call on that thread's stack (see FunctionCall::RunningCall), and the `local`
    variables, the return value of the last call and the count of running calls in a record
    per thread (ThreadRecord). Two threads may therefore call one function, also through the
    same call node, at the same time. The function is made with records for the first
    numPreparedRecords threads that use it, each holding every local name the parser
    registers: a thread takes the first free one with an atomic exchange, so a call
    allocates nothing, the first one on a thread included (an audio thread may call the
    function first in the middle of a block). Threads beyond those get a record of their own
    at their first call, which allocates once. A call of the function from inside its own body
    keeps the outer call's parameters and locals and gives them back when it returns.

    A function read against a root's data belongs to that script: called through a value
    after the script's engine has ended, it raises a script error instead of running.
*/
class KobuJavascriptEngine::RootObject::InlineFunction::Object : public juce::DynamicObject,
                                                                 public DebugableObjectBase,
                                                                 public KobuJavascriptEngine::CyclicReferenceCheckBase,
                                                                 public LocalScopeCreator,
                                                                 public WeakCallbackHolder::CallableObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<Object>;

    /** What one thread keeps of the function. */
    struct ThreadRecord
    {
        /** The locals, in the order of localNames once the thread has called the function. */
        juce::NamedValueSet localProperties;

        /** What the last call on this thread returned. */
        juce::var lastReturnValue;

        /** Calls of the function running on this thread (more than one when it recurses). */
        int numRunningCalls = 0;
    };

    Object (const juce::Identifier& functionName, const juce::Array<juce::Identifier>& parameters);
    ~Object() override;

    int getNumParameters() const noexcept       { return parameterNames.size(); }
    juce::Identifier getParameterName (int index) const noexcept;

    /** Registers a `local` name (the parser does, while it reads the body) and gives its index
        among the locals; a name already registered keeps its index.
    */
    int addLocalName (const juce::Identifier& localName);

    /** The index of a registered local name, or -1. */
    int getLocalIndex (const juce::Identifier& localName) const noexcept   { return localNames.indexOf (localName); }

    /** The records made with the function, for as many threads. */
    static constexpr int numPreparedRecords = 8;

    /** The calling thread's record, as it is. */
    ThreadRecord& getThreadRecord() const;

    /** The calling thread's record with a slot for every registered local. It allocates
        nothing for the first numPreparedRecords threads; for a thread beyond those the first
        time it calls the function, and for any thread after new locals were registered once
        it had called the function (the parser registers them before the first call).
    */
    ThreadRecord& prepareThreadRecord() const;

    /** The calling thread's value of the local at that index (see getLocalIndex): in the record
        of its running call, or outside a call in the thread's record; null for an index that
        is not registered.
    */
    juce::var* getLocalSlot (int index) const;

    /** The calling thread's locals (void, or no names at all, before its first call); names
        stay between calls.
    */
    juce::NamedValueSet& getLocalProperties() const    { return getThreadRecord().localProperties; }

    /** What the last call on the calling thread returned. */
    juce::var getLastReturnValue() const               { return getThreadRecord().lastReturnValue; }

    /** The innermost call of this function running on the calling thread, or null. */
    const FunctionCall* getCurrentCall() const noexcept;

    /** The calling thread's locals and parameters (those of its running call, void outside a
        call).
    */
    juce::DynamicObject::Ptr createScope() override;

    /** The calling thread's locals and the given values of the parameters (one per parameter;
        null gives void ones).
    */
    juce::DynamicObject::Ptr createScope (const juce::var* parameterValues);

    /** Sets every local of the calling thread to void; the names stay. */
    void cleanLocalProperties();

    //==============================================================================
    /** A warmed-up call from native code allocates nothing: inline functions may run on the
        audio thread.
    */
    bool isRealtimeSafe() const override                 { return true; }
    juce::String getCallableName() const override       { return name.toString(); }
    juce::String getComment() const override            { return comment; }

    //==============================================================================
    juce::Identifier getObjectName() const override     { return "InlineFunction"; }

    /** What the last call on the calling thread returned, as text. */
    juce::String getValueText() const override          { return getLastReturnValue().toString(); }

    juce::String getDisplayName() const override        { return displayName; }
    juce::String getCategory() const override           { return "function"; }
    int getNumChildElements() const override            { return 0; }
    Location getLocation() const override               { return { locationFile, locationOffset }; }

    /** The comment and the parameter names (see DebugInformation::createFunctionDescription). */
    juce::AttributedString getDescription() const override;

    //==============================================================================
    void prepareCyclicCheck() override                  { cycleCheckRunning = true; }

    /** Walks the calling thread's locals under the path, a point and their names; afterwards
        they are void (the names stay).
    */
    bool collectCyclicReferences (CycleCheckState& data, const juce::Identifier& path) override;

    /** Set while a reference-cycle check walks the function. */
    bool cycleCheckRunning = false;

    //==============================================================================
    /** Ties the function to the root data it was declared in (null for none). */
    void setDefiningScript (JavascriptNamespace* rootData);

    /** True when the function was declared in a root data whose engine has ended. */
    bool hasOutlivedItsScript() const noexcept;

    juce::Identifier name;
    juce::Array<juce::Identifier> parameterNames;
    juce::Array<juce::Identifier> localNames;
    std::unique_ptr<BlockStatement> body;
    juce::String displayName;
    juce::String comment;

    /** Where the function is defined: the file name and the character offset. */
    juce::String locationFile;
    int locationOffset = 0;

    /** The call record for calls with a ready list of values; it holds the function weakly. */
    std::unique_ptr<FunctionCall> dynamicFunctionCall;

private:
    /** A record made with the function, and the thread that took it (null while free). */
    struct PreparedRecord
    {
        std::atomic<juce::Thread::ThreadID> owner { nullptr };
        ThreadRecord record;
    };

    mutable std::array<PreparedRecord, numPreparedRecords> preparedRecords;
    mutable juce::ThreadLocalValue<ThreadRecord> furtherRecords;

    juce::WeakReference<JavascriptNamespace> definingScript;
    bool hasDefiningScript = false;

    JUCE_DECLARE_NON_COPYABLE (Object)
};

} // namespace kobu
