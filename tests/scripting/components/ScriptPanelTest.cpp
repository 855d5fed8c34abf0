// The script panel: its properties and defaults, when a repaint request runs the paint
// routine (never during onInit, never for a hidden, empty or removed panel), the scale it
// paints at, requests from threads that may not paint, the panel timer under suspension,
// child panels, the mouse cursor, popup data, undoable values, the fixed image, the
// loading callback, Lottie animations and their frames, panels made while suspended and
// external file drags.

#include "ComponentTestHelpers.h"
#include "../ScriptTestHelpers.h"
#include "ui/WrapperTestHelpers.h"

#include "scripting/components/ScriptPanel.h"
#include "scripting/engine/RootObject.h"
#include "scripting/graphics/DrawActions.h"
#include "support/MessageLoop.h"
#include "support/RunningAudio.h"
#include "support/TemporaryFolder.h"

#include <thread>

namespace kobu::test
{

using ScriptPanel = ScriptingApi::Content::ScriptPanel;

// The tests build panels through an onInit script, change them from the script with run and read
// them with get, then compare with the C++ panel. Painting can happen on the script thread, so a
// check of a count first waits for that thread or for the message loop.
class ScriptPanelTest : public ContentTest
{
protected:
    // Null if no component has this name or if it is not a panel. The content owns the panel, so
    // callers check the pointer and don't keep it beyond the test.
    ScriptPanel* panel (const char* name)               { return dynamic_cast<ScriptPanel*> (component (name)); }

    /** The number of actions the panel's handler published last. */
    int numPublishedActions (ScriptPanel& p)
    {
        // A new iterator is needed for each count, because it stands for what was published when
        // it was made.
        DrawActions::Handler::Iterator it (&p.getDrawActionHandler());
        return it.getNumActions();
    }

    /** onInit of a panel (the variable P) whose routine counts its calls in "n" and fills
        the panel. The content keeps the properties of its components across compilations:
        cases that change them name their panel.
    */
    static juce::String countingPanel (const juce::String& extra = {}, const juce::String& name = "P")
    {
        // The script variable is P whatever the component is called, so statements can use P while
        // the name changes. The extra statements come last and may therefore use P and n.
        return "var n = 0;\nconst var P = Content.addPanel(\"" + name + "\", 0, 0);\n"
               "P.setPaintRoutine(function(g) { n++; g.fillAll(0xFF336699); });\n" + extra;
    }
};

TEST_F (ScriptPanelTest, ANewPanelHasThePanelDefaults)
{
    runInit ("const var P = Content.addPanel(\"P\", 10, 20);");
    auto* p = panel ("P");
    ASSERT_NE (p, nullptr);

    struct Expected { const char* id; juce::var value; };

    // The position comes from the arguments of addPanel; the other rows are values that the script
    // never set.
    const Expected expected[] = {
        { "x", 10 }, { "y", 20 }, { "width", 100 }, { "height", 50 },
        { "allowCallbacks", "No Callbacks" }, { "borderSize", 2.0 }, { "borderRadius", 6.0 },
        { "saveInPreset", false }, { "isPluginParameter", false }, { "popupOnRightClick", true },
        { "selectedPopupIndex", -1 }, { "holdIsRightClick", true }, { "isPopupPanel", false },
        { "itemColour", (juce::int64) 0x30000000 }, { "textColour", (juce::int64) 0x23ffffff },
    };

    for (const auto& e : expected)
        EXPECT_EQ (p->getPropertyValue (e.id).toString(), e.value.toString()) << e.id;

    EXPECT_EQ (p->getIdFor (ScriptPanel::borderSize), juce::Identifier ("borderSize"));
    EXPECT_EQ (p->getIdFor (ScriptPanel::bufferToImage), juce::Identifier ("bufferToImage"));
    EXPECT_EQ (p->getOptionsForProperty ("allowCallbacks"), ScriptPanel::getCallbackLevelNames());
    EXPECT_TRUE (p->isAutomatable());

    // The "data" constant is an empty object of the script's own.
    EXPECT_EQ ((int) get ("P.data ? 1 : 0"), 1);
    EXPECT_EQ (get ("typeof P.data").toString(), "object");
    // The data object is the panel's first constant, index 0. It must be empty for a new panel,
    // since a script adds its own properties to it.
    auto* data = p->getConstantValue (0).getDynamicObject();
    ASSERT_NE (data, nullptr);
    EXPECT_EQ (data->getProperties().size(), 0);

    // Without a stored position (a panel built from C++ outside any tree) it sits at (4, 5).
    ScriptPanel::Ptr loose (new ScriptPanel (script, juce::Identifier(), 0, 0));
    // The constructor was given 0 and 0, yet the panel reads 4 and 5: nothing has stored a
    // position for it, so the class's defaults show.
    EXPECT_EQ ((int) loose->getPropertyValue ("x"), 4);
    EXPECT_EQ ((int) loose->getPropertyValue ("y"), 5);
}

TEST_F (ScriptPanelTest, TheRoutineRunsOnlyForAShownPanelAfterOnInit)
{
    struct Case
    {
        const char* what;
        const char* statements;     // run after onInit, before the repaint
        // The total since onInit, including what the statements themselves cause.
        int expectedCalls;
    };

    // Each case is one condition under which a request must cost nothing, beside the plain panel
    // that paints once. The popup that is shown expects 2: showAsPopup paints it and the repaint
    // that follows paints it again.
    const Case cases[] = {
        { "a shown panel paints once per request", "", 1 },
        { "a hidden panel costs no call", "P.set(\"visible\", false);", 0 },
        { "a panel inside a hidden parent costs no call",
          "Parent.set(\"visible\", false);\nP.set(\"parentComponent\", Parent.getId());", 0 },
        { "a popup panel that is not shown costs no call", "P.set(\"isPopupPanel\", true);", 0 },
        { "a popup panel shown as a popup paints", "P.set(\"isPopupPanel\", true);\nP.showAsPopup(false);", 2 },
        { "a panel of no width costs no call", "P.set(\"width\", 0);", 0 },
        { "a panel without a routine does nothing", "P.setPaintRoutine(0);", 0 },
    };

    for (const auto& c : cases)
    {
        // The case's position in the array, from the distance of the two addresses; c has to be a
        // reference for this. It gives each case its own component names, since a panel hidden in
        // one case would stay hidden in the next.
        const auto index = juce::String ((int) (&c - cases));
        runInit (countingPanel ("const var Parent = Content.addPanel(\"Parent" + index + "\", 0, 0);\nP.repaint();",
                                "P" + index));
        // The onInit ends with P.repaint(), so a routine that ran too early would already have
        // counted.
        EXPECT_EQ ((int) get ("n"), 0) << c.what << ": no routine runs before onInit ends";

        ASSERT_TRUE (run (c.statements).wasOk()) << c.what;
        ASSERT_TRUE (run ("P.repaint();").wasOk()) << c.what;
        // For the cases that expect 0 this is true at once. The wait for the script thread and the
        // exact comparison after it are what catch a paint that should not have happened.
        EXPECT_TRUE (runMessageLoopUntil (c.what, [&] { return (int) get ("n") >= c.expectedCalls; }));
        waitForScriptThread();
        EXPECT_EQ ((int) get ("n"), c.expectedCalls) << c.what;
    }
}

TEST_F (ScriptPanelTest, APanelShownAgainPaintsWhatItMissedWhileHidden)
{
    // A request while hidden runs nothing; showing the panel, or the component that holds
    // it, paints it again, once.
    struct Case { const char* what; const char* hide; const char* show; };

    // The second case shows its parent with showControl instead of the property, so both ways of
    // showing a component must repaint what it holds.
    const Case cases[] = {
        { "the panel itself", "P.set(\"visible\", false);", "P.set(\"visible\", true);" },
        { "its parent, a panel", "Parent.set(\"visible\", false);", "Parent.showControl(true);" },
        { "its parent, a knob", "Knob.set(\"visible\", false);", "Knob.set(\"visible\", true);" },
    };

    for (const auto& c : cases)
    {
        const auto index = juce::String ((int) (&c - cases));
        // In the first two cases P lies in Inner, which lies in Parent: hiding Parent hides P from
        // two levels above. In the knob case P lies directly in the knob, a parent that has no
        // paint routine of its own.
        runInit (countingPanel ("const var Parent = Content.addPanel(\"Parent" + index + "\", 0, 0);\n"
                                "const var Knob = Content.addKnob(\"Knob" + index + "\", 0, 0);\n"
                                "const var Inner = Content.addPanel(\"Inner" + index + "\", 0, 0);\n"
                                "Inner.set(\"parentComponent\", Parent.getId());\n"
                                "P.set(\"parentComponent\", " + (juce::String (c.what).contains ("knob") ? "Knob" : "Inner") + ".getId());\n",
                                "P" + index));

        ASSERT_TRUE (run (c.hide).wasOk()) << c.what;
        ASSERT_TRUE (run ("P.repaint();").wasOk()) << c.what;
        // A paint could be waiting on either thread, so both are emptied before the count is taken
        // as final.
        waitForScriptThread();
        dispatchPendingMessages();
        EXPECT_EQ ((int) get ("n"), 0) << c.what << ": hidden";

        ASSERT_TRUE (run (c.show).wasOk()) << c.what;
        EXPECT_TRUE (runMessageLoopUntil (c.what, [&] { return (int) get ("n") >= 1; }));
        // The loop ends at the first paint. Waiting for the script thread gives a second, unwanted
        // one the time to be counted.
        waitForScriptThread();
        EXPECT_EQ ((int) get ("n"), 1) << c.what;

        // Setting it to what it is already paints nothing.
        ASSERT_TRUE (run (c.show).wasOk()) << c.what;
        // Work can pass from the script thread to the message thread and back, hence the wait
        // before and after the dispatch.
        waitForScriptThread();
        dispatchPendingMessages();
        waitForScriptThread();
        EXPECT_EQ ((int) get ("n"), 1) << c.what;
    }
}

TEST_F (ScriptPanelTest, APaintedRoutinePublishesItsActionsAndAnErrorIsTheJobsResult)
{
    // The variable fail lets the same routine succeed and then throw without a new compile. The
    // error comes last, after the drawing calls.
    runInit ("const var P = Content.addPanel(\"P\", 0, 0);\nvar fail = false;\n"
             "P.setPaintRoutine(function(g) { g.fillAll(0xFF000000); g.setColour(0xFFFFFFFF); g.drawRect([0, 0, 10, 10], 1);"
             " if (fail) undefinedFunction(); });");

    auto* p = panel ("P");
    ASSERT_NE (p, nullptr);

    // Called directly, the routine has finished when the call returns and its outcome is the
    // Result, so nothing has to be waited for.
    EXPECT_TRUE (p->runPaintRoutine().wasOk());
    EXPECT_EQ (p->getNumPaintRoutineCalls(), 1);
    // The fill and the rectangle make at least two; the test leaves open whether the colour counts
    // as an action of its own.
    EXPECT_GE (numPublishedActions (*p), 2);

    ASSERT_TRUE (run ("fail = true;").wasOk());
    const auto r = p->runPaintRoutine();
    EXPECT_TRUE (r.failed());
    // The call that threw is counted as well: the number tells how often the routine was started,
    // not how often it succeeded.
    EXPECT_EQ (p->getNumPaintRoutineCalls(), 2);
}

// A paint routine runs under a limit of 5 seconds, unless the engine keeps the limit it has.
TEST_F (ScriptPanelTest, APaintGivesTheRoutineFiveSecondsUnlessTheEngineKeepsItsOwnLimit)
{
    runInit (countingPanel());
    auto* engine = script->getScriptEngine();
    ASSERT_NE (engine, nullptr);

    struct Case { bool keeps; double expectedSeconds; };

    for (const auto c : { Case { false, 5.0 }, Case { true, 40.0 } })
    {
        // The limit has to be set again for each case, because the first paint leaves 5 seconds in
        // the engine. After the paint the engine holds either those 5 seconds or still the 40 from
        // here.
        engine->setMaximumExecutionTime (juce::RelativeTime::seconds (40.0));
        engine->setKeepsOwnTimeLimit (c.keeps);
        // The count runs on over both cases, so each one waits for more than it started with.
        const auto before = (int) get ("n");

        ASSERT_TRUE (run ("P.repaint();").wasOk());
        ASSERT_TRUE (runMessageLoopUntil ("the paint", [&] { return (int) get ("n") > before; }));
        waitForScriptThread();
        EXPECT_DOUBLE_EQ (engine->getMaximumExecutionTime().inSeconds(), c.expectedSeconds) << "keeps: " << c.keeps;
    }

    // Switches back to the state in which a paint sets its own limit.
    engine->setKeepsOwnTimeLimit (false);
}

TEST_F (ScriptPanelTest, AThrowingRoutineDrawsNothingAndReportsOnceUntilItPaintsAgain)
{
    runInit ("const var P = Content.addPanel(\"P\", 0, 0);\nvar fail = false;\n"
             "P.setPaintRoutine(function(g) { g.fillAll(0xFF000000); if (fail) undefinedFunction(); });");

    auto* p = panel ("P");
    ASSERT_NE (p, nullptr);

    // Each step: whether the routine throws, whether the paint reports (fails), and whether
    // anything is published for the panel to draw.
    struct Step { bool fail; bool reports; bool draws; };
    // The order of the steps is part of the test, since each result depends on the paint before
    // it.
    const Step steps[] = {
        { false, false, true },
        { true,  true,  false },   // the first failure: nothing drawn, the error reported
        { true,  false, false },   // the same failure again: not reported with every repaint
        { false, false, true },    // painting again
        { true,  true,  false },   // a new failure after a good paint is reported again
    };

    for (const auto& step : steps)
    {
        const auto index = (int) (&step - steps);
        ASSERT_TRUE (run (juce::String ("fail = ") + (step.fail ? "true;" : "false;")).wasOk());
        const auto r = p->runPaintRoutine();
        // In step 2 the routine throws and the Result is still ok, so a caller can't read from it
        // whether the panel drew; the empty list of actions shows that.
        EXPECT_EQ (r.failed(), step.reports) << "step " << index << ": " << r.getErrorMessage();
        EXPECT_EQ (numPublishedActions (*p) > 0, step.draws) << "step " << index;

        if (step.reports)
        {
            // The message starts with the component's name, so a report can be traced to its
            // panel.
            EXPECT_TRUE (r.getErrorMessage().startsWith ("P: ")) << r.getErrorMessage();
        }
    }
}

TEST_F (ScriptPanelTest, APanelOutsideItsContentsListIsNotPainted)
{
    // A function declared by the script serves as the routine for panels made in C++. Had it run
    // for one of them, n would no longer be 0.
    runInit (countingPanel ("function paintIt(g) { n++; }"));

    // The panel is made by a function, so each one comes into being in its own turn of the loop.
    struct Case { const char* what; std::function<ScriptPanel::Ptr()> make; };

    const Case cases[] = {
        { "a panel of this processor that the content does not list",
          [this] { return ScriptPanel::Ptr (new ScriptPanel (script, "Ghost", 0, 0)); } },
        { "a panel kept beyond its content",
          [this]
          {
              // The processor is destroyed when this function returns. The returned pointer keeps
              // the panel alive beyond it, which is the situation that the case needs.
              auto p = std::make_unique<JavascriptMidiProcessor> (&mc, "Temporary");
              // No onInit runs on this processor, so adding components is allowed by hand before
              // the panel is added.
              p->getScriptingContent()->setAllowedToAddComponents (true);
              return ScriptPanel::Ptr (p->getScriptingContent()->addComponentOfType<ScriptPanel> ("Gone", 0, 0));
          } },
    };

    for (const auto& c : cases)
    {
        auto kept = c.make();
        ASSERT_NE (kept, nullptr) << c.what;
        kept->setPaintRoutine (get ("paintIt"));
        // Skipping the panel is not an error: the Result is ok and the count stays at 0.
        EXPECT_TRUE (kept->runPaintRoutine().wasOk()) << c.what;
        EXPECT_EQ (kept->getNumPaintRoutineCalls(), 0) << c.what;
        EXPECT_EQ ((int) get ("n"), 0) << c.what;
    }
}

TEST_F (ScriptPanelTest, ThePaintScaleIsTheGlobalScaleDoubledForHighResolutionAtMostTwo)
{
    struct Case { double globalScale; bool highResolution; float expected; };

    // Doubling comes before the limit: 0.75 becomes 1.5, while 1.5 would become 3 and is cut to 2.
    // The limit also holds without high resolution, where 3 becomes 2.
    const Case cases[] = {
        { 1.0, false, 1.0f }, { 1.5, false, 1.5f }, { 1.5, true, 2.0f }, { 0.75, true, 1.5f }, { 3.0, false, 2.0f },
    };

    for (const auto& c : cases)
    {
        mc.setGlobalScaleFactor (c.globalScale, juce::dontSendNotification);
        // The resolution is chosen in the script before the panel is added. Both settings are
        // written in each case, so none inherits the choice of the case before.
        runInit (juce::String ("Content.setUseHighResolutionForPanels(") + (c.highResolution ? "true" : "false") + ");\n"
                 + countingPanel());

        auto* p = panel ("P");
        ASSERT_NE (p, nullptr);
        EXPECT_FLOAT_EQ (p->getPaintScaleFactor(), c.expected) << c.globalScale << " " << c.highResolution;
        // The static function gets the same numbers, so the rule is checked with and without a
        // panel around it.
        EXPECT_FLOAT_EQ (ScriptPanel::computePaintScaleFactor (c.globalScale, c.highResolution), c.expected);
    }

    // The scale belongs to the controller and not to the panel, so it is set back after the last
    // case, which leaves it at 3.
    mc.setGlobalScaleFactor (1.0, juce::dontSendNotification);
}

TEST_F (ScriptPanelTest, ARequestFromAnotherThreadIsPaintedByTheScriptThread)
{
    runInit (countingPanel());
    auto* p = panel ("P");
    ASSERT_NE (p, nullptr);

    // A thread that the engine does not know only queues the panel; the script thread paints it.
    std::thread other ([p] { for (int i = 0; i < 10; ++i) p->repaint(); });
    // After the join all ten requests have been made, so the checks below no longer race with new
    // ones.
    other.join();

    EXPECT_TRUE (runMessageLoopUntil ("the queued repaint to be painted", [&] { return (int) get ("n") >= 1; }));

    // A request that came while the script thread painted an earlier one waits for its next pass.
    auto& pool = mc.getJavascriptThreadPool();
    // The first paint may have begun before the last request came. An empty queue shows that such
    // a late request was taken up as well.
    EXPECT_TRUE (runMessageLoopUntil ("no repaint to wait any more", [&pool] { return pool.getNumPendingPanelRepaints() == 0; }));
    waitForScriptThread();
    // Requests may join, so the count lies between 1 and 10 and depends on the timing of the two
    // threads.
    EXPECT_LE ((int) get ("n"), 10);
    EXPECT_EQ (pool.getNumDroppedPanelRepaints(), 0);
}

TEST_F (ScriptPanelTest, APanelConnectedToAModuleRepaintsWhenAHostValueReachesTheModule)
{
    // The panel is tied to the Gain of the module Sine by its two properties, so a value set on
    // the panel is expected to arrive there.
    runInit (countingPanel ("P.set(\"processorId\", \"Sine\");\nP.set(\"parameterId\", \"Gain\");"));
    auto* p = panel ("P");
    ASSERT_NE (p, nullptr);
    // Paints that the compile caused are finished first, or they could pass for the one that the
    // host's value must cause.
    waitForScriptThread();
    const auto before = (int) get ("n");

    // The host sets the module's parameter of the panel: the value drives the module, and the
    // panel shows it.
    const auto index = content().getComponentIndex (p->getName());
    // The panel's place in the content is also the index of the attribute that the host sets on
    // the script processor, so it must exist.
    ASSERT_GE (index, 0);
    // Even with dontDispatch the value must reach the module and the panel must be painted.
    script->setAttribute (index, 0.25f, dispatch::dontDispatch);

    EXPECT_FLOAT_EQ (sine->getAttribute (ModulatorSynth::Gain), 0.25f);
    EXPECT_TRUE (runMessageLoopUntil ("the panel to be painted", [&] { return (int) get ("n") > before; }));
}

TEST_F (ScriptPanelTest, RequestsWhileAPaintWaitsJoinItAndALaterRequestPaintsAgain)
{
    runInit (countingPanel());
    auto* p = panel ("P");
    ASSERT_NE (p, nullptr);

    // While audio runs the message thread hands paints to the script thread.
    RunningAudio audio (mc);
    // Ends the paints of the compile before the count that the two exact comparisons build on.
    waitForScriptThread();
    const auto before = (int) get ("n");

    {
        // A burst of requests (a fast timer, every mouse move) while the script thread is
        // busy: one paint, not a queue of a thousand.
        ScriptLockHeldElsewhere busyScriptThread (mc);

        // The lock is held elsewhere for the whole loop, so no paint can finish between two
        // requests and the thousand of them have to share one.
        for (int i = 0; i < 1000; ++i)
            p->repaint();
    }

    waitForScriptThread();
    // Compared exactly: 1 more shows that the burst was joined and also that it was not lost. The
    // lock was released at the end of the block above, before the wait.
    EXPECT_EQ ((int) get ("n"), before + 1);

    p->repaint();
    waitForScriptThread();
    // The paint that waited is done, so this request has nothing to join and must cause a second
    // one.
    EXPECT_EQ ((int) get ("n"), before + 2);
}

TEST_F (ScriptPanelTest, SuspendedPanelsStopTheirTimersAndResumeWithTheirInterval)
{
    // A has a running timer and B has none, so the resume can be checked for both. The suspend
    // callback keeps the states it hears in their order.
    runInit ("var states = [];\nContent.setSuspendTimerCallback(function(s) { states.push(s); });\n"
             "const var A = Content.addPanel(\"A\", 0, 0);\nconst var B = Content.addPanel(\"B\", 0, 0);\n"
             "A.setTimerCallback(function() {});\nA.startTimer(50);");

    auto* a = panel ("A");
    auto* b = panel ("B");
    ASSERT_TRUE (a != nullptr && b != nullptr);
    EXPECT_TRUE (a->isTimerRunning());

    script->setPanelsSuspended (true);
    EXPECT_FALSE (a->isTimerRunning());
    EXPECT_TRUE (a->isSuspended());

    // While suspended, a stop only changes the interval that a resume uses.
    ASSERT_TRUE (run ("B.startTimer(20); B.stopTimer(); A.stopTimer(); A.startTimer(70);").wasOk());
    EXPECT_FALSE (a->isTimerRunning());
    // B was started with 20 and stopped again while suspended. The interval of -1 means no timer,
    // so the resume must leave B alone.
    EXPECT_EQ (b->getPanelTimerInterval(), -1);

    script->setPanelsSuspended (false);
    EXPECT_TRUE (a->isTimerRunning());
    // The interval is 70, the last one given while suspended, and not the 50 that ran before.
    EXPECT_EQ (a->getTimerInterval(), 70);
    EXPECT_FALSE (b->isTimerRunning());

    // The callback is heard later than the call that suspends, so both calls are waited for. The
    // first must say true and the second false.
    EXPECT_TRUE (runMessageLoopUntil ("the suspension callbacks", [&] { return get ("states.length").toString() == "2"; }));
    EXPECT_EQ ((int) get ("states[0] == true && states[1] == false ? 1 : 0"), 1);
}

TEST_F (ScriptPanelTest, TheTimerCallbackRunsWithThePanelAsThis)
{
    // A tick counts only if "this" is the panel. With another "this" the count would stay at 0 and
    // the wait below would time out. The third tick stops the timer through the same object.
    runInit ("var ticks = 0;\nconst var P = Content.addPanel(\"P\", 0, 0);\n"
             "P.setTimerCallback(function() { if (this == P) ticks++; if (ticks == 3) this.stopTimer(); });\n"
             "P.startTimer(10);");

    auto* p = panel ("P");
    ASSERT_NE (p, nullptr);

    if (p == nullptr)
        return;

    EXPECT_TRUE (runMessageLoopUntil ("three timer ticks", [&] { return (int) get ("ticks") >= 3; }));
    // Waited for separately, because the function raises ticks before it stops the timer: ticks
    // can read 3 while the timer still runs.
    EXPECT_TRUE (runMessageLoopUntil ("the timer to stop", [p] { return ! p->isTimerRunning(); }));
    // A stop from within the callback resets the interval too, as one from outside does.
    EXPECT_EQ (p->getPanelTimerInterval(), -1);
}

TEST_F (ScriptPanelTest, ChildPanelsKeepTheirOrderAndLeaveTheirParentOnce)
{
    runInit ("const var P = Content.addPanel(\"P\", 0, 0);\nconst var c1 = P.addChildPanel();\n"
             "const var c2 = P.addChildPanel();\nvar list = P.getChildPanelList();");

    EXPECT_EQ ((int) get ("list.length"), 2);
    // The list returns the same panels that addChildPanel returned, in the order in which they
    // were added.
    EXPECT_EQ ((int) get ("list[0] == c1 && list[1] == c2 ? 1 : 0"), 1);
    EXPECT_EQ ((int) get ("c1.getParentPanel() == P ? 1 : 0"), 1);
    EXPECT_EQ ((int) get ("P.removeFromParent() ? 1 : 0"), 0) << "a panel that never was a child";
    // The first removal succeeds, the second finds no parent any more and returns false without an
    // error.
    EXPECT_EQ ((int) get ("c1.removeFromParent() ? 1 : 0"), 1);
    EXPECT_EQ ((int) get ("c1.removeFromParent() ? 1 : 0"), 0);
    EXPECT_EQ ((int) get ("typeof c1.getParentPanel() == \"undefined\" ? 1 : 0"), 1);
    EXPECT_EQ ((int) get ("P.getChildPanelList().length"), 1);
    EXPECT_EQ ((int) get ("Array.isArray(c1.getChildPanelList()) && c1.getChildPanelList().length == 0 ? 1 : 0"), 1)
        << "a panel without children lists none, in an array";
    EXPECT_EQ (content().getComponentIndex ("P"), 0);
    // P is the one component of the content, at index 0, although it has had two children.
    EXPECT_EQ (content().getNumComponents(), 1) << "child panels are not components of the content";

    // A child paints while its parent shows, and not when the parent is hidden.
    auto* p = panel ("P");
    ASSERT_NE (p, nullptr);

    if (p == nullptr || p->getChildPanels().isEmpty())
        return;

    // The first child has been removed, so index 0 is now c2, for which the script sets the
    // routine next.
    auto* child = p->getChildPanels().getObjectPointerUnchecked (0);
    ASSERT_NE (child, nullptr);
    ASSERT_TRUE (run ("c2.setPaintRoutine(function(g) { g.fillAll(0xFFFF0000); });").wasOk());
    EXPECT_EQ (child->getNumPaintRoutineCalls(), 1) << "a routine set after onInit paints at once";
    EXPECT_TRUE (child->runPaintRoutine().wasOk());
    // A direct run counts one more, on top of the paint that setting the routine caused.
    EXPECT_EQ (child->getNumPaintRoutineCalls(), 2);

    ASSERT_TRUE (run ("P.set(\"visible\", false);").wasOk());
    // With the parent hidden the run still returns ok, and the unchanged count shows that it was
    // skipped.
    EXPECT_TRUE (child->runPaintRoutine().wasOk());
    EXPECT_EQ (child->getNumPaintRoutineCalls(), 2);
}

TEST_F (ScriptPanelTest, TheMouseCursorTakesANameOrAPath)
{
    runInit ("const var P = Content.addPanel(\"P\", 0, 0);\nconst var path = Content.createPath();\n"
             "path.addTriangle([0, 0], [1, 0], [0, 1]);");

    auto* p = panel ("P");
    ASSERT_NE (p, nullptr);

    // The last column is the silent report that the call makes (null: none, the last one stays).
    struct Case { const char* call; int cursor; bool hasPath; juce::uint32 colour; float hitX; const char* report; };

    // The rows build on one another. The path rows keep the cursor number 7 of the first row, and
    // the third row's hit point is the 0.5 of the second. The unknown name gives 2 and also drops
    // the path, its colour and its hit point; the last row leaves that result as it is.
    const Case cases[] = {
        { "P.setMouseCursor(\"PointingHandCursor\", 0, 0);", 7, false, 0xffffffff, 0.0f, nullptr },
        { "P.setMouseCursor(path, 0xFF00FF00, [0.5, 0.25]);", 7, true, 0xff00ff00, 0.5f, nullptr },
        { "P.setMouseCursor(path, 0xFF00FF00, [2]);", 7, true, 0xff00ff00, 0.5f,          // the hit point stays
          "hitPoint must be a [x, y] array" },
        { "P.setMouseCursor(path, 0xFF00FF00, [1, 0]);", 7, true, 0xff00ff00, 1.0f,       // stored as given
          "hitPoint must be within [0, 0, 1, 1] area" },
        { "P.setMouseCursor(\"NoSuchCursor\", 0, 0);", 2, false, 0xffffffff, 0.0f, nullptr },
        { "P.setMouseCursor(5, 0, 0);", 2, false, 0xffffffff, 0.0f,                         // neither: unchanged
          "pathIcon is not a path" },
    };

    juce::String lastReport;

    for (const auto& c : cases)
    {
        // Wrong arguments are no script error: the call succeeds in every row, and the complaint
        // is found in the silent report alone.
        ASSERT_TRUE (run (c.call).wasOk()) << c.call;
        const auto& info = p->getMouseCursorInfo();
        EXPECT_EQ (info.defaultCursorType, c.cursor) << c.call;
        EXPECT_EQ (! info.path.isEmpty(), c.hasPath) << c.call;
        EXPECT_EQ (info.colour.getARGB(), c.colour) << c.call;
        EXPECT_FLOAT_EQ (info.hitPoint.x, c.hitX) << c.call;

        // The expected text changes just in the rows that name a report, so a row with none checks
        // that the earlier report is still there. Before the first report it is empty.
        if (c.report != nullptr)
            lastReport = c.report;

        EXPECT_EQ (p->getLastSilentReport(), lastReport) << c.call;
    }
}

TEST_F (ScriptPanelTest, LoadedImagesAreDrawnByTheirNames)
{
    TemporaryFolder folder;
    const auto red = folder.getChildFile ("red.png");
    const auto blue = folder.getChildFile ("blue.png");

    // Each picture has a single colour, so one pixel of the result tells which of them was drawn.
    for (auto [file, colour] : { std::pair { red, juce::Colours::red }, std::pair { blue, juce::Colours::blue } })
    {
        juce::Image picture (juce::Image::ARGB, 20, 10, true);
        picture.clear (picture.getBounds(), colour);
        // The stream is closed at the end of each turn, so both files are complete before the
        // script loads them.
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (picture, out);
    }

    // The same picture is loaded twice under one name, which must do no harm, and the missing file
    // must not stop the onInit, since the routine is set after it.
    runInit ("const var P = Content.addPanel(\"P\", 0, 0);\nP.set(\"width\", 20); P.set(\"height\", 10);\n"
             "P.loadImage(\"" + red.getFullPathName() + "\", \"pic\");\n"
             "P.loadImage(\"" + red.getFullPathName() + "\", \"pic\");\n"
             "P.loadImage(\"" + folder.getChildFile ("missing.png").getFullPathName() + "\", \"none\");\n"
             "P.setPaintRoutine(function(g) { g.drawImage(\"pic\", [0, 0, 20, 10], 1.0, 0); });");

    auto* p = panel ("P");
    ASSERT_NE (p, nullptr);

    // Runs the routine, draws the published actions into a clear image of the panel's size and
    // returns the pixel in the middle.
    const auto colourDrawn = [&]
    {
        EXPECT_TRUE (p->runPaintRoutine().wasOk());
        juce::Image image (juce::Image::ARGB, 20, 10, true);
        juce::Graphics g (image);
        DrawActions::Handler::Iterator it (&p->getDrawActionHandler());
        it.render (g, 20, 10, 1.0f);
        return image.getPixelAt (10, 5).getARGB();
    };

    EXPECT_EQ ((int) get ("P.isImageLoaded(\"pic\") ? 1 : 0"), 1);
    EXPECT_EQ ((int) get ("P.isImageLoaded(\"none\") ? 1 : 0"), 0) << "a picture the pool lacks adds nothing";
    EXPECT_EQ ((int) get ("P.isImageLoaded(\"Pic\") ? 1 : 0"), 0) << "names are compared exactly";
    EXPECT_EQ (p->getLastSilentReport(), "Image " + folder.getChildFile ("missing.png").getFullPathName() + " not found. ");
    EXPECT_EQ (colourDrawn(), juce::Colours::red.getARGB());

    // Another reference under the same name replaces the picture in place.
    ASSERT_TRUE (run ("P.loadImage(\"" + blue.getFullPathName() + "\", \"pic\");").wasOk());
    // The routine still asks for "pic" and was not set again: the name is looked up for each
    // paint.
    EXPECT_EQ (colourDrawn(), juce::Colours::blue.getARGB());

    ASSERT_TRUE (run ("P.unloadAllImages();").wasOk());
    EXPECT_EQ ((int) get ("P.isImageLoaded(\"pic\") ? 1 : 0"), 0);
    // The routine still runs without an error after its picture is gone; the pixel just must not
    // show the old one.
    EXPECT_NE (colourDrawn(), juce::Colours::blue.getARGB()) << "the placeholder instead";
}

TEST_F (ScriptPanelTest, AnImageIsScaledByItsWidthToTheAreaWhateverTheXOffsetAndCutByTheYOffset)
{
    // A 40 x 20 picture, red above and blue below, into a 20 x 10 area: the x offset is not a
    // scale; the y offset is the first row of the picture drawn.
    TemporaryFolder folder;
    const auto file = folder.getChildFile ("halves.png");

    {
        juce::Image picture (juce::Image::ARGB, 40, 20, true);
        picture.clear ({ 0, 0, 40, 10 }, juce::Colours::red);
        picture.clear ({ 0, 10, 40, 10 }, juce::Colours::blue);
        // The block ends before the script loads the file, which closes the stream and completes
        // the picture.
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (picture, out);
    }

    // The offsets are script variables that the routine reads on each run, so the cases change
    // them without a new compile.
    runInit ("const var P = Content.addPanel(\"P\", 0, 0);\nP.set(\"width\", 20); P.set(\"height\", 10);\n"
             "P.loadImage(\"" + file.getFullPathName() + "\", \"pic\");\n"
             "var xOffset = 0;\nvar yOffset = 0;\n"
             "P.setPaintRoutine(function(g) { g.drawImage(\"pic\", [0, 0, 20, 10], xOffset, yOffset); });");

    auto* p = panel ("P");
    ASSERT_NE (p, nullptr);

    struct Case { int xOffset, yOffset; juce::uint32 top, bottom; };
    // The width gives the scale: 40 to 20 is a half, so the 20 rows become 10 and red meets blue
    // at row 5, between the tested rows 2 and 7. With a y offset of 10 the blue half starts at the
    // top; its 10 rows become 5, so row 7 stays transparent.
    const Case cases[] = {
        { 0, 0, 0xffff0000, 0xff0000ff },
        { 1, 0, 0xffff0000, 0xff0000ff },
        { 7, 0, 0xffff0000, 0xff0000ff },
        { 0, 10, 0xff0000ff, 0x00000000 },
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (run ("xOffset = " + juce::String (c.xOffset) + "; yOffset = " + juce::String (c.yOffset) + ";").wasOk());
        ASSERT_TRUE (p->runPaintRoutine().wasOk());

        // A new, transparent image for each case, so a pixel of the case before can't pass for a
        // drawn one.
        juce::Image image (juce::Image::ARGB, 20, 10, true);

        {
            juce::Graphics g (image);
            DrawActions::Handler::Iterator it (&p->getDrawActionHandler());
            it.render (g, 20, 10, 1.0f);
        }

        const auto where = " with the offsets " + std::to_string (c.xOffset) + ", " + std::to_string (c.yOffset);
        EXPECT_EQ (image.getPixelAt (10, 2).getARGB(), c.top) << "top" << where;
        EXPECT_EQ (image.getPixelAt (10, 7).getARGB(), c.bottom) << "bottom" << where;
    }
}

TEST_F (ScriptPanelTest, AnimationDataWithoutAnAnimationIsInactiveAndZero)
{
    runInit ("const var P = Content.addPanel(\"P\", 0, 0);\nvar d = P.getAnimationData();");
    EXPECT_EQ (get ("d.active ? 1 : 0").toString(), "0");
    // The data object exists without an animation, so a script can read its numbers before it sets
    // one.
    EXPECT_EQ ((int) get ("d.currentFrame + d.numFrames + d.frameRate"), 0);
}

TEST_F (ScriptPanelTest, PopupDataKeepsTheLayoutAndARectangleAndABadPositionIsAScriptError)
{
    runInit ("const var P = Content.addPanel(\"P\", 0, 0);");
    auto* p = panel ("P");
    ASSERT_NE (p, nullptr);

    struct Case { const char* position; juce::Rectangle<float> area; const char* error; };

    // The list covers both forms of an area, an array and a Rectangle, then an array that is too
    // short and a value that is no area at all.
    const Case cases[] = {
        { "[10, 20, 300, 200]", { 10.0f, 20.0f, 300.0f, 200.0f }, nullptr },
        { "[10.5, 20.75, 300.5, 200.9]", { 10.5f, 20.75f, 300.5f, 200.9f }, nullptr },     // kept as given, not cut to whole pixels
        { "Rectangle(5.5, 6, 70, 80)", { 5.5f, 6.0f, 70.0f, 80.0f }, nullptr },
        { "[1, 2, 3]", {}, "Rectangle array needs 4 elements" },
        { "\"here\"", {}, "Rectangle data is not an array" },
    };

    for (const auto& c : cases)
    {
        // Stores another layout and another area first. Otherwise a "Keyboard" left by the row
        // before would hide a call that stored nothing.
        ASSERT_TRUE (run ("P.setPopupData({\"Type\": \"Spacer\"}, [1, 1, 1, 1]);").wasOk());
        const auto r = run ("P.setPopupData({\"Type\": \"Keyboard\"}, " + juce::String (c.position) + ");");

        EXPECT_EQ (r.failed(), c.error != nullptr) << c.position;

        if (c.error != nullptr)
        {
            EXPECT_TRUE (r.getErrorMessage().contains (c.error)) << r.getErrorMessage();
        }

        // For the bad positions the area is empty and not the [1, 1, 1, 1] from before, so a
        // failed call doesn't leave an old area beside a new layout.
        EXPECT_EQ (p->getPopupBounds(), c.area) << c.position;
        EXPECT_EQ (p->getPopupData().getProperty ("Type", {}).toString(), "Keyboard")
            << c.position << ": the layout is stored before the position is read";
    }
}

TEST_F (ScriptPanelTest, AValueWithUndoIsOneStepOfTheControlUndoManager)
{
    runInit ("const var P = Content.addPanel(\"P\", 0, 0);\nvar state = { \"level\": 1 };");

    auto* p = panel ("P");
    ASSERT_NE (p, nullptr);
    auto* um = mc.getControlUndoManager();

    // A number goes through the module attribute of the panel.
    ASSERT_TRUE (run ("P.setValue(0.25);").wasOk());
    // Starts a step of its own. juce::UndoManager undoes a whole transaction at once, so actions
    // sharing one would be undone together.
    um->beginNewTransaction();
    // The old value is given by the caller: the undo returns to this 0.25, which is why the panel
    // is first set to the same number.
    ASSERT_TRUE (run ("P.setPanelValueWithUndo(0.25, 0.75, \"Level\");").wasOk());
    EXPECT_FLOAT_EQ ((float) (double) p->getValue(), 0.75f);
    ASSERT_TRUE (um->undo());
    EXPECT_FLOAT_EQ ((float) (double) p->getValue(), 0.25f);

    // An object is copied: changing it later changes neither the value nor the history.
    um->beginNewTransaction();
    ASSERT_TRUE (run ("P.setPanelValueWithUndo(P.getValue(), state, \"State\");\nstate.level = 5;").wasOk());
    // The script has set its own object to 5 after the call, and the panel still reads 1.
    EXPECT_EQ ((int) get ("P.getValue().level"), 1);

    // One undo takes the panel from an object back to a number, and the redo brings the object
    // back, so a step can join values of different types.
    ASSERT_TRUE (um->undo());
    EXPECT_FLOAT_EQ ((float) (double) p->getValue(), 0.25f) << "the undo restores the number before";
    ASSERT_TRUE (um->redo());
    EXPECT_EQ ((int) get ("P.getValue().level"), 1);

    // Changes the object that getValue returned. If the undo history shared it, the redo would
    // bring back 9 instead of 1.
    ASSERT_TRUE (run ("var v = P.getValue(); v.level = 9;").wasOk());
    ASSERT_TRUE (um->undo());
    ASSERT_TRUE (um->redo());
    EXPECT_EQ ((int) get ("P.getValue().level"), 1) << "the history keeps its own copy";
}

TEST_F (ScriptPanelTest, UndoingAnObjectValueReachesThePanelsControlCallback)
{
    // The callback pushes what it gets into "seen", so the tests can follow the steps by its last
    // entry. onNumber multiplies by four to turn the later values 0.25 and 0.75 into the whole
    // numbers 1 and 3.
    runInit ("const var P = Content.addPanel(\"P\", 0, 0);\n"
             "Content.makeFrontInterface(100, 100);\n"
             "var seen = [];\n"
             "inline function onP(c, v) { seen.push(v.level); }\n"
             "inline function onNumber(c, v) { seen.push(v * 4); }\n"
             "P.setControlCallback(onP);\n"
             "P.setValue({ \"level\": 1 });");

    auto* um = mc.getControlUndoManager();
    um->beginNewTransaction();
    ASSERT_TRUE (run ("P.setPanelValueWithUndo(P.getValue(), { \"level\": 2 }, \"Level\");").wasOk());

    const auto seenLevels = [this] { return get ("seen").toString(); };
    // Returns -1 while nothing has been seen, a value that no step produces, so a wait can't end
    // too early.
    const auto lastSeen = [this]
    {
        auto* a = get ("seen").getArray();
        return a != nullptr && ! a->isEmpty() ? (int) a->getLast() : -1;
    };

    // Waits for the last value and not for a number of calls. The wait has to end before the undo,
    // or the callback of the step could be mistaken for a later one.
    ASSERT_TRUE (runMessageLoopUntil ("the callback of the step", [&] { return lastSeen() == 2; })) << seenLevels();

    ASSERT_TRUE (um->undo());
    ASSERT_TRUE (runMessageLoopUntil ("the callback of the undo", [&] { return lastSeen() == 1; })) << seenLevels();
    EXPECT_EQ ((int) get ("P.getValue().level"), 1);

    ASSERT_TRUE (um->redo());
    ASSERT_TRUE (runMessageLoopUntil ("the callback of the redo", [&] { return lastSeen() == 2; })) << seenLevels();
    // Lets the callbacks that are still queued finish before the script empties the list and
    // changes the callback.
    waitForScriptThread();

    // A number goes through the module attribute, and its undo reaches the callback too.
    ASSERT_TRUE (run ("seen = []; P.setControlCallback(onNumber);\n"
                      "P.setValue(0.25);").wasOk());
    um->beginNewTransaction();
    ASSERT_TRUE (run ("P.setPanelValueWithUndo(0.25, 0.75, \"Level\");").wasOk());
    // 0.75 times four is 3; the undo below has to bring 0.25, which gives 1.
    ASSERT_TRUE (runMessageLoopUntil ("the callback of the number step", [&] { return lastSeen() == 3; })) << seenLevels();
    ASSERT_TRUE (um->undo());
    ASSERT_TRUE (runMessageLoopUntil ("the callback of the number's undo", [&] { return lastSeen() == 1; })) << seenLevels();
    waitForScriptThread();
}

// A fixed image shows a strip of the picture in the panel's proportions, fitted into the
// panel and centred: where the picture is too short for them, it keeps its own.
TEST_F (ScriptPanelTest, AFixedImageShowsAStripFittedIntoThePanel)
{
    // Two pictures in four bands of 100 pixels, red, green, blue and yellow: a tall one with
    // the bands from top to bottom and a wide one with them from left to right.
    TemporaryFolder folder;
    const juce::Colour bands[] = { juce::Colours::red, juce::Colours::lime, juce::Colours::blue, juce::Colours::yellow };

    for (const auto tall : { true, false })
    {
        // The tall picture is 100 x 400 and the wide one 400 x 100, so the same bands test both
        // directions of scrolling.
        juce::Image picture (juce::Image::ARGB, tall ? 100 : 400, tall ? 400 : 100, true);

        for (int i = 0; i < 4; ++i)
            picture.clear (tall ? juce::Rectangle<int> (0, i * 100, 100, 100) : juce::Rectangle<int> (i * 100, 0, 100, 100), bands[i]);

        // Closed at the end of each turn, before the script loads the files.
        juce::FileOutputStream out (folder.getChildFile (tall ? "tall.png" : "wide.png"));
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (picture, out));
    }

    // No paint routine is set, so what the panel draws later can come from setImage alone.
    runInit ("const var P = Content.addPanel(\"P\", 0, 0);\n"
             "P.loadImage(\"" + folder.getChildFile ("tall.png").getFullPathName() + "\", \"tall\");\n"
             "P.loadImage(\"" + folder.getChildFile ("wide.png").getFullPathName() + "\", \"wide\");");

    auto* p = panel ("P");
    ASSERT_NE (p, nullptr);

    struct Case
    {
        const char* image;
        int w, h, xOffset, yOffset;
        juce::Rectangle<int> shownArea;     // the painted pixels in the panel
        // One pixel inside the two ends of the area, where the colour isn't mixed with what lies
        // outside.
        juce::Colour first, last;           // next to the first and last painted row (column for "wide")
    };

    const auto red = bands[0], green = bands[1], blue = bands[2], yellow = bands[3];

    // A panel of 50 x 50 shows a square strip of 100 x 100 at half size, one band high. From
    // offset 120 it covers the rows 120 to 219, so it starts in green and ends in blue. 1000 and
    // 390 are limited to 300, the last full strip. A panel of 100 x 10 would need 1000 x 100
    // pixels of the wide picture, which has 400: it is shown whole at a tenth, and the offset of
    // 30 changes nothing.
    const Case cases[] = {
        // 100 x 400 in 10 x 50: the whole picture at a tenth, 10 x 40 on rows 5 to 44.
        { "tall", 10, 50, 0, 0, { 0, 5, 10, 40 }, red, yellow },
        { "tall", 50, 50, 0, 0, { 0, 0, 50, 50 }, red, red },
        { "tall", 50, 50, 0, 120, { 0, 0, 50, 50 }, green, blue },
        { "tall", 50, 50, 0, 1000, { 0, 0, 50, 50 }, yellow, yellow },     // clamped to the bottom
        { "tall", 100, 50, 0, 10, { 0, 0, 100, 50 }, red, red },
        // Scrolled up past the top: the half that is there, 50 x 25 in the middle.
        { "tall", 50, 50, 0, -50, { 0, 13, 50, 24 }, red, red },
        { "wide", 50, 50, 120, 0, { 0, 0, 50, 50 }, green, blue },
        { "wide", 50, 50, 390, 0, { 0, 0, 50, 50 }, yellow, yellow },
        // 400 x 100 in 100 x 10: 40 x 10 in columns 30 to 69.
        { "wide", 100, 10, 30, 0, { 30, 0, 40, 10 }, red, yellow },
        { "tall", 50, 50, 30, 40, {}, {}, {} },                            // both offsets: nothing
        { "unknown", 50, 50, 0, 0, {}, {}, {} },
    };

    for (const auto& c : cases)
    {
        // The size is set before the image in the same script, so the strip is worked out for the
        // panel of this case.
        const auto call = juce::String ("P.set(\"width\", ") + juce::String (c.w) + "); P.set(\"height\", " + juce::String (c.h) + ");\n"
                        + "P.setImage(\"" + c.image + "\", " + juce::String (c.xOffset) + ", " + juce::String (c.yOffset) + ");";
        SCOPED_TRACE (call);
        ASSERT_TRUE (run (call).wasOk());
        // Runs whatever the calls have posted, so the actions read below belong to this case.
        dispatchPendingMessages();

        juce::Image shown (juce::Image::ARGB, c.w, c.h, true);

        {
            juce::Graphics g (shown);
            DrawActions::Handler::Iterator it (&p->getDrawActionHandler());
            it.render (g, c.w, c.h, 1.0f);
        }

        // The pixels painted at full strength (the edges of a scaled picture are partly so).
        juce::Rectangle<int> painted;

        // Collects the smallest rectangle around the strongly painted pixels. For the offset of
        // -50 the picture covers the rows 12.5 to 37.5: rows 12 and 37 are half covered and fall
        // out, which leaves 24 rows from 13, as the table says.
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                if (shown.getPixelAt (x, y).getAlpha() > 0x80)
                    painted = painted.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : painted.getUnion ({ x, y, 1, 1 });

        EXPECT_EQ (painted, c.shownArea);

        if (! c.shownArea.isEmpty())
        {
            const auto alongX = juce::String (c.image) == "wide";
            const auto middle = c.shownArea.getCentre();
            // getRight and getBottom lie one past the last pixel, so the far end subtracts 2 to
            // get one pixel inside. For the columns 30 to 69 the points are 31 and 68.
            const auto first = alongX ? juce::Point<int> (c.shownArea.getX() + 1, middle.y) : juce::Point<int> (middle.x, c.shownArea.getY() + 1);
            const auto last = alongX ? juce::Point<int> (c.shownArea.getRight() - 2, middle.y) : juce::Point<int> (middle.x, c.shownArea.getBottom() - 2);
            EXPECT_EQ (shown.getPixelAt (first.x, first.y).getARGB(), c.first.getARGB());
            EXPECT_EQ (shown.getPixelAt (last.x, last.y).getARGB(), c.last.getARGB());
        }
    }

    // The report comes from the case with two offsets. The unknown image after it has left no
    // report of its own.
    EXPECT_EQ (p->getLastSilentReport(), "Can't offset both dimensions. Either x or y must be 0");

    DrawActions::Handler::Iterator it (&p->getDrawActionHandler());
    // The last case named an unknown image: its one action is still published, although nothing
    // was painted by it.
    ASSERT_EQ (it.getNumActions(), 1);
    EXPECT_EQ (it.getNextAction()->getActionName().toString(), "drawImageWithin");
}

TEST_F (ScriptPanelTest, AFixedImageReplacesTheRoutineForGood)
{
    // A strip of two frames of 20 x 10: red above green.
    TemporaryFolder folder;
    const auto strip = folder.getChildFile ("strip.png");

    {
        juce::Image picture (juce::Image::ARGB, 20, 20, true);
        picture.clear ({ 0, 0, 20, 10 }, juce::Colours::red);
        picture.clear ({ 0, 10, 20, 10 }, juce::Colours::lime);
        juce::FileOutputStream out (strip);
        juce::PNGImageFormat().writeImageToStream (picture, out);
    }

    // The panel starts with a counting routine, so n would show it if the routine ran in spite of
    // the fixed image.
    runInit (countingPanel ("P.set(\"width\", 20); P.set(\"height\", 10);\n"
                            "P.loadImage(\"" + strip.getFullPathName() + "\", \"strip\");"));

    auto* p = panel ("P");
    ASSERT_NE (p, nullptr);

    // Runs the pending messages first, then draws the published actions into a clear image; a
    // fixed image that shows nothing gives a transparent pixel, 0.
    const auto shownColour = [&]
    {
        dispatchPendingMessages();
        juce::Image image (juce::Image::ARGB, 20, 10, true);
        juce::Graphics g (image);
        DrawActions::Handler::Iterator it (&p->getDrawActionHandler());
        it.render (g, 20, 10, 1.0f);
        return image.getPixelAt (10, 5);
    };

    struct Case { const char* call; juce::uint32 colour; };

    // The panel is as high as one frame, so the offset 10 selects the second frame and 50 is
    // limited to it. Two offsets at once and an unknown name both leave the panel empty and don't
    // keep the frame shown before.
    const Case cases[] = {
        { "P.setImage(\"strip\", 0, 10);", juce::Colours::lime.getARGB() },
        { "P.setImage(\"strip\", 0, 0);", juce::Colours::red.getARGB() },
        { "P.setImage(\"strip\", 0, 50);", juce::Colours::lime.getARGB() },
        { "P.setImage(\"strip\", 3, 3);", 0u },
        { "P.setImage(\"unknown\", 0, 0);", 0u },
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (run (c.call).wasOk()) << c.call;
        EXPECT_EQ (shownColour().getARGB(), c.colour) << c.call;
    }

    // Neither a repaint nor a new routine runs a routine again.
    ASSERT_TRUE (run ("P.setPaintRoutine(function(g) { n++; });\nP.repaint();").wasOk());
    waitForScriptThread();
    EXPECT_TRUE (p->usesFixedImage());
    // The old and the new routine both count in n, so 0 covers the two of them.
    EXPECT_EQ ((int) get ("n"), 0);
    EXPECT_EQ (p->getNumPaintRoutineCalls(), 0);
}

TEST_F (ScriptPanelTest, TheLoadingCallbackHearsEveryChangeOfThePreloadState)
{
    auto& samples = mc.getSampleManager();
    // Other objects may listen as well, so the test compares with the number before and not with a
    // fixed one.
    const auto listenersBefore = samples.getNumPreloadListeners();

    // The callback is set twice on purpose, since setting it again must not register the panel a
    // second time.
    runInit ("var states = [];\nconst var P = Content.addPanel(\"P\", 0, 0);\n"
             "P.setLoadingCallback(function(isLoading) { states.push(isLoading); });\n"
             "P.setLoadingCallback(function(isLoading) { states.push(isLoading); });");

    auto* p = panel ("P");
    ASSERT_NE (p, nullptr);
    EXPECT_TRUE (p->isListeningToPreloadState());
    EXPECT_EQ (samples.getNumPreloadListeners(), listenersBefore + 1) << "a second function listens once";
    EXPECT_TRUE (p->getLoadingCallback().isHighPriority()) << "queued as the mouse and file-drop callbacks are";

    // The first change has to be heard before the second is made, so that each one arrives with
    // its own state.
    samples.setCurrentlyLoading (true);
    ASSERT_TRUE (runMessageLoopUntil ("the loading state", [&] { return (int) get ("states.length") >= 1; }));
    samples.setCurrentlyLoading (false);
    ASSERT_TRUE (runMessageLoopUntil ("the loaded state", [&] { return (int) get ("states.length") >= 2; }));
    // The two entries joined into one text: true for the start of the loading, then false for its
    // end.
    EXPECT_EQ (get ("states[0] ? 1 : 0").toString() + get ("states[1] ? 1 : 0").toString(), "10");

    // Anything but a function stops listening.
    ASSERT_TRUE (run ("P.setLoadingCallback(0);").wasOk());
    EXPECT_FALSE (p->isListeningToPreloadState());
    EXPECT_EQ (samples.getNumPreloadListeners(), listenersBefore);

    // Both changes come after the panel has stopped listening, so the list must keep its two
    // entries.
    samples.setCurrentlyLoading (true);
    samples.setCurrentlyLoading (false);
    waitForScriptThread();
    EXPECT_EQ ((int) get ("states.length"), 2);
}

TEST_F (ScriptPanelTest, ARecompileEmptiesThePanelsDataAndDropsItsRoutinesAndTimer)
{
    // Fills each of the places where a panel can hold on to a script: its data, its routine, its
    // callbacks and its timer.
    runInit ("const var P = Content.addPanel(\"P\", 0, 0);\n"
             "P.data.level = 5;\n"
             "P.data.action = function() { return 1; };\n"
             "P.setPaintRoutine(function(g) { g.fillAll(0xFF336699); });\n"
             "P.setTimerCallback(function() {});\n"
             "P.setMouseCallback(function(event) {});\n"
             "P.setLoadingCallback(function(isLoading) {});\n"
             "P.startTimer(1000);\n");

    auto* p = panel ("P");
    ASSERT_NE (p, nullptr);
    // Makes sure that the first compile did set them; otherwise the checks after the second one
    // would prove nothing.
    ASSERT_TRUE (p->getTimerCallback().isValid());
    ASSERT_TRUE (p->isListeningToPreloadState());

    // The next compile only makes the panel again: nothing of the first one's script is left.
    runInit ("const var P = Content.addPanel(\"P\", 0, 0);\n"
             "var level = P.data.level;\n"
             "var action = P.data.action;\n"
             "var numKeys = 0;\nfor (k in P.data) numKeys++;\n");

    // The same C++ object serves both compiles, so whatever the second compile doesn't clear would
    // carry over into the new script.
    ASSERT_EQ (panel ("P"), p) << "the panel is kept across the compile";
    EXPECT_TRUE (get ("level").isUndefined() || get ("level").isVoid());
    EXPECT_TRUE (get ("action").isUndefined() || get ("action").isVoid());
    // Counts the keys that are left, which would also catch a property that is kept with an empty
    // value.
    EXPECT_EQ ((int) get ("numKeys"), 0);
    EXPECT_TRUE (p->getPaintRoutine().isUndefined() || p->getPaintRoutine().isVoid());
    EXPECT_FALSE (p->getTimerCallback().isValid());
    EXPECT_FALSE (p->getMouseCallback().isValid());
    EXPECT_FALSE (p->getLoadingCallback().isValid());
    EXPECT_FALSE (p->isListeningToPreloadState());
    EXPECT_EQ (p->getPanelTimerInterval(), -1);
    EXPECT_FALSE (p->isTimerRunning());
}

//==============================================================================
TEST_F (ScriptPanelTest, AnAnimationShowsItsFramesUpToTheLastAndAnEmptyTextRemovesIt)
{
    // Two frame ranges: plain JSON, and the same document in the compressed text form.
    const juce::String json = "{\"v\":\"5.7.4\",\"fr\":30,\"ip\":0,\"op\":60,\"w\":100,\"h\":50,\"layers\":[]}";
    const juce::String compressed = RLottieAnimation::compressLottieJson (json);
    // Plain JSON starts with a brace and the compressed text must not, which makes the two forms
    // distinct inputs for the loop.
    ASSERT_FALSE (compressed.startsWithChar ('{'));

    for (const auto& text : { json, compressed })
    {
        // The quotes of the JSON are escaped because the text is placed inside a quoted string of
        // the script.
        runInit ("const var P = Content.addPanel(\"P\", 0, 0);\nvar t = \"" + text.replace ("\"", "\\\"") + "\";\n"
                 "P.setAnimation(t);\nvar d = P.getAnimationData();");
        auto* p = panel ("P");
        ASSERT_NE (p, nullptr);
        ASSERT_NE (p->getAnimation().get(), nullptr);
        EXPECT_EQ (p->getAnimation()->getScaleFactor(), 2.0f);

        EXPECT_EQ (get ("d.active ? 1 : 0").toString(), "1");
        // The numbers come from the document: its frames run from "ip" 0 to "op" 60, at 30 frames
        // a second.
        EXPECT_EQ ((int) get ("d.numFrames"), 60);
        EXPECT_EQ ((double) get ("d.frameRate"), 30.0);
        EXPECT_EQ ((int) get ("d.currentFrame"), 0);

        struct FrameCase { int requested, shown; };

        // Up to the frame count itself.
        const FrameCase frames[] = { { 12, 12 }, { 59, 59 }, { 60, 60 }, { 1000, 60 }, { -5, 0 } };

        // The request is limited at both ends: 1000 becomes 60 and -5 becomes 0. The count itself,
        // 60, is accepted, so the range is 0 to 60 inclusive.
        for (const auto& f : frames)
        {
            ASSERT_TRUE (run ("P.setAnimationFrame(" + juce::String (f.requested) + ");").wasOk());
            EXPECT_EQ ((int) get ("P.getAnimationData().currentFrame"), f.shown) << f.requested;
            EXPECT_EQ (p->getAnimation()->getCurrentFrame(), f.shown) << f.requested;
        }

        // A new animation starts at its first frame again; the data object stays the same one.
        ASSERT_TRUE (run ("P.setAnimationFrame(30); P.setAnimation(t);").wasOk());
        // The variable d was fetched in onInit and follows the changes, because the panel updates
        // this one object in place. A script can keep it.
        EXPECT_EQ ((int) get ("d.currentFrame"), 0);
        EXPECT_EQ ((int) get ("P.getAnimationData() == d ? 1 : 0"), 1);

        // The frame is set after the animation has gone, which must neither fail nor write a 5
        // into the data.
        ASSERT_TRUE (run ("P.setAnimation(\"\"); P.setAnimationFrame(5);").wasOk());
        EXPECT_EQ (p->getAnimation().get(), nullptr);
        EXPECT_EQ (get ("P.getAnimationData().active ? 1 : 0").toString(), "0");
        EXPECT_EQ ((int) get ("d.currentFrame + d.numFrames + d.frameRate"), 0);
    }
}

TEST_F (ScriptPanelTest, AnAnimationFrameRepaintsTheRoutineWhichSeesTheFrame)
{
    // The routine reads the frame through "this". The variable seen starts at -1, and the
    // animation has 10 frames, so 7 is a valid frame that can come only from the call below.
    runInit ("var seen = -1;\nconst var P = Content.addPanel(\"P\", 0, 0);\n"
             "P.setPaintRoutine(function(g) { seen = this.getAnimationData().currentFrame; g.fillAll(0xFF000000); });\n"
             "P.setAnimation(\"{\\\"v\\\":\\\"5.7.4\\\",\\\"fr\\\":25,\\\"ip\\\":0,\\\"op\\\":10,\\\"w\\\":20,\\\"h\\\":20,\\\"layers\\\":[]}\");");

    ASSERT_TRUE (run ("P.setAnimationFrame(7);").wasOk());
    // Nothing calls repaint here: setting the frame has to cause the paint.
    EXPECT_TRUE (runMessageLoopUntil ("the routine painting frame 7", [&] { return (int) get ("seen") == 7; }));
}

TEST_F (ScriptPanelTest, PanelsMadeOrNestedWhileSuspendedWaitWithTheirTimers)
{
    // The suspension comes before the compile, so the panel and its child are made, and their
    // timers started, while it is in force.
    script->setPanelsSuspended (true);

    runInit ("const var A = Content.addPanel(\"A\", 0, 0);\nA.setTimerCallback(function() {});\nA.startTimer(40);\n"
             "const var C = A.addChildPanel();\nC.setTimerCallback(function() {});\nC.startTimer(30);");

    auto* a = panel ("A");
    ASSERT_NE (a, nullptr);
    ASSERT_EQ (a->getChildPanels().size(), 1);
    auto* child = a->getChildPanels().getObjectPointerUnchecked (0);

    for (auto* p : { a, child })
    {
        EXPECT_TRUE (p->isSuspended());
        EXPECT_FALSE (p->isTimerRunning());
    }

    // One resume starts both timers with the intervals that were asked for while nothing could
    // run, 40 for the panel and 30 for its child.
    script->setPanelsSuspended (false);
    EXPECT_TRUE (a->isTimerRunning());
    EXPECT_EQ (a->getTimerInterval(), 40);
    EXPECT_TRUE (child->isTimerRunning());
    EXPECT_EQ (child->getTimerInterval(), 30);

    // A child panel follows its parent's suspension as well.
    script->setPanelsSuspended (true);
    EXPECT_FALSE (child->isTimerRunning());
    // Leaves the interface resumed, as it was before the test.
    script->setPanelsSuspended (false);
}

TEST_F (ScriptPanelTest, AnExternalDragTakesTextsAndFilesAndQueuesItsFinishFunction)
{
    TemporaryFolder folder;
    const auto file = folder.getFolder().getChildFile ("loop.wav");
    const auto fileObject = "FileSystem.fromAbsolutePath(\"" + file.getFullPathName() + "\")";

    juce::StringArray dragged;
    int numDrags = 0;

    // The handler is shared by the whole class and refers to the two local variables above, so it
    // must be taken away again before they go out of scope. It ends the drag at once, which leads
    // straight to the finish function.
    ScriptPanel::setExternalFileDragHandler ([&] (const juce::StringArray& paths, std::function<void()> onDragEnd)
    {
        dragged = paths;
        ++numDrags;
        onDragEnd();
    });

    // The finish function counts only if it is called with the panel as "this".
    runInit ("var finished = 0;\nconst var P = Content.addPanel(\"P\", 0, 0);\n"
             "function done() { if (this == P) finished++; }");

    struct DragCase { juce::String files; bool started; juce::StringArray paths; };

    // In an array, entries that are neither a text nor a file are passed over: the first row keeps
    // two of its four. Where no path is left nothing starts. The files need not exist, as none of
    // them is created here.
    const DragCase cases[] = {
        { "[\"/a/b.wav\", " + fileObject + ", 5, {}]", true,  { "/a/b.wav", file.getFullPathName() } },
        { "\"/one.aif\"",                            true,  { "/one.aif" } },
        { fileObject,                                true,  { file.getFullPathName() } },
        { "[]",                                      false, {} },
        { "[5, true]",                               false, {} },
        { "17",                                      false, {} },
    };

    int expectedDrags = 0;

    for (const auto& c : cases)
    {
        // The call returns before the drag has run: it tells whether a drag will start, and the
        // handler is waited for afterwards.
        EXPECT_EQ ((bool) get ("P.startExternalFileDrag(" + c.files + ", true, done)"), c.started) << c.files;

        if (c.started)
        {
            ++expectedDrags;
            // The number is compared exactly, so a drag started by a refused row would show up in
            // the next started one.
            EXPECT_TRUE (runMessageLoopUntil ("the drag", [&] { return numDrags == expectedDrags; })) << c.files;
            EXPECT_EQ (dragged, c.paths) << c.files;
            EXPECT_TRUE (runMessageLoopUntil ("the finish function", [&] { return (int) get ("finished") == expectedDrags; })) << c.files;
        }
    }

    // Without a finish function the drag still starts; without an interface nothing starts.
    EXPECT_TRUE ((bool) get ("P.startExternalFileDrag(\"/x.wav\", false, 0)"));
    // This drag is not counted in expectedDrags, hence the 1 added to it.
    EXPECT_TRUE (runMessageLoopUntil ("the drag", [&] { return numDrags == expectedDrags + 1; }));

    // Removes the handler, which ends its hold on the local variables and gives the state without
    // an interface that the last check needs.
    ScriptPanel::setExternalFileDragHandler (nullptr);
    EXPECT_FALSE ((bool) get ("P.startExternalFileDrag(\"/x.wav\", false, done)"));
}

TEST_F (ScriptPanelTest, ShowingAPopupThatClosesTheOthersLeavesItAloneInTheList)
{
    runInit ("const var A = Content.addPanel(\"A\", 0, 0);\nconst var B = Content.addPanel(\"B\", 0, 0);");

    struct Case { const char* calls; const char* shown; const char* listed; };

    // Each case starts with both closed and A alone in the list (only a true call empties it;
    // closing leaves a panel listed).
    const Case cases[] = {
        { "A.showAsPopup(false); A.showAsPopup(false);", "A", "A A A" },
        { "A.showAsPopup(true); A.showAsPopup(true);", "A", "A" },
        { "A.showAsPopup(false); B.showAsPopup(false);", "A B", "A A B" },
        { "A.showAsPopup(false); B.showAsPopup(true);", "B", "B" },
        { "A.showAsPopup(true); A.closeAsPopup();", "", "A" },
    };

    for (const auto& c : cases)
    {
        // The prefix makes the state that each case starts from: showing A with true empties the
        // list down to A, and both panels end closed. In the first case two more calls then give
        // "A A A", as a panel that is already shown is listed again.
        ASSERT_TRUE (run ("B.closeAsPopup(); A.showAsPopup(true); A.closeAsPopup();\n" + juce::String (c.calls)).wasOk()) << c.calls;

        juce::StringArray shown, listed;

        // Asks the panels in a fixed order, so this text tells which are shown and not in which
        // order they were.
        for (auto* name : { "A", "B" })
            if ((bool) eval (juce::String (name) + ".isVisibleAsPopup()"))
                shown.add (name);

        // Keeps the order of the list and its repeated entries, both of which the expected texts
        // contain.
        for (const auto& p : content().getPopupPanels())
            if (auto* sp = dynamic_cast<ScriptPanel*> (p.getObject()))
                listed.add (sp->getName().toString());

        EXPECT_EQ (shown.joinIntoString (" "), c.shown) << c.calls;
        EXPECT_EQ (listed.joinIntoString (" "), c.listed) << c.calls;
    }
}

TEST_F (ScriptPanelTest, TheDebuggerShowsThePanelsDataChildrenRoutineAndCallbacksUntilTheNextCompile)
{
    // Joins the names of the rows in their order. A row that comes back null is left out instead
    // of ending the loop.
    const auto rowNames = [] (ScriptPanel* p)
    {
        juce::StringArray names;

        for (int i = 0; i < p->getNumChildElements(); ++i)
            if (auto row = p->getChildElement (i))
                names.add (row->getTextForName());

        return names.joinIntoString (" ");
    };

    // The placeholder for the parent's name is expected as it stands: the rows are compared before
    // anything fills it in.
    const juce::String callbacks ("%PARENT%.timerCallback %PARENT%.mouseCallback %PARENT%.loadingCallback %PARENT%.fileCallback");

    struct Case { const char* what; const char* onInit; juce::String rows; };

    // The data, child and routine rows appear when there is something to show, while the four
    // callbacks are listed even if none is set. The timer callback of the second case therefore
    // adds no row.
    const Case cases[] =
    {
        { "a bare panel lists its four callbacks only",
          "const var P = Content.addPanel(\"P\", 0, 0);\n", callbacks },
        { "data with a property, child panels and a routine come first",
          "const var P = Content.addPanel(\"P\", 0, 0);\n"
          "P.data.level = 5;\n"
          "const var C = P.addChildPanel();\n"
          "P.setPaintRoutine(function(g) {});\n"
          "P.setTimerCallback(function() {});\n",
          "%PARENT%.data %PARENT%.childPanels %PARENT%.paintRoutine " + callbacks },
    };

    for (const auto& c : cases)
    {
        runInit (c.onInit);
        auto* p = panel ("P");
        ASSERT_NE (p, nullptr) << c.what;
        EXPECT_EQ (rowNames (p), c.rows) << c.what;
    }

    // The rows read their values when asked, and are kept until the next compile.
    auto* p = panel ("P");
    ASSERT_NE (p, nullptr);
    // After the loop the panel is that of the second case, so row 0 is its data and row 1 its
    // child panels.
    auto data = p->getChildElement (0);
    ASSERT_NE (data, nullptr);
    EXPECT_EQ ((int) data->getValue()["level"], 5);
    auto children = p->getChildElement (1);
    ASSERT_NE (children, nullptr);
    ASSERT_TRUE (children->getValue().isArray());
    EXPECT_EQ (children->getValue().getArray()->size(), 1);

    ASSERT_TRUE (run ("P.data.level = 6;").wasOk());
    // The row fetched before the change gives the new value, so it holds no copy of the data.
    EXPECT_EQ ((int) data->getValue()["level"], 6);
    EXPECT_EQ (p->getChildElement (0).get(), data.get()) << "the cached row";

    runInit ("const var P = Content.addPanel(\"P\", 0, 0);\n");
    ASSERT_EQ (panel ("P"), p);
    // A compile without data or routine loses their rows, and childPanels moves up to the first
    // place.
    EXPECT_EQ (rowNames (p), "%PARENT%.childPanels " + callbacks) << "the data and the routine went, the child stayed";
}

TEST_F (ScriptPanelTest, ThePanelsMethodsComeInTheirOrder)
{
    runInit ("const var P = Content.addPanel(\"P\", 0, 0);\n");
    auto* p = panel ("P");
    ASSERT_NE (p, nullptr);

    // The order is compared as well as the names, so a method that is added to the panel in the
    // middle or moved also needs its place in this list.
    expectMethodsRegisteredInOrder (*p, { "repaint", "repaintImmediately", "setPaintRoutine", "setImage", "setMouseCallback",
                                          "setLoadingCallback", "setTimerCallback", "setFileDropCallback", "startTimer",
                                          "stopTimer", "loadImage", "unloadAllImages", "isImageLoaded", "setDraggingBounds",
                                          "setPopupData", "setPanelValueWithUndo", "showAsPopup", "closeAsPopup",
                                          "setIsModalPopup", "isVisibleAsPopup", "addChildPanel", "removeFromParent",
                                          "getChildPanelList", "getParentPanel", "setMouseCursor", "getAnimationData",
                                          "setAnimation", "setAnimationFrame", "startExternalFileDrag", "startInternalDrag" });
}

TEST_F (ScriptPanelTest, ARecompileReleasesThePopupDataOfTheOldScript)
{
    // A popup layout that holds its own panel: panel, layout and list keep one another alive.
    runInit ("const var P = Content.addPanel(\"P\", 0, 0);\n"
             "var layout = { Type: \"Spacer\", items: [] };\n"
             "P.setPopupData(layout, [0, 0, 100, 50]);\n"
             "layout.items.push(P);");
    auto* p = panel ("P");
    ASSERT_NE (p, nullptr);
    // This variable holds one reference, so the old layout can still be looked at after the
    // compile has let go of it.
    const auto layout = p->getPopupData();
    ASSERT_TRUE (layout.isObject());

    runInit ("const var P = Content.addPanel(\"P\", 0, 0);\n");
    ASSERT_EQ (panel ("P"), p) << "the panel is the same one";
    EXPECT_TRUE (p->getPopupData().isVoid());
    EXPECT_TRUE (p->getPopupBounds().isEmpty());
    // The count is 1 for the variable above. Any higher number would mean that the panel, the old
    // script or the cycle itself still keeps the layout alive.
    EXPECT_EQ (layout.getObject()->getReferenceCount(), 1) << "nothing but this test holds the old layout";
}

TEST_F (ScriptPanelTest, TheCycleCheckWalksThePanelsDataAndPopupData)
{
    // The engine is prepared before each walk. The walk returns true when it got through without
    // finding a cycle, and otherwise leaves the path to it in the state's text.
    const auto check = [this] (KobuJavascriptEngine::CyclicReferenceCheckBase::CycleCheckState& state)
    {
        auto* root = script->getScriptEngine()->getRootObject();
        root->prepareCyclicCheck();
        return root->collectCyclicReferences (state, "root");
    };

    struct Case { const char* statements; const char* path; };

    // The first row has nested data without a cycle, which must not be reported. The last row sets
    // its variable to 0 at the end, so the layout can be reached through the panel alone and the
    // path has to start there.
    const Case cases[] =
    {
        { "P.data.level = { value: 1 };", nullptr },
        { "P.data.self = P.data;", "P.data.self" },
        { "P.data.owner = P;", "P.data.owner" },
        { "var layout = { items: [] };\nP.setPopupData(layout, [0, 0, 100, 50]);\nlayout.items.push(P);\nlayout = 0;",
          "P.popupData.items[0]" },
    };

    for (const auto& c : cases)
    {
        runInit (juce::String ("const var P = Content.addPanel(\"P\", 0, 0);\n") + c.statements);

        // A new state for each case, so neither the result nor the text of an earlier walk is
        // carried over.
        KobuJavascriptEngine::CyclicReferenceCheckBase::CycleCheckState state;
        const auto completed = check (state);

        if (c.path == nullptr)
        {
            EXPECT_TRUE (completed) << c.statements << " gave " << state.resultText;
        }
        else
        {
            EXPECT_FALSE (completed) << c.statements << ": the cycle is found";
            EXPECT_TRUE (state.resultText.contains (c.path)) << c.statements << " gave " << state.resultText;
        }
    }
}

TEST_F (ScriptPanelTest, AChangeOfThePanelsValuePaintsItWhereverTheValueGoes)
{
    // A panel draws its value: once the change has gone to the panel's callback (its own, or
    // onControl), the routine runs again without the script asking for a repaint.
    struct Case { const char* what; const char* extraInit; const char* onControl; };

    // In the last case neither callback does anything with the value, and the panel must be
    // painted all the same.
    const Case cases[] = {
        { "onControl hears the change", "", "\tlast = value;" },
        { "the panel's own callback hears it", "inline function onP(c, v) { last = v; }\nP.setControlCallback(onP);\n", "" },
        { "nothing hears it", "", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto name = "Q" + juce::String ((int) (&c - cases));
        // Set before the compile and in every case, so the onControl of the first case doesn't
        // stay for the others.
        setOnControl (c.onControl);
        runInit ("var last = -1;\n" + countingPanel (c.extraInit, name));
        // The paints that the compile causes can pass through both threads. They must be over
        // before the count is taken, or one of them could end the wait below.
        waitForScriptThread();
        dispatchPendingMessages();
        waitForScriptThread();
        const auto before = (int) get ("n");

        ASSERT_TRUE (runOnScriptThread ("P.setValue(3); P.changed();").wasOk());
        // Asks for at least one more paint and leaves open how many the change causes.
        EXPECT_TRUE (runMessageLoopUntil ("the panel to be painted again", [&] { return (int) get ("n") > before; }));
    }
}

} // namespace kobu::test
