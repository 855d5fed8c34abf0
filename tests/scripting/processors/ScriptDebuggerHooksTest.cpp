// What the script debugger reaches in a script processor: breakpoints that an editor set,
// the editors and views told when one is hit, the popups closed before the engine goes,
// locations anchored in included files, the callable objects let go by every compile and the
// optimisation report.

#include "ScriptProcessorTestHelpers.h"
#include "../LiteralSplittingPass.h"

#include "scripting/engine/AdditionOp.h"
#include "scripting/engine/KobuSpecialData.h"
#include "scripting/engine/LiteralValue.h"
#include "scripting/engine/OptimizationPass.h"
#include "scripting/engine/RootObject.h"

namespace kobu::test
{

namespace debuggerHookTests
{
    using Breakpoint = JavascriptProcessor::Breakpoint;

    /** What the code editor of a processor does with the debugger: it is told which of its
        breakpoints was hit and repaints itself when the processor's views are repainted.
    */
    struct BreakpointEditor : public Breakpoint::Listener,
                              public ApiProviderBase::Holder::RepaintUpdater::Target
    {
        void breakpointWasHit (int index) override      { hits.add (index); }
        void repaintWhole() override                    { ++repaints; }

        juce::Array<int> hits;
        int repaints = 0;
    };

    /** A breakpoint in a line of a callback, as the editor sets it. */
    Breakpoint breakpointAt (const juce::Identifier& callback, int line)
    {
        Breakpoint b;
        b.snippetId = callback;
        b.line = line;
        b.column = 0;
        return b;
    }

    /** Notes what a broadcaster sent, one text a message. */
    struct Recorder
    {
        juce::StringArray texts;
        JUCE_DECLARE_WEAK_REFERENCEABLE (Recorder)
    };

} // namespace debuggerHookTests

using namespace debuggerHookTests;

/** The script processor with its code editor; "Globals.reachBreakpoint(i)" stands for the
    interpreter arriving at the line of the processor's breakpoint i.
*/
class ScriptDebuggerHooksTest : public ScriptProcessorTest
{
protected:
    void SetUp() override
    {
        ScriptProcessorTest::SetUp();

        mc.getGlobalVariableObject()->setMethod ("reachBreakpoint", [this] (const juce::var::NativeFunctionArgs& a) -> juce::var
        {
            auto b = script->getBreakpoints()[(int) a.arguments[0]];
            throw b;
        });

        script->addBreakpointEditor (&editor);
        script->getRepaintUpdater().addTarget (&editor);
    }

    BreakpointEditor editor;
};

TEST_F (ScriptDebuggerHooksTest, ABreakpointHitInACompileReachesTheEditorAndRepaintsItsViews)
{
    EXPECT_EQ (script->addBreakpoint (breakpointAt ("onInit", 0)), 0);
    EXPECT_EQ (script->addBreakpoint (breakpointAt ("onInit", 2)), 1);

    setCallback (Callback::onInit, "var seen = 42;\nvar more = 1;\nGlobals.reachBreakpoint(1);\nvar after = 2;");

    // Every compile makes a new engine, and each of them tells the processor.
    for (int compileIndex = 0; compileIndex < 2; ++compileIndex)
    {
        SCOPED_TRACE (compileIndex);
        editor.hits.clearQuick();
        const auto repaintsBefore = editor.repaints;

        const auto r = compile();
        EXPECT_FALSE (r.r.wasOk());
        EXPECT_EQ (r.c, (int) Callback::onInit);
        EXPECT_TRUE (r.r.getErrorMessage().contains ("Breakpoint 2 was hit")) << r.r.getErrorMessage();

        EXPECT_EQ (editor.hits, juce::Array<int> ({ 1 }));
        const auto marks = script->getBreakpoints();
        ASSERT_EQ (marks.size(), 2);
        EXPECT_FALSE (marks[0].hit);
        EXPECT_TRUE (marks[1].hit);

        ASSERT_TRUE (runMessageLoopUntil ("the views to be repainted", [&] { return editor.repaints > repaintsBefore; }));
        EXPECT_EQ (script->getRepaintUpdater().pendingIndex, 1);
        EXPECT_EQ ((int) get ("seen"), 42) << "the script up to the breakpoint ran";
    }

    // The editor resumes: told -1, nothing repainted.
    const auto repaints = editor.repaints;
    script->onBreakpointHit (-1);
    dispatchPendingMessages();
    EXPECT_EQ (editor.hits.getLast(), -1);
    EXPECT_EQ (editor.repaints, repaints);
    EXPECT_FALSE (script->getBreakpoints()[1].hit);

    // The tools reach the engine and the controller's script services through the processor.
    EXPECT_EQ (script->getProviderBase(), script->getScriptEngine());
    EXPECT_EQ (script->getProviderService(), static_cast<SharedScriptServices*> (&mc));
}

TEST_F (ScriptDebuggerHooksTest, PopupWindowsCloseBeforeTheEngineGoes)
{
    struct Popup : public JavascriptProcessor::PopupWindow
    {
        explicit Popup (JavascriptProcessor& p) : processor (p) {}

        void closeButtonPressed() override
        {
            ++numCloses;
            engineWasThere = processor.getScriptEngine() != nullptr;
        }

        JavascriptProcessor& processor;
        int numCloses = 0;
        bool engineWasThere = false;
    };

    setCallback (Callback::onInit, "var x = 1;");
    ASSERT_TRUE (compile().r.wasOk());

    Popup open (*script);
    auto gone = std::make_unique<Popup> (*script);
    script->addPopupWindow (&open);
    script->addPopupWindow (&open);
    script->addPopupWindow (gone.get());
    gone.reset();
    EXPECT_EQ (script->getNumPopupWindows(), 2);

    // The module goes.
    root->getMidiProcessorChain()->getHandler()->remove (script, false);
    std::unique_ptr<JavascriptMidiProcessor> owned (script);
    script = nullptr;
    owned.reset();

    EXPECT_EQ (open.numCloses, 1);
    EXPECT_TRUE (open.engineWasThere) << "closed before the engine was deleted";
}

TEST_F (ScriptDebuggerHooksTest, LocationsInAnIncludedFileAreAnchoredByTheNextCompile)
{
    embedScripts ({ { "Library.js", "var a = 1;\nvar longer = \"" + juce::String::repeatedString ("x", 120) + "\";\nvar c = 3;\n" } });
    setCallback (Callback::onInit, "include(\"Library.js\");");

    Recorder recorder;
    auto& announced = recorder.texts;
    script->locationBroadcaster.addListener (recorder, [] (Recorder& r, const juce::Identifier& file, int line)
    {
        r.texts.add (file.toString() + ":" + juce::String (line));
    }, false);

    ASSERT_TRUE (compile().r.wasOk());
    ASSERT_TRUE (runMessageLoopUntil ("the compile's reset", [&] { return announced.contains (":-1"); }));
    announced.clearQuick();

    script->addPendingLocation ("Library.js", 1);
    script->addPendingLocation ("Elsewhere.js", 0);
    ASSERT_TRUE (compile().r.wasOk());

    const auto& anchored = script->getAnchoredLocations();
    ASSERT_EQ (anchored.size(), 1) << "a location in a file that the script does not include waits in vain";
    auto location = anchored[0];
    EXPECT_TRUE (location->isAnchored());
    EXPECT_EQ (location->getLineNumber(), 1);

    auto& document = mc.getExternalScriptFile ("Library.js")->getDocument();
    EXPECT_EQ (location->getPosition(), juce::CodeDocument::Position (document, 1, 99).getPosition()) << "99 characters into the line";
    ASSERT_TRUE (runMessageLoopUntil ("the location's announcement", [&] { return announced.contains ("Library.js:1"); }));

    // The position follows edits of the file's document.
    document.insertText (0, "// a new first line\n");
    EXPECT_EQ (location->getLineNumber(), 2);

    // The next compile lets the anchored locations go and announces that none is shown.
    announced.clearQuick();
    ASSERT_TRUE (compile().r.wasOk());
    EXPECT_EQ (script->getAnchoredLocations().size(), 0);
    ASSERT_TRUE (runMessageLoopUntil ("the compile's reset", [&] { return announced.contains (":-1"); }));
    EXPECT_FALSE (announced.contains ("Library.js:1")) << "the location was anchored once";
}

TEST_F (ScriptDebuggerHooksTest, ACompileLetsTheCallableObjectsGoAndReportsTheOptimisations)
{
    struct Counted : public juce::ReferenceCountedObject
    {
        explicit Counted (int& d) : deleted (d) {}
        ~Counted() override { ++deleted; }
        int& deleted;
    };

    int deleted = 0;
    script->addCallableObject (new Counted (deleted));
    script->addCallableObject (new Counted (deleted));

    Recorder recorder;
    auto& cleared = recorder.texts;
    script->callableObjectsCleared.addListener (recorder, [] (Recorder& r, bool v) { r.texts.add (v ? "true" : "false"); }, false);

    // The new engine gets a pass that rewrites literals, as passes of the engine do.
    script->addTextProcessor ([this] (const juce::Identifier&, juce::String&)
    {
        auto& passes = script->getScriptEngine()->getRootObject()->getSpecialData().optimizationPasses;

        if (passes.isEmpty())
            passes.add (new LiteralSplittingPass());
    });

    setCallback (Callback::onInit, "var x = 4;");
    ASSERT_TRUE (compile().r.wasOk());

    EXPECT_EQ (deleted, 2) << "released before the compile";
    EXPECT_EQ (script->getNumCallableObjects(), 0);
    ASSERT_TRUE (runMessageLoopUntil ("the cleared message", [&] { return ! cleared.isEmpty(); }));
    EXPECT_EQ (cleared[0], "true");
    EXPECT_EQ ((int) get ("x"), 4) << "the rewritten tree gives the same value";

    // 4 becomes (2 + 2) and each 2 becomes (1 + 1): three replacements.
    const auto report = script->getOptimisationReport();
    EXPECT_TRUE (report.startsWith ("split literals: 3\nOptimization Duration: ")) << report;
    EXPECT_TRUE (report.endsWith ("ms")) << report;

    // A compile whose passes change nothing keeps the report.
    setCallback (Callback::onInit, "var y = 1;");
    ASSERT_TRUE (compile().r.wasOk());
    EXPECT_EQ (script->getOptimisationReport(), report);
}

TEST_F (ScriptDebuggerHooksTest, TheProcessorCarriesADebugEntryWithItsNumbersToTheViewsThatListen)
{
    setCallback (Callback::onInit, "var seen = 42;");
    ASSERT_TRUE (compile().r.wasOk());

    auto* provider = script->getProviderBase();
    ASSERT_NE (provider, nullptr);

    DebugInformationBase::Ptr entry;

    for (int i = 0; i < provider->getDebugEntryCount(); ++i)
        if (auto e = provider->getDebugEntry (i); e != nullptr && e->getTextForName() == "seen")
            entry = e;

    ASSERT_NE (entry, nullptr) << "the watch table lists the script's variable";

    auto& broadcaster = script->getDebugInformationBroadcaster();
    Recorder view;
    const auto listenOn = [&broadcaster] (Recorder& r)
    {
        broadcaster.addListener (r, [] (Recorder& self, DebugInformationBase::Ptr e, const std::map<int, double>* numbers)
        {
            juce::String text = e != nullptr ? e->getTextForName() + "=" + e->getTextForValue() : juce::String ("none");

            if (numbers != nullptr)
                for (const auto& [index, value] : *numbers)
                    text << " " << index << ":" << value;

            self.texts.add (text);
        }, false);
    };

    listenOn (view);

    {
        Recorder leaving;     // a view that closes is passed over
        listenOn (leaving);
    }

    const std::map<int, double> numbers { { 0, 0.5 }, { 3, 2.0 } };
    broadcaster.sendMessage (juce::sendNotificationSync, entry, &numbers);
    broadcaster.sendMessage (juce::sendNotificationSync, DebugInformationBase::Ptr(), nullptr);

    EXPECT_EQ (view.texts, juce::StringArray ({ "seen=42 0:0.5 3:2", "none" }));
}

} // namespace kobu::test
