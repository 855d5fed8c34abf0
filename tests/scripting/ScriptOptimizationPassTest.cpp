#include "LiteralSplittingPass.h"
#include "ScriptTestHelpers.h"

#include "scripting/engine/AdditionOp.h"
#include "scripting/engine/BlockStatement.h"
#include "scripting/engine/KobuSpecialData.h"
#include "scripting/engine/LiteralValue.h"
#include "scripting/engine/OptimizationPass.h"
#include "scripting/engine/Parser.h"
#include "scripting/engine/Scope.h"

#include <vector>

namespace kobu::test
{

namespace
{
    using RootObject = KobuJavascriptEngine::RootObject;

    /** Offers no replacement but records every pair it is asked about. */
    struct UnchangingPass : public RootObject::OptimizationPass
    {
        juce::String getPassName() const override  { return "unchanging"; }

        RootObject::Statement* getOptimizedStatement (RootObject::Statement*, RootObject::Statement* child) override
        {
            ++numAsked;
            return child;
        }

        int numAsked = 0;
    };
}

class ScriptOptimizationPassTest : public ScriptTest
{
protected:
    std::unique_ptr<RootObject::BlockStatement> parse (const juce::String& code)
    {
        try
        {
            RootObject::Parser parser (code, {});
            parser.setRoot (root());
            parser.preparse (code, {});
            return parser.readProgram();
        }
        catch (const RootObject::Error& e)
        {
            ADD_FAILURE() << "script error: " << e.toString() << "\nin: " << code;
        }

        return std::make_unique<RootObject::BlockStatement> (RootObject::ScriptLocation());
    }

    void perform (RootObject::BlockStatement& block)
    {
        try
        {
            root()->startTimeLimit();
            block.perform (RootObject::Scope (nullptr, root(), root()), nullptr);
        }
        catch (const RootObject::Error& e)
        {
            FAIL() << "script error: " << e.toString();
        }
    }
};

TEST_F (ScriptOptimizationPassTest, CountsEveryReplacementAlsoInsideReplacements)
{
    struct Case { const char* code; int expectedReplacements; const char* variable; int expectedValue; };

    // n splits into n - 1 additions: every literal above 1 is replaced once.
    const std::vector<Case> cases {
        { "var v = 1;", 0, "v", 1 },
        { "var v = 2;", 1, "v", 2 },
        { "var v = 3;", 2, "v", 3 },
        { "var v = 4;", 3, "v", 4 },
        { "var v = 8;", 7, "v", 8 },
        { "var v = \"text\";", 0, "v", 0 },
        { "var v = 0; if (v == 0) { v = 3; }", 2, "v", 3 },
        { "function f() { return 5; } var v = f();", 0, "v", 5 } };

    for (const auto& c : cases)
    {
        LiteralSplittingPass pass;
        auto block = parse (c.code);

        const auto result = pass.executePass (block.get());
        EXPECT_EQ (result.passName, "split literals");
        EXPECT_EQ (result.numOptimizedStatements, c.expectedReplacements) << c.code;

        perform (*block);

        if (juce::String (c.code).contains ("text"))
            EXPECT_EQ (get (c.variable).toString(), "text");
        else
            EXPECT_EQ ((int) get (c.variable), c.expectedValue) << c.code;
    }
}

TEST_F (ScriptOptimizationPassTest, APassThatChangesNothingLeavesTheCountAtZero)
{
    UnchangingPass pass;
    auto block = parse ("var a = 1 + 2; var b = [a, 3];");

    const auto result = pass.executePass (block.get());
    EXPECT_EQ (result.numOptimizedStatements, 0);
    EXPECT_GT (pass.numAsked, 0);

    perform (*block);
    EXPECT_EQ ((int) get ("a"), 3);
    EXPECT_EQ (pass.executePass (nullptr).numOptimizedStatements, 0);
}

TEST_F (ScriptOptimizationPassTest, ARegisteredPassReachesFunctionBodiesAndNamespaces)
{
    run ("inline function rootInline() { return 2; }"
         "namespace N { inline function nsInline() { return 3; } }"
         "function scriptFunction() { return 4; }");

    auto& data = root()->getSpecialData();
    LiteralSplittingPass pass;

    const auto result = data.runOptimisation (&pass);
    EXPECT_EQ (result.passName, "split literals");
    EXPECT_EQ (result.numOptimizedStatements, 1 + 2 + 3);

    EXPECT_EQ ((int) evaluate ("rootInline() + N.nsInline() + scriptFunction()"), 9) << "the replaced trees compute the same";
    EXPECT_EQ (data.runOptimisation (&pass).numOptimizedStatements, 0) << "nothing is left to split";
}

TEST_F (ScriptOptimizationPassTest, CompilingRunsEveryRegisteredPassOverTheNewCode)
{
    run ("var before = 1;");
    EXPECT_EQ (root()->runOptimisationPasses (parse ("var x = 4;").get()), 0) << "no pass is registered by default";

    auto& data = root()->getSpecialData();
    data.optimizationPasses.add (new LiteralSplittingPass());

    auto block = parse ("var x = 4;");
    EXPECT_EQ (root()->runOptimisationPasses (block.get()), 3);

    run ("var y = 4 * 2;");
    EXPECT_EQ ((int) get ("y"), 8);
}

} // namespace kobu::test
