/*
 * Looks up a namespace's constants and inline functions by name, and offers its registers, inline
 * functions and constants to the watch table, the optimiser and the cycle check. The watch table
 * sees the three tables laid end to end under one index, so the count and createDebugInformation
 * have to agree on their order and sizes. Both cycle check methods visit the same three tables; a
 * new kind of storage has to be added to each of them.
 */
#include "scripting/engine/JavascriptNamespace.h"

#include "scripting/api/ApiClass.h"
#include "scripting/api/DebugableObjectInformation.h"
#include "scripting/api/LambdaValueInformation.h"
#include "scripting/engine/BlockStatement.h"
#include "scripting/engine/InlineFunctionObject.h"

namespace kobu
{

using RootObject = KobuJavascriptEngine::RootObject;

RootObject::JavascriptNamespace::JavascriptNamespace (const juce::Identifier& namespaceId)
    : id (namespaceId)
{
}

RootObject::JavascriptNamespace::~JavascriptNamespace()
{
    // Runs while inlineFunctions still lists the functions: dropping the array alone would leave
    // functions that call each other alive.
    releaseInlineFunctionBodies();
    // From here on the weak references in watch entries give null, before the tables they read are
    // destroyed.
    masterReference.clear();
}

RootObject::InlineFunction::Object* RootObject::JavascriptNamespace::findInlineFunction (const juce::Identifier& name) const
{
    for (auto* f : inlineFunctions)
        if (f->name == name)
            return f;

    return nullptr;
}

int RootObject::JavascriptNamespace::getConstIndex (const juce::Identifier& name) const
{
    return constObjects.indexOf (name);
}

// Only the bodies go. The function objects stay in the array, so lookups by name and the child
// count are unchanged.
void RootObject::JavascriptNamespace::releaseInlineFunctionBodies()
{
    for (auto* f : inlineFunctions)
        f->body.reset();
}

int RootObject::JavascriptNamespace::getNumChildElements() const
{
    return registers.getNumUsedRegisters() + inlineFunctions.size() + constObjects.size();
}

juce::ReferenceCountedObjectPtr<DebugInformationBase> RootObject::JavascriptNamespace::getChildElement (int index)
{
    return createDebugInformation (index);
}

// With 2 registers, 3 inline functions and 4 constants, index 1 is a register, index 4 is inline
// function 4 - 2 = 2, index 6 is constant 6 - 2 - 3 = 1, and index 9 gives null.
juce::ReferenceCountedObjectPtr<DebugInformationBase> RootObject::JavascriptNamespace::createDebugInformation (int index)
{
    const auto numRegisters = registers.getNumUsedRegisters();
    const auto numFunctions = inlineFunctions.size();
    juce::WeakReference<JavascriptNamespace> weakThis (this);

    // Refuses negative indices as well; the unchecked array access below relies on this.
    if (! juce::isPositiveAndBelow (index, getNumChildElements()))
        return nullptr;

    if (index < numRegisters)
    {
        const auto name = registers.getRegisterId (index);

        // Name, location and comment are fixed when the entry is made; just the value is read anew
        // at each call. A register without a comment gets an empty text.
        return new LambdaValueInformation ([weakThis, index]
                                           {
                                               auto* n = weakThis.get();
                                               return n != nullptr ? n->registers.getFromRegister (index) : juce::var();
                                           },
                                           name, id, DebugInformation::RegisterVariable,
                                           registerLocations[index], comments[name].toString());
    }

    if (index < numRegisters + numFunctions)
    {
        auto* f = inlineFunctions.getObjectPointerUnchecked (index - numRegisters);
        // An inline function is handed over as the object itself, so this entry needs no function
        // that reads a value.
        return new DebugableObjectInformation (f, f->name, DebugInformation::InlineFunction, id, f->comment);
    }

    const auto constIndex = index - numRegisters - numFunctions;
    const auto name = constObjects.getName (constIndex);

    return new LambdaValueInformation ([weakThis, constIndex]
                                       {
                                           auto* n = weakThis.get();
                                           // The index is checked again at each read, because the
                                           // table may have shrunk since the entry was made; the
                                           // value is then void.
                                           return n != nullptr && juce::isPositiveAndBelow (constIndex, n->constObjects.size())
                                                      ? n->constObjects.getValueAt (constIndex) : juce::var();
                                       },
                                       name, id, DebugInformation::Constant,
                                       constLocations[constIndex], comments[name].toString());
}

// A null pass gives an empty name and a count of 0. The counts of all functions visited are added
// up in one result.
RootObject::OptimizationPass::OptimisationResult RootObject::JavascriptNamespace::runOptimisation (OptimizationPass* pass)
{
    OptimizationPass::OptimisationResult result { pass != nullptr ? pass->getPassName() : juce::String(), 0 };

    if (pass == nullptr)
        return result;

    for (auto* f : inlineFunctions)
        result.numOptimizedStatements += pass->applyToFunctionValue (juce::var (f));

    for (int i = 0; i < constObjects.size(); ++i)
    {
        if (auto* api = dynamic_cast<ApiClass*> (constObjects.getValueAt (i).getObject()))
        {
            // The functions of one API object are gathered before the pass touches the first of
            // them, and the array holds a reference to each meanwhile. A callback object that
            // isn't reference counted can't go into a var and is left out.
            juce::Array<juce::var> functions;

            for (int c = 0; c < api->getNumCallbackObjects(); ++c)
                if (auto* callbackObject = api->getCallbackObject (c))
                    if (auto* o = dynamic_cast<juce::ReferenceCountedObject*> (callbackObject))
                        functions.add (juce::var (o));

            for (auto& f : functions)
                result.numOptimizedStatements += pass->applyToFunctionValue (f);
        }
    }

    return result;
}

void RootObject::JavascriptNamespace::prepareCyclicCheck()
{
    const auto prepare = [] (const juce::var& v)
    {
        // Plain values such as numbers have no object, so the cast gives null and they are passed
        // over.
        if (auto* participant = dynamic_cast<CyclicReferenceCheckBase*> (v.getObject()))
            participant->prepareCyclicCheck();
    };

    for (int i = 0; i < registers.getNumUsedRegisters(); ++i)
        prepare (registers.getFromRegister (i));

    for (int i = 0; i < constObjects.size(); ++i)
        prepare (constObjects.getValueAt (i));

    for (auto* f : inlineFunctions)
        f->prepareCyclicCheck();
}

// The first failed check or a stop request ends the walk with false, so the result alone doesn't
// tell which it was. The path appears just in the status text.
bool RootObject::JavascriptNamespace::collectCyclicReferences (CycleCheckState& data, const juce::Identifier& path)
{
    data.setStatus ("Checking namespace " + path.toString());

    // A constant "a" in the namespace "Foo" is checked as "Foo.a".
    const auto prefix = id.toString() + ".";

    for (int i = 0; i < constObjects.size(); ++i)
        if (! checkValueForCycles (data, constObjects.getValueAt (i), prefix + constObjects.getName (i).toString())
            || data.stopRequested())
            return false;

    for (int i = 0; i < registers.getNumUsedRegisters(); ++i)
        if (! checkValueForCycles (data, registers.getFromRegister (i), prefix + registers.getRegisterId (i).toString())
            || data.stopRequested())
            return false;

    for (auto* f : inlineFunctions)
        if (! f->collectCyclicReferences (data, f->name) || data.stopRequested())
            return false;

    return true;
}

} // namespace kobu
