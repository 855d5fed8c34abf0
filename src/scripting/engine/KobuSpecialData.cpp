/*
 * Keeps the tables that script names resolve against and serves them to the watch table, the
 * optimisation passes and the reference-cycle check. API objects are added through
 * registerApiObject(), and each consumer walks the root namespace first and then the tables around
 * it. Watch entries read constants and registers through weak references to this object, so they
 * may outlive it. At the end the order matters: those references are cut first, and only then are
 * the function bodies released.
 */
#include "scripting/engine/KobuSpecialData.h"

#include "scripting/api/ApiClass.h"
#include "scripting/api/DebugableObjectInformation.h"
#include "scripting/api/LambdaValueInformation.h"
#include "scripting/engine/BlockStatement.h"
#include "scripting/engine/DynamicObjectDebugInformation.h"
#include "scripting/engine/InlineFunctionObject.h"
#include "scripting/engine/ManualDebugObject.h"
#include "scripting/engine/ManualEventObject.h"
#include "scripting/engine/ManualGraphicsObject.h"

namespace kobu
{

using RootObject = KobuJavascriptEngine::RootObject;

// The root is kept as a plain pointer, so this data does not keep it alive. The globals start as a
// new, empty object.
RootObject::KobuSpecialData::KobuSpecialData (RootObject* rootObject, JavascriptProcessor* owningProcessor)
    : JavascriptNamespace ("root"), root (rootObject), processor (owningProcessor), globals (new juce::DynamicObject())
{
}

RootObject::KobuSpecialData::~KobuSpecialData()
{
    {
        // The entries go while the tables they read still exist. The inner block gives the lock
        // back before the destructor goes on and destroys the lock itself as a member.
        const juce::ScopedLock sl (debugLock);
        debugInformation.clear();
    }

    // Weak references read null from here on, so a watch entry held elsewhere gives void instead
    // of reaching into members that are being destroyed.
    masterReference.clear();
    releaseParsedCode();
}

RootObject::JavascriptNamespace* RootObject::KobuSpecialData::findNamespace (const juce::Identifier& name)
{
    // Tested before the table, so a declared namespace with the id "root" would never be found
    // here.
    if (name == id)
        return this;

    for (auto* n : namespaces)
        if (n->id == name)
            return n;

    return nullptr;
}

RootObject::Callback* RootObject::KobuSpecialData::findCallback (const juce::Identifier& name) const
{
    // The first match wins, unlike getApiIndex(), which searches from the end.
    for (auto* c : callbacks)
        if (c->getName() == name)
            return c;

    return nullptr;
}

void RootObject::KobuSpecialData::registerApiObject (const juce::Identifier& name, juce::ReferenceCountedObject* object)
{
    if (name.isNull() || object == nullptr)
        return;

    // Both arrays must grow together, since an index found in apiIds is used for apiClasses too.
    // After registering A, B and A again the indices are 0, 1 and 2, and getApiIndex() gives 2 for
    // A.
    apiIds.add (name);
    apiClasses.add (object);
}

const juce::Array<juce::Identifier>& RootObject::KobuSpecialData::getHiddenRootNames()
{
    // Built once, on the first call, so the returned reference stays valid for later callers.
    static const juce::Array<juce::Identifier> names {
        "exec", "eval", "trace", "charToInt", "parseInt", "Rectangle", "parseFloat", "typeof", "Object", "Math",
        "Threads", "JSON", "Integer", "Content", "SynthParameters", "Engine", "Synth", "Sampler", "Globals", "include"
    };

    return names;
}

void RootObject::KobuSpecialData::createDebugInformation (juce::DynamicObject* rootObject)
{
    // Held for the whole rebuild, so a reader that takes the same lock never sees a half-filled
    // list.
    const juce::ScopedLock sl (debugLock);
    debugInformation.clear();

    juce::WeakReference<JavascriptNamespace> weakThis (this);

    for (int i = 0; i < constObjects.size(); ++i)
    {
        const auto name = constObjects.getName (i);

        // The entry stores the index, not the value: each call reads the constant as it is then.
        // The index is tested again because the call comes later than this loop.
        debugInformation.add (new LambdaValueInformation ([weakThis, i]
                                                          {
                                                              auto* d = weakThis.get();
                                                              return d != nullptr && juce::isPositiveAndBelow (i, d->constObjects.size())
                                                                         ? d->constObjects.getValueAt (i) : juce::var();
                                                          },
                                                          name, {}, DebugInformation::Constant,
                                                          constLocations[i], comments[name].toString()));
    }

    for (int i = 0; i < registers.getNumUsedRegisters(); ++i)
    {
        const auto name = registers.getRegisterId (i);

        debugInformation.add (new LambdaValueInformation ([weakThis, i]
                                                          {
                                                              auto* d = weakThis.get();
                                                              return d != nullptr ? d->registers.getFromRegister (i) : juce::var();
                                                          },
                                                          name, {}, DebugInformation::RegisterVariable,
                                                          registerLocations[i], comments[name].toString()));
    }

    // An API object that is not debuggable stays registered but gets no entry.
    for (auto* c : apiClasses)
        if (auto* api = dynamic_cast<DebugableObjectBase*> (c))
            debugInformation.add (new DebugableObjectInformation (api, api->getObjectName(), DebugInformation::Object));

    if (rootObject != nullptr)
    {
        // The globals listed are those the root shows by the name Globals: the shared object
        // once the processor attached it.
        if (auto* globalsObject = rootObject->getProperty ("Globals").getDynamicObject())
            for (const auto& g : globalsObject->getProperties())
                debugInformation.add (new DynamicObjectDebugInformation (globalsObject, g.name, DebugInformation::Globals));

        // The list includes "Globals", so the object whose properties were just added does not
        // appear a second time as a single root property.
        const auto& hidden = getHiddenRootNames();

        for (const auto& p : rootObject->getProperties())
        {
            if (hidden.contains (p.name))
                continue;

            // A native method reads as a variable and every other value as an external function:
            // the kinds that the watch table has always shown for root properties.
            const auto kind = p.value.isMethod() ? DebugInformation::Variables : DebugInformation::ExternalFunction;
            debugInformation.add (new DynamicObjectDebugInformation (rootObject, p.name, kind));
        }
    }

    for (auto* n : namespaces)
        debugInformation.add (new DebugableObjectInformation (n, n->id, DebugInformation::Namespace));

    // Only the inline functions declared outside a namespace block are added here; the others
    // belong to their namespace, which has one entry of its own.
    for (auto* f : inlineFunctions)
        debugInformation.add (new DebugableObjectInformation (f, f->getObjectName(), DebugInformation::InlineFunction));

    for (auto* c : callbacks)
        if (c->isDefined())
            debugInformation.add (new DebugableObjectInformation (c, c->getName(), DebugInformation::Callback));

    debugInformation.add (new ManualDebugObject::Holder (std::make_unique<ManualGraphicsObject>()));
    debugInformation.add (new ManualDebugObject::Holder (std::make_unique<ManualEventObject>()));
}

RootObject::OptimizationPass::OptimisationResult RootObject::KobuSpecialData::runOptimisation (OptimizationPass* pass)
{
    // Runs before the null test, so a null pass still returns the base class's result, with
    // nothing added to it.
    auto result = JavascriptNamespace::runOptimisation (pass);

    if (pass == nullptr)
        return result;

    for (auto* c : apiClasses)
    {
        if (auto* api = dynamic_cast<ApiClass*> (c))
        {
            // Collected first, so that a constant which is the same object as one of the callbacks
            // is not added again and its tree is not passed and counted twice.
            juce::Array<juce::var> functions;

            for (int i = 0; i < api->getNumCallbackObjects(); ++i)
                if (auto* o = dynamic_cast<juce::ReferenceCountedObject*> (api->getCallbackObject (i)))
                    functions.add (juce::var (o));

            // Functions kept as constants of the object are trees of the script too.
            for (int i = 0; i < api->getNumConstants(); ++i)
                if (auto value = api->getConstantValue (i); value.isObject())
                    functions.addIfNotAlreadyThere (value);

            for (auto& f : functions)
                result.numOptimizedStatements += pass->applyToFunctionValue (f);
        }
    }

    if (root != nullptr)
        for (const auto& p : root->getProperties())
            result.numOptimizedStatements += pass->applyToFunctionValue (p.value);

    for (auto* n : namespaces)
        result.numOptimizedStatements += n->runOptimisation (pass).numOptimizedStatements;

    // A callback has no body when the script did not define it or after releaseParsedCode().
    for (auto* c : callbacks)
        if (c->body != nullptr)
            result.numOptimizedStatements += pass->executePass (c->body.get()).numOptimizedStatements;

    return result;
}

void RootObject::KobuSpecialData::prepareCyclicCheck()
{
    JavascriptNamespace::prepareCyclicCheck();

    for (auto* n : namespaces)
        n->prepareCyclicCheck();
}

bool RootObject::KobuSpecialData::collectCyclicReferences (CycleCheckState& data, const juce::Identifier& path)
{
    data.setStatus ("Checking root namespace");

    // False means that the walk ended early, either because a namespace's own walk returned false
    // or because a stop was requested; the remaining namespaces are then not visited.
    if (! JavascriptNamespace::collectCyclicReferences (data, path) || data.stopRequested())
        return false;

    for (int i = 0; i < namespaces.size(); ++i)
    {
        // With four namespaces this reports 0, 0.25, 0.5 and 0.75. An empty list never gets here,
        // so the division is by at least 1.
        data.setProgress ((double) i / (double) namespaces.size());

        auto* n = namespaces.getObjectPointerUnchecked (i);

        if (! n->collectCyclicReferences (data, n->id) || data.stopRequested())
            return false;
    }

    return true;
}

void RootObject::KobuSpecialData::endScript()
{
    // Watch entries may keep the root (and so these tables) alive: they read void from now on.
    masterReference.clear();

    // Each namespace has its own weak references, which clearing the root's does not touch. No new
    // ones may be made afterwards, since a cleared master only hands out null;
    // createDebugInformation() must therefore not follow endScript().
    for (auto* n : namespaces)
        n->masterReference.clear();

    releaseParsedCode();
}

// Bodies that hold each other would keep their reference counts above zero, so emptying the tables
// alone would not free them. The callback objects stay in their table, without a body.
void RootObject::KobuSpecialData::releaseParsedCode()
{
    releaseInlineFunctionBodies();

    for (auto* n : namespaces)
        n->releaseInlineFunctionBodies();

    for (auto* c : callbacks)
        c->body.reset();
}

} // namespace kobu
