// Where a changed control value goes: a macro slot, a connected module, a custom automation
// slot, the control's own function, a global cable or "onControl", and on which thread the
// script runs for it; restoring saved control values.

#include "ScriptProcessorTestHelpers.h"

#include "core/presets/CustomAutomationData.h"
#include "core/presets/MacroControlBroadcaster.h"
#include "frontend/controller/JavascriptThreadPool.h"
#include "nodegraph/routing/GlobalRoutingManager.h"

#include <functional>
#include <limits>

#include <thread>

namespace kobu::test
{

TEST_F (ScriptProcessorTest, AControlConnectedToAModuleSetsItsBypassStateOrAttribute)
{
    struct Case { const char* parameter; double value; bool bypassed; };

    // The two names are opposites at the ends: 1.0 bypasses through "Bypass" and enables through
    // "Enabled". In the middle they agree: 0.5 leaves the module running under both.
    const Case cases[] = {
        { "Bypass",  0.5, false },
        { "Enabled", 0.5, false },
        { "Bypass",  1.0, true },
        { "Bypass",  0.0, false },
        { "Enabled", 0.0, true },
        { "Enabled", 1.0, false },
    };

    auto* c = addControl ("ScriptButton", "Switch", 0);
    c->setScriptObjectPropertyWithChangeMessage ("processorId", "Sine");

    for (const auto& tc : cases)
    {
        // The module starts in the opposite state each time, so the expected one can come only
        // from the control's change and not from the row before.
        sine->setBypassed (! tc.bypassed, dispatch::dontDispatch);
        c->setScriptObjectPropertyWithChangeMessage ("parameterId", tc.parameter);
        script->controlCallback (c, tc.value);
        EXPECT_EQ (sine->isBypassed(), tc.bypassed) << tc.parameter << " " << tc.value;
    }
}

TEST_F (ScriptProcessorTest, ANonFiniteValueReachesAConnectedAttributeAsZero)
{
    auto* c = addControl ("ScriptSlider", "Balance", 0.0);
    c->setScriptObjectPropertyWithChangeMessage ("processorId", "Sine");
    // The attribute's name is asked from the module instead of being written out, so the
    // connection matches whatever id the module gives it.
    c->setScriptObjectPropertyWithChangeMessage ("parameterId", sine->getAttributeId (ModulatorSynth::Balance).toString());

    // The last value is finite, but as a float it falls below the smallest normal number, and such
    // values have to arrive as zero too.
    const double values[] = { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e-42 };

    for (auto v : values)
    {
        // Starting from 0.5 shows that the zero was written by the callback; a change that was
        // dropped would leave 0.5 in place.
        sine->setAttribute (ModulatorSynth::Balance, 0.5f, dispatch::dontDispatch);
        script->controlCallback (c, v);
        EXPECT_EQ (sine->getAttribute (ModulatorSynth::Balance), 0.0f) << v;
    }
}

TEST_F (ScriptProcessorTest, AControlDrivesItsMacroSlotAutomationSlotOrCable)
{
    using CustomAutomationData = MainController::UserPresetHandler::CustomAutomationData;

    // The slot's range of 0 to 10 is what clamps the value in the table below, where 12.0 arrives
    // as 10.0.
    mc.getUserPresetHandler().setCustomAutomationData (
        CustomAutomationData::createList (&mc, juce::JSON::parse (R"([{ "ID": "Drive", "min": 0, "max": 10 }])")));

    const juce::String macroName ("Macro 1");
    auto cable = vantra::routing::GlobalRoutingManager::getOrCreate (mc)->getSlotBase ("Level", vantra::routing::GlobalRoutingManager::SlotType::Cable);
    auto* levelCable = dynamic_cast<vantra::routing::GlobalRoutingManager::Cable*> (cable.get());
    ASSERT_NE (levelCable, nullptr);

    // Another target of the cable: it hears what the controls send.
    struct OtherEnd : public vantra::routing::GlobalRoutingManager::CableTargetBase
    {
        juce::String getTargetId() const override   { return "OtherEnd"; }
        void sendValue (double v) override          { last = v; }
        // Lies outside the cable's range of 0 to 1, so a target that has heard nothing cannot be
        // confused with one that was sent a value.
        double last = -1.0;
    };

    OtherEnd other;
    levelCable->addTarget (&other);

    auto readMacro = [this] { return (double) mc.getMacroManager()->getMacroControlData (0)->getCurrentValue(); };
    auto readSlot = [this] { return (double) mc.getUserPresetHandler().getCustomAutomationData ("Drive")->getLastValue(); };
    auto readCable = [levelCable] { return levelCable->getValue(); };

    struct Case
    {
        const char* what;
        const char* property;
        juce::var target;
        // A control's stored value and the value given to the callback are kept apart on purpose:
        // the macro takes the first and the other destinations take the second. In the first row
        // the control holds 42.0, the callback gets 0.5 and the macro ends at 42.0.
        double ownValue, sentValue;
        std::function<double()> read;
        double expected;
    };

    // Every destination has its own limits. The macro stops at 127, so 300.0 becomes 127.0; the
    // automation slot stops at the end of its own range; the cable keeps 0 to 1, so 1.7 becomes
    // 1.0, -3.0 becomes 0.0 and NaN becomes 0.0.
    const Case cases[] = {
        { "a macro slot takes the control's own value",  "macroControl", macroName,  42.0,  0.5, readMacro, 42.0 },
        { "and at most 127",                             "macroControl", macroName,  300.0, 0.5, readMacro, 127.0 },
        { "a custom automation slot takes the value",    "automationID", "Drive",    0.0,   7.5, readSlot,  7.5 },
        { "within its range",                            "automationID", "Drive",    0.0,   12.0, readSlot, 10.0 },
        { "a cable stores at most 1",                    "parameterId",  "Level",    0.0,   1.7, readCable, 1.0 },
        { "and at least 0",                              "parameterId",  "Level",    0.0,   -3.0, readCable, 0.0 },
        { "a value that is not a number reaches it as 0", "parameterId", "Level",    0.0,   std::numeric_limits<double>::quiet_NaN(), readCable, 0.0 },
        { "and a plain one as it is",                    "parameterId",  "Level",    0.0,   0.25, readCable, 0.25 },
    };

    for (const auto& c : cases)
    {
        // Every row gets a control of its own, named by its position in the table (Knob0, Knob1
        // and so on), so no connection from an earlier row is left on the one being tested.
        auto* knob = addControl ("ScriptSlider", juce::String ("Knob") + juce::String (&c - cases), 0.0);

        // A cable is reached through the same two properties as a module: processorId says
        // "GlobalCable" and parameterId then names the cable instead of an attribute.
        if (juce::String (c.property) == "parameterId")
            knob->setScriptObjectPropertyWithChangeMessage ("processorId", "GlobalCable");

        knob->setScriptObjectPropertyWithChangeMessage (c.property, c.target);
        knob->setValue (c.ownValue);
        script->controlCallback (knob, c.sentValue);
        EXPECT_DOUBLE_EQ (c.read(), c.expected) << c.what;

        if (juce::String (c.property) == "parameterId")
        {
            // The target hears the limited value and not the raw one: for 1.7 both the cable and
            // its other end show 1.0.
            EXPECT_DOUBLE_EQ (other.last, c.expected) << c.what << ": the cable's other end";
        }
    }

    // A control with a macro slot and a module drives only the macro.
    auto* both = addControl ("ScriptSlider", "Both", 0.0);
    both->setScriptObjectPropertyWithChangeMessage ("macroControl", macroName);
    both->setScriptObjectPropertyWithChangeMessage ("processorId", "Sine");
    both->setScriptObjectPropertyWithChangeMessage ("parameterId", "Bypass");
    both->setValue (64.0);
    // The 1.0 sent here would bypass the sine if it got through to the module. The macro takes the
    // control's own 64.0 and the module stays as it was.
    script->controlCallback (both, 1.0);
    EXPECT_DOUBLE_EQ (readMacro(), 64.0);
    EXPECT_FALSE (sine->isBypassed());

    // The target is a local object while the cable belongs to the routing manager, so it has to be
    // taken off before it goes out of scope.
    levelCable->removeTarget (&other);
}

TEST_F (ScriptProcessorTest, ALinkedControlHandsItsValuesOn)
{
    auto* a = addControl ("ScriptSlider", "A", 0.0);
    addControl ("ScriptSlider", "B", 0.0);
    a->setScriptObjectPropertyWithChangeMessage ("linkedTo", "B");

    // The attribute of the follower sets its source, whose value reaches its followers.
    script->applyControlValue (0, 0.6f);

    EXPECT_FLOAT_EQ ((float) (double) content().getComponentValue ("B"), 0.6f);
    EXPECT_FLOAT_EQ ((float) (double) content().getComponentValue ("A"), 0.6f);

    // A follower's own value does not reach its source.
    a->setValue (0.2);
    // Setting A directly leaves B at 0.6, whereas applyControlValue above sent the value through
    // the link. The two ways of setting a follower are not interchangeable.
    EXPECT_FLOAT_EQ ((float) (double) content().getComponentValue ("B"), 0.6f);
}

TEST_F (ScriptProcessorTest, TheControlsAreTheParametersOfTheModule)
{
    addControl ("ScriptSlider", "A", 0.25);
    addControl ("ScriptSlider", "B", 0.5);
    auto& parameters = script->getParameterHandler();

    EXPECT_EQ (parameters.getParameterCount(), 2);
    EXPECT_EQ (parameters.getParameterIdentifier (1), juce::Identifier ("B"));
    // Index 2 is one past the last control and gives an empty identifier, not an error. The value
    // of such an index reads as 1.0, as checked below.
    EXPECT_EQ (parameters.getParameterIdentifier (2), juce::Identifier());
    EXPECT_EQ (parameters.findParameterIndex ("B"), 1);
    EXPECT_EQ (parameters.findParameterIndex ("C"), -1);
    EXPECT_EQ (script->getParameterIndex ("C"), -1);
    EXPECT_FLOAT_EQ (parameters.getParameterValue (1), 0.5f);
    EXPECT_FLOAT_EQ (parameters.getParameterValue (2), 1.0f);

    parameters.setParameterValue (0, 0.75f);
    EXPECT_FLOAT_EQ (script->getAttribute (0), 0.75f);

    // An entry of the saved design that the script makes no control for is a parameter too,
    // named by its "id"; the module's attributes stay the controls.
    {
        // The property tree is changed under its lock, and without making a control, which gives
        // the state of a saved design that has an entry the script no longer creates.
        const juce::ScopedLock sl (content().getPropertyLock());
        juce::ValueTree entry ("Component");
        entry.setProperty ("id", "Old", nullptr);
        content().getPropertyTree().appendChild (entry, nullptr);
    }

    EXPECT_EQ (parameters.getParameterCount(), 3);
    EXPECT_EQ (parameters.getParameterIdentifier (2), juce::Identifier ("Old"));
    EXPECT_FLOAT_EQ (parameters.getParameterValue (2), 1.0f);
    // The parameter count has grown to 3 while the attributes remain 2, so code must not use one
    // count as the limit for the other.
    EXPECT_EQ (script->getNumAttributes(), 2);
}

TEST_F (ScriptProcessorTest, ARadioButtonSwitchedOnSwitchesTheOthersOfItsGroupOff)
{
    struct Button { const char* name; int group; double value; };

    // B and C both start switched on although they share a group: making the controls does not
    // enforce the rule, only a change that switches a button on does. D is in another group and
    // must keep its value.
    const Button buttons[] = { { "A", 2, 0.0 }, { "B", 2, 1.0 }, { "C", 2, 1.0 }, { "D", 1, 1.0 } };

    for (const auto& b : buttons)
        addControl ("ScriptButton", b.name, b.value)->setScriptObjectPropertyWithChangeMessage ("radioGroup", b.group);

    // Index 0 is A, the first control added. A value of 0.5 does not count as on, so the rest of
    // the group stays untouched.
    script->applyControlValue (0, 0.5f);
    EXPECT_DOUBLE_EQ ((double) content().getComponentValue ("B"), 1.0) << "0.5 is not switched on";

    script->applyControlValue (0, 1.0f);

    struct Expected { const char* name; double value; };
    const Expected expected[] = { { "A", 1.0 }, { "B", 0.0 }, { "C", 0.0 }, { "D", 1.0 } };

    for (const auto& e : expected)
        EXPECT_DOUBLE_EQ ((double) content().getComponentValue (e.name), e.value) << e.name;

    // An index outside the controls does nothing.
    script->applyControlValue (10, 1.0f);
}

TEST_F (ScriptProcessorTest, RestoredValuesAreConvertedByTheKindOfControl)
{
    setCallback (JavascriptMidiProcessor::onInit,
                 "var calls = 0;\n"
                 "const var Slider = Content.addKnob(\"Slider\", 0, 0);\n"
                 "const var Json = Content.addKnob(\"Json\", 0, 0);\n"
                 "const var Broken = Content.addKnob(\"Broken\", 0, 0);\n"
                 "const var Missing = Content.addKnob(\"Missing\", 0, 0);\n"
                 "Missing.set(\"defaultValue\", 0.25);\n");
    setOnControl ("\tcalls++;");
    ASSERT_TRUE (compile().r.wasOk());
    // Moves the control away from its default of 0.25, so the check at the end can tell a reset to
    // the default from a value that was simply left alone.
    content().setComponentValue ("Missing", 0.9);

    struct Case { const char* name; juce::var stored; juce::var expected; };

    // Stored values are text. "12" becomes the number 12 for a slider, a text starting with "JSON"
    // has the rest parsed, so "JSON[1, 2]" becomes an array, and one that does not parse gives an
    // empty value instead of the raw text.
    const Case cases[] = {
        { "Slider", "12",                12.0 },
        { "Json",   "JSON[1, 2]",        juce::JSON::parse ("[1, 2]") },
        { "Broken", "JSON[1, 2",         juce::var() },
    };

    // Each restored control has a child with its id and its value. "Missing" gets no child on
    // purpose.
    juce::ValueTree tree ("Content");

    for (const auto& c : cases)
    {
        juce::ValueTree child ("Control");
        child.setProperty ("id", c.name, nullptr);
        child.setProperty ("value", c.stored, nullptr);
        tree.addChild (child, -1, nullptr);
    }

    // Values restored outside the script thread run "onControl" there.
    std::thread t ([&] { content().restoreControlValuesFromTree (tree); });
    t.join();

    for (const auto& c : cases)
    {
        const auto v = content().getComponentValue (c.name);
        // The kind is checked apart from the value, so a number that was left as text fails here
        // by itself.
        EXPECT_EQ (v.isString(), c.expected.isString()) << c.name;
        EXPECT_TRUE (v == c.expected || juce::JSON::toString (v) == juce::JSON::toString (c.expected)) << c.name << ": " << v.toString();
    }

    EXPECT_DOUBLE_EQ ((double) content().getComponentValue ("Missing"), 0.25) << "a control without an entry gets its default";
    // The compile ran onControl once for each of the four controls, and the restore did so again.
    // That includes "Missing", which was given its default, and "Broken", whose stored text did
    // not parse.
    EXPECT_EQ ((int) get ("calls"), 4 + 4) << "every restored control runs its callback (after the compile's own restore)";
}

TEST_F (ScriptProcessorTest, ARestoredSliderPackGetsItsDataBackAndHandsItToOnControl)
{
    setCallback (JavascriptMidiProcessor::onInit,
                 "var got = [];\n"
                 "const var P = Content.addSliderPack(\"P\", 0, 0);\n"
                 "P.set(\"sliderAmount\", 4);\n");
    // Tells the two things that may arrive apart: an array gives its length and first entry, such
    // as "4 from 0.25", while anything without a length is recorded as "no data".
    setOnControl ("\tgot.push(isDefined(value.length) ? value.length + \" from \" + value[0] : \"no data: \" + value);");
    ASSERT_TRUE (compile().r.wasOk());

    get ("P.setAllValues([0.25, 0.5, 0.75, 1.0])");
    const auto stored = content().exportAsValueTree();
    const auto entry = stored.getChildWithProperty ("id", "P");
    ASSERT_TRUE (entry.isValid());
    EXPECT_FALSE (entry["value"].toString().startsWith ("Object")) << "the stored value names the slider changed last, not the data";

    // The changes made here have run their callbacks before the restore begins.
    get ("P.setAllValues(0.0)");
    waitForScriptThread();
    // Emptied after the wait above. Callbacks of the earlier changes still in the queue would
    // otherwise add their entries to the new list.
    get ("got = []");
    ASSERT_DOUBLE_EQ ((double) get ("P.getSliderValueAt(2)"), 0.0);

    std::thread t ([&] { content().restoreControlValuesFromTree (stored); });
    t.join();
    waitForScriptThread();

    EXPECT_DOUBLE_EQ ((double) get ("P.getSliderValueAt(2)"), 0.75);
    // One entry means that onControl ran once for the whole pack and not once for each of its four
    // sliders.
    EXPECT_EQ (juce::JSON::toString (get ("got"), true), "[\"4 from 0.25\"]") << "onControl hears the restored data";

    // Another save after the restore stores the same entry.
    EXPECT_TRUE (content().exportAsValueTree().isEquivalentTo (stored));
}

//==============================================================================
TEST_F (ScriptProcessorTest, OnControlRunsOnTheScriptThreadWhateverThreadAsksForIt)
{
    setCallback (JavascriptMidiProcessor::onInit, "var last = -1; var runs = 0;\nconst var Knob = Content.addKnob(\"Knob\", 0, 0);");
    setOnControl ("\tlast = value; runs++;");
    ASSERT_TRUE (compile().r.wasOk());
    auto* knob = content().getComponent ("Knob");
    // The compile restores the control's value and can run onControl itself, so the runs are
    // counted from here on.
    const auto runsAfterCompile = (int) get ("runs");

    // Asked on the message thread: a task of the script thread pool.
    const auto queuedBefore = script->getNumQueuedControlCallbacks();
    script->controlCallback (knob, 0.3);
    // The request is counted as soon as it is queued, so this can be read at once, before the
    // callback has had its turn.
    EXPECT_EQ (script->getNumQueuedControlCallbacks(), queuedBefore + 1);
    ASSERT_TRUE (runMessageLoopUntil ("onControl to run", [this] { return (double) get ("last") == 0.3; }));

    // Asked on the script thread: at once, inside the task. The task is queued from a thread of
    // its own: the message thread would run it at once itself while no audio runs.
    std::atomic<bool> ranAtOnce { false }, taskDone { false };
    std::thread queueing ([this, knob, &ranAtOnce, &taskDone]
    {
        mc.getJavascriptThreadPool().addTask (JavascriptThreadPool::TaskType::LowPriorityCallbackExecution, script,
                                              [this, knob, &ranAtOnce, &taskDone] (Processor*)
        {
            const auto queued = script->getNumQueuedControlCallbacks();
            script->controlCallback (knob, 0.4);
            // Both halves are needed: an unchanged queue count shows that no further task was
            // made, and the value 0.4 shows that onControl had finished before controlCallback
            // returned.
            ranAtOnce = script->getNumQueuedControlCallbacks() == queued && (double) get ("last") == 0.4;
            taskDone = true;
            return juce::Result::ok();
        });
    });
    queueing.join();

    // The whole task, not only the callback inside it.
    ASSERT_TRUE (runMessageLoopUntil ("the task to run", [&taskDone] { return taskDone.load(); }));
    EXPECT_TRUE (ranAtOnce.load());

    // Asked on an audio thread: never run there (a compile may hold the ScriptLock), but queued.
    std::thread audio ([this, knob]
    {
        mc.getEngineLocks().addAudioThread (juce::Thread::getCurrentThreadId());
        script->controlCallback (knob, 0.5);
        // The registration goes by thread id, and the system may give the id to a later thread, so
        // it is withdrawn before this one ends.
        mc.getEngineLocks().removeAudioThread (juce::Thread::getCurrentThreadId());
    });
    audio.join();

    ASSERT_TRUE (runMessageLoopUntil ("the queued onControl to run", [this] { return (double) get ("last") == 0.5; }));
    // One run for each of the three requests (message thread, script thread, audio thread), so
    // none was lost and none ran twice.
    EXPECT_EQ ((int) get ("runs"), runsAfterCompile + 3);
}

TEST_F (ScriptProcessorTest, AFailingTaskReachesTheModulesErrorBroadcasterNotTheConsole)
{
    // The broadcaster refers to its listeners weakly, so the type has to support weak references.
    struct ErrorListener
    {
        juce::StringArray texts;
        JUCE_DECLARE_WEAK_REFERENCEABLE (ErrorListener)
    };

    setCallback (JavascriptMidiProcessor::onInit, "const var Knob = Content.addKnob(\"Knob\", 0, 0);");
    setOnControl ("\tif (value > 0.5) Content.noSuchMethod(value);");
    ASSERT_TRUE (compile().r.wasOk());
    // Throws away what the compile may have written, so the empty console checked at the end
    // speaks for the two failing tasks alone.
    takeConsole();

    ErrorListener listener;
    script->getErrorBroadcaster().addListener (listener, [] (ErrorListener& l, const juce::String& text) { l.texts.add (text); }, false);

    // A control change on the message thread runs its callback as a task of the pool.
    script->controlCallback (content().getComponent ("Knob"), 0.7);
    ASSERT_TRUE (runMessageLoopUntil ("the error of the callback", [&listener] { return listener.texts.size() >= 1; }));
    EXPECT_TRUE (listener.texts[0].contains ("noSuchMethod")) << listener.texts[0];

    // A task without a function.
    mc.getJavascriptThreadPool().addTask (JavascriptThreadPool::TaskType::HiPriorityCallbackExecution, script, JavascriptThreadPool::TaskFunction());
    ASSERT_TRUE (runMessageLoopUntil ("the error of the empty task", [&listener] { return listener.texts.size() >= 2; }));
    EXPECT_EQ (listener.texts[1], "invalid function");

    EXPECT_EQ (takeConsole(), "");
    // The listener is a local object, so it is taken off before the end of the scope.
    script->getErrorBroadcaster().removeListener (listener);
}

TEST_F (ScriptProcessorTest, AFailingTaskThatTheLoadingThreadRunsAtOnceIsAlsoWrittenToTheConsole)
{
    ASSERT_TRUE (compile().r.wasOk());
    auto* leaving = addScriptProcessor ("Leaving");
    takeConsole();

    auto& pool = mc.getJavascriptThreadPool();
    const auto type = JavascriptThreadPool::TaskType::HiPriorityCallbackExecution;

    std::thread loading ([&]
    {
        auto& locks = mc.getEngineLocks();
        // Marks this thread as the sample loading thread, on which addTask runs the function
        // itself instead of leaving it to the scripting thread.
        locks.setSampleLoadingThread (juce::Thread::getCurrentThreadId());

        // A script error of the task, and a task of a module that is on its way out.
        pool.addTask (type, script, [] (Processor*) { return juce::Result::fail ("broken"); });
        leaving->setPendingDeletion();
        // The function would return ok, but the module is already marked for deletion, so the task
        // ends with "Processor deleted" instead.
        pool.addTask (type, leaving, [] (Processor*) { return juce::Result::ok(); });

        locks.setSampleLoadingThread (nullptr);
    });
    loading.join();

    // After the join both lines are there in the order in which the tasks were added. No message
    // loop is needed, which shows that they ran at once.
    EXPECT_EQ (takeConsole(), "broken\nProcessor deleted\n");
}

TEST_F (ScriptProcessorTest, WhileAudioRunsTheMessageThreadsControlChangeRunsOnTheScriptThread)
{
    ThreadRecorder threads (mc);
    setCallback (JavascriptMidiProcessor::onInit, "var last = -1;\nconst var Knob = Content.addKnob(\"Knob\", 0, 0);");
    setOnControl ("\tlast = value;\n\tGlobals.recordThread();");
    ASSERT_TRUE (compile().r.wasOk());
    // Forgets the threads noted during the compile, whose restore may have run onControl as well.
    threads.clear();

    RunningAudio audio (mc);
    script->controlCallback (content().getComponent ("Knob"), 0.3);
    ASSERT_TRUE (runMessageLoopUntil ("onControl to run", [this] { return (double) get ("last") == 0.3; }));
    // A single name in the list shows the thread and also that onControl ran once for this change.
    EXPECT_EQ (threads.getNames().joinIntoString (","), "Javascript Thread");
}

TEST_F (ScriptProcessorTest, AControlFunctionReplacesOnControl)
{
    setCallback (JavascriptMidiProcessor::onInit,
                 "var own = 0; var general = 0;\n"
                 "const var Knob = Content.addKnob(\"Knob\", 0, 0);\n"
                 "inline function onKnob(component, value) { own = value; }\n"
                 "Knob.setControlCallback(onKnob);\n");
    setOnControl ("\tgeneral = value;");
    ASSERT_TRUE (compile().r.wasOk());

    script->controlCallback (content().getComponent ("Knob"), 0.8);
    ASSERT_TRUE (runMessageLoopUntil ("the control function to run", [this] { return (double) get ("own") == 0.8; }));
    // `general` would be 0.8 if onControl had run as well; a control with a function of its own
    // does not reach it.
    EXPECT_EQ ((double) get ("general"), 0.0);

    // A failing function leaves its error in the result.
    auto result = juce::Result::ok();
    // Passing an empty value takes the function away again, so the direct call below finds nothing
    // it could run and says so in the result.
    script->getScriptingContent()->getComponent ("Knob")->setControlCallback (juce::var());
    script->runCustomControlCallback (content().getComponent ("Knob"), 1.0, result);
    EXPECT_EQ (result.getErrorMessage(), "No valid function");
}

TEST_F (ScriptProcessorTest, AnEmptyOnControlRunsNothing)
{
    setCallback (JavascriptMidiProcessor::onInit, "const var Knob = Content.addKnob(\"Knob\", 0, 0);");
    setOnControl ("   \n\t");
    ASSERT_TRUE (compile().r.wasOk());

    const auto queued = script->getNumQueuedControlCallbacks();
    script->controlCallback (content().getComponent ("Knob"), 0.2);
    // With no code in onControl no task is queued in the first place, so a control change costs
    // the scripting thread nothing.
    EXPECT_EQ (script->getNumQueuedControlCallbacks(), queued);
}

TEST_F (ScriptProcessorTest, ControlsCannotBeAddedAfterOnInit)
{
    // `late` starts as 1, so reading it as false later shows that the assignment in onNoteOn did
    // run and got no object.
    setCallback (JavascriptMidiProcessor::onInit, "var late = 1;\nconst var Knob = Content.addKnob(\"Knob\", 0, 0);");
    // Two different attempts: a control with a new name, and one with an existing name at another
    // position. The second would move the knob to 50, 60 if it were honoured.
    setCallback (JavascriptMidiProcessor::onNoteOn, "function onNoteOn()\n{\n\tlate = Content.addKnob(\"Late\", 0, 0);\n"
                                                    "\tContent.addKnob(\"Knob\", 50, 60);\n}\n");
    ASSERT_TRUE (compile().r.wasOk());
    const auto before = content().getPropertyTree().toXmlString();

    // No error, no object, and nothing changes: no new control, no move, no new node.
    auto result = juce::Result::ok();
    script->getScriptEngine()->runRootCallback (JavascriptMidiProcessor::onNoteOn, nullptr, 0, &result);
    EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
    EXPECT_FALSE ((bool) get ("late"));
    EXPECT_EQ (content().getComponent ("Late"), nullptr);
    EXPECT_EQ (content().getNumComponents(), 1);
    // Comparing the whole tree as text also catches a changed position or an extra node, which the
    // number of controls would not show.
    EXPECT_EQ (content().getPropertyTree().toXmlString(), before);
}

TEST_F (ScriptProcessorTest, AttributesAreTheControls)
{
    // An index without a control reads as 1.0 while its default reads as 0.0. The same two answers
    // are checked again at index 3, once there are three controls.
    EXPECT_EQ (script->getAttribute (0), 1.0f) << "no control yet";
    EXPECT_EQ (script->getDefaultValue (0), 0.0f);

    addControl ("ScriptSlider", "A", 0.25);
    addControl ("ScriptSlider", "B", 0.5);
    addControl ("ScriptSlider", "C", 0.75);

    EXPECT_EQ (script->getNumAttributes(), 3);
    EXPECT_EQ (script->getAttribute (1), 0.5f);
    EXPECT_EQ (script->getAttribute (3), 1.0f);
    // The starting value given to addControl also serves as the control's default, hence 0.75 for
    // C.
    EXPECT_EQ (script->getDefaultValue (2), 0.75f);
    EXPECT_EQ (script->getDefaultValue (3), 0.0f);
    EXPECT_EQ (script->getAttributeId (2), juce::Identifier ("C"));

    script->setInternalAttribute (0, 0.1f);
    // Setting an attribute writes through to the control with that index, so no second copy of the
    // value has to be kept in step.
    EXPECT_FLOAT_EQ ((float) (double) content().getComponentValue ("A"), 0.1f);
}

} // namespace kobu::test

namespace kobu::test
{

TEST_F (ScriptProcessorTest, TheDebugLogKeepsTheLatestValueOfEachInterfaceControl)
{
    auto* knob = addControl ("ScriptSlider", "Knob", 0.0);
    auto& logger = mc.getDebugLogger();
    logger.startLogging();

    // Only the interface's own module is logged.
    script->controlCallback (knob, 0.1);
    // Logging has already started here, so the empty list is due to the module not being the
    // interface yet and not to an idle logger.
    EXPECT_TRUE (logger.getPendingParameterChanges().isEmpty());

    script->setFrontInterface (true);
    script->controlCallback (knob, 0.25);
    script->controlCallback (knob, 0.75);

    const auto pending = logger.getPendingParameterChanges();
    // Two changes of one control leave one entry: 0.75 replaces 0.25 instead of being added behind
    // it.
    ASSERT_EQ (pending.size(), 1);
    EXPECT_EQ (pending[0].id, "Knob");
    EXPECT_EQ ((double) pending[0].value, 0.75);

    logger.stopLogging();
    logger.getLogFile().deleteFile();
}

TEST_F (ScriptProcessorTest, TheDebugLogNotesOnlyChangesThatReachScriptCode)
{
    using CustomAutomationData = MainController::UserPresetHandler::CustomAutomationData;

    mc.getUserPresetHandler().setCustomAutomationData (
        CustomAutomationData::createList (&mc, juce::JSON::parse (R"([{ "ID": "Drive", "min": 0, "max": 10 }])")));
    // Creates the cable beforehand, so the name "Level" used in the table refers to one that
    // exists.
    vantra::routing::GlobalRoutingManager::getOrCreate (mc)->getSlotBase ("Level", vantra::routing::GlobalRoutingManager::SlotType::Cable);

    setCallback (JavascriptMidiProcessor::onInit,
                 "Content.makeFrontInterface(600, 400);\n"
                 "var heard = 0;\n"
                 "const var names = [\"ToMacro\", \"ToModule\", \"ToSlot\", \"ToCable\", \"ToFunction\", \"ToOnControl\"];\n"
                 "for (n in names) Content.addKnob(n, 0, 0);\n"
                 "inline function onOwn(component, value) { heard = value; }\n"
                 "Content.getComponent(\"ToFunction\").setControlCallback(onOwn);\n");
    setOnControl ("\theard = value;");
    ASSERT_TRUE (compile().r.wasOk());

    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, juce::var>> properties;
        bool logged;
    };

    // The last two rows set no properties: ToFunction was given its function in onInit, and
    // ToOnControl has no destination of its own, so its change goes to onControl. The others end
    // in native code and are not to be noted.
    const Case cases[] = {
        { "ToMacro",     { { "macroControl", "Macro 1" } },                                 false },
        { "ToModule",    { { "processorId", "Sine" }, { "parameterId", "Bypass" } },        false },
        { "ToSlot",      { { "automationID", "Drive" } },                                   false },
        { "ToCable",     { { "processorId", "GlobalCable" }, { "parameterId", "Level" } },  false },
        { "ToFunction",  {},                                                                true },
        { "ToOnControl", {},                                                                true },
    };

    auto& logger = mc.getDebugLogger();
    logger.startLogging();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto* knob = content().getComponent (c.name);
        ASSERT_NE (knob, nullptr);

        // The properties are set in the order they are listed, with processorId ahead of
        // parameterId.
        for (const auto& [id, value] : c.properties)
            knob->setScriptObjectPropertyWithChangeMessage (id, value);

        script->controlCallback (knob, 0.5);
        // Lets a callback finish before the log is read, so a note made along the way is not
        // missed, and one that should not be there is seen.
        waitForScriptThread();

        bool found = false;

        // The log may still hold entries from earlier rows, so the row's own control is looked for
        // by name instead of counting.
        for (const auto& change : logger.getPendingParameterChanges())
            found = found || change.id == c.name;

        EXPECT_EQ (found, c.logged);
    }

    EXPECT_EQ ((double) get ("heard"), 0.5) << "the function and onControl ran";

    logger.stopLogging();
    logger.getLogFile().deleteFile();
}

TEST_F (ScriptProcessorTest, AChangeFromAnAudioThreadIsNotedWhetherOrNotOnControlHasCode)
{
    struct Case { const char* name; const char* onControlBody; };

    // Without code in onControl there is no callback for the script thread to run, so the note
    // must not depend on one.
    const Case cases[] = {
        { "no code",   "" },
        { "with code", "\theard = value;" },
    };

    for (const auto& tc : cases)
    {
        SCOPED_TRACE (tc.name);
        setCallback (JavascriptMidiProcessor::onInit, "Content.makeFrontInterface(600, 400);\nvar heard = 0;\nContent.addKnob(\"Knob\", 0, 0);");
        setOnControl (tc.onControlBody);
        ASSERT_TRUE (compile().r.wasOk());

        auto* knob = content().getComponent ("Knob");
        ASSERT_NE (knob, nullptr);

        auto& logger = mc.getDebugLogger();
        logger.startLogging();

        std::thread audio ([this, knob]
        {
            // While registered, this thread counts as an audio thread, so the change takes the
            // path that leaves the script to another thread.
            mc.getEngineLocks().addAudioThread (juce::Thread::getCurrentThreadId());
            script->controlCallback (knob, 0.625);
            mc.getEngineLocks().removeAudioThread (juce::Thread::getCurrentThreadId());
        });
        audio.join();

        // The note may be made after the audio thread has ended, so the log is polled. 0.625 is
        // exact in binary, so the comparison also holds if the value passes through a float.
        EXPECT_TRUE (runMessageLoopUntil ("the audio thread's change to be noted", [&logger]
        {
            for (const auto& change : logger.getPendingParameterChanges())
                if (change.id == "Knob" && (double) change.value == 0.625)
                    return true;

            return false;
        }));

        logger.stopLogging();
        // The file goes once logging has stopped, and the next row starts a new log.
        logger.getLogFile().deleteFile();
    }
}

} // namespace kobu::test
