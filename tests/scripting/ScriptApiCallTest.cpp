// API objects in scripts: `T.member` bound at parse time to a constant, a method call or a
// method value; the errors of wrong members and argument counts; calls through values; API
// calls allocate nothing once they ran.

#include "ScriptTestHelpers.h"

#include "../support/AllocationCounter.h"
#include "scripting/api/ConstScriptingObject.h"
#include "scripting/engine/FunctionCall.h"
#include "scripting/engine/KobuSpecialData.h"
#include "scripting/engine/LiteralValue.h"
#include "scripting/engine/Parser.h"
#include "scripting/engine/Scope.h"

namespace kobu::test
{

/** The fixture API class "T". */
    struct TestApi : public ConstScriptingObject
    {
        // Declares exactly the three constants added below; one more would need a higher number
        // here, or it would be dropped.
        TestApi() : ConstScriptingObject (nullptr, 3)
        {
            addConstant ("Answer", 42);
            addConstant ("Name", "tee");
            // The same name is registered as a method further down, so that a script can show
            // which of the two is chosen.
            addConstant ("both", "the constant");

            registerMethod2 ("add", [] (ApiClass*, const juce::var& a, const juce::var& b) -> juce::var
            {
                return (int) a + (int) b;
            });

            registerMethod0 ("both", [] (ApiClass*) -> juce::var { return "the method"; });
            registerMethod0 ("count", [] (ApiClass* o) -> juce::var
            {
                // Calls arrive with the general base type. An object of another class would give
                // -1 instead of touching a wrong counter.
                auto* t = dynamic_cast<TestApi*> (o);
                return t != nullptr ? ++t->numCounts : -1;
            });
            // The returned value holds a reference to the object itself, which lets scripts reach
            // the methods through a variable instead of the name T.
            registerMethod0 ("self", [] (ApiClass* o) -> juce::var { return juce::var (o); });

            registerMethod5 ("five", [] (ApiClass*, const juce::var& a, const juce::var& b, const juce::var& c,
                                         const juce::var& d, const juce::var& e) -> juce::var
            {
                // Each argument gets its own decimal digit, so a swapped or lost argument shows in
                // the result: 1, 2, 3, 4, 5 gives 12345.
                return (int) a * 10000 + (int) b * 1000 + (int) c * 100 + (int) d * 10 + (int) e;
            });

            registerMethod1 ("fail", [] (ApiClass*, const juce::var& why) -> juce::var
            {
                // A method reports an error by throwing a string. The script's error then carries
                // this text and the place of the call.
                throw juce::String ("refused: " + why.toString());
            });
        }

        juce::Identifier getObjectName() const override  { return "T"; }

        // Goes up once for each real call, so tests can tell whether a call was made, repeated or
        // left out.
        int numCounts = 0;
    };

/** A script test with the API object T registered before any script is parsed. */
class ScriptApiTest : public ScriptTest
{
protected:
    // T has to be known before the first script is parsed, because its members are bound while
    // parsing.
    void SetUp() override
    {
        api = new TestApi();
        root()->addApiObject ("T", api.get());
    }

    juce::ReferenceCountedObjectPtr<TestApi> api;
};

TEST_F (ScriptApiTest, MembersAreBoundToConstantsAndMethods)
{
    // The cases share one engine and one API object. T.count() + T.count() gives 1 + 2 = 3 only
    // because no earlier case has counted, so another counting case belongs after it.
    struct Case { const char* script; juce::var expected; };

    const Case cases[] = {
        { "var r = T.add(1, 2);",                 3 },
        { "var r = T.add(T.add(1, 2), 4);",       7 },
        { "var r = T.Answer;",                    42 },
        { "var r = T.Name + \"!\";",              "tee!" },
        { "var r = T.both;",                      "the constant" },   // a constant wins over a method
        { "var r = T.five(1, 2, 3, 4, 5);",       12345 },
        { "var r = T.count() + T.count();",       3 },
        { "var f = T.add; var r = f(5, 6);",      11 },
        { "var o = T.self(); var r = o.add(2, 3);", 5 },
        { "var o = T.self(); var r = o.five(5, 4, 3, 2, 1);", 54321 },
        { "function g(x) { return T.add(x, x); } var r = g(21);", 42 },
    };

    for (const auto& c : cases)
    {
        run (c.script);
        EXPECT_TRUE (get ("r") == c.expected) << c.script << " gave " << describe (get ("r"));
    }
}

TEST_F (ScriptApiTest, AnApiObjectWinsOverAVariableOfTheSameName)
{
    // Top-level variables stand in for globals here: the name resolves to the API object.
    run ("var T = 5; var r = T.add(1, 2);");
    // A lookup that found the variable first would try to call add on the number 5.
    EXPECT_EQ ((int) get ("r"), 3);
}

TEST_F (ScriptApiTest, TheRootDataKeepsEveryObjectOfANameAndScriptsReachTheLast)
{
    juce::ReferenceCountedObjectPtr<TestApi> second (new TestApi());
    root()->addApiObject ("T", second.get());
    // A null object and an empty name are both ignored. That is why the list below has three
    // entries and not five.
    root()->addApiObject ("T", nullptr);
    root()->addApiObject ({}, second.get());

    const auto& data = root()->getSpecialData();
    // "Math" is there before the test adds anything, so the two T objects are at the positions 1
    // and 2.
    EXPECT_EQ (data.apiIds, (juce::Array<juce::Identifier> { "Math", "T", "T" })) << "a later object is kept beside the first";
    ASSERT_EQ (data.apiClasses.size(), 3);
    // The first object keeps its place, so whatever was bound to it earlier still has a valid
    // object.
    EXPECT_EQ (data.apiClasses[1].get(), static_cast<juce::ReferenceCountedObject*> (api.get()));
    EXPECT_EQ (data.apiClasses[2].get(), static_cast<juce::ReferenceCountedObject*> (second.get()));
    EXPECT_EQ (root()->getApiObject ("T"), second.get());

    run ("var r = T.count();");
    EXPECT_EQ ((int) get ("r"), 1);
    EXPECT_EQ (second->numCounts, 1);
    EXPECT_EQ (api->numCounts, 0) << "scripts parsed afterwards use the new object";

    // An object of another kind is a value whose members are found when the script runs.
    juce::DynamicObject::Ptr plain (new juce::DynamicObject());
    // Registered through the special data directly, since this is a plain dynamic object and not
    // an API class. For the same reason getApiObject() gives nullptr for it.
    plain->setProperty ("x", 9);
    root()->getSpecialData().registerApiObject ("P", plain.get());
    EXPECT_EQ (root()->getApiObject ("P"), nullptr);

    run ("var p = P.x;");
    EXPECT_EQ ((int) get ("p"), 9);
}

TEST_F (ScriptApiTest, ApiCallsAreNeverFolded)
{
    // The call has no arguments that vary, so an optimiser could take it for a constant. Folded,
    // it would run once; the counter has to reach 4.
    run ("for (var i = 0; i < 4; i++) T.count();");
    EXPECT_EQ (api->numCounts, 4);
}

TEST_F (ScriptApiTest, WrongMembersAndArgumentCountsAreParseErrorsAtTheObjectName)
{
    // Columns count from 1: in "x = T.add(1);" the T is the fifth character. With "x =
    // T.add(T.nope, 1);" the inner T is the eleventh, and the error belongs there.
    struct Case { const char* script; const char* message; int column; };

    const Case cases[] = {
        { "x = T.add(1);",          "Call to T.add(): argument number mismatch : 1 (Expected : 2)", 5 },
        { "x = T.add();",           "Call to T.add(): argument number mismatch : 0 (Expected : 2)", 5 },
        { "x = T.add(1, 2, 3);",    "Too many arguments in API call T.add(). Expected: 2",          5 },
        { "x = T.count(1);",        "Too many arguments in API call T.count(). Expected: 0",        5 },
        { "x = T.nope();",          "Function / constant not found: T.nope",                        5 },
        { "  T.nope;",              "Function / constant not found: T.nope",                        3 },
        { "x = T;",                 "Found ';' when expecting '.'",                                 5 },
        // An API call in the arguments of another reports at its own object's name.
        { "x = T.add(T.nope, 1);",  "Function / constant not found: T.nope",                        11 },
        { "x = T.add(1, T.add(2));", "Call to T.add(): argument number mismatch : 1 (Expected : 2)", 14 },
        { "x = T.add(1 + T.count(4), 2);", "Too many arguments in API call T.count(). Expected: 0", 15 },
        { "x = T.add(1, 2 + );",    "Found ')' when expecting an expression",                       5 },
    };

    for (const auto& c : cases)
    {
        // The counter is cleared for each case, so a call that ran despite a parse error is blamed
        // on the right script.
        api->numCounts = 0;
        const auto e = errorOf (c.script);
        EXPECT_EQ (e.message, c.message) << c.script;
        EXPECT_EQ (e.line, 1) << c.script;
        EXPECT_EQ (e.column, c.column) << c.script;
        EXPECT_EQ (api->numCounts, 0) << "a script that fails to parse runs nothing: " << c.script;
    }
}

TEST_F (ScriptApiTest, CallsThroughValuesCheckTheirArguments)
{
    // A method value reports at the place where it was made, other calls at the call.
    struct Case { const char* script; const char* message; int line; };

    const Case cases[] = {
        { "var f = T.add;\nf(1);",                       "Expected num arguments: 2", 1 },
        { "var f = T.add;\nf(1, 2, 3, 4, 5, 6, 7);",     "Expected num arguments: 2", 1 },
        { "var o = T.self();\no.add(1);",                "argument amount mismatch: 1, Expected: 2", 2 },
        { "var o = T.self();\no.five(1, 2, 3, 4, 5, 6);", "argument amount mismatch: 6, Expected: 5", 2 },
        { "var o = T.self();\no.nope();",                "function not found", 2 },
        { "var o = T.self();\no.fail(3);",               "refused: 3", 2 },
        { "var x = 1;\nT.fail(\"why\");",                "refused: why", 2 },
    };

    for (const auto& c : cases)
    {
        const auto e = errorOf (c.script);
        EXPECT_EQ (e.message, c.message) << c.script;
        EXPECT_EQ (e.line, c.line) << c.script;
    }
}

TEST_F (ScriptApiTest, AnApiCallAllocatesNothingAfterItsFirstCall)
{
    // Where heap calls cannot be counted the result would be 0 in any case, and the test would
    // pass without having checked anything.
    if (! ScopedAllocationCounter::canCount())
        GTEST_SKIP() << "this build cannot count heap calls";

    RootObject::Parser parser ("T.add(x, 2) + T.Answer + T.five(1, 2, 3, 4, 5)", {});
    // The root has to be set before the expression is read, because that is where the parser finds
    // T.
    parser.setRoot (root());
    auto call = parser.readExpression();

    // The variable is created after parsing but before the first evaluation, which needs its
    // value: 3 + 2 gives the 5 in the sum below.
    run ("var x = 3;");
    const RootObject::Scope scope (nullptr, root(), root());

    // This first evaluation stays outside the counted part, as it is allowed to allocate.
    EXPECT_EQ ((int) call->evaluate (scope), 5 + 42 + 12345);

    // Both variables are declared outside the counted block and checked after it, so that the
    // test's own checks cannot add heap calls.
    int heapCalls = 0;
    juce::var result;

    {
        ScopedAllocationCounter allocations;

        for (int i = 0; i < 100; ++i)
            result = call->evaluate (scope);

        heapCalls = allocations.getCount();
    }

    EXPECT_EQ (heapCalls, 0);
    // Shows that the repeated evaluations still did the whole work and were not cheap for the
    // wrong reason.
    EXPECT_EQ ((int) result, 5 + 42 + 12345);
}

// The five fixed argument slots of calls that reach an API method or an inline function
// through a value: a call written with more arguments is refused before anything runs.
TEST_F (ScriptApiTest, FixedArgumentSlotsRefuseMoreThanFiveArguments)
{
    const RootObject::ScriptLocation location ("f(...)", {});
    const RootObject::Scope scope (nullptr, root(), root());

    // Runs from no arguments to two above the limit of five, so both outcomes are covered.
    for (int numArgs = 0; numArgs <= 7; ++numArgs)
    {
        // The function to call is only a void literal. That is enough here, as the test evaluates
        // the arguments and never makes the call.
        RootObject::FunctionCall call (location, std::make_unique<RootObject::LiteralValue> (location, juce::var()));

        // Slot i is given the value i + 1, so no argument is 0 and an unused slot can be told from
        // a filled one.
        for (int i = 0; i < numArgs; ++i)
            call.arguments.push_back (std::make_unique<RootObject::LiteralValue> (location, i + 1));

        juce::var values[ApiClass::maxArguments];

        try
        {
            call.evaluateFixedArguments (scope, values);
            // Reached only when nothing was thrown, so a call with six or seven arguments that was
            // accepted fails here.
            EXPECT_LE (numArgs, ApiClass::maxArguments);

            // With three arguments the slots read 1, 2, 3, 0, 0: an untouched slot is void, which
            // converts to 0.
            for (int i = 0; i < ApiClass::maxArguments; ++i)
                EXPECT_EQ ((int) values[i], i < numArgs ? i + 1 : 0) << numArgs << " arguments, slot " << i;
        }
        catch (const RootObject::Error& e)
        {
            EXPECT_GT (numArgs, ApiClass::maxArguments);
            EXPECT_EQ (e.message, "Too many arguments: " + juce::String (numArgs) + " (at most 5 can be passed here)");

            // If the count were checked only while filling the slots, the first five would hold 1
            // to 5 by now.
            for (auto& v : values)
                EXPECT_TRUE (v.isVoid()) << "nothing is evaluated for a refused call";
        }
    }
}

} // namespace kobu::test
