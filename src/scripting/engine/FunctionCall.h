#pragma once

#include "scripting/engine/Expression.h"
#include "scripting/engine/InlineFunction.h"
#include "scripting/api/ApiClass.h"
#include "nodegraph/ScriptMethodTable.h"

#include <atomic>
#include <typeinfo>

namespace kobu
{

class ConstScriptingObject;

/** A call of whatever the callee yields: a script function object or a native method.

    `object.member (...)` calls the member found on the object or along its "prototype" chain,
    with the object as this-value (a cyclic chain is followed at most maxNestingDepth steps);
    a member of an object that scripts cannot extend (a ConstScriptingObject) is one of its
    native methods, called with exactly as many arguments as it takes (the object is told the
    place of the call first: ConstScriptingObject::recordCallLocation), and so is a method of a
    network object (vantra::ScriptMethodTable::Owner). An inline function reached through a
    value gets its arguments by position whatever their number (at most five): a parameter
    without one is void, an argument without a parameter is evaluated and dropped. A member that a value
    does not have itself is looked up in the root's built-in class objects ("String", "Array",
    "Object"), with the value as this-value. Any other callee is
    called with the current scope object as this-value. At most sixteen arguments are
    evaluated and passed to a script or native function. Text that native code throws becomes
    a script error at the call.
*/
struct KobuJavascriptEngine::RootObject::FunctionCall : public Expression
{
    static constexpr int maxArguments = 16;

    FunctionCall (const ScriptLocation& l, Expression::Ptr f) : Expression (l), object (std::move (f))
    {
        updateDotCallee();
    }

    juce::var evaluate (const Scope&) const override;

    juce::String getDescription() const override
    {
        return object != nullptr ? object->getDescription() + "()" : juce::String();
    }

    Statement* getChildStatement (int i) override
    {
        if (i == 0)
            return object.get();

        return juce::isPositiveAndBelow (i - 1, (int) arguments.size()) ? arguments[(size_t) i - 1].get() : nullptr;
    }

    bool replaceChildStatement (Statement::Ptr& newChild, Statement* old) override
    {
        if (old == object.get())
        {
            const auto taken = takeExpression (object, newChild);
            updateDotCallee();
            return taken;
        }

        for (auto& a : arguments)
            if (a.get() == old)
                return takeExpression (a, newChild);

        return false;
    }

    /** Evaluates the arguments into the fixed slots of a call of an API method or an inline
        function. Such a call takes at most ApiClass::maxArguments values: a call written with
        more raises a script error before anything is evaluated.
    */
    void evaluateFixedArguments (const Scope&, juce::var (&values)[ApiClass::maxArguments]) const;

    Expression::Ptr object;
    std::vector<Expression::Ptr> arguments;

private:
    /** The callee as a member access, or null: found once, not on every call. */
    void updateDotCallee();
    DotOperator* dotCallee = nullptr;

    /** value.getDynamicObject(), but without the cast for an object of the class that last
        failed it here: a call site mostly sees one class, and the cast fails slowly for the
        API objects, whose classes have many bases. (The answer depends on the class alone.)
    */
    juce::DynamicObject* getDynamicObjectOf (const juce::var& value) const;
    mutable std::atomic<const std::type_info*> lastClassWithoutDynamicObject { nullptr };

    /** The object as an API object (a ConstScriptingObject), or null: without the cast for an
        object of the class that last passed it here, whose API part is where the plain
        downcast finds it (checked when the class is noted).
    */
    ConstScriptingObject* getApiObjectOf (juce::ReferenceCountedObject*) const;
    mutable std::atomic<const std::type_info*> lastApiClass { nullptr };

    /** The method of a built-in class for a value that has none of its own: a text's in the
        root's "String" class object, an array's in its "Array" class object, then any value's
        in its "Object" class object. Null when none has it.
    */
    static const juce::var* findBuiltInMethod (const Scope&, const juce::var& thisObject, const juce::Identifier& member);

    /** Calls one of the array methods that take a script function (ArrayClass::isScopeMethod)
        with the calling scope; they come before any other member of an array.
    */
    juce::var callArrayScopeMethod (const Scope&, const juce::var& thisArray, const juce::Identifier& member) const;

    juce::var callApiMethod (const Scope&, ApiClass& api, const juce::Identifier& member) const;

    /** Calls a method of a network object's table (a network, a node, a parameter, a
        connection) by name, with exactly as many arguments as it takes.
    */
    juce::var callTableMethod (const Scope&, const vantra::ScriptMethodTable& table, const juce::Identifier& member) const;

    juce::var invokeFunction (const Scope&, const juce::var& function, const juce::var& thisObject) const;

    /** Runs an inline function reached through a value: the call must pass as many
        arguments as it has parameters, and they go through the fixed argument slots.
    */
    juce::var callInlineFunction (const Scope&, InlineFunction::Object& function) const;
};

} // namespace kobu
