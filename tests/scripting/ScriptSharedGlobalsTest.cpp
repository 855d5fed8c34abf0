// Function values in the globals object that the scripts of one program share: they run while
// the engine that made them lives, and once that engine has ended (destroyed, or replaced by a
// recompilation) a call of them is a script error in the calling script, never a run over the
// ended engine's freed registers, constants and inline functions.

#include "ScriptTestHelpers.h"

#include "scripting/engine/KobuSpecialData.h"

#include <memory>

namespace kobu::test
{

namespace sharedGlobals
{
    struct Case
    {
        const char* name;
        const char* definingScript;   // run in the engine that makes the function
        const char* call;             // evaluated in the other engine
        juce::int64 expected;         // while the defining engine lives
    };

    void PrintTo (const Case& c, std::ostream* os)    { *os << c.name; }

    const Case cases[] = {
        { "FunctionReadingARegister",  "reg r = 5; Globals.f = function(x) { return x + r; };",                       "Globals.f(1)", 6 },
        { "FunctionWritingARegister",  "reg r = 5; Globals.f = function(x) { r = x; return r * 2; };",                "Globals.f(4)", 8 },
        { "NamedFunctionReadingAConstant", "const var k = 10; function add(x) { return x + k; } Globals.f = add;",    "Globals.f(1)", 11 },
        { "ArrowFunction",             "reg r = 2; Globals.f = (x) => x * r;",                                        "Globals.f(3)", 6 },
        { "FunctionCallingAnInlineFunction",
          "reg r = 3; inline function g(a) { local t = a * r; return t; } Globals.f = function(x) { return g(x); };",  "Globals.f(2)", 6 },
        { "InlineFunctionValue",       "reg r = 4; inline function g(a) { return a + r; } Globals.f = g;",            "Globals.f(1)", 5 },
        { "NamespaceRegisterInsideAContainer",
          "namespace N { reg r = 1; } Globals.f = { list: [function(x) { return x - N.r; }] };",                       "Globals.f.list[0](1)", 0 },
    };
}

/** Two engines of one program: they share one globals object. */
class ScriptSharedGlobalsTest : public ::testing::TestWithParam<sharedGlobals::Case>
{
protected:
    using RootObject = KobuJavascriptEngine::RootObject;

    std::unique_ptr<KobuJavascriptEngine> makeEngine()
    {
        auto e = std::make_unique<KobuJavascriptEngine>();
        e->getRootObject()->setGlobalsObject (globals.get());
        return e;
    }

    juce::DynamicObject::Ptr globals { new juce::DynamicObject() };
    std::unique_ptr<KobuJavascriptEngine> definer = makeEngine();
    std::unique_ptr<KobuJavascriptEngine> caller = makeEngine();
};

TEST_P (ScriptSharedGlobalsTest, AFunctionRunsWhileItsEngineLivesAndIsRefusedAfterwards)
{
    const auto& c = GetParam();

    const auto defined = definer->execute (c.definingScript);
    ASSERT_TRUE (defined.wasOk()) << defined.getErrorMessage();

    juce::Result result = juce::Result::ok();
    const auto value = caller->evaluate (c.call, &result);
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    EXPECT_EQ (describe (value), describe (c.expected));

    definer.reset();

    const auto after = caller->evaluate (c.call, &result);
    EXPECT_TRUE (result.failed()) << "a call of an ended script's function ran and gave " << describe (after);
    EXPECT_TRUE (result.getErrorMessage().contains ("the script that defined it has ended")) << result.getErrorMessage();
    EXPECT_TRUE (result.getErrorMessage().contains ("Line 1")) << "the error is located in the calling script: "
                                                              << result.getErrorMessage();

    // The calling engine carries on.
    EXPECT_EQ ((int) caller->evaluate ("1 + 2", &result), 3);
}

INSTANTIATE_TEST_SUITE_P (FunctionKinds, ScriptSharedGlobalsTest, ::testing::ValuesIn (sharedGlobals::cases),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_F (ScriptSharedGlobalsTest, ARecompiledScriptReplacesItsFunctionsAndTheOldOnesHeldElsewhereAreRefused)
{
    ASSERT_TRUE (definer->execute ("reg r = 1; Globals.f = function(x) { return x + r; };").wasOk());
    ASSERT_TRUE (caller->execute ("reg kept = 0; kept = Globals.f; var alsoKept = [Globals.f];").wasOk());

    // A recompilation: a new engine runs the new text, then the old one ends.
    auto recompiled = makeEngine();
    ASSERT_TRUE (recompiled->execute ("reg r = 100; Globals.f = function(x) { return x + r; };").wasOk());
    definer = std::move (recompiled);

    juce::Result result = juce::Result::ok();
    EXPECT_EQ ((int) caller->evaluate ("Globals.f(1)", &result), 101) << result.getErrorMessage();

    for (auto* oldCall : { "kept(1)", "alsoKept[0](1)" })
    {
        caller->evaluate (oldCall, &result);
        EXPECT_TRUE (result.getErrorMessage().contains ("the script that defined it has ended"))
            << oldCall << ": " << result.getErrorMessage();
    }
}

TEST_F (ScriptSharedGlobalsTest, AFunctionOfTheCallingEngineItselfKeepsRunningAfterTheOtherEnds)
{
    ASSERT_TRUE (definer->execute ("Globals.other = function() { return 1; };").wasOk());
    ASSERT_TRUE (caller->execute ("reg r = 7; Globals.own = function() { return r; };").wasOk());

    definer.reset();

    juce::Result result = juce::Result::ok();
    EXPECT_EQ ((int) caller->evaluate ("Globals.own()", &result), 7) << result.getErrorMessage();
}

} // namespace kobu::test
