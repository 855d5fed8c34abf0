#pragma once

#include "scripting/engine/Error.h"
#include "scripting/engine/RootObject.h"
#include "scripting/engine/TypeEqualsOp.h"

#include <gtest/gtest.h>

namespace kobu::test
{

/** An interpreter for one test, with helpers to run text and read its top-level variables. */
class ScriptTest : public ::testing::Test
{
protected:
    using RootObject = KobuJavascriptEngine::RootObject;

    /** Runs the text; a script error fails the test with its message and location. */
    void run (const juce::String& code)
    {
        try
        {
            root()->runScriptText (code);
        }
        catch (const RootObject::Error& e)
        {
            FAIL() << "script error: " << e.toString() << "\nin: " << code;
        }
    }

    juce::var evaluate (const juce::String& expression)
    {
        try
        {
            return root()->evaluateText (expression);
        }
        catch (const RootObject::Error& e)
        {
            ADD_FAILURE() << "script error: " << e.toString() << "\nin: " << expression;
            return {};
        }
    }

    /** The error that running the text raises; a text that runs fails the test. */
    RootObject::Error errorOf (const juce::String& code)
    {
        try
        {
            root()->runScriptText (code);
        }
        catch (const RootObject::Error& e)
        {
            return e;
        }

        ADD_FAILURE() << "no error from: " << code;
        return {};
    }

    juce::var get (const char* name)    { return root()->getProperty (name); }

    RootObject* root()                  { return engine.getRootObject(); }

    KobuJavascriptEngine engine;
};

/** The same kind and value; doubles compare exactly (so infinities are equal). */
inline bool isSameValue (const juce::var& a, const juce::var& b)
{
    if (a.isDouble() && b.isDouble())
        return (double) a == (double) b;

    return KobuJavascriptEngine::RootObject::TypeEqualsOp::areTypeEqual (a, b);
}

/** "int64 5", "double 3.5", "string \"a\"" and so on: the kind and the text of a value. */
inline std::string describe (const juce::var& v)
{
    juce::String kind = v.isInt() ? "int" : v.isInt64() ? "int64" : v.isBool() ? "bool" : v.isDouble() ? "double"
                      : v.isString() ? "string" : v.isUndefined() ? "undefined" : v.isVoid() ? "void"
                      : v.isArray() ? "array" : v.isObject() ? "object" : "other";

    return (kind + " " + v.toString()).toStdString();
}

} // namespace kobu::test
