/*
 * Evaluates a script call by finding out what the callee is and passing the arguments on in the
 * way that kind of function needs. For `a.b()` the object is evaluated first and its kind decides
 * where the member is looked up; any other callee is evaluated as a value and gets the current
 * scope object as its this. API objects and method tables insist on the exact argument count,
 * while functions reached as values do not. Two atomics remember the classes seen last, to spare
 * repeated casts.
 */
#include "scripting/engine/FunctionCall.h"

#include "scripting/api/ConstScriptingObject.h"
#include "scripting/engine/ApiCall.h"
#include "scripting/engine/ArrayClass.h"
#include "scripting/engine/DotOperator.h"
#include "scripting/engine/FunctionObject.h"
#include "scripting/engine/InlineFunctionCall.h"
#include "scripting/engine/Scope.h"
#include "scripting/processors/VariantBuffer.h"

#include <typeinfo>

namespace kobu
{

using RootObject = KobuJavascriptEngine::RootObject;

juce::var RootObject::FunctionCall::evaluate (const Scope& s) const
{
    // A juce::String thrown by anything called in here becomes a script error at this call. An
    // Error is not a juce::String, so it passes through with the location it already has.
    try
    {
        if (auto* dot = dotCallee)
        {
            // Evaluated once and then handed on as the this object; a second evaluation would
            // repeat side effects, as in `next().run()`.
            auto thisObject = dot->parent->evaluate (s);

            // These methods come first because they need the scope, which the arguments of a
            // native function do not carry.
            if (thisObject.isArray() && ArrayClass::isScopeMethod (dot->child))
                return callArrayScopeMethod (s, thisObject, dot->child);

            if (auto* o = getDynamicObjectOf (thisObject))
            {
                static const juce::Identifier prototypeId ("prototype");

                // The chain may be cyclic (a.prototype = a): it is followed a bounded number of steps.
                int steps = 0;

                // The walk starts at the object itself, so its own member hides one of the same
                // name further up. If only the prototype b of a has f, `a.f()` runs b's f with a
                // as this.
                for (auto* p = o; p != nullptr && steps < maxNestingDepth; p = p->getProperty (prototypeId).getDynamicObject(), ++steps)
                    if (auto* f = p->getProperties().getVarPointer (dot->child))
                        return invokeFunction (s, *f, thisObject);

                // The void function makes invokeFunction fall through to its last branch, which
                // calls invokeMethod on the object.
                if (o->hasMethod (dot->child))
                    return invokeFunction (s, {}, thisObject);
            }
            else if (auto* api = getApiObjectOf (thisObject.getObject()))
            {
                // Done before the method is looked up and the arguments run, so the place is
                // already recorded if either raises an error.
                api->recordCallLocation (dot->child, { location.externalFile, location.getByteOffset() });
                return callApiMethod (s, *api, dot->child);
            }
            else if (auto* owner = vantra::ScriptMethodTable::Owner::fromVar (thisObject))
            {
                return callTableMethod (s, owner->getScriptMethods(), dot->child);
            }
            else if (juce::VariantBuffer::isBuffer (thisObject))
            {
                if (auto* method = juce::VariantBuffer::getBufferMethods().getVarPointer (dot->child))
                    return invokeFunction (s, *method, thisObject);
            }

            // Reached by text, arrays and numbers, and by plain objects and buffers that lack the
            // member. API objects and table owners have returned or raised an error by now.
            if (auto* builtInMethod = findBuiltInMethod (s, thisObject, dot->child))
            {
                const ArrayClass::CallingRoot callingRoot (s.root);
                return invokeFunction (s, *builtInMethod, thisObject);
            }

            location.raiseError ("Unknown function '" + dot->child.toString() + "'");
        }

        auto function = object->evaluate (s);
        return invokeFunction (s, function, juce::var (s.scope));
    }
    catch (const juce::String& message)
    {
        location.raiseError (message);
    }
}

void RootObject::FunctionCall::evaluateFixedArguments (const Scope& s, juce::var (&values)[ApiClass::maxArguments]) const
{
    // The count is checked before anything is written, because values has room for maxArguments
    // entries only. Entries past the passed arguments stay void.
    const auto numArgs = (int) arguments.size();

    if (numArgs > ApiClass::maxArguments)
        location.raiseError ("Too many arguments: " + juce::String (numArgs) + " (at most "
                             + juce::String (ApiClass::maxArguments) + " can be passed here)");

    for (int i = 0; i < numArgs; ++i)
        values[i] = arguments[(size_t) i]->evaluate (s);
}

juce::var RootObject::FunctionCall::callApiMethod (const Scope& s, ApiClass& api, const juce::Identifier& member) const
{
    const auto slot = api.findMethod (member);

    if (! slot.exists())
        location.raiseError ("function not found");

    // Compared before any argument is evaluated, so a mismatched call has no side effects. Three
    // arguments for a method that takes two give "argument amount mismatch: 3, Expected: 2".
    if ((int) arguments.size() != slot.numArguments)
        location.raiseError ("argument amount mismatch: " + juce::String ((int) arguments.size())
                             + ", Expected: " + juce::String (slot.numArguments));

    juce::var values[ApiClass::maxArguments];
    evaluateFixedArguments (s, values);
    return ApiCall::callApiFunction (&api, slot.index, values, slot.numArguments);
}

juce::var RootObject::FunctionCall::callTableMethod (const Scope& s, const vantra::ScriptMethodTable& table,
                                                     const juce::Identifier& member) const
{
    const int numArgs = table.getNumArguments (member);

    // A negative count means that the table has no such method; zero is a valid method without
    // arguments.
    if (numArgs < 0)
        location.raiseError ("function not found");

    if ((int) arguments.size() != numArgs)
        location.raiseError ("argument amount mismatch: " + juce::String ((int) arguments.size())
                             + ", Expected: " + juce::String (numArgs));

    juce::var values[ApiClass::maxArguments];
    evaluateFixedArguments (s, values);
    return table.call (member, values, numArgs);
}

juce::var RootObject::FunctionCall::callInlineFunction (const Scope& s, InlineFunction::Object& function) const
{
    if (function.hasOutlivedItsScript())
        location.raiseError (FunctionObject::getEndedScriptMessage (function.name.toString()));

    // Reached through a value, the call is not held to the parameter count: every argument
    // is evaluated, a parameter without one is void and an argument without a parameter is
    // dropped.
    juce::var values[ApiClass::maxArguments];
    evaluateFixedArguments (s, values);

    // The function's own call record checks the call depth and the time limit.
    return function.dynamicFunctionCall->callWithValues (s, values);
}

namespace
{
    /** The argument values of one call, made in local storage: only as many as are passed,
        since making and ending unused values costs more than a small call itself.
    */
    class ArgumentValues
    {
    public:
        ArgumentValues() = default;

        ~ArgumentValues()
        {
            // Destroys just the values that were constructed, last one first; the rest of the
            // storage is raw bytes.
            for (int i = num; --i >= 0;)
                get()[i].~var();
        }

        // num rises only after the construction, so when a later argument throws, the destructor
        // finds finished values only. Callers must not add more than maxArguments; they limit
        // their loops with jmin.
        void add (juce::var&& v)        { new (get() + num) juce::var (std::move (v)); ++num; }
        juce::var* get() noexcept       { return reinterpret_cast<juce::var*> (storage); }
        int size() const noexcept       { return num; }

    private:
        alignas (juce::var) unsigned char storage[sizeof (juce::var) * RootObject::FunctionCall::maxArguments];
        int num = 0;

        JUCE_DECLARE_NON_COPYABLE (ArgumentValues)
    };
}

namespace
{
    /** The object as a script function, or null. Script functions are of that one class, which
        a type comparison tells apart far more cheaply than a cast through its several bases.
    */
    RootObject::FunctionObject* asScriptFunction (juce::ReferenceCountedObject* o)
    {
        if (o == nullptr)
            return nullptr;

        // An exact type match makes the static casts valid. An object of a derived class fails
        // this test and takes the dynamic_cast below.
        if (typeid (*o) == typeid (RootObject::FunctionObject))
            return static_cast<RootObject::FunctionObject*> (static_cast<juce::DynamicObject*> (o));

        return dynamic_cast<RootObject::FunctionObject*> (o);
    }
}

const juce::var* RootObject::FunctionCall::findBuiltInMethod (const Scope& s, const juce::var& thisObject,
                                                             const juce::Identifier& member)
{
    static const juce::Identifier stringClassId ("String"), arrayClassId ("Array"), objectClassId ("Object");

    // The method is called where it is stored: copying a method value would allocate.
    const auto lookIn = [&] (const juce::Identifier& classId) -> const juce::var*
    {
        // A void member counts as missing, so that the search can go on to the Object class.
        if (auto* classObject = s.root->getProperties().getVarPointer (classId))
            if (auto* o = classObject->getDynamicObject())
                if (auto* m = o->getProperties().getVarPointer (member); m != nullptr && ! m->isVoid())
                    return m;

        return nullptr;
    };

    const juce::var* method = nullptr;

    if (thisObject.isString())
        method = lookIn (stringClassId);
    else if (thisObject.isArray())
        method = lookIn (arrayClassId);

    // For a text the String class is asked first and Object second; a number goes straight to
    // Object.
    return method != nullptr ? method : lookIn (objectClassId);
}

juce::var RootObject::FunctionCall::callArrayScopeMethod (const Scope& s, const juce::var& thisArray,
                                                         const juce::Identifier& member) const
{
    ArgumentValues values;
    // Arguments past maxArguments are neither evaluated nor passed, which keeps the values within
    // their storage.
    const auto numArgs = juce::jmin ((int) arguments.size(), maxArguments);

    for (int i = 0; i < numArgs; ++i)
        values.add (arguments[(size_t) i]->evaluate (s));

    return ArrayClass::callScopeMethod (member, juce::var::NativeFunctionArgs (thisArray, values.get(), values.size()), s);
}

ConstScriptingObject* RootObject::FunctionCall::getApiObjectOf (juce::ReferenceCountedObject* object) const
{
    if (object == nullptr)
        return nullptr;

    // The remembered class is only a hint, so relaxed ordering is enough: a value that does not
    // match costs one dynamic_cast and never changes the result.
    const auto* objectClass = &typeid (*object);

    // ApiClass is the one way from juce::ReferenceCountedObject to ConstScriptingObject, and
    // neither has a virtual base: an object of a class that is one has it at a fixed place.
    if (objectClass == lastApiClass.load (std::memory_order_relaxed))
        return static_cast<ConstScriptingObject*> (static_cast<ApiClass*> (object));

    auto* api = dynamic_cast<ConstScriptingObject*> (object);

    // The class is remembered only when the static path gives the same address as the
    // dynamic_cast, since the shortcut above relies on that path.
    if (api != nullptr && api == static_cast<ConstScriptingObject*> (static_cast<ApiClass*> (object)))
        lastApiClass.store (objectClass, std::memory_order_relaxed);

    return api;
}

juce::DynamicObject* RootObject::FunctionCall::getDynamicObjectOf (const juce::var& value) const
{
    auto* object = value.getObject();

    if (object == nullptr)
        return nullptr;

    const auto* objectClass = &typeid (*object);

    // Remembers a failed cast rather than a successful one: evaluate asks this before
    // getApiObjectOf, so a repeated call on an API object would otherwise pay for a failing
    // dynamic_cast each time.
    if (objectClass == lastClassWithoutDynamicObject.load (std::memory_order_relaxed))
        return nullptr;

    auto* dynamicObject = dynamic_cast<juce::DynamicObject*> (object);

    if (dynamicObject == nullptr)
        lastClassWithoutDynamicObject.store (objectClass, std::memory_order_relaxed);

    return dynamicObject;
}

void RootObject::FunctionCall::updateDotCallee()
{
    // Has to run again whenever object is replaced, because evaluate and invokeFunction go by
    // dotCallee and do not look at the type of object themselves. It is null for a callee that is
    // no member access.
    dotCallee = dynamic_cast<DotOperator*> (object.get());
}

juce::var RootObject::FunctionCall::invokeFunction (const Scope& s, const juce::var& function, const juce::var& thisObject) const
{
    auto* scriptFunction = function.isMethod() ? nullptr : asScriptFunction (function.getObject());

    // Inline functions branch off before the arguments are evaluated here, because
    // callInlineFunction evaluates them itself and they would otherwise run twice.
    if (scriptFunction == nullptr && ! function.isMethod())
        if (auto* inlineFunction = dynamic_cast<InlineFunction::Object*> (function.getObject()))
            return callInlineFunction (s, *inlineFunction);

    ArgumentValues values;
    const auto numArgs = juce::jmin ((int) arguments.size(), maxArguments);

    for (int i = 0; i < numArgs; ++i)
        values.add (arguments[(size_t) i]->evaluate (s));

    // args only points at the values, so they must stay alive until the called function has
    // returned.
    juce::var::NativeFunctionArgs args (thisObject, values.get(), values.size());

    if (function.isMethod())
        return function.getNativeFunction() (args);

    if (scriptFunction != nullptr)
        return scriptFunction->invokeWithThis (s, args, location);

    // Serves the void function that evaluate passes for a native method. For anything else that is
    // not callable the error follows, after the arguments have already been evaluated.
    if (auto* dot = dotCallee)
        if (auto* o = thisObject.getDynamicObject())
            if (o->hasMethod (dot->child))
                return o->invokeMethod (dot->child, args);

    location.raiseError ("This expression is not a function!");
}

} // namespace kobu
