// The "Timer" object: its interval limit, the ticks that call the script, the counter, a
// timer that stops itself when its function or script is gone, the main controller's
// shutdown, and the debug entries.

#include "../api/ScriptApiTestHelpers.h"

#include "scripting/api/DebugInformation.h"
#include "scripting/objects/TimerObject.h"

namespace kobu::test
{

using ScriptingObjects::TimerObject;

class TimerObjectTest : public ScriptApiObjectTest
{
protected:
    void SetUp() override
    {
        ScriptProcessorTest::SetUp();
        setCallback (Callback::onInit, "var ticks = 0;\nconst var timer = Engine.createTimerObject();\n");
        ASSERT_TRUE (compile().r.wasOk());
    }

    juce::ReferenceCountedObjectPtr<TimerObject> getTimer()
    {
        return dynamic_cast<TimerObject*> (get ("timer").getObject());
    }
};

TEST_F (TimerObjectTest, IntervalsOfTenMillisecondsOrLessAreRefused)
{
    EXPECT_FALSE ((bool) eval ("timer.isTimerRunning()"));

    struct Case { int interval; bool starts; };
    const Case cases[] = { { 10, false }, { 0, false }, { -5, false }, { 11, true } };

    for (const auto& c : cases)
    {
        juce::String error;
        eval ("timer.startTimer(" + juce::String (c.interval) + ")", &error);
        EXPECT_EQ (error.contains ("Go easy on the timer"), ! c.starts) << c.interval << ": " << error;
        EXPECT_EQ ((bool) eval ("timer.isTimerRunning()"), c.starts) << c.interval;
    }

    eval ("timer.stopTimer()");
    EXPECT_FALSE ((bool) eval ("timer.isTimerRunning()"));
}

TEST_F (TimerObjectTest, TicksCallTheFunctionAndTheCounterRunsOnAfterAStop)
{
    run ("timer.setTimerCallback(function() { ticks++; });\ntimer.startTimer(20);");
    ASSERT_TRUE (runMessageLoopUntil ("two ticks", [this] { return (int) get ("ticks") >= 2; }));

    run ("timer.stopTimer(); timer.resetCounter();");
    const auto afterReset = (juce::int64) eval ("timer.getMilliSecondsSinceCounterReset()");
    EXPECT_GE (afterReset, 0);
    ASSERT_TRUE (runMessageLoopUntil ("the counter to count on", [&]
    {
        return (juce::int64) get ("timer.getMilliSecondsSinceCounterReset()") > afterReset;
    }));

    const auto ticks = (int) get ("ticks");
    waitForScriptThread();
    EXPECT_EQ ((int) get ("ticks"), ticks) << "a stopped timer calls nothing";
}

TEST_F (TimerObjectTest, ATimerWithoutAFunctionOrScriptStopsAtItsNextTick)
{
    // No function set.
    eval ("timer.startTimer(15)");
    ASSERT_TRUE (runMessageLoopUntil ("the timer to stop itself", [this] { return ! (bool) get ("timer.isTimerRunning()"); }));

    // The script is compiled again: the old timer object survives (this test holds it), its
    // function belongs to the old script.
    run ("timer.setTimerCallback(function() { ticks++; });\ntimer.startTimer(15);");
    ASSERT_TRUE (runMessageLoopUntil ("a tick", [this] { return (int) get ("ticks") >= 1; }));

    const auto oldTimer = getTimer();
    ASSERT_NE (oldTimer, nullptr);
    ASSERT_TRUE (compile().r.wasOk());

    ASSERT_TRUE (runMessageLoopUntil ("the old timer to stop", [&] { return ! oldTimer->isTimerRunning(); }));
    EXPECT_EQ ((int) get ("ticks"), 0) << "the new script's counter was never called";
}

TEST_F (TimerObjectTest, TheTimerHoldsItsFunctionWeaklyAndStopsOnceTheScriptDroppedIt)
{
    // A function that only the timer was given stays: nothing else could keep it.
    run ("timer.setTimerCallback(function() { ticks++; });\ntimer.startTimer(20);");
    ASSERT_TRUE (runMessageLoopUntil ("a tick of the anonymous function", [this] { return (int) get ("ticks") >= 2; }));
    EXPECT_TRUE ((bool) eval ("timer.isTimerRunning()"));
    run ("timer.stopTimer(); ticks = 0;");
    waitForScriptThread();

    // A function that the script holds elsewhere, and then lets go of, is not kept by the timer.
    run ("var f = function() { ticks++; };\ntimer.setTimerCallback(f);\nf = undefined;\nticks = 0;\ntimer.startTimer(20);");
    ASSERT_TRUE (runMessageLoopUntil ("the timer to stop itself", [this] { return ! (bool) get ("timer.isTimerRunning()"); }));
    waitForScriptThread();
    EXPECT_EQ ((int) get ("ticks"), 0) << "the dropped function never ran";

    // While the script keeps it, it ticks.
    run ("var g = function() { ticks++; };\ntimer.setTimerCallback(g);\ntimer.startTimer(20);");
    ASSERT_TRUE (runMessageLoopUntil ("ticks of the kept function", [this] { return (int) get ("ticks") >= 2; }));
    EXPECT_TRUE ((bool) eval ("timer.isTimerRunning()"));
    run ("timer.stopTimer();");
}

TEST_F (TimerObjectTest, TheDebugViewShowsTheCounterAndTheCallback)
{
    // Without a function the callback's row is a constant without a name.
    {
        auto timer = getTimer();
        ASSERT_NE (timer, nullptr);
        auto none = timer->getChildElement (1);
        ASSERT_NE (none, nullptr);
        EXPECT_EQ (none->getTextForName(), "");
        EXPECT_EQ (none->getTextForTypeName(), "Constant");
        EXPECT_EQ (none->getNumChildElements(), 0);
    }

    run ("timer.setTimerCallback(function() { ticks++; });");
    auto timer = getTimer();
    ASSERT_NE (timer, nullptr);

    EXPECT_EQ (timer->getObjectName().toString(), "Timer");
    EXPECT_EQ (timer->getNumChildElements(), 2);
    EXPECT_EQ (timer->getChildElement (2), nullptr);
    EXPECT_EQ (timer->getChildElement (-1), nullptr);

    auto duration = timer->getChildElement (0);
    auto callback = timer->getChildElement (1);
    ASSERT_NE (duration, nullptr);
    ASSERT_NE (callback, nullptr);
    EXPECT_EQ (duration->getTextForName(), "%PARENT%.durationSinceReset");
    EXPECT_EQ (callback->getTextForName(), "%PARENT%.timerCallback");

    // The entry is a callback row: its kind's type text, and no place in the code of its own.
    EXPECT_EQ (callback->getType(), (int) DebugInformation::Callback);
    EXPECT_EQ (callback->getTextForTypeName(), "Callback");
    EXPECT_TRUE (callback->getLocation().fileName.isEmpty());
    EXPECT_EQ (callback->getLocation().charNumber, 0);
    EXPECT_GE ((juce::int64) duration->getValue(), 0);

    timer = nullptr;
    ASSERT_TRUE (compile().r.wasOk());
    EXPECT_EQ (duration->getTextForValue(), "0") << "the timer is gone";
}

namespace
{
    /** A controller that notes, once it has shut down and before it tears its module tree
        down, whether a timer still runs.
    */
    struct ShutdownRecorder : public ControllerWithSettings
    {
        explicit ShutdownRecorder (bool& ranAfterShutdown) : result (ranAfterShutdown) {}

        ~ShutdownRecorder() override
        {
            shutdown();
            result = timer != nullptr && timer->isTimerRunning();
            timer = nullptr;
            setMainSynthChain (nullptr);
            root.reset();
        }

        bool& result;
        std::unique_ptr<ModulatorSynthChain> root;
        juce::ReferenceCountedObjectPtr<TimerObject> timer;
    };
} // namespace

TEST (TimerObjectShutdown, TheControllerStopsEveryTimerBeforeItsModulesGo)
{
    bool ranAfterShutdown = true;
    auto mc = std::make_unique<ShutdownRecorder> (ranAfterShutdown);
    mc->root = std::make_unique<ModulatorSynthChain> (mc.get(), "Root", 8);
    mc->setMainSynthChain (mc->root.get());

    auto* script = new JavascriptMidiProcessor (mc.get(), "Script");
    script->setOwnerSynth (mc->root.get());
    mc->root->getMidiProcessorChain()->getHandler()->add (script, nullptr);
    // Each timer has a function: a timer without one stops at its first tick, which a loaded
    // machine can deliver before the check below (JUCE's timer thread takes the time since its
    // last pass off every timer, and that pass can lie before the timer started).
    script->getSnippet (JavascriptMidiProcessor::onInit)
          ->replaceContentWithoutUndo ("var ticks = 0;\n"
                                       "const var a = Engine.createTimerObject(); a.setTimerCallback(function() { ticks++; }); a.startTimer(50);\n"
                                       "const var b = Engine.createTimerObject(); b.setTimerCallback(function() { ticks++; }); b.startTimer(60);\n");

    bool compiled = false;
    script->compileScript ([&compiled] (const JavascriptProcessor::SnippetResult& r) { compiled = r.r.wasOk(); });
    ASSERT_TRUE (runMessageLoopUntil ("the compile", [&] { return compiled; }));

    juce::Result r = juce::Result::ok();
    mc->timer = dynamic_cast<TimerObject*> (script->getScriptEngine()->evaluate ("b", &r).getObject());
    ASSERT_NE (mc->timer, nullptr);
    ASSERT_TRUE (mc->timer->isTimerRunning());

    mc.reset();
    EXPECT_FALSE (ranAfterShutdown);
}

} // namespace kobu::test
