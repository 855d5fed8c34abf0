// What a component's value sets in motion: changed() and the thread it runs the callback on,
// the control callback it keeps, the value listener, the undoable change, and the connections
// to a module, a global cable, a macro slot and a custom automation slot.

#include "ComponentTestHelpers.h"

#include "core/presets/CustomAutomationData.h"
#include "core/presets/MacroControlBroadcaster.h"
#include "nodegraph/routing/GlobalRoutingManager.h"
#include "support/HostAudioThread.h"

#include <thread>

namespace kobu::test
{

namespace
{
    // The start values tell a callback that never ran from one that ran: last begins at -1,
    // outside the values the tests send. Knob is the first component, so attribute 0 of the script
    // reads it.
    const char* knobWithCounters = "var calls = 0; var own = 0; var last = -1;\n"
                                   "const var Knob = Content.addKnob(\"Knob\", 0, 0);\n";
}

// The script copies calls into callsInOnInit straight after changed(), so the count is the one
// seen inside onInit. The pending check then shows that the change was not put off until later
// either.
TEST_F (ContentTest, ChangedDuringOnInitRunsNothing)
{
    setOnControl ("\tcalls++;");
    // The juce::String wrap is needed because two C strings cannot be joined with +.
    runInit (juce::String (knobWithCounters) + "Knob.changed();\nvar callsInOnInit = calls;");

    EXPECT_EQ ((int) get ("callsInOnInit"), 0);
    EXPECT_FALSE (component ("Knob")->isControlCallbackPending());
}

// The task runs on the script thread and reads last in the same script run that calls changed(). A
// callback that was merely queued would leave seen at -1, while a nested run makes it 0.3.
TEST_F (ContentTest, ChangedOnTheScriptThreadRoutesTheValueBeforeItReturns)
{
    setOnControl ("\tcalls++;\n\tlast = value;");
    runInit (knobWithCounters);

    // The task sets done last, after writing seenInside, so a thread that reads true here can also
    // read seenInside.
    std::atomic<bool> done { false };
    juce::var seenInside;

    // Joining this thread only means that the task was handed over. That it ran is known from
    // done.
    std::thread queueing ([&]
    {
        mc.getJavascriptThreadPool().addTask (JavascriptThreadPool::TaskType::LowPriorityCallbackExecution, script,
                                              [&] (Processor*)
        {
            script->getScriptEngine()->execute ("Knob.setValue(0.3);\nKnob.changed();\nvar seen = last;");
            seenInside = script->getScriptEngine()->evaluate ("seen");
            done = true;
            return juce::Result::ok();
        });
    });
    queueing.join();

    ASSERT_TRUE (runMessageLoopUntil ("the task to run", [&done] { return done.load(); }));
    EXPECT_FLOAT_EQ ((float) (double) seenInside, 0.3f) << "onControl ran inside changed()";
    EXPECT_FLOAT_EQ (script->getAttribute (0), 0.3f);
    EXPECT_FALSE (component ("Knob")->isControlCallbackPending());
}

// Both changed() calls come before the queued run, so they have to merge into one: own rises by 1,
// not by 2.
TEST_F (ContentTest, TwoChangedCallsFromTheMessageThreadRunTheCallbackOnce)
{
    runInit (juce::String (knobWithCounters)
             + "Content.makeFrontInterface(100, 100);\n"
               "inline function onKnob(component, value) { own++; last = value; }\nKnob.setControlCallback(onKnob);");
    // Counting starts here, so a run that setup may have caused does not matter.
    const auto before = (int) get ("own");

    ASSERT_TRUE (run ("Knob.setValue(0.4);\nKnob.changed();\nKnob.changed();").wasOk());
    EXPECT_TRUE (component ("Knob")->isControlCallbackPending()) << "the message thread queues the run";

    // The wait compares with 0.39 rather than 0.4 to leave room for rounding. The start value -1
    // cannot satisfy it.
    ASSERT_TRUE (runMessageLoopUntil ("the control callback to run", [this] { return (double) get ("last") > 0.39; }));
    // The script thread and the message loop are both drained, then the script thread once more,
    // because a surplus run could be waiting in either. Without this, own could be read before a
    // wrong second run had happened.
    waitForScriptThread();
    runMessageLoopFor (100);
    waitForScriptThread();

    EXPECT_EQ ((int) get ("own"), before + 1);
    EXPECT_FALSE (component ("Knob")->isControlCallbackPending());
}

TEST_F (ContentTest, ChangedOffTheScriptThreadRunsTheCallbackOfAContentThatIsNotTheFrontInterface)
{
    // Only a front interface starts the content's update dispatcher: any other content runs
    // the change at once, and every later change runs again.
    setOnControl ("\tcalls++;\n\tlast = value;");
    runInit (knobWithCounters);
    // A precondition of the whole test: with a running dispatcher the changes would take the
    // queued path instead.
    ASSERT_FALSE (content().getUpdateDispatcher()->isDispatching());

    struct Step
    {
        const char* thread;
        bool onMessageThread;
        double value;
    };

    // The three values differ, so last shows which step's change the callback received. Going back
    // to the message thread at the end shows that a change from elsewhere does not block later
    // ones.
    const Step steps[] = {
        { "the message thread", true,  0.3 },
        { "another thread",     false, 0.6 },
        { "the message thread", true,  0.9 },
    };

    auto* knob = component ("Knob");
    ASSERT_NE (knob, nullptr);
    int expectedCalls = (int) get ("calls");

    for (const auto& step : steps)
    {
        // The value is set on the test's own thread in every step; only the call to changed()
        // moves to the other thread.
        knob->setValue (step.value);

        if (step.onMessageThread)
        {
            knob->changed();
        }
        else
        {
            std::thread other ([knob] { knob->changed(); });
            other.join();
        }

        ++expectedCalls;
        // The comparison is for equality, so a step whose callback runs twice is not accepted as
        // one run: the count passes the expected number, here or in the check after the loop.
        ASSERT_TRUE (runMessageLoopUntil (step.thread, [&] { return (int) get ("calls") == expectedCalls; })) << step.thread;
        waitForScriptThread();

        EXPECT_FLOAT_EQ ((float) (double) get ("last"), (float) step.value) << step.thread;
        EXPECT_FALSE (knob->isControlCallbackPending()) << step.thread;
    }

    EXPECT_EQ ((int) get ("calls"), expectedCalls) << "each change ran once";
}

// The audio thread sends 0.25, which has to wait, then the message thread sends 1.0, which runs at
// once. When the queue is finally taken, 0.25 must be dropped: last stays 1.0 and calls has risen
// by 1 only.
TEST_F (ContentTest, AnEarlierChangeThatWaitedInTheAudioThreadsQueueNeverRunsAfterALaterOne)
{
    struct Case
    {
        const char* what;
        const char* onInit;
    };

    // Both cases count in the same variables, and onControl stays set in the second. If the
    // control's own callback and onControl both ran, calls would rise by 2 and the test would
    // fail.
    const Case cases[] = {
        { "onControl", "" },
        { "the control's own callback", "inline function onKnob(c, v) { calls++; last = v; }\nKnob.setControlCallback(onKnob);" },
    };

    setOnControl ("\tcalls++;\n\tlast = value;");

    HostAudioThread audioThread;
    // The id is taken inside the call so that it is the helper thread's and not the test's. From
    // here on the engine counts that thread as an audio thread.
    ASSERT_TRUE (audioThread.call ([&] { mc.getEngineLocks().addAudioThread (juce::Thread::getCurrentThreadId()); }));

    for (const auto& c : cases)
    {
        runInit (juce::String (knobWithCounters) + c.onInit);
        waitForScriptThread();
        auto* knob = component ("Knob");
        ASSERT_NE (knob, nullptr);
        const auto before = (int) get ("calls");

        {
            // Holding the script lock keeps the script thread from running the audio thread's
            // change before the message thread's, which runs at once (no audio is running).
            const LockHelpers::ScopedLock sl (mc.getEngineLocks(), LockHelpers::Type::ScriptLock);

            ASSERT_TRUE (audioThread.call ([&] { knob->setValue (0.25); knob->changed(); })) << c.what;
            knob->setValue (1.0);
            knob->changed();
            // Checked while the script lock is still held, so the value can only come from the run
            // on this thread.
            ASSERT_EQ ((double) get ("last"), 1.0) << c.what << ": the message thread's change ran at once";
        }

        // A marker that the audio thread queues behind its change: once it has run, the
        // script thread has taken the change from the audio thread's queue.
        auto markerRan = std::make_shared<std::atomic<bool>> (false);
        // The marker has to be added from the audio thread too, or it would say nothing about that
        // thread's queue. The flag is shared and captured by value, so it lives as long as the
        // task, even if the wait below gives up first.
        ASSERT_TRUE (audioThread.call ([&]
        {
            mc.getJavascriptThreadPool().addTask (JavascriptThreadPool::TaskType::HiPriorityCallbackExecution, nullptr,
                                                  [markerRan] (Processor*) { markerRan->store (true); return juce::Result::ok(); });
        }));
        ASSERT_TRUE (runMessageLoopUntil ("the audio thread's tasks to run", [&] { return markerRan->load(); })) << c.what;

        EXPECT_EQ ((double) get ("last"), 1.0) << c.what << ": the later value stays";
        EXPECT_EQ ((int) get ("calls"), before + 1) << c.what;
        EXPECT_EQ ((double) knob->getValue(), 1.0) << c.what;
    }

    // The helper thread ends with this test, so its id is taken out of the engine's list first.
    ASSERT_TRUE (audioThread.call ([&] { mc.getEngineLocks().removeAudioThread (juce::Thread::getCurrentThreadId()); }));
}

// An unsuitable argument is ignored without a script error, and the callback set before it stays.
// Only undefined clears it.
TEST_F (ContentTest, AControlCallbackIsAnInlineFunctionOfTwoParameters)
{
    runInit (juce::String (knobWithCounters)
             + "inline function two(c, v) {}\ninline function one(c) {}\nfunction plain(c, v) {}\n"
               "var steps = [];\n");

    struct Step { const char* argument; const char* expected; };

    // The steps build on each other with the same knob: "one", "plain" and "5" must leave the
    // first "two" in place, and the last row shows that a callback can be set again after
    // clearing.
    const Step steps[] = {
        { "two",        "two" },
        { "one",        "two" },
        { "plain",      "two" },
        { "5",          "two" },
        { "undefined",  "" },
        { "two",        "two" },
    };

    for (const auto& st : steps)
    {
        ASSERT_TRUE (run ("Knob.setControlCallback(" + juce::String (st.argument) + ");").wasOk()) << st.argument;
        const auto f = component ("Knob")->getControlCallback();
        // An empty name stands for no callback: an empty var has a null object, which is what the
        // getter must then hold.
        const auto expected = juce::String (st.expected).isEmpty() ? juce::var() : get (st.expected);
        // Comparing object pointers checks that it is the very same function, not one that looks
        // alike.
        EXPECT_EQ (f.getObject(), expected.getObject()) << st.argument;
    }
}

// The script calls setValue() without changed(), so the listener is told by the value itself and
// needs no control callback.
TEST_F (ContentTest, TheValueListenerHearsEveryValue)
{
    runInit (juce::String (knobWithCounters) + "var heard = -1;\ninline function onValue(c, v) { heard = v; }");

    // The script's inline function object is itself callable from C++, so it can be handed over as
    // the listener directly.
    auto* listener = dynamic_cast<WeakCallbackHolder::CallableObject*> (get ("onValue").getObject());
    ASSERT_NE (listener, nullptr);
    component ("Knob")->setValueListener (listener);

    ASSERT_TRUE (run ("Knob.setValue(0.9);").wasOk());
    EXPECT_FLOAT_EQ ((float) (double) get ("heard"), 0.9f);

    component ("Knob")->setValueListener (nullptr);
}

// The mark must last as long as any change is running. If the end of A's change simply cleared it,
// the check after A would find it off although B is still inside its listener.
TEST_F (ContentTest, AChangeOnAnotherThreadThatOutlastsTheFirstLeavesTheControlCallbackMarkOffWhenItEnds)
{
    // Knob A changes on this thread; while it runs, knob B changes on another thread and is
    // still running when A's change ends. Each change's value listener holds its change there.
    runInit ("const var A = Content.addKnob(\"A\", 0, 0);\nconst var B = Content.addKnob(\"B\", 100, 0);");

    // The listener is called on the thread that makes the change, before that change ends, so
    // blocking in hold() keeps the change running.
    struct HoldingListener : public WeakCallbackHolder::CallableObject
    {
        juce::Result performCall (KobuJavascriptEngine*, const juce::var::NativeFunctionArgs&, juce::var*) override
        {
            hold();
            return juce::Result::ok();
        }

        bool isRealtimeSafe() const override                    { return false; }
        juce::String getCallableName() const override           { return "holding listener"; }

        // Has to be filled before the listener is attached, since calling an empty std::function
        // throws.
        std::function<void()> hold;
    };

    std::atomic<bool> secondIsRunning { false }, firstHasEnded { false };
    std::thread other;
    HoldingListener onA, onB;

    // B reports that it is running, then stays inside its change until A's has ended.
    onB.hold = [&]
    {
        secondIsRunning.store (true);
        EXPECT_TRUE (waitUntil ("the first change to end", [&] { return firstHasEnded.load(); }));
    };

    // Guards the thread start below: assigning a new thread to one that is still joinable would
    // terminate the program.
    std::atomic<int> callsOfA { 0 };

    onA.hold = [&]
    {
        // The first call starts the other change (a change may tell the listener again).
        if (callsOfA.fetch_add (1) != 0)
            return;

        other = std::thread ([this] { component ("B")->changed(); });
        // A's change may only go on once B's is under way; otherwise the two might not overlap at
        // all.
        EXPECT_TRUE (waitUntil ("the second change to run", [&] { return secondIsRunning.load(); }));
    };

    component ("A")->setValueListener (&onA);
    component ("B")->setValueListener (&onB);

    component ("A")->changed();
    EXPECT_TRUE (mc.isControlCallbackActive()) << "the second change still runs";
    // Must come before the join, because B's listener waits for this flag.
    firstHasEnded.store (true);

    // If A's listener was never called, no thread was started, and joining it would throw.
    if (other.joinable())
        other.join();

    EXPECT_FALSE (mc.isControlCallbackActive()) << "no change runs any more";

    // The listeners are locals of this test, so they are detached before they go out of scope.
    component ("A")->setValueListener (nullptr);
    component ("B")->setValueListener (nullptr);
}

// Only the second call is undoable, so a single undo goes from 0.7 back to 0.2, the value that the
// plain setValue() left.
TEST_F (ContentTest, AnUndoableChangeGoesThroughTheControlUndoManager)
{
    runInit (knobWithCounters);
    ASSERT_TRUE (run ("Knob.setValue(0.2);\nKnob.setValueWithUndo(0.7);").wasOk());

    EXPECT_FLOAT_EQ ((float) (double) component ("Knob")->getValue(), 0.7f);
    ASSERT_TRUE (mc.getControlUndoManager()->undo());
    EXPECT_FLOAT_EQ ((float) (double) component ("Knob")->getValue(), 0.2f);
    ASSERT_TRUE (mc.getControlUndoManager()->redo());
    EXPECT_FLOAT_EQ ((float) (double) component ("Knob")->getValue(), 0.7f);
}

//==============================================================================
TEST_F (ContentTest, TheConnectedModuleParameterIsReadIntoTheValue)
{
    auto* s = make<ScriptSlider> ("Knob");
    s->setScriptObjectPropertyWithChangeMessage ("processorId", "Sine");
    sine->setAttribute (ModulatorSynth::Balance, 0.25f, dispatch::dontDispatch);

    struct Case { const char* parameter; bool bypassed; double expected; int index; };

    // The built-in parameters have negative indices, and -1 means not connected. The second row
    // sets "Enabled" again after the bypass state has changed, so setting the same id once more
    // must still read the module anew.
    const Case cases[] = {
        { "Enabled",    true,  0.0, -4 },
        { "Enabled",    false, 1.0, -4 },
        { "Bypass",     true,  1.0, -3 },
        { "Intensity",  false, 0.0, -2 },     // the sine generator is no modulator
        { "Balance",    false, 0.25, ModulatorSynth::Balance },
        { "NoSuchOne",  false, -7.0, -1 },    // the value stays
        { "",           false, -7.0, -1 },
    };

    for (const auto& c : cases)
    {
        // The module is read at the moment parameterId is set, so its state comes first. The value
        // -7.0 matches none of the readings and so shows when nothing was read.
        sine->setBypassed (c.bypassed, dispatch::dontDispatch);
        s->setValue (-7.0);
        s->setScriptObjectPropertyWithChangeMessage ("parameterId", c.parameter);
        EXPECT_EQ (s->getConnectedParameterIndex(), c.index) << c.parameter;
        EXPECT_FLOAT_EQ ((float) (double) s->getValue(), (float) c.expected) << c.parameter;
    }

    sine->setBypassed (false, dispatch::dontDispatch);

    // A control connected through "Enabled" bypasses below 0.5, through "Bypass" above.
    struct Route { const char* parameter; double value; bool bypassed; };
    const Route routes[] = { { "Enabled", 0.4, true }, { "Enabled", 0.6, false }, { "Bypass", 0.4, false }, { "Bypass", 0.6, true } };

    for (const auto& r : routes)
    {
        s->setScriptObjectPropertyWithChangeMessage ("parameterId", r.parameter);
        // Passes the value straight to the script processor, so the route to the module is tested
        // without changed().
        script->controlCallback (s, r.value);
        EXPECT_EQ (sine->isBypassed(), r.bypassed) << r.parameter << " " << r.value;
    }

    // An unknown module connects nothing; " " disconnects.
    s->setScriptObjectPropertyWithChangeMessage ("processorId", "NoSuchModule");
    EXPECT_EQ (s->getConnectedProcessor(), nullptr);
    s->setScriptObjectPropertyWithChangeMessage ("processorId", "Sine");
    // The line before connects the control again, so that " " has a connection to undo.
    s->setScriptObjectPropertyWithChangeMessage ("processorId", " ");
    EXPECT_EQ (s->getConnectedProcessor(), nullptr);
    EXPECT_EQ (s->getConnectedParameterIndex(), -1);
}

TEST_F (ContentTest, AControlsOwnCallbackWinsOverItsGlobalCable)
{
    auto manager = vantra::routing::GlobalRoutingManager::getOrCreate (mc);
    auto* cable = dynamic_cast<vantra::routing::GlobalRoutingManager::Cable*> (
        manager->getSlotBase ("Level", vantra::routing::GlobalRoutingManager::SlotType::Cable).get());
    ASSERT_NE (cable, nullptr);

    // onKnob is only defined here and not yet registered, so the cases below go to the cable.
    runInit (juce::String (knobWithCounters) + "Knob.set(\"processorId\", \"GlobalCable\");\nKnob.set(\"parameterId\", \"Level\");\n"
                                                "inline function onKnob(c, v) { own++; last = v; }");

    struct Case { double value; double expectedCable; };
    // The cable holds values from 0 to 1: 7.5 arrives as 1.0, -3.0 as 0.0, and 0.25 unchanged.
    const Case cases[] = { { 7.5, 1.0 }, { -3.0, 0.0 }, { 0.25, 0.25 } };

    for (const auto& c : cases)
    {
        script->controlCallback (component ("Knob"), c.value);
        EXPECT_DOUBLE_EQ (cable->getValue(), c.expectedCable) << c.value;
    }

    // A cable never drives the control.
    cable->sendValue (nullptr, 0.8);
    EXPECT_NE ((double) component ("Knob")->getValue(), 0.8);

    ASSERT_TRUE (run ("Knob.setControlCallback(onKnob);").wasOk());
    const auto cableBefore = cable->getValue();
    // No wait follows the join, so the callback must have run by the time controlCallback()
    // returns on that thread.
    std::thread other ([this] { script->controlCallback (component ("Knob"), 0.6); });
    other.join();

    // Exactly 1: the three values sent to the cable earlier ran no callback.
    EXPECT_EQ ((int) get ("own"), 1);
    EXPECT_DOUBLE_EQ ((double) get ("last"), 0.6);
    EXPECT_DOUBLE_EQ (cable->getValue(), cableBefore) << "with its own callback the control sends nothing";
}

// The macro slot ranks above both onControl and the control's own callback; neither counter may
// move.
TEST_F (ContentTest, AMacroSlotTakesTheValueAndNoScriptRuns)
{
    setOnControl ("\tcalls++;");
    runInit (juce::String (knobWithCounters) + "Knob.set(\"macroControl\", \"Macro 2\");\n"
                                                "inline function onKnob(c, v) { own++; }\nKnob.setControlCallback(onKnob);");
    const auto callsBefore = (int) get ("calls");

    component ("Knob")->setValue (99.0);
    script->controlCallback (component ("Knob"), 99.0);

    // Slots are counted from 0 here, so "Macro 2" is index 1. It takes 99 as it is, without
    // scaling.
    EXPECT_FLOAT_EQ (mc.getMacroManager()->getMacroControlData (1)->getCurrentValue(), 99.0f);
    EXPECT_EQ ((int) get ("calls"), callsBefore);
    EXPECT_EQ ((int) get ("own"), 0);
}

TEST_F (ContentTest, AnAutomationIdOfASlotDefinedLaterConnectsWhenItIsDefined)
{
    using CustomAutomationData = MainController::UserPresetHandler::CustomAutomationData;
    auto& presets = mc.getUserPresetHandler();

    auto* early = make<ScriptSlider> ("Early");
    // No slot exists yet, so the id can only be remembered at this point.
    early->setScriptObjectPropertyWithChangeMessage ("automationID", "Drive");

    presets.setCustomAutomationData (CustomAutomationData::createList (&mc, juce::JSON::parse (
        R"([{ "ID": "Drive", "min": 0, "max": 10, "defaultValue": 2 }, { "ID": "Tone", "min": 0, "max": 1 }])")));
    // Lets pending messages run before the slot is used, in case the waiting connection is made
    // through one.
    dispatchPendingMessages();

    auto slot = presets.getCustomAutomationData ("Drive");
    ASSERT_NE (slot, nullptr);
    // Sent synchronously, so the control can be checked on the next line. 6 lies within the slot's
    // range and differs from its default of 2.
    slot->setValue (6.0f, dispatch::dispatchSync);
    EXPECT_FLOAT_EQ ((float) (double) early->getValue(), 6.0f) << "the deferred connection took place";

    // While slots exist, an unknown id connects nothing; a known one takes the slot's value at once.
    auto* unknown = make<ScriptSlider> ("Unknown");
    unknown->setScriptObjectPropertyWithChangeMessage ("automationID", "Missing");
    ScriptComponent::ControlTargets targets;
    // The call succeeds even though the id matches no slot; only the automation target is left
    // null.
    ASSERT_TRUE (unknown->getControlTargets (targets, true));
    EXPECT_EQ (targets.automation, nullptr);

    auto* late = make<ScriptSlider> ("Late");
    late->setScriptObjectPropertyWithChangeMessage ("automationID", "Drive");
    // The control takes the slot's current 6, not its default of 2.
    EXPECT_FLOAT_EQ ((float) (double) late->getValue(), 6.0f);

    // The control drives its slot, which drives every component of it.
    script->controlCallback (late, 4.0);
    EXPECT_FLOAT_EQ (slot->getLastValue(), 4.0f);
    EXPECT_FLOAT_EQ ((float) (double) early->getValue(), 4.0f);

    // An empty id lets go of the slot.
    early->setScriptObjectPropertyWithChangeMessage ("automationID", "");
    slot->setValue (9.0f, dispatch::dispatchSync);
    // Letting go keeps the last value: early stays at 4 while the slot moves on to 9.
    EXPECT_FLOAT_EQ ((float) (double) early->getValue(), 4.0f);
}

} // namespace kobu::test
