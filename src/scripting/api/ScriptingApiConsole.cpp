#include "scripting/api/ScriptingApiConsole.h"

#include "frontend/controller/MainController.h"
#include "scripting/engine/FunctionObject.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

#include <cmath>

namespace kobu::ScriptingApi
{

namespace
{
    using V = const juce::var&;

    Console& asConsole (ApiClass* o)             { return static_cast<Console&> (*o); }
    juce::var consoleNothing()                     { return juce::var::undefined(); }

    /** Failure texts go nowhere in this product: the script goes on. */
    void consoleDropReport (const juce::String&)   {}

    void consoleAssertion (Console::Assertion a, V value, V other = {})
    {
        consoleDropReport (Console::getAssertionFailure (a, value, other));
    }

    bool consoleIsNumber (V v) noexcept            { return v.isInt() || v.isDouble() || v.isInt64() || v.isBool(); }
} // namespace

Console::Console (ProcessorWithScriptingContent* processor)
    : ConstScriptingObject (processor, 0)
{
    registerMethod1 ("print", [] (ApiClass*, V) { return consoleNothing(); });
    registerMethod0 ("startBenchmark", [] (ApiClass* o) { asConsole (o).startBenchmark(); return consoleNothing(); });
    registerMethod0 ("stopBenchmark", [] (ApiClass*) { return consoleNothing(); });
    registerMethod1 ("stop", [] (ApiClass* o, V condition) { asConsole (o).stop ((bool) condition); return consoleNothing(); });
    registerMethod0 ("clear", [] (ApiClass* o) { asConsole (o).clear(); return consoleNothing(); });
    registerMethod0 ("blink", [] (ApiClass*) { return consoleNothing(); });
    registerMethod1 ("assertTrue", [] (ApiClass*, V v) { consoleAssertion (Assertion::isTrue, v); return consoleNothing(); });
    registerMethod2 ("assertEqual", [] (ApiClass*, V a, V b) { consoleAssertion (Assertion::equal, a, b); return consoleNothing(); });
    registerMethod1 ("assertIsDefined", [] (ApiClass*, V v) { consoleAssertion (Assertion::isDefined, v); return consoleNothing(); });
    registerMethod1 ("assertIsObjectOrArray", [] (ApiClass*, V v) { consoleAssertion (Assertion::isObjectOrArray, v); return consoleNothing(); });
    registerMethod1 ("assertLegalNumber", [] (ApiClass*, V v) { consoleAssertion (Assertion::legalNumber, v); return consoleNothing(); });
    registerMethod0 ("breakInDebugger", [] (ApiClass*) { return consoleNothing(); });
    registerMethod1 ("assertNoString", [] (ApiClass*, V v) { consoleAssertion (Assertion::noString, v); return consoleNothing(); });
    registerMethod1 ("startSampling", [] (ApiClass*, V) { return consoleNothing(); });
    registerMethod2 ("sample", [] (ApiClass*, V, V) { return consoleNothing(); });
}

Console::~Console() = default;

juce::Identifier Console::getObjectName() const
{
    static const juce::Identifier id ("Console");
    return id;
}

//==============================================================================
juce::String Console::getTypeName (const juce::var& v)
{
    if (v.isVoid())
        return "void";

    if (v.isString())
        return "string";

    if (consoleIsNumber (v))
        return "number";

    if (dynamic_cast<KobuJavascriptEngine::RootObject::FunctionObject*> (v.getObject()) != nullptr || v.isMethod())
        return "function";

    if (v.isObject() || v.isArray())
        return "object";

    return "undefined";
}

juce::String Console::getAssertionFailure (Assertion a, const juce::var& value, const juce::var& other)
{
    switch (a)
    {
        case Assertion::isTrue:
            return (bool) value ? juce::String() : "Assertion failure: condition is false";

        case Assertion::equal:
            return value == other ? juce::String() : "Assertion failure: values are unequal";

        case Assertion::isDefined:
            return value.isVoid() || value.isUndefined() ? "Assertion failure: value is undefined" : juce::String();

        case Assertion::isObjectOrArray:
            return value.isObject() || value.isArray() ? juce::String()
                                                       : "Assertion failure: value is not object or array. Type: " + getTypeName (value);

        case Assertion::noString:
            return value.isString() ? "Assertion failure: " + value.toString() : juce::String();

        case Assertion::legalNumber:
        {
            juce::StringArray failures;

            if (! consoleIsNumber (value))
                failures.add ("Assertion failure: value is not a number. Type: " + getTypeName (value) + " Value: " + value.toString());

            // Zero, and normal floats, are legal; denormals, infinities, NaN and doubles beyond
            // the float range are not. The double decides what would be a denormal float, so
            // that a thread that flushes denormals to zero judges the same. The bounds are the
            // halfway points at which a float rounds: a double so small that it becomes 0 as a
            // float is zero, and one just below the smallest normal float that rounds up to it
            // is that normal float.
            constexpr double roundsToZero = 0x1p-150;                 // half the smallest denormal
            constexpr double roundsToNormal = 0x1p-126 - 0x1p-150;    // half a step below the smallest normal

            const auto d = (double) value;
            const auto f = (float) d;
            const auto magnitude = std::abs (d);
            const auto isDenormal = magnitude > roundsToZero && magnitude < roundsToNormal;

            if (std::isnan (f) || std::isinf (f) || isDenormal)
                failures.add ("Assertion failure: value is not a legal number. Value: " + value.toString());

            return failures.joinIntoString ("\n");
        }
    }

    return {};
}

//==============================================================================
void Console::startBenchmark() noexcept
{
    benchmarkStart = (double) juce::Time::getHighResolutionTicks() / (double) juce::Time::getHighResolutionTicksPerSecond();
}

void Console::stop (bool condition)
{
    if (! condition)
        return;

    auto* mc = ProcessorWithScriptingContent::getMainControllerOf (getScriptProcessor());

    if (mc == nullptr)
        return;

    // A breakpoint holds only a thread that runs script work (an audio, the sample-loading or
    // the script thread); any other thread is told so. None is held in this product (see the
    // class).
    switch (mc->getKillStateHandler().getCurrentThread())
    {
        case TargetThread::AudioThread:
        case TargetThread::AudioExportThread:
        case TargetThread::SampleLoadingThread:
        case TargetThread::ScriptingThread:
            break;

        default:
            reportSilently ("Breakpoint in UI Thread");
            break;
    }
}

void Console::clear()
{
    auto* p = getScriptProcessor();

    if (auto* mc = ProcessorWithScriptingContent::getMainControllerOf (p))
        mc->getConsoleHandler().requestClear();
}

} // namespace kobu::ScriptingApi
