/*
 * Runs the body of a script callback against the root's scope and keeps parameter and local values
 * only for the length of one run. setDefinition() has to supply the body first; values then go
 * into the parameter slots, and perform() runs the body and voids slots and locals whether it ends
 * normally or throws. A breakpoint takes copies along before that happens. The debugger's child
 * entries read the same slots and locals live, so after a run they show void.
 */
#include "scripting/engine/Callback.h"

#include "scripting/api/LambdaValueInformation.h"

#include "scripting/engine/BlockStatement.h"
#include "scripting/engine/Scope.h"

namespace kobu
{

using RootObject = KobuJavascriptEngine::RootObject;

RootObject::Callback::Callback (const juce::Identifier& callbackName, int numArguments, double bufferTimeMs)
    : bufferTime (bufferTimeMs), name (callbackName), numArgs (juce::jlimit (0, maxParameters, numArguments))
{
}

RootObject::Callback::~Callback() = default;

void RootObject::Callback::setDefinition (const juce::Identifier* parameterNames, int numNames, std::unique_ptr<BlockStatement> newBody)
{
    // Bounded by numArgs, not numNames: with numArgs 2, a third name is ignored, while a single
    // name leaves the second slot with a null name.
    for (int i = 0; i < numArgs; ++i)
    {
        parameters[i] = i < numNames ? parameterNames[i] : juce::Identifier();
        parameterValues[i] = juce::var::undefined();
    }

    body = std::move (newBody);
    // Tests body because newBody is already empty after the move.
    defined = body != nullptr && ! body->statements.empty();
}

void RootObject::Callback::perform (RootObject* root, juce::var* returnValue)
{
    if (! defined || body == nullptr)
        return;

    // Both handlers rethrow the same exception once the values are void. A breakpoint that already
    // carries a local scope keeps it.
    try
    {
        const LocalScopeCreator::ScopedRunning debuggable (root, this);
        body->perform (Scope (nullptr, root, root), returnValue);
    }
    catch (KobuJavascriptEngine::Breakpoint& b)
    {
        // The watch table shows what the callback saw where it stopped, taken before the
        // values are cleaned.
        if (b.localScope == nullptr)
            b.localScope = createBreakpointSnapshot();

        clearRunValues();
        throw;
    }
    catch (...)
    {
        clearRunValues();
        throw;
    }

    clearRunValues();
}

void RootObject::Callback::clearRunValues()
{
    // Overwrites values in place instead of removing entries, so names and their order stay and
    // the indexes used by getChildElement() keep their meaning.
    for (int i = 0; i < localProperties.size(); ++i)
        *localProperties.getVarPointerAt (i) = juce::var();

    for (int i = 0; i < numArgs; ++i)
        parameterValues[i] = juce::var();
}

void RootObject::Callback::copyValues (juce::DynamicObject& argsTarget, juce::DynamicObject& localsTarget) const
{
    for (int i = 0; i < numArgs; ++i)
        argsTarget.setProperty (parameters[i], parameterValues[i]);

    // Locals are written second: when both targets are one object, as in createScope(), a local
    // replaces a parameter of the same name.
    for (const auto& local : localProperties)
        localsTarget.setProperty (local.name, local.value);
}

juce::DynamicObject::Ptr RootObject::Callback::createScope()
{
    juce::DynamicObject::Ptr scope (new juce::DynamicObject());
    copyValues (*scope, *scope);
    return scope;
}

juce::DynamicObject::Ptr RootObject::Callback::createBreakpointSnapshot() const
{
    static const juce::Identifier argsId ("args"), localsId ("locals");

    juce::DynamicObject::Ptr args (new juce::DynamicObject()), locals (new juce::DynamicObject());
    copyValues (*args, *locals);

    juce::DynamicObject::Ptr snapshot (new juce::DynamicObject());
    snapshot->setProperty (argsId, juce::var (args.get()));
    snapshot->setProperty (localsId, juce::var (locals.get()));
    return snapshot;
}

juce::var* RootObject::Callback::getParameterSlot (int index) noexcept
{
    // The limit is maxParameters, so a callback with two arguments still hands out slots 2 and 3,
    // which clearRunValues() does not touch.
    return juce::isPositiveAndBelow (index, maxParameters) ? parameterValues + index : nullptr;
}

int RootObject::Callback::getParameterIndex (const juce::Identifier& parameterName) const noexcept
{
    // Unnamed slots hold a null name; without this test a null name would match the first of them.
    if (parameterName.isNull())
        return -1;

    for (int i = 0; i < numArgs; ++i)
        if (parameters[i] == parameterName)
            return i;

    return -1;
}

juce::String RootObject::Callback::getValueText() const
{
    // A run of 0.5 ms in a 10 ms block gives "5.00%"; a block length of zero gives "0.00%" instead
    // of a division by zero.
    const auto share = bufferTime > 0.0 ? lastRunTime / bufferTime * 100.0 : 0.0;
    return juce::String (share, 2) + "%";
}

juce::ReferenceCountedObjectPtr<DebugInformationBase> RootObject::Callback::getChildElement (int index)
{
    if (index < 0)
        return nullptr;

    // The entries may outlive the callback, so they hold it weakly and read as void once it is
    // gone.
    juce::WeakReference<DebugableObjectBase> weakThis (this);

    if (index < numArgs)
    {
        return new LambdaValueInformation ([weakThis, index]
                                           {
                                               auto* c = dynamic_cast<Callback*> (weakThis.get());
                                               return c != nullptr ? c->parameterValues[index] : juce::var();
                                           },
                                           juce::Identifier ("%PARENT%." + parameters[index].toString()), {},
                                           DebugInformation::Callback, {});
    }

    // Locals follow the parameters: with two arguments, index 3 is the local at position 1.
    const auto localName = localProperties.getName (index - numArgs);

    return new LambdaValueInformation ([weakThis, localName]
                                       {
                                           auto* c = dynamic_cast<Callback*> (weakThis.get());
                                           return c != nullptr ? c->localProperties[localName] : juce::var();
                                       },
                                       juce::Identifier ("%PARENT%." + localName.toString()), {},
                                       DebugInformation::Callback, {});
}

} // namespace kobu
