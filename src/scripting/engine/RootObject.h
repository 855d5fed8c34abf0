#pragma once

#include "scripting/engine/CyclicReferenceCheckBase.h"
#include "scripting/engine/KobuJavascriptEngine.h"
#include "update/threading/ThreadStopRequest.h"

#include <atomic>
#include <memory>
#include <unordered_map>

namespace kobu
{

class ApiClass;
class JavascriptProcessor;
class KobuJavascriptPreprocessor;

/** The interpreter root: the object that holds a script's top-level variables, parses script
    texts and performs them.

    Its node classes are declared here and defined in their own files: the node base classes
    (Statement, Expression), the operators, the names and literals, the statements and the
    function objects. A text runs in a Scope whose scope object is the root itself, so a
    top-level `var` becomes a property of the root.

    The root also keeps, per thread, the this-value that a `this` reads when no scope holds
    one, and the time limit that loops and calls check.
*/
class KobuJavascriptEngine::RootObject : public juce::DynamicObject,
                                         public KobuJavascriptEngine::CyclicReferenceCheckBase
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<RootObject>;

    struct ScriptLocation;
    struct Error;
    struct Scope;
    struct Statement;
    struct Expression;
    class Parser;

    struct BinaryOperatorBase;
    struct BinaryOperator;
    struct AdditionOp;
    struct SubtractionOp;
    struct MultiplyOp;
    struct DivideOp;
    struct ModuloOp;
    struct BitwiseAndOp;
    struct BitwiseOrOp;
    struct BitwiseXorOp;
    struct LeftShiftOp;
    struct RightShiftOp;
    struct RightShiftUnsignedOp;
    struct EqualsOp;
    struct NotEqualsOp;
    struct LessThanOp;
    struct LessThanOrEqualOp;
    struct GreaterThanOp;
    struct GreaterThanOrEqualOp;
    struct LogicalAndOp;
    struct LogicalOrOp;
    struct TypeEqualsOp;
    struct TypeNotEqualsOp;

    struct Assignment;
    struct SelfAssignment;
    struct PostAssignment;
    struct ConditionalOp;
    struct LiteralValue;
    struct FunctionLiteral;
    struct UnqualifiedName;
    struct ReturnStatement;
    struct IsDefinedTest;

    struct ArraySubscript;
    struct ArrayDeclaration;
    struct ObjectDeclaration;
    struct ExpressionList;
    struct DotOperator;
    struct FunctionCall;
    struct ApiCall;
    struct ApiConstant;
    struct RegisterName;
    struct CallbackParameterReference;
    struct CallbackLocalReference;
    struct GlobalReference;

    struct BlockStatement;
    struct ScopedBlockStatement;
    struct ScopedLocker;
    struct ScopedCall;
    struct ScopedSetter;
    struct ScopedBypasser;
    struct ScopedSuspender;
    struct ScopedProfiler;
    struct ScopedBefore;
    struct ScopedAfter;
    struct ScopedNoop;
    struct ScopedPrinter;
    struct ScopedTracer;
    struct ScopedCounter;
    struct ScopedSampling;
    struct ScopedDumper;
    struct IfStatement;
    struct LoopStatement;
    struct BreakStatement;
    struct ContinueStatement;
    struct SwitchStatement;
    struct CaseStatement;
    struct VarStatement;

    class FunctionObject;
    struct AnonymousFunctionWithCapture;

    struct NestingProbe;
    struct ContainerDepths;
    struct PlainObject;
    struct GrowthLimits;
    struct IncludedFile;

    class LocalScopeCreator;
    class OptimizationPass;
    class JavascriptNamespace;
    class KobuSpecialData;
    class Callback;
    struct InlineFunction;
    struct LocalReference;
    struct LocalVarStatement;
    struct ConstReference;
    struct CallbackLocalStatement;
    struct ConstVarStatement;
    struct RegisterVarStatement;
    struct GlobalVarStatement;

    struct BuiltInFunctions;
    class ObjectClass;
    class ArrayClass;
    class StringClass;
    class MathClass;
    class JSONClass;
    class IntegerClass;

    /** A root whose data names the script processor that owns the engine (may be null). */
    explicit RootObject (JavascriptProcessor* owningProcessor = nullptr);
    ~RootObject() override;

    /** Parses a text and performs it in a scope whose scope object is this root. The
        declaration pre-pass runs first, so namespaces, constants, registers and inline
        functions are known wherever the text declares them. The time
        limit starts again from now. A top-level `return` ends the text; its value goes to
        the return slot when one is given.

        Throws the Error of the first problem: a parse error, an evaluation error or the
        time-out.
    */
    void runScriptText (const juce::String& code, juce::var* returnValue = nullptr);

    /** Parses one expression of the text and evaluates it in a scope whose scope object is
        this root; tokens after the expression are ignored. Throws the Error of a problem.
    */
    juce::var evaluateText (const juce::String& code);

    //==============================================================================
    /** The this-value of the calling thread, for a `this` that no scope resolves. */
    juce::var getCurrentThisObject() const;
    void setCurrentThisObject (const juce::var& newThis);

    //==============================================================================
    void setMaximumExecutionTime (juce::RelativeTime t) noexcept   { maximumExecutionTime = t; maximumExecutionTimeMs = t.inMilliseconds(); }
    juce::RelativeTime getMaximumExecutionTime() const noexcept     { return maximumExecutionTime; }

    /** Sets a budget of steps for each run, beside its time limit. Every check of the time
        limit (on the first and every 32nd pass of a loop, on the first and every 32nd script
        function call of a thread) takes a step, and a run that has taken them all ends with
        the time-out error, as when its time is up. Unlike the clock, the budget ends a script
        at about the same point however fast the machine is (fuzzing needs that). 0, the
        default, is no budget.
    */
    void setStepBudget (juce::int64 numSteps) noexcept      { stepBudget = juce::jmax ((juce::int64) 0, numSteps); }

    /** Starts the time limit of a run: now plus the maximum execution time (and the step
        budget afresh).
    */
    void startTimeLimit() noexcept;

    /** Raises the time-out error at the location when the time limit has passed or the step
        budget is spent, and "Aborted" on a worker thread that has been asked to stop (see
        setStopRequest()).
    */
    void checkTimeOut (const ScriptLocation& location) const;

    /** The stop request of the thread that runs the engine's queued work: a script running
        there when its owner stops the thread ends at its next check of the time limit, so
        that the owner waits no longer than the current step.
    */
    void setStopRequest (std::shared_ptr<const ThreadStopRequest> request) noexcept { stopRequest = std::move (request); }

    /** A flag of the engine's owner that ends a running script at its next check of the time
        limit with "Aborted", on any thread: set when the owner's deletion begins. It must
        outlive the root.
    */
    void setAbortRequest (const std::atomic<bool>* request) noexcept       { abortRequest = request; }

    /** The step-budget half of checkTimeOut, without reading the clock: for a check made
        right after startTimeLimit, whose time limit cannot have passed yet.
    */
    void checkStepBudget (const ScriptLocation& location) const;

    /** True when the maximum execution time is more than nothing, so that a run just started
        still has time left.
    */
    bool hasTimeToRun() const noexcept                      { return maximumExecutionTimeMs > 0; }

    /** The text of the time-out error. */
    static juce::String getTimeOutMessage();

    /** Whether a store of b over a leaves a in place: an equal value of the same type does, as
        with NamedValueSet::set, except that arrays, which compare equal by their elements,
        must be the same array (a new array stored over an equal one is named from then on).
    */
    [[gnu::hot]] static bool isSameStoredValue (const juce::var& a, const juce::var& b) noexcept;

    /** Stores a value into a set of named values (see isSameStoredValue()). */
    static void storeValue (juce::NamedValueSet& values, const juce::Identifier& name, const juce::var& value);

    /** As storeValue, moving the value into place. */
    static void storeValue (juce::NamedValueSet& values, const juce::Identifier& name, juce::var&& value);

    /** Stores a property of a plain object or a scope (see isSameStoredValue()); any other
        object's own setProperty() takes it.
    */
    static void storeProperty (juce::DynamicObject& object, const juce::Identifier& name, const juce::var& value);

    /** As storeProperty, moving the value into place where the object is a plain one. */
    static void storeProperty (juce::DynamicObject& object, const juce::Identifier& name, juce::var&& value);

    /** As storeProperty, moving the value, for a caller that stores under the same name again
        and again: it keeps where the name was found last (-1 at first), which is tried before
        the name is looked for.
    */
    [[gnu::hot]] static void storeProperty (juce::DynamicObject& object, const juce::Identifier& name, juce::var&& value,
                                            std::atomic<int>& lastIndex);

    /** The clock of time limits, in milliseconds: a monotonic clock, so that a change of the
        system time neither ends a run early nor lets it run for ever. On Linux it is the
        coarse clock, which the kernel moves on at each of its ticks (every few milliseconds)
        and which costs a few nanoseconds to read, where the exact clock costs about as much
        as a small script call: a limit is then honoured within a tick.
    */
    static juce::int64 getTimeLimitClock() noexcept;

    /** Sets the time limit (a time in milliseconds, as getTimeLimitClock() counts): 0 ends
        a running script at its next check.
    */
    void setTimeLimit (juce::int64 newLimitMs) noexcept   { timeLimitMs.store (newLimitMs, std::memory_order_relaxed); }
    juce::int64 getTimeLimit() const noexcept              { return timeLimitMs.load (std::memory_order_relaxed); }

    /** Moves the time limit on by the milliseconds; also from a thread other than the one
        that runs the script (a background task whose program the script waits for).
    */
    void extendTimeLimit (juce::int64 milliseconds) noexcept { timeLimitMs.fetch_add (milliseconds, std::memory_order_relaxed); }

    /** Keeps the time limit at least the milliseconds ahead of the clock, from any thread (a
        background task whose program the script waits for, asking again and again): unlike
        extendTimeLimit() it never runs ahead of the clock by more, and a limit of 0 (a stop
        asked for) stays.
    */
    void keepTimeLimitAhead (juce::int64 milliseconds) noexcept
    {
        const auto wanted = getTimeLimitClock() + milliseconds;
        auto current = timeLimitMs.load (std::memory_order_relaxed);

        while (current != 0 && current < wanted
               && ! timeLimitMs.compare_exchange_weak (current, wanted, std::memory_order_relaxed))
        {
        }
    }

    //==============================================================================
    /** The text of a failed run of a callback or function of that name.

        With the call-stack text on: the message and a blank, then a line with the name, its
        location and a tab. Without it: the location and the message, followed by a blank;
        an error in a callback other than "onInit" in the main script starts with the
        callback's display name ("onNoteOn() - Line 3, column 5: message "), which also
        becomes the error's file.
    */
    juce::String formatErrorWithCallstack (Error& e, const juce::Identifier& functionName) const;

    /** Whether error texts carry the call stack (the processor copies its setting at
        compile time); off by default.
    */
    void setCallStackEnabled (bool shouldBeEnabled) noexcept   { callStackEnabled = shouldBeEnabled; }
    bool isCallStackEnabled() const noexcept                   { return callStackEnabled; }

    /** The preprocessor that texts are read with (the engine's). */
    void setPreprocessor (KobuJavascriptPreprocessor* p);
    KobuJavascriptPreprocessor* getPreprocessor() const noexcept;

    /** Raises the call-depth error at the location of a call when the scope it is made from
        is maxCallDepth calls deep or its run has used the stack it may use (see
        Scope::stackLimit). Every call that runs a script body checks it first.
    */
    static void checkCallDepth (const Scope& caller, const ScriptLocation& callLocation);

    /** The text of the call-depth error. */
    static juce::String getCallDepthMessage();

    //==============================================================================
    /** Makes an API object known to scripts by name, before any script is parsed: the
        parser binds `Name.member` to its constants and methods. A second object under the
        same name replaces the first for scripts parsed afterwards. The root data keeps it
        (KobuSpecialData::registerApiObject).
    */
    void addApiObject (const juce::Identifier& name, ApiClass* object);

    /** The API class of that name, or null (also for a registered object of another kind). */
    ApiClass* getApiObject (const juce::Identifier& name) const noexcept;

    //==============================================================================
    /** Checks a value before a script stores it into a container: an object property, an
        array element, a captured value of a function object, or an element or property of a
        container that is being made (then the container is void).

        A store that would make a chain of containers longer than maxNestingDepth levels (the
        depth at which the container sits, plus the height of the value) is refused with a
        script error at the location: releasing such a value would recurse once per level. A value that leads back to the container closes a reference cycle, which
        reference counting never frees: the root keeps the container and empties it when the
        cycles are broken. A container that stores itself (`o.self = o`) is allowed.
    */
    void checkStore (const ScriptLocation& location, const juce::var& container, const juce::var& value);

    /** checkStore for a value that is a container (its identity found). Kept out of line so
        that the stores of plain values do not set it up.
    */
    [[gnu::noinline, gnu::hot]] void checkContainerStore (const ScriptLocation& location, const juce::var& container,
                                                const juce::var& value, const void* valueIdentity);

    /** checkContainerStore for a value stored into a container that is being made (the
        values of an object or array literal): it sits nowhere yet.
    */
    [[gnu::noinline, gnu::hot]] void checkStoreIntoNewContainer (const ScriptLocation& location, const juce::var& value,
                                                       const void* valueIdentity);

    /** Raises the error of a store that checkStore refuses. */
    [[noreturn]] static void raiseNestingError (const ScriptLocation& location);

    /** Keeps a container that may take part in a reference cycle, to be emptied when the
        cycles are broken.
    */
    void keepForCycleBreaking (const juce::var& container);

    /** Empties every container kept for cycle breaking (the properties of objects, the
        elements of arrays, the captured values of function objects) and forgets them, so that
        the reference cycles that scripts made are freed; then forgets how deep the stored
        containers sit, letting go of them. The engine does this when it ends; scripts that run
        afterwards see the emptied containers.
    */
    void breakReferenceCycles();

    //==============================================================================
    /** The namespaces, constants, registers, inline functions, API objects, globals,
        callbacks and included files of the script.
    */
    /** The names of the script's inline functions that take the number of parameters (-1:
        any): those of the root namespace by their name, then those of each namespace, in
        order, as "Namespace.name". The node property editor offers them as callbacks.
    */
    juce::StringArray getInlineFunctionNames (int numParameters) const;

    KobuSpecialData& getSpecialData() noexcept               { return *specialData; }
    const KobuSpecialData& getSpecialData() const noexcept   { return *specialData; }

    /** Shares a globals object (the one of the program) instead of the root's own; it is also
        the root property "Globals".
    */
    void setGlobalsObject (juce::DynamicObject* newGlobals);

    //==============================================================================
    /** Nothing: the root keeps nothing for a check. */
    void prepareCyclicCheck() override {}

    /** Walks every root property under its name, then the root data under "rootNamespace". */
    bool collectCyclicReferences (CycleCheckState& data, const juce::Identifier& path) override;

    /** Whether the reference-cycle check is switched on for this script (off by default; a
        script processor copies its setting, a tool sets it): freshly parsed code then calls
        prepareCyclicCheck() before it runs.
    */
    void setCyclicReferenceCheckEnabled (bool shouldBeEnabled) noexcept   { cyclicCheckEnabled = shouldBeEnabled; }
    bool isCyclicReferenceCheckEnabled() const noexcept                   { return cyclicCheckEnabled; }

    /** A whole check over what the script holds, as a driver runs it on its worker: prepares
        the root, then walks it. False when the check stopped (a cycle, whose description is
        the state's resultText, the depth limit, or a stop request).
    */
    bool checkForCyclicReferences (CycleCheckState& state);

    /** Applies each of the root data's optimisation passes to every tree of the script and to
        the block; the number of statements replaced. What each pass replaced is kept as the
        last optimisation report.
    */
    int runOptimisationPasses (Statement* block);

    /** What the passes of the last runOptimisationPasses() did: the name and the number of
        replaced statements of every pass that replaced any, and the milliseconds all passes
        took.
    */
    struct OptimisationReport
    {
        juce::StringArray passNames;
        juce::Array<int> counts;
        juce::uint32 milliseconds = 0;
    };

    const OptimisationReport& getLastOptimisationReport() const noexcept    { return lastOptimisationReport; }

    /** The built-in `typeof`: the type name of a value ("void", "string", "number",
        "function", "object" or "undefined").
    */
    static juce::String getTypeName (const juce::var& v);

private:
    OptimisationReport lastOptimisationReport;
    juce::ThreadLocalValue<juce::var> currentThis;
    juce::RelativeTime maximumExecutionTime { juce::RelativeTime::seconds (15.0) };
    juce::int64 maximumExecutionTimeMs = maximumExecutionTime.inMilliseconds();
    std::atomic<juce::int64> timeLimitMs { 0 };
    juce::int64 stepBudget = 0;
    mutable std::atomic<juce::int64> stepsLeft { 0 };
    std::shared_ptr<const ThreadStopRequest> stopRequest;
    const std::atomic<bool>* abortRequest = nullptr;
    bool callStackEnabled = false;
    bool cyclicCheckEnabled = false;
    juce::ReferenceCountedObjectPtr<KobuJavascriptPreprocessor> preprocessor;

    std::unique_ptr<KobuSpecialData> specialData;

    /** The containers of reference cycles, by identity (their object or array). */
    std::unordered_map<const void*, juce::var> cycleContainers;

    /** How deep the containers that scripts stored sit. */
    std::unique_ptr<ContainerDepths> containerDepths;

    JUCE_DECLARE_NON_COPYABLE (RootObject)
};

} // namespace kobu
