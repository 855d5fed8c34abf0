/*
 * Builds object graphs by running small scripts and checks what the search for reference cycles
 * says about them. A test first calls run(), which makes a new engine, and then check(), which
 * walks what that engine's root holds and sums up the end of the walk. The walk can end in four
 * ways: everything visited, a cycle found, the depth limit reached, or a stop asked for by the
 * caller. Details such as the counter, the progress and the status lines stay in the fixture until
 * the next check. The last test needs no engine and looks at the comparison of container pairs
 * directly.
 */
#include "scripting/engine/RootObject.h"

#include <gtest/gtest.h>

#include "scripting/engine/CyclicReferenceCheckBase.h"
#include "scripting/engine/KobuSpecialData.h"

#include <functional>
#include <memory>
#include <vector>

namespace kobu::test
{

/** Runs a script in an engine of its own, then the reference-cycle check over everything it
    holds.
*/
class ScriptCyclicReferenceTest : public ::testing::Test
{
protected:
    using CheckBase = KobuJavascriptEngine::CyclicReferenceCheckBase;
    using RootObject = KobuJavascriptEngine::RootObject;

    // completed is false for a cycle, for the depth limit and for a requested stop. A cycle is the
    // one with a text, the depth limit the one with depthExceeded set; a stop has neither.
    struct Outcome
    {
        bool completed = false;
        juce::String resultText;
        bool depthExceeded = false;
    };

    void run (const juce::String& script)
    {
        engine = std::make_unique<KobuJavascriptEngine>();
        const auto result = engine->execute (script);
        ASSERT_TRUE (result.wasOk()) << result.getErrorMessage() << "\nin: " << script;
    }

    // Needs an engine from run(). State and status lines start afresh, so the same engine can be
    // checked more than once.
    Outcome check (std::function<bool()> shouldStop = {})
    {
        state = {};
        statusLines.clear();
        state.progress = &progress;
        state.showStatus = [this] (const juce::String& s) { statusLines.add (s); };
        state.shouldStop = std::move (shouldStop);

        auto* root = engine->getRootObject();
        // The preparation has to come before each walk over the root.
        root->prepareCyclicCheck();
        const auto completed = root->collectCyclicReferences (state, "root");
        return { completed, state.resultText, state.depthExceeded };
    }

    /** A text that nests `levels` objects: deep = { next: { next: ... {} } }. */
    static juce::String nestedObjects (int levels)
    {
        juce::String code;
        // The loop starts at 1 because deep itself is the first level: 3 levels add two objects.
        // Setting cursor to 0 at the end drops the second reference to the innermost object, so
        // that deep is the only way into the chain.
        code << "var deep = {}; var cursor = deep;"
             << "for (i = 1; i < " << levels << "; i++) { cursor.next = {}; cursor = cursor.next; }"
             << "cursor = 0;";
        return code;
    }

    std::unique_ptr<KobuJavascriptEngine> engine;
    CheckBase::CycleCheckState state;
    // Starts outside the range 0 to 1, so a check that never writes it can be noticed.
    double progress = -1.0;
    juce::StringArray statusLines;
};

TEST_F (ScriptCyclicReferenceTest, ReportsTheFirstCycleWithItsPath)
{
    struct Case { const char* script; bool completed; const char* resultText; };

    // The expected text names a container and the path on which the cycle was noticed. In the
    // fourth case c is reached through both p.l and p.r, but nothing leads back from it, so
    // sharing alone must not be reported.
    const std::vector<Case> cases {
        { "var a = {}; a.self = a;", false, "Reference: a -> a.self.self" },
        { "var arr = []; arr[0] = arr;", false, "Reference: arr -> arr[0][0]" },
        { "var a = {}; var b = {}; a.b = b; b.a = a;", false, "Reference: a -> a.b.a" },
        { "var c = { x: 1 }; var p = { l: c, r: c };", true, "" },
        { "var list = [[1], { k: [2] }];", true, "" },
        { "namespace N { const var o = {}; } N.o.me = N.o;", false, "Reference: N.o -> N.o.me.me" },
        { "var w = { inner: {} }; w.inner.back = w;", false, "Reference: w -> w.inner.back" } };

    for (const auto& c : cases)
    {
        run (c.script);
        const auto outcome = check();

        EXPECT_EQ (outcome.completed, c.completed) << c.script;
        EXPECT_EQ (outcome.resultText, juce::String (c.resultText)) << c.script;
        EXPECT_FALSE (outcome.depthExceeded) << c.script;

        if (! c.completed)
        {
            EXPECT_TRUE (state.references.isEmpty()) << "a found cycle clears the pairs: " << c.script;
        }
    }
}

TEST_F (ScriptCyclicReferenceTest, TheDepthLimitEndsTheCheckWithoutResult)
{
    struct Case { int levels; bool completed; bool depthExceeded; };

    // The innermost object holds no container and is not walked: 201 nested objects reach a
    // walk depth of 200, one more reaches the limit.
    const std::vector<Case> cases { { 150, true, false }, { 201, true, false }, { 202, false, true }, { 240, false, true } };

    for (const auto& c : cases)
    {
        run (nestedObjects (c.levels));
        const auto outcome = check();

        EXPECT_EQ (outcome.completed, c.completed) << c.levels;
        EXPECT_EQ (outcome.depthExceeded, c.depthExceeded) << c.levels;
        // Reaching the limit is no proof of a cycle, so no text may be given for it.
        EXPECT_EQ (outcome.resultText, "") << c.levels;
    }
}

TEST_F (ScriptCyclicReferenceTest, ShowsWhatItChecksAndStopsWhenAsked)
{
    run ("var a = { x: {} }; namespace First { const var k = { y: {} }; } namespace Second { reg r = 1; }");

    auto outcome = check();
    EXPECT_TRUE (outcome.completed);
    EXPECT_EQ (statusLines, juce::StringArray ({ "Checking root variables", "Checking root namespace",
                                                 "Checking namespace rootNamespace", "Checking namespace First", "Checking namespace Second" }))
        << statusLines.joinIntoString (" | ");
    // The root's own namespace is not part of n: with First and Second the last value written is 1
    // / 2 = 0.5.
    EXPECT_DOUBLE_EQ (progress, 0.5) << "set to i / n before namespace i of n";
    EXPECT_GT (state.numChecked, 0);
    EXPECT_EQ (state.depth, 0) << "every level walked is left again";

    int asked = 0;
    // Answers yes to the first question, so a second question would mean that the walk had gone
    // on.
    outcome = check ([&asked] { return ++asked >= 1; });
    EXPECT_FALSE (outcome.completed);
    EXPECT_EQ (asked, 1) << "the check ends after the value in hand";
    EXPECT_EQ (outcome.resultText, "");
}

TEST (CyclicReferencePairs, ContainersAreComparedByIdentityAndPathsDoNotCount)
{
    using CheckBase = KobuJavascriptEngine::CyclicReferenceCheckBase;

    juce::var a (new juce::DynamicObject()), b (new juce::DynamicObject());
    juce::Array<juce::var> list;
    list.add (1);
    // Each var gets its own copy of the list. The two compare equal as values, so only a
    // comparison by identity can tell them apart.
    juce::var arrayOne (list), arrayTwo (list);

    EXPECT_TRUE (CheckBase::Reference (a, b, "p", "c") == CheckBase::Reference (a, b, "other", "paths"));
    // Direction counts: a holding b is another pair than b holding a.
    EXPECT_FALSE (CheckBase::Reference (a, b, "p", "c") == CheckBase::Reference (b, a, "p", "c"));
    EXPECT_FALSE (CheckBase::Reference (a, arrayOne, "p", "c") == CheckBase::Reference (a, arrayTwo, "p", "c"))
        << "two arrays with equal elements are different containers";
    EXPECT_EQ (CheckBase::Reference (a, b, "a", "a.b").description, "Reference: a -> a.b");

    struct Case { juce::var value; bool expected; };
    auto* holder = new juce::DynamicObject();
    juce::var holderValue (holder);
    holder->setProperty ("inner", juce::var (new juce::DynamicObject()));
    auto* flat = new juce::DynamicObject();
    juce::var flatValue (flat);
    flat->setProperty ("n", 1);

    // The answer is true only if a container directly holds another one: { n: 1 } and [1] give
    // false, { inner: {} } and [[1]] give true, even though the inner container is empty or flat.
    const std::vector<Case> cases { { juce::var (1), false }, { juce::var ("s"), false }, { flatValue, false },
                                    { holderValue, true }, { arrayOne, false }, { juce::var (juce::Array<juce::var> { arrayOne }), true } };

    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ (CheckBase::containsReferences (cases[i].value), cases[i].expected) << i;
}

} // namespace kobu::test
