// Members that a value does not have itself come from the root's built-in class objects:
// "String" for texts, "Array" for arrays, then "Object" for any value, with the value as the
// this-value of the native method.

#include "ScriptTestHelpers.h"

namespace kobu::test
{

// Gives the root three class objects with one method each. The method names differ, so a result or
// an error shows which class objects were searched.
class ScriptBuiltInMethodTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        auto addClass = [this] (const char* name, const char* method, juce::var::NativeFunction f)
        {
            // The var made from the raw pointer shares ownership of the object, so nothing here
            // deletes it.
            auto* o = new juce::DynamicObject();
            o->setMethod (method, std::move (f));
            root()->setProperty (name, juce::var (o));
        };

        addClass ("String", "shout", [] (const juce::var::NativeFunctionArgs& a) -> juce::var
        {
            return a.thisObject.toString().toUpperCase() + "!";
        });

        // An empty array gives void instead of reading element 0.
        addClass ("Array", "first", [] (const juce::var::NativeFunctionArgs& a) -> juce::var
        {
            return a.thisObject.size() > 0 ? a.thisObject[0] : juce::var();
        });

        // Adds the first argument only when there is one, so the result also shows whether
        // arguments arrive: [3, 4].kind(1) gives "array 1", "abc".kind() gives "text".
        addClass ("Object", "kind", [] (const juce::var::NativeFunctionArgs& a) -> juce::var
        {
            return juce::String (a.thisObject.isArray() ? "array" : a.thisObject.isString() ? "text" : "object")
                 + (a.numArguments > 0 ? " " + a.arguments[0].toString() : juce::String());
        });
    }
};

TEST_F (ScriptBuiltInMethodTest, ValuesFindTheMethodsOfTheirClass)
{
    struct Case { const char* script; juce::var expected; };

    // The class objects for texts and arrays have no "kind" here, so the fourth and fifth cases
    // pass only if the search goes on to "Object".
    const Case cases[] = {
        { "var r = \"abc\".shout();",                 "ABC!" },
        { "var s = \"x\"; var r = s.shout();",        "X!" },
        { "var r = [3, 4].first();",                  3 },
        { "var r = [3, 4].kind(1);",                  "array 1" },
        { "var r = \"abc\".kind();",                  "text" },
        { "var o = {}; var r = o.kind(2);",           "object 2" },
        // A member of the object's own wins over the class's.
        { "var o = { kind: function() { return \"own\"; } }; var r = o.kind();", "own" },
    };

    for (const auto& c : cases)
    {
        run (c.script);
        EXPECT_TRUE (get ("r") == c.expected) << c.script << " gave " << describe (get ("r"));
    }
}

TEST_F (ScriptBuiltInMethodTest, AMemberNoClassProvidesIsAnUnknownFunction)
{
    struct Case { const char* script; const char* message; };

    // In the first two cases the method exists, but in the class of another type, which must not
    // be searched. In the third no class has it.
    const Case cases[] = {
        { "var r = \"abc\".first();",   "Unknown function 'first'" },
        { "var r = [1].shout();",       "Unknown function 'shout'" },
        { "var o = {}; o.nothing();",   "Unknown function 'nothing'" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (errorOf (c.script).message, c.message) << c.script;
}

} // namespace kobu::test
