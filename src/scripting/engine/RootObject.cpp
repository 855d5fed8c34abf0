#include "scripting/engine/RootObject.h"

#include "scripting/engine/BlockStatement.h"
#include "scripting/engine/Error.h"
#include "scripting/engine/FunctionObject.h"
#include "scripting/engine/Parser.h"
#include "scripting/engine/Scope.h"

namespace kobu
{

using RootObject = KobuJavascriptEngine::RootObject;

RootObject::RootObject()
{
    setProperty ("typeof", juce::var::NativeFunction ([] (const juce::var::NativeFunctionArgs& a) -> juce::var
    {
        return getTypeName (a.numArguments > 0 ? a.arguments[0] : juce::var());
    }));
}

RootObject::~RootObject() = default;

void RootObject::runScriptText (const juce::String& code, juce::var* returnValue)
{
    Parser parser (code, {});
    auto block = parser.readProgram();

    startTimeLimit();
    block->perform (Scope (nullptr, this, this), returnValue);
}

juce::var RootObject::evaluateText (const juce::String& code)
{
    Parser parser (code, {});
    auto expression = parser.readExpression();

    startTimeLimit();
    return expression->evaluate (Scope (nullptr, this, this));
}

juce::var RootObject::getCurrentThisObject() const
{
    return currentThis.get();
}

void RootObject::setCurrentThisObject (const juce::var& newThis)
{
    currentThis.get() = newThis;
}

void RootObject::startTimeLimit() noexcept
{
    timeLimitMs = juce::Time::currentTimeMillis() + maximumExecutionTime.inMilliseconds();
}

void RootObject::checkTimeOut (const ScriptLocation& location) const
{
    if (juce::Time::currentTimeMillis() > timeLimitMs)
        location.raiseError (getTimeOutMessage());
}

juce::String RootObject::getTimeOutMessage()
{
    return "Execution timed out";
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
