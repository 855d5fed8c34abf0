#pragma once

#include "scripting/engine/Expression.h"
#include "scripting/api/ApiClass.h"

namespace kobu
{

/** A call of a native method of an API object, bound when the script was parsed.

    The node holds the class (counted, so the object outlives the parsed code), the method's
    slot and its number of arguments, which the parser checked; a call evaluates exactly that
    many argument expressions into fixed local storage and calls the method through its
    pointer: no lookup, no allocation of its own. Text that the method throws becomes a script
    error at the call.
*/
struct KobuJavascriptEngine::RootObject::ApiCall : public Expression
{
    /** The callable behind a method value: an API method named without being called
        (`var f = Api.method;`). Calling the value checks the number of arguments, since no
        parser did.
    */
    struct DynamicCall
    {
        juce::var operator() (const juce::var::NativeFunctionArgs& args) const;

        ScriptLocation location;
        ApiClass::Ptr apiClass;
        int functionIndex = -1;
        int expectedArguments = 0;
    };

    ApiCall (const ScriptLocation& l, ApiClass::Ptr c, int index, int numArgs, const juce::String& name)
        : Expression (l), expectedNumArguments (numArgs), functionIndex (index), methodName (name), apiClass (std::move (c))
    {
    }

    /** Calls the method in the class's slot with the first numArgs values; void when the
        number of arguments is not 0 to 5 or the slot is out of range.
    */
    static juce::var callApiFunction (ApiClass* c, int index, const juce::var* args, int numArgs);

    juce::var evaluate (const Scope&) const override;

    /** Constant when the class marked the method as pure and every argument is constant;
        any other method may answer differently each time it is called.
    */
    bool isConstant() const override
    {
        if (apiClass == nullptr || ! apiClass->isConstantFoldable (functionIndex, expectedNumArguments))
            return false;

        for (int i = 0; i < expectedNumArguments; ++i)
            if (arguments[i] == nullptr || ! arguments[i]->isConstant())
                return false;

        return true;
    }

    juce::String getDescription() const override;

    Statement* getChildStatement (int i) override
    {
        return juce::isPositiveAndBelow (i, expectedNumArguments) ? arguments[i].get() : nullptr;
    }

    bool replaceChildStatement (Statement::Ptr& newChild, Statement* old) override
    {
        for (int i = 0; i < expectedNumArguments; ++i)
            if (arguments[i].get() == old)
                return takeExpression (arguments[i], newChild);

        return false;
    }

    int expectedNumArguments = 0;
    Expression::Ptr arguments[ApiClass::maxArguments];
    int functionIndex = -1;
    juce::String methodName;
    ApiClass::Ptr apiClass;
};

/** The value of an API object's constant, copied when the script was parsed. */
struct KobuJavascriptEngine::RootObject::ApiConstant : public Expression
{
    ApiConstant (const ScriptLocation& l, const juce::var& v) : Expression (l), value (v) {}

    juce::var evaluate (const Scope&) const override    { return value; }
    bool isConstant() const override                    { return true; }
    const juce::var* peek (const Scope&) const override { return &value; }

    juce::var value;
};

} // namespace kobu
