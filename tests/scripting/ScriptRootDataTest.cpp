// The root data beside name resolution: the entries of the script watch table (kinds, names,
// order, live values that read void once the script has ended), the namespaces' child
// entries, optimisation passes applied to every tree of a script, and the reference-cycle
// walk over the root variables and the namespaces.

#include "ScriptTestHelpers.h"

#include "scripting/api/ConstScriptingObject.h"
#include "scripting/api/DebugableObjectInformation.h"
#include "scripting/engine/Callback.h"
#include "scripting/engine/InlineFunctionObject.h"
#include "scripting/engine/KobuSpecialData.h"
#include "scripting/engine/LiteralValue.h"
#include "scripting/engine/OptimizationPass.h"

#include <memory>
#include <vector>

namespace kobu::test
{

namespace
{
    /** An API object "W" with one method. */
    struct WatchApi : public ConstScriptingObject
    {
        WatchApi() : ConstScriptingObject (nullptr, 0)
        {
            registerMethod0 ("ping", [] (ApiClass*) -> juce::var { return 1; });
        }

        juce::Identifier getObjectName() const override  { return "W"; }
    };

    /** "kind name" for every entry of a list. */
    std::vector<std::string> describeEntries (const juce::ReferenceCountedArray<DebugInformationBase>& entries)
    {
        std::vector<std::string> texts;

        for (auto* e : entries)
            texts.push_back (juce::String (e->getType()).toStdString() + " " + e->getTextForName().toStdString());

        return texts;
    }

    /** Replaces every literal 1 by a literal 2. */
    struct OnesToTwos : public KobuJavascriptEngine::RootObject::OptimizationPass
    {
        using RootObject = KobuJavascriptEngine::RootObject;

        juce::String getPassName() const override    { return "OnesToTwos"; }

        RootObject::Statement* getOptimizedStatement (RootObject::Statement*, RootObject::Statement* child) override
        {
            if (auto* literal = dynamic_cast<RootObject::LiteralValue*> (child))
                if ((literal->value.isInt() || literal->value.isInt64()) && (juce::int64) literal->value == 1)
                    return new RootObject::LiteralValue (literal->location, juce::var ((juce::int64) 2));

            return child;
        }
    };

    /** Leaves every statement as it is. */
    struct KeepEverything : public KobuJavascriptEngine::RootObject::OptimizationPass
    {
        using RootObject = KobuJavascriptEngine::RootObject;

        juce::String getPassName() const override    { return "KeepEverything"; }

        RootObject::Statement* getOptimizedStatement (RootObject::Statement*, RootObject::Statement* child) override
        {
            return child;
        }
    };
}

class ScriptWatchListTest : public ScriptTest
{
protected:
    std::vector<std::string> watchList()
    {
        auto& data = root()->getSpecialData();
        data.createDebugInformation (root());
        return describeEntries (data.debugInformation);
    }
};

TEST_F (ScriptWatchListTest, ListsEveryKindInOrderAndHidesTheBuiltInNames)
{
    root()->addApiObject ("W", new WatchApi());
    auto& data = root()->getSpecialData();
    data.callbacks.add (new RootObject::Callback ("onNoteOn", 1, 10.0));
    data.callbacks.add (new RootObject::Callback ("onNoteOff", 0, 10.0));

    root()->setProperty ("nativeFunction", juce::var::NativeFunction ([] (const juce::var::NativeFunctionArgs&) { return juce::var(); }));
    root()->setProperty ("Engine", 1);
    root()->setProperty ("Content", 2);

    // The globals listed are those of the object the root shows as "Globals", which a script
    // processor attaches (the one its main controller shares).
    juce::DynamicObject::Ptr shared (new juce::DynamicObject());
    root()->setGlobalsObject (shared.get());

    run ("const var c = 1; reg r = 2; var v = 3; global g = 4;"
         "namespace N { reg a = 1; }"
         "inline function f1() { return 1; } inline function f2() { return 2; }"
         "function onNoteOn(n) { var x = n; }"
         "function script() { return 5; }");

    const std::vector<std::string> expected {
        "2 c", "0 r",                               // constants, then registers of the root namespace
        "6 Math", "6 W",                            // API objects
        "4 g",                                      // globals
        "7 AsyncNotification",                      // root properties: the engine's constants and
        "7 AsyncHiPriorityNotification",            // the built-in objects not hidden,
        "7 SyncNotification",
        "7 Array", "7 String",
        "1 nativeFunction", "7 v", "7 script",      // then a native method 1, anything else 7
        "8 N",                                      // namespaces
        "3 f1()", "3 f2()",                         // root inline functions
        "5 onNoteOn()",                             // defined callbacks only
        "0 g", "2 event"                            // the documentation entries, always last
    };

    EXPECT_EQ (watchList(), expected);

    // Every root inline function is listed under the one identifier "InlineFunction".
    const auto list = watchList();

    for (auto name : { "3 f1()", "3 f2()" })
    {
        const auto i = (size_t) std::distance (list.begin(), std::find (list.begin(), list.end(), name));
        ASSERT_LT (i, list.size()) << name;
        auto* entry = dynamic_cast<DebugableObjectInformation*> (data.debugInformation[(int) i].get());
        ASSERT_NE (entry, nullptr);
        EXPECT_EQ (entry->id.toString(), "InlineFunction");
    }
}

TEST_F (ScriptWatchListTest, AnEmptyScriptStillEndsWithTheDocumentationEntries)
{
    run ("");
    const std::vector<std::string> expected { "6 Math",
                                              "7 AsyncNotification", "7 AsyncHiPriorityNotification", "7 SyncNotification",
                                              "7 Array", "7 String",
                                              "0 g", "2 event" };
    EXPECT_EQ (watchList(), expected);

    const auto& entries = root()->getSpecialData().debugInformation;
    EXPECT_FALSE (entries[entries.size() - 2]->getFirstFlag());
    EXPECT_FALSE (entries[entries.size() - 1]->getFirstFlag());
}

TEST_F (ScriptWatchListTest, EntriesReadLiveValuesAndVoidOnceTheScriptHasEnded)
{
    auto engine2 = std::make_unique<KobuJavascriptEngine>();
    auto* root2 = engine2->getRootObject();
    ASSERT_TRUE (engine2->execute ("const var c = [1, 2, 3, 4, 5]; reg r = 2; namespace N { reg a = 7; }").wasOk());

    auto& data = root2->getSpecialData();
    data.createDebugInformation (root2);

    juce::ReferenceCountedArray<DebugInformationBase> kept (data.debugInformation);
    auto namespaceChild = data.findNamespace ("N")->createDebugInformation (0);

    EXPECT_EQ (kept[0]->getTextForValue(), "[1, 2, 3, 4, (...)]");
    EXPECT_EQ (kept[0]->getTextForTypeName(), "Array");
    EXPECT_EQ (kept[1]->getTextForValue(), "2");

    ASSERT_TRUE (engine2->execute ("r = 9;").wasOk());
    EXPECT_EQ (kept[1]->getTextForValue(), "9") << "the value is read again when it is drawn";
    EXPECT_EQ (namespaceChild->getTextForValue(), "7");

    engine2.reset();

    EXPECT_EQ (kept[0]->getTextForValue(), "") << "a constant entry of an ended script reads void";
    EXPECT_EQ (kept[1]->getTextForValue(), "") << "a register entry of an ended script reads void";
    EXPECT_EQ (namespaceChild->getTextForValue(), "");
}

TEST_F (ScriptWatchListTest, ANamespaceListsRegistersThenInlineFunctionsThenConstants)
{
    run ("namespace N { const var k1 = 1; reg a = 1; /** Gives x back. */ inline function f(x) { return x; } const var k2 = 2; reg b = 2; const var k3 = 3; }");

    auto* n = root()->getSpecialData().findNamespace ("N");
    ASSERT_NE (n, nullptr);
    ASSERT_EQ (n->getNumChildElements(), 6);

    std::vector<std::string> children;

    for (int i = 0; i < 6; ++i)
        children.push_back (n->getChildElement (i)->getTextForName().toStdString());

    const std::vector<std::string> expected { "N.a", "N.b", "N.f(x)", "N.k1", "N.k2", "N.k3" };
    EXPECT_EQ (children, expected);
    EXPECT_EQ (n->getChildElement (6), nullptr);
    EXPECT_EQ (n->getChildElement (2)->getType(), DebugInformation::InlineFunction);
    EXPECT_EQ (n->getChildElement (2)->getDescription().getText(), "Gives x back.") << "an inline function's row carries its comment";
    EXPECT_EQ (n->getChildElement (5)->getType(), DebugInformation::Constant);
    EXPECT_EQ (n->getChildElement (5)->getTextForValue(), "3");
}

TEST_F (ScriptWatchListTest, AnApiObjectsRowListsItsConstantsRelativeToIt)
{
    /** Declares three constants and adds two. */
    struct Constants : public ConstScriptingObject
    {
        Constants() : ConstScriptingObject (nullptr, 3)
        {
            addConstant ("Size", 12);
            addConstant ("Name", "abc");
        }

        juce::Identifier getObjectName() const override  { return "K"; }
    };

    root()->addApiObject ("K", new Constants());
    run ("");

    auto& data = root()->getSpecialData();
    data.createDebugInformation (root());

    DebugInformationBase* row = nullptr;

    for (auto* e : data.debugInformation)
        if (e->getTextForName() == "K")
            row = e;

    ASSERT_NE (row, nullptr);
    ASSERT_EQ (row->getNumChildElements(), 3) << "a free record is counted too";

    struct Expected { const char* insertText; const char* value; };
    const Expected expected[] = { { "%PARENT%.Size", "12" }, { "%PARENT%.Name", "abc" }, { "%PARENT%.", "" } };

    for (int i = 0; i < 3; ++i)
    {
        auto child = row->getChildElement (i);
        ASSERT_NE (child, nullptr) << i;
        EXPECT_EQ (child->getExpression(), expected[i].insertText) << i;
        EXPECT_EQ (child->getTextForValue(), expected[i].value) << i;
        EXPECT_EQ (child->getType(), 0) << i;
        EXPECT_FALSE (child->getFirstFlag()) << i;
        EXPECT_FALSE (child->getSecondFlag()) << i;
        EXPECT_EQ (child->getTextForName(), "") << i;
    }

    // The engine's own Math object shows its constants the same way.
    for (auto* e : data.debugInformation)
    {
        if (e->getTextForName() == "Math")
        {
            auto pi = e->getChildElement (0);
            ASSERT_NE (pi, nullptr);
            EXPECT_EQ (pi->getExpression(), "%PARENT%.PI");
        }
    }
}

TEST_F (ScriptWatchListTest, ThirtyTwoRegistersFillANamespace)
{
    juce::String code ("namespace N {");

    for (int i = 0; i < 32; ++i)
        code << " reg r" << i << " = " << i << ";";

    run (code + " }");

    auto* n = root()->getSpecialData().findNamespace ("N");
    ASSERT_NE (n, nullptr);
    EXPECT_EQ (n->registers.getNumUsedRegisters(), 32);
    ASSERT_EQ (n->getNumChildElements(), 32);
    EXPECT_EQ (n->getChildElement (31)->getTextForName(), "N.r31");
    EXPECT_EQ (n->getChildElement (31)->getType(), DebugInformation::RegisterVariable);
}

TEST_F (ScriptWatchListTest, TheRootDataKnowsItsProcessor)
{
    EXPECT_EQ (root()->getSpecialData().processor, nullptr);
    EXPECT_EQ (root()->getSpecialData().getObjectName().toString(), "RootNamespace");
}

//==============================================================================
TEST_F (ScriptTest, AnOptimisationPassReachesEveryTreeOfTheScript)
{
    auto& data = root()->getSpecialData();
    data.callbacks.add (new RootObject::Callback ("onNoteOn", 0, 10.0));

    run ("inline function f() { return 1; }"                 // 1 in the root namespace
         "namespace N { inline function g(a) { return 1 + a * 1; } }"   // 2 in a namespace
         "function h() { return 1; }"                         // 1 in a root function value
         "function onNoteOn() { var x = 1; }");               // 1 in a callback

    OnesToTwos pass;
    const auto result = data.runOptimisation (&pass);
    EXPECT_EQ (result.passName, "OnesToTwos");
    EXPECT_EQ (result.numOptimizedStatements, 5);

    EXPECT_EQ ((int) evaluate ("f() + N.g(1) + h()"), 2 + 4 + 2);
    EXPECT_EQ (data.runOptimisation (&pass).numOptimizedStatements, 0) << "nothing is left to replace";

    KeepEverything keep;
    EXPECT_EQ (data.runOptimisation (&keep).numOptimizedStatements, 0);
}

TEST_F (ScriptTest, RegisteredPassesRunBeforeTheNewCodeRuns)
{
    root()->getSpecialData().optimizationPasses.add (new OnesToTwos());
    run ("inline function f() { return 1; } var r = f() + 1;");
    EXPECT_EQ ((int) get ("r"), 4);
}

//==============================================================================
namespace cycleTable
{
    struct Case
    {
        const char* name;
        const char* code;
        const char* resultText;   // empty: no cycle
    };

    void PrintTo (const Case& c, std::ostream* os)    { *os << c.name; }

    const Case cases[] = {
        { "ObjectHoldingItself",     "var a = {}; a.self = a;",                    "Reference: a -> a.self.self" },
        { "ArrayHoldingItself",      "var arr = []; arr[0] = arr;",                "Reference: arr -> arr[0][0]" },
        { "TwoObjectsHoldingEachOther", "var a = {}; var b = {}; a.b = b; b.a = a;", "Reference: a -> a.b.a" },
        { "RegisterInANamespace",    "namespace N { reg r = {}; } N.r.self = N.r;", "Reference: N.r -> N.r.self.self" },
        { "SharedChildWithoutCycle", "var c = { inner: {} }; var a = { x: c, y: c }; a.z = [c, c];", "" },
    };
}

class ScriptCycleCheckTest : public ScriptTest,
                             public ::testing::WithParamInterface<cycleTable::Case> {};

TEST_P (ScriptCycleCheckTest, FindsTheFirstCycleWithItsPath)
{
    const auto& c = GetParam();
    run (c.code);

    double progress = -1.0;
    juce::StringArray statusLines;

    KobuJavascriptEngine::CyclicReferenceCheckBase::CycleCheckState state;
    state.progress = &progress;
    state.showStatus = [&] (const juce::String& s) { statusLines.add (s); };

    root()->prepareCyclicCheck();
    const auto completed = root()->collectCyclicReferences (state, "root");

    EXPECT_EQ (state.resultText, juce::String (c.resultText));
    EXPECT_EQ (completed, state.resultText.isEmpty());
    EXPECT_FALSE (state.depthExceeded);
    EXPECT_EQ (statusLines[0], "Checking root variables");
}

INSTANTIATE_TEST_SUITE_P (Values, ScriptCycleCheckTest, ::testing::ValuesIn (cycleTable::cases),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_F (ScriptTest, TheCycleCheckWalksEveryNamespaceWithProgressAndStopsWhenAsked)
{
    run ("namespace A { reg x = 1; } namespace B { const var y = [[1]]; }");

    std::vector<double> progressSeen;
    double progress = 0.0;
    juce::StringArray statusLines;

    KobuJavascriptEngine::CyclicReferenceCheckBase::CycleCheckState state;
    state.progress = &progress;
    state.showStatus = [&] (const juce::String& s) { statusLines.add (s); progressSeen.push_back (progress); };

    EXPECT_TRUE (root()->collectCyclicReferences (state, "root"));

    const juce::StringArray expectedStatus { "Checking root variables", "Checking root namespace",
                                             "Checking namespace rootNamespace", "Checking namespace A",
                                             "Checking namespace B" };
    EXPECT_EQ (statusLines, expectedStatus);
    EXPECT_EQ (progressSeen.back(), 0.5) << "namespace 1 of 2 starts at one half";

    KobuJavascriptEngine::CyclicReferenceCheckBase::CycleCheckState stopped;
    stopped.shouldStop = [] { return true; };
    EXPECT_FALSE (root()->collectCyclicReferences (stopped, "root"));
}

TEST_F (ScriptTest, TheCycleCheckStopsAtTheDepthLimit)
{
    run ("var deep = {}; var o = deep; for (var i = 0; i < 210; i++) { o.next = {}; o = o.next; } o.leaf = [];");

    KobuJavascriptEngine::CyclicReferenceCheckBase::CycleCheckState state;
    EXPECT_FALSE (root()->collectCyclicReferences (state, "root"));
    EXPECT_TRUE (state.depthExceeded);
    EXPECT_TRUE (state.resultText.isEmpty());
}

TEST_F (ScriptTest, TheCycleCheckOfAnInlineFunctionLeavesItsLocalsVoid)
{
    run ("inline function f() { local l = {}; l.self = l; return 0; } f();");

    auto* f = root()->getSpecialData().findInlineFunction ("f");
    ASSERT_NE (f, nullptr);

    f->prepareCyclicCheck();
    EXPECT_TRUE (f->cycleCheckRunning);

    KobuJavascriptEngine::CyclicReferenceCheckBase::CycleCheckState state;
    EXPECT_TRUE (f->collectCyclicReferences (state, "f")) << "the locals are void after the call";
    EXPECT_FALSE (f->cycleCheckRunning);
}

} // namespace kobu::test
