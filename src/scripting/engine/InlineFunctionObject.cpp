/*
 * Keeps what an inline function needs between and during calls: its names, its body and one record
 * of locals per thread. The parser registers local names, which fixes their indexes; a call then
 * takes its thread's record, lays it out to match those names and links itself into the thread's
 * chain of running calls. Slot lookups and scope snapshots search that chain first and fall back
 * to the thread's record or to void parameters when no call is running.
 */
#include "scripting/engine/InlineFunctionObject.h"

#include "scripting/api/DebugInformation.h"

#include "scripting/engine/BlockStatement.h"
#include "scripting/engine/InlineFunctionCall.h"
#include "scripting/engine/JavascriptNamespace.h"

namespace kobu
{

using RootObject = KobuJavascriptEngine::RootObject;

RootObject::InlineFunction::Object::Object (const juce::Identifier& functionName, const juce::Array<juce::Identifier>& parameters)
    : name (functionName), parameterNames (parameters)
{
    // The display name is built once: a function add with parameters a and b shows as "add(a, b)".
    juce::StringArray names;

    for (auto& p : parameterNames)
        names.add (p.toString());

    displayName = name.toString() + "(" + names.joinIntoString (", ") + ")";
    // Passing the reference leaves the node's functionHolder null. A counted pointer here would
    // make the function own itself, and it would never be deleted.
    dynamicFunctionCall = std::make_unique<FunctionCall> (ScriptLocation(), *this);
}

RootObject::InlineFunction::Object::~Object()
{
    // The body's call nodes may hold this function; they go before the function's own record.
    body.reset();
    dynamicFunctionCall.reset();
}

juce::Identifier RootObject::InlineFunction::Object::getParameterName (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, parameterNames.size()) ? parameterNames.getReference (index) : juce::Identifier();
}

int RootObject::InlineFunction::Object::addLocalName (const juce::Identifier& localName)
{
    // Registering a, b and then a again gives 0, 1 and 0. Names are only ever appended, so an
    // index handed out earlier stays valid.
    const auto index = localNames.indexOf (localName);

    if (index >= 0)
        return index;

    localNames.add (localName);

    // The records no thread has taken yet get the name now, on the parser's thread, so that
    // taking one later needs no allocation. A record already taken is laid out again by its
    // thread (prepareThreadRecord()).
    for (auto& p : preparedRecords)
        if (p.owner.load (std::memory_order_acquire) == nullptr)
            p.record.localProperties.set (localName, juce::var());

    return localNames.size() - 1;
}

RootObject::InlineFunction::Object::ThreadRecord& RootObject::InlineFunction::Object::getThreadRecord() const
{
    const auto thisThread = juce::Thread::getCurrentThreadId();

    // Records are taken in order and never given back: the calling thread's own record comes
    // before every free one.
    for (auto& p : preparedRecords)
    {
        auto owner = p.owner.load (std::memory_order_acquire);

        if (owner == thisThread)
            return p.record;

        // The exchange succeeds for one thread only. A thread that loses the race finds the record
        // owned by another and goes on to the next one.
        if (owner == nullptr && p.owner.compare_exchange_strong (owner, thisThread, std::memory_order_acq_rel))
            return p.record;
    }

    // Reached when all eight prepared records belong to other threads, so the ninth thread lands
    // here.
    return furtherRecords.get();
}

RootObject::InlineFunction::Object::ThreadRecord& RootObject::InlineFunction::Object::prepareThreadRecord() const
{
    auto& record = getThreadRecord();
    auto& locals = record.localProperties;

    // The names go in registration order, so a local's index is the same on every thread.
    if (locals.size() != localNames.size())
    {
        // Comparing sizes is enough, because names are added but not removed. A record holding a =
        // 5 when b is registered becomes a = 5, b = void. Slot pointers taken before this point
        // are stale once the set is replaced.
        juce::NamedValueSet ordered;

        for (auto& n : localNames)
            ordered.set (n, locals[n]);

        locals = std::move (ordered);
    }

    return record;
}

juce::var* RootObject::InlineFunction::Object::getLocalSlot (int index) const
{
    // A running call has already laid out its record, so the slot is read directly without
    // searching for the thread's record again.
    if (auto* call = FunctionCall::findRunningCall (*this))
        return call->record->localProperties.getVarPointerAt (index);

    return prepareThreadRecord().localProperties.getVarPointerAt (index);
}

const RootObject::InlineFunction::FunctionCall* RootObject::InlineFunction::Object::getCurrentCall() const noexcept
{
    if (auto* call = FunctionCall::findRunningCall (*this))
        return call->node;

    return nullptr;
}

juce::DynamicObject::Ptr RootObject::InlineFunction::Object::createScope()
{
    // Without a running call there are no parameter values to read; null makes the overload below
    // fill in void for each parameter.
    const auto* call = FunctionCall::findRunningCall (*this);
    return createScope (call != nullptr ? call->parameters : nullptr);
}

juce::DynamicObject::Ptr RootObject::InlineFunction::Object::createScope (const juce::var* parameterValues)
{
    juce::DynamicObject::Ptr scope (new juce::DynamicObject());

    for (const auto& local : prepareThreadRecord().localProperties)
        scope->setProperty (local.name, local.value);

    // Parameters are set after the locals, so a parameter replaces a local of the same name in the
    // snapshot. A non-null array must hold at least one value per parameter.
    for (int i = 0; i < parameterNames.size(); ++i)
        scope->setProperty (parameterNames.getReference (i), parameterValues != nullptr ? parameterValues[i] : juce::var());

    return scope;
}

void RootObject::InlineFunction::Object::cleanLocalProperties()
{
    // Only the values are reset. Keeping the slots means indexes still match and the next call
    // needs no new layout.
    auto& locals = getThreadRecord().localProperties;

    for (int i = 0; i < locals.size(); ++i)
        if (auto* v = locals.getVarPointerAt (i))
            *v = juce::var();
}

juce::AttributedString RootObject::InlineFunction::Object::getDescription() const
{
    juce::AttributedString description;
    DebugInformation::createFunctionDescription (description, comment, parameterNames);
    return description;
}

bool RootObject::InlineFunction::Object::collectCyclicReferences (CycleCheckState& data, const juce::Identifier& path)
{
    auto result = true;
    // The loop walks a copy, so it does not depend on the thread's record staying unchanged during
    // the check.
    const auto locals = getThreadRecord().localProperties;

    for (const auto& local : locals)
    {
        if (! checkValueForCycles (data, local.value, path.toString() + "." + local.name.toString()) || data.stopRequested())
        {
            result = false;
            break;
        }
    }

    // Reached after an early stop as well, so the flag and the locals are reset whatever the
    // result.
    cycleCheckRunning = false;
    cleanLocalProperties();
    return result;
}

void RootObject::InlineFunction::Object::setDefiningScript (JavascriptNamespace* rootData)
{
    definingScript = rootData;
    hasDefiningScript = rootData != nullptr;
}

bool RootObject::InlineFunction::Object::hasOutlivedItsScript() const noexcept
{
    // The weak reference is null both when no script was set and when the script's data is gone;
    // the flag tells the two apart.
    return hasDefiningScript && definingScript.get() == nullptr;
}

} // namespace kobu
