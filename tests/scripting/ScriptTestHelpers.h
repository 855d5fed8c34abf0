#pragma once

#include "scripting/api/ApiClass.h"
#include "scripting/engine/Error.h"
#include "scripting/engine/RootObject.h"
#include "scripting/engine/TypeEqualsOp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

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

/** Expects the object to have the methods and to have registered them in the order of the
    list. An object keeps one table per number of arguments, filled in the order of
    registration: in each table the listed methods must follow one another as in the list
    (methods that are not listed may stand between them).
*/
inline void expectMethodsRegisteredInOrder (const ApiClass& object, const juce::StringArray& methods)
{
    std::map<int, juce::StringArray> listed;
    std::map<int, std::vector<std::pair<int, juce::String>>> bySlot;

    for (const auto& m : methods)
    {
        const auto slot = object.findMethod (juce::Identifier (m));

        if (! slot.exists())
        {
            ADD_FAILURE() << "no method " << m;
            continue;
        }

        listed[slot.numArguments].add (m);
        bySlot[slot.numArguments].push_back ({ slot.index, m });
    }

    for (auto& [numArguments, slots] : bySlot)
    {
        std::sort (slots.begin(), slots.end());
        juce::StringArray registered;

        for (const auto& s : slots)
            registered.add (s.second);

        EXPECT_EQ (registered.joinIntoString (" "), listed[numArguments].joinIntoString (" ")) << numArguments << " arguments";
    }
}

} // namespace kobu::test
