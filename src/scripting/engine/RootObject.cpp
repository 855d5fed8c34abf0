#include "scripting/engine/RootObject.h"
#include "scripting/engine/LocalScopeCreator.h"

#include "frontend/controller/KobuJavascriptPreprocessor.h"
#include "scripting/api/ApiClass.h"
#include "scripting/engine/ArrayClass.h"
#include "scripting/engine/BuiltInFunctions.h"
#include "scripting/engine/IntegerClass.h"
#include "scripting/engine/KobuJavascriptEngine.h"
#include "scripting/engine/JSONClass.h"
#include "scripting/engine/MathClass.h"
#include "scripting/engine/ObjectClass.h"
#include "scripting/engine/StringClass.h"
#include "scripting/engine/BlockStatement.h"
#include "scripting/engine/ContainerDepths.h"
#include "scripting/engine/Error.h"
#include "scripting/engine/FunctionObject.h"
#include "scripting/engine/IncludedFile.h"
#include "scripting/engine/KobuSpecialData.h"
#include "scripting/engine/NestingProbe.h"
#include "scripting/engine/OptimizationPass.h"
#include "scripting/processors/ScriptLayerHelpers.h"
#include "scripting/engine/Parser.h"
#include "scripting/engine/Scope.h"

#include <array>
#include <ctime>
#include <typeinfo>

namespace kobu
{

using RootObject = KobuJavascriptEngine::RootObject;

RootObject::RootObject (JavascriptProcessor* owningProcessor)
    : specialData (std::make_unique<KobuSpecialData> (this, owningProcessor)),
      containerDepths (std::make_unique<ContainerDepths>())
{
    // The root's own properties, in this order: the global functions, the notification
    // constants, then the built-in objects. The globals object becomes the root property
    // "Globals" when the processor attaches the shared one (setGlobalsObject); until then scripts
    // reach the root data's own one by that name all the same (the parser's fallback).
    BuiltInFunctions::addTo (*this);

    setProperty ("AsyncNotification", (int) KobuJavascriptEngine::AsyncNotification);
    setProperty ("AsyncHiPriorityNotification", (int) KobuJavascriptEngine::AsyncHiPriorityNotification);
    setProperty ("SyncNotification", (int) KobuJavascriptEngine::SyncNotification);

    setProperty ("Object", juce::var (new ObjectClass()));
    setProperty ("Array", juce::var (new ArrayClass()));
    setProperty ("String", juce::var (new StringClass()));
    addApiObject ("Math", new MathClass());
    setProperty ("JSON", juce::var (new JSONClass()));
    setProperty ("Integer", juce::var (new IntegerClass()));
}

RootObject::~RootObject()
{
    breakReferenceCycles();
}

void RootObject::runScriptText (const juce::String& code, juce::var* returnValue)
{
    Parser parser (code, {});
    parser.setRoot (this);

    if (code.isNotEmpty())
        parser.preparse (code, {});

    auto block = parser.readProgram();
    runOptimisationPasses (block.get());

    if (cyclicCheckEnabled)
        prepareCyclicCheck();

    startTimeLimit();
    block->perform (Scope (nullptr, this, this), returnValue);
}

juce::var RootObject::evaluateText (const juce::String& code)
{
    Parser parser (code, {});
    parser.setRoot (this);

    if (code.isNotEmpty())
        parser.preparse (code, {});

    // Inside a running function or callback of this root on the calling thread, its locals
    // and parameters are visible too; a root property hides a local of the same name.
    juce::DynamicObject::Ptr locals;

    if (auto* creator = LocalScopeCreator::ScopedRunning::getCurrent (this))
    {
        locals = creator->createScope();

        if (locals != nullptr)
            for (const auto& p : getProperties())
                locals->setProperty (p.name, p.value);
    }

    auto expression = parser.readExpression();

    startTimeLimit();
    return expression->evaluate (Scope (nullptr, this, locals != nullptr ? locals.get() : static_cast<juce::DynamicObject*> (this)));
}

int RootObject::runOptimisationPasses (Statement* block)
{
    int numReplaced = 0;
    OptimisationReport report;
    const auto start = juce::Time::getMillisecondCounter();

    for (auto* pass : specialData->optimizationPasses)
    {
        const auto n = specialData->runOptimisation (pass).numOptimizedStatements + pass->executePass (block).numOptimizedStatements;
        numReplaced += n;

        if (n > 0 && pass->getPassName().isNotEmpty())
        {
            report.passNames.add (pass->getPassName());
            report.counts.add (n);
        }
    }

    report.milliseconds = juce::Time::getMillisecondCounter() - start;
    lastOptimisationReport = std::move (report);
    return numReplaced;
}

bool RootObject::collectCyclicReferences (CycleCheckState& data, const juce::Identifier&)
{
    data.setStatus ("Checking root variables");

    const auto properties = getProperties();

    for (const auto& p : properties)
        if (! checkValueForCycles (data, p.value, p.name) || data.stopRequested())
            return false;

    return specialData->collectCyclicReferences (data, "rootNamespace");
}

bool RootObject::checkForCyclicReferences (CycleCheckState& state)
{
    prepareCyclicCheck();
    return collectCyclicReferences (state, "root");
}

juce::String RootObject::formatErrorWithCallstack (Error& e, const juce::Identifier& functionName) const
{
    if (callStackEnabled)
    {
        juce::String text;
        text << e.message << " " << "\n"
             << ":\t\t\t" << functionName.toString() << "() - " << e.getLocationText() << "\t" << "\n";
        return text;
    }

    juce::String prefix;
    static const juce::Identifier onInitId ("onInit");

    if (auto* callback = specialData->findCallback (functionName))
    {
        if (e.file.isEmpty() && functionName != onInitId)
        {
            e.file = callback->getDisplayName();
            prefix = e.file + " - ";
        }
    }

    return prefix + e.getLocationText() + ": " + e.message + " ";
}

void RootObject::setPreprocessor (KobuJavascriptPreprocessor* p)
{
    preprocessor = p;
}

KobuJavascriptPreprocessor* RootObject::getPreprocessor() const noexcept
{
    return preprocessor.get();
}

void RootObject::setGlobalsObject (juce::DynamicObject* newGlobals)
{
    specialData->globals = newGlobals;
    setProperty ("Globals", juce::var (newGlobals));
}

juce::StringArray RootObject::getInlineFunctionNames (int numParameters) const
{
    juce::StringArray names;
    collectInlineFunctionNames (numParameters, *specialData, names);

    for (auto* ns : specialData->namespaces)
        if (ns != nullptr)
            collectInlineFunctionNames (numParameters, *ns, names);

    return names;
}

juce::var RootObject::getCurrentThisObject() const
{
    return currentThis.get();
}

void RootObject::setCurrentThisObject (const juce::var& newThis)
{
    currentThis.get() = newThis;
}

juce::int64 RootObject::getTimeLimitClock() noexcept
{
   #if JUCE_LINUX
    timespec t {};
    clock_gettime (CLOCK_MONOTONIC_COARSE, &t);
    return (juce::int64) t.tv_sec * 1000 + (juce::int64) t.tv_nsec / 1000000;
   #else
    return (juce::int64) juce::Time::getMillisecondCounterHiRes();
   #endif
}

void RootObject::startTimeLimit() noexcept
{
    timeLimitMs.store (getTimeLimitClock() + maximumExecutionTimeMs, std::memory_order_relaxed);
    stepsLeft.store (stepBudget, std::memory_order_relaxed);
}

void RootObject::checkTimeOut (const ScriptLocation& location) const
{
    if (getTimeLimitClock() > timeLimitMs.load (std::memory_order_relaxed))
        location.raiseError (getTimeOutMessage());

    if (stopRequest != nullptr && stopRequest->isRequestedOfCurrentThread())
        location.raiseError ("Aborted");

    if (abortRequest != nullptr && abortRequest->load (std::memory_order_relaxed))
        location.raiseError ("Aborted");

    checkStepBudget (location);
}

void RootObject::checkStepBudget (const ScriptLocation& location) const
{
    if (stepBudget > 0 && stepsLeft.fetch_sub (1, std::memory_order_relaxed) <= 0)
        location.raiseError (getTimeOutMessage());
}

bool RootObject::isSameStoredValue (const juce::var& a, const juce::var& b) noexcept
{
    // Most stores write a new container over another one, or a value over itself: their
    // bits tell.
    if (const auto known = NestingProbe::compareForStore (a, b); known >= 0)
        return known == 1;

    // Objects and arrays of scripts (told apart by their types, without a call) are the same
    // only when they are the same container; an object and an array never are.
    const auto* identityOfA = NestingProbe::getIdentity (a);
    const auto* identityOfB = NestingProbe::getIdentity (b);

    if (identityOfA != nullptr || identityOfB != nullptr)
        return identityOfA == identityOfB;

    if (a.isArray() || b.isArray())
        return a.isArray() && b.isArray() && a.getArray() == b.getArray();

    return a.equalsWithSameType (b);
}

namespace
{
    template <typename Value>
    void storeNamedValue (juce::NamedValueSet& values, const juce::Identifier& name, Value&& value)
    {
        if (auto* slot = values.getVarPointer (name))
        {
            if (! RootObject::isSameStoredValue (*slot, value))
                *slot = std::forward<Value> (value);
        }
        else
        {
            values.set (name, std::forward<Value> (value));
        }
    }

    /** True for the objects whose properties are only their named values: plain objects and
        the root (scopes are plain objects).
    */
    bool storesIntoItsValues (const juce::DynamicObject& object)
    {
        const auto& type = typeid (object);

        // By the addresses of the types first: a failed comparison of type_info objects
        // compares their names.
        return RootObject::NestingProbe::isPlainObjectClass (type) || &type == &typeid (RootObject)
            || type == typeid (juce::DynamicObject) || type == typeid (RootObject);
    }
}

void RootObject::storeValue (juce::NamedValueSet& values, const juce::Identifier& name, const juce::var& value)
{
    storeNamedValue (values, name, value);
}

void RootObject::storeValue (juce::NamedValueSet& values, const juce::Identifier& name, juce::var&& value)
{
    storeNamedValue (values, name, std::move (value));
}

void RootObject::storeProperty (juce::DynamicObject& object, const juce::Identifier& name, const juce::var& value)
{
    if (storesIntoItsValues (object))
        storeNamedValue (object.getProperties(), name, value);
    else
        object.setProperty (name, value);
}

void RootObject::storeProperty (juce::DynamicObject& object, const juce::Identifier& name, juce::var&& value,
                                std::atomic<int>& lastIndex)
{
    if (! storesIntoItsValues (object))
    {
        object.setProperty (name, value);
        return;
    }

    auto& values = object.getProperties();
    auto index = lastIndex.load (std::memory_order_relaxed);

    if (! (juce::isPositiveAndBelow (index, values.size()) && values.begin()[index].name == name))
    {
        index = values.indexOf (name);

        if (index < 0)
        {
            // A new name goes at the end.
            values.set (name, std::move (value));
            lastIndex.store (values.size() - 1, std::memory_order_relaxed);
            return;
        }

        lastIndex.store (index, std::memory_order_relaxed);
    }

    auto* slot = values.getVarPointerAt (index);

    if (! isSameStoredValue (*slot, value))
        *slot = std::move (value);
}

void RootObject::storeProperty (juce::DynamicObject& object, const juce::Identifier& name, juce::var&& value)
{
    if (storesIntoItsValues (object))
        storeNamedValue (object.getProperties(), name, std::move (value));
    else
        object.setProperty (name, value);
}

juce::String RootObject::getTimeOutMessage()
{
    return "Execution timed out";
}

void RootObject::checkCallDepth (const Scope& caller, const ScriptLocation& callLocation)
{
    if (caller.callDepth >= maxCallDepth || caller.isStackExhausted())
        callLocation.raiseError (getCallDepthMessage());
}

juce::String RootObject::getCallDepthMessage()
{
    return "Script function calls nested deeper than " + juce::String (maxCallDepth)
         + " levels or than the stack allows";
}

void RootObject::addApiObject (const juce::Identifier& name, ApiClass* object)
{
    specialData->registerApiObject (name, object);
}

ApiClass* RootObject::getApiObject (const juce::Identifier& name) const noexcept
{
    const auto index = specialData->getApiIndex (name);
    return index >= 0 ? dynamic_cast<ApiClass*> (specialData->apiClasses.getObjectPointerUnchecked (index)) : nullptr;
}

void RootObject::checkStore (const ScriptLocation& location, const juce::var& container, const juce::var& value)
{
    const auto* valueIdentity = NestingProbe::getIdentity (value);

    // Not a container (nor a way back to one): nothing below the container changes. Most
    // stored values are numbers and texts, which leave here before the work below is set up.
    if (valueIdentity != nullptr)
        checkContainerStore (location, container, value, valueIdentity);
}

namespace
{
    /** The rest of a store check for a value deeper than two levels, or one that may lead
        back to the container: a probe measures it, and unless the store closes a cycle a walk
        records its depths. Out of line, so that the common stores set none of it up.
    */
    [[gnu::noinline]] void checkDeepStore (RootObject& root, RootObject::ContainerDepths& depths,
                                           const RootObject::ScriptLocation& location, const juce::var& container,
                                           const void* containerIdentity, int containerDepth,
                                           const juce::var& value, const void* valueIdentity)
    {
        constexpr auto limit = KobuJavascriptEngine::maxNestingDepth;
        RootObject::NestingProbe probe (containerIdentity, limit);

        if (containerDepth + 1 + probe.measure (value, valueIdentity) > limit)
            RootObject::raiseNestingError (location);

        // A store that closes a cycle adds no depth: breaking the cycles empties the
        // container, which cuts every chain through it. Counting it would raise the depths of
        // the cycle's containers each time a script links them again.
        if (probe.reachesContainer())
            root.keepForCycleBreaking (container);
        else
            depths.recordStore (containerIdentity, containerDepth, value, valueIdentity);
    }

    /** The store check for any container value, after checkCommonStore found it to be none
        of the common ones. Out of line, so that those set none of it up.
    */
    [[gnu::noinline]] void checkStoreInFull (RootObject& root, RootObject::ContainerDepths& depths,
                                             const RootObject::ScriptLocation& location, const juce::var& container,
                                             const void* containerIdentity, const juce::var& value, const void* valueIdentity)
    {
        const auto containerDepth = depths.getDepth (container, containerIdentity);

        // Stores of a container with plain values inside (height 1), which leads back to
        // nothing, need no walk and only its own record. Next come containers of such
        // containers (height 2), which need no probe either.
        RootObject::NestingProbe::ShallowChildren children;
        const auto shallowHeight = RootObject::NestingProbe::measureShallow (value, valueIdentity, containerIdentity, children);

        if (shallowHeight <= 0)
        {
            checkDeepStore (root, depths, location, container, containerIdentity, containerDepth, value, valueIdentity);
            return;
        }

        if (containerDepth + 1 + shallowHeight > KobuJavascriptEngine::maxNestingDepth)
            RootObject::raiseNestingError (location);

        if (shallowHeight == 1)
            depths.recordFlatStore (containerDepth, value, valueIdentity);
        else
            depths.recordShallowStore (containerDepth, value, valueIdentity, children);
    }

    /** The store checks of the values that scripts store most, which need nothing set up: an
        object of this round's literals with only plain values inside (height 1), and an
        array whose containers are all such objects (height 1 or 2). What measureShallow and
        the records of flat and shallow stores do for them, with the objects' records at
        hand. False for any other value (then checkStoreInFull must check it), and for a value
        that is the container or holds it.

        The container's depth is asked for only once the value is known to be one of these.
    */
    template <typename ContainerDepth>
    bool checkCommonStore (RootObject::ContainerDepths& depths, const RootObject::ScriptLocation& location,
                           const void* containerIdentity, ContainerDepth&& getContainerDepth,
                           const juce::var& value, const void* valueIdentity)
    {
        using NestingProbe = RootObject::NestingProbe;
        constexpr auto limit = KobuJavascriptEngine::maxNestingDepth;

        if (valueIdentity == containerIdentity)
            return false;

        if (auto* o = depths.getOwnPlainObject (value))
        {
            if (! NestingProbe::holdsOnlyPlainValues (*o))
                return false;

            const int containerDepth = getContainerDepth();

            if (containerDepth + 2 > limit)
                RootObject::raiseNestingError (location);

            depths.raiseOwnPlainObject (*o, containerDepth + 1);
            return true;
        }

        auto* array = NestingProbe::getArray (value);

        if (array == nullptr)
            return false;

        // The objects inside, each noted once it is known to hold only plain values; a value
        // with more of them than there is room for takes the full check.
        std::array<RootObject::PlainObject*, 8> children;
        size_t numChildren = 0;

        for (const auto& element : *array)
        {
            const auto* elementIdentity = NestingProbe::getIdentity (element);

            if (elementIdentity == nullptr)
                continue;

            auto* child = depths.getOwnPlainObject (element);

            if (child == nullptr || elementIdentity == containerIdentity || numChildren == children.size()
                || ! NestingProbe::holdsOnlyPlainValues (*child))
                return false;

            children[numChildren++] = child;
        }

        const int containerDepth = getContainerDepth();

        if (containerDepth + 1 + (numChildren > 0 ? 2 : 1) > limit)
            RootObject::raiseNestingError (location);

        // An array already as deep keeps its children as deep as they are. Sweeps only free
        // containers that nothing but their record holds, so the children stay alive.
        if (depths.raiseArray (valueIdentity, value, containerDepth + 1))
            for (size_t i = 0; i < numChildren; ++i)
                depths.raiseOwnPlainObject (*children[i], containerDepth + 2);

        return true;
    }
}

void RootObject::checkContainerStore (const ScriptLocation& location, const juce::var& container,
                                      const juce::var& value, const void* valueIdentity)
{
    auto& depths = *containerDepths;
    const auto* containerIdentity = NestingProbe::getIdentity (container);

    if (! checkCommonStore (depths, location, containerIdentity,
                            [&] { return depths.getDepth (container, containerIdentity); }, value, valueIdentity))
        checkStoreInFull (*this, depths, location, container, containerIdentity, value, valueIdentity);
}

void RootObject::checkStoreIntoNewContainer (const ScriptLocation& location, const juce::var& value, const void* valueIdentity)
{
    // The container sits nowhere yet (depth 0), and nothing can lead back to it.
    auto& depths = *containerDepths;

    if (! checkCommonStore (depths, location, nullptr, [] { return 0; }, value, valueIdentity))
        checkStoreInFull (*this, depths, location, juce::var(), nullptr, value, valueIdentity);
}

void RootObject::raiseNestingError (const ScriptLocation& location)
{
    location.raiseError ("Cannot store a value nested deeper than " + juce::String (maxNestingDepth) + " levels");
}

void RootObject::keepForCycleBreaking (const juce::var& container)
{
    if (auto* identity = NestingProbe::getIdentity (container))
        cycleContainers.try_emplace (identity, container);
}

void RootObject::breakReferenceCycles()
{
    // The kept containers stay alive until all of them are empty, so emptying one never frees
    // another one while it is being emptied.
    auto containers = std::move (cycleContainers);
    cycleContainers.clear();

    for (auto& entry : containers)
    {
        auto& container = entry.second;

        if (auto* array = container.getArray())
        {
            array->clear();
        }
        else if (auto* o = container.getDynamicObject())
        {
            if (auto* f = dynamic_cast<FunctionObject*> (o))
                f->capturedValues.clear();

            o->clear();
        }
    }

    // Only now let go of the depth records: a script value that holds the root would otherwise
    // keep the root alive through its own record.
    containerDepths->clear();
}

juce::String RootObject::getTypeName (const juce::var& v)
{
    if (v.isVoid())
        return "void";

    if (v.isString())
        return "string";

    if (v.isInt() || v.isInt64() || v.isDouble() || v.isBool())
        return "number";

    if (dynamic_cast<FunctionObject*> (v.getObject()) != nullptr || v.isMethod())
        return "function";

    if (v.isObject() || v.isArray())
        return "object";

    return "undefined";
}

} // namespace kobu
