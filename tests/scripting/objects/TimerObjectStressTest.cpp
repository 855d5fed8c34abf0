// A timer object whose callback the script thread replaces again and again while the message
// thread ticks and copies the callback for each call: every tick calls one of the two
// functions (under ThreadSanitizer: without a data race between the exchange and the tick).

#include "../api/ScriptApiTestHelpers.h"

namespace kobu::test
{

class TimerObjectStress : public ScriptApiObjectTest
{
protected:
    void SetUp() override
    {
        ScriptProcessorTest::SetUp();
        setCallback (Callback::onInit, "var ticks = 0;\nvar swaps = 0;\n"
                                       "const var timer = Engine.createTimerObject();\n"
                                       "function a() { ticks++; }\nfunction b() { ticks++; }\n"
                                       "timer.setTimerCallback(a);\ntimer.startTimer(11);\n");
        ASSERT_TRUE (compile().r.wasOk());
    }
};

TEST_F (TimerObjectStress, TheScriptThreadReplacesTheCallbackWhileTheMessageThreadTicks)
{
    // While audio runs, the ticks only queue their calls: the script thread runs them and the
    // replacements, the message thread copies the callback at each tick.
    RunningAudio audio (mc);
    int queued = 0;

    ASSERT_TRUE (runMessageLoopUntil ("ten ticks beside the replacements", [&]
    {
        // At most eight replacements wait at a time: a script thread slowed down (a loaded
        // machine, the sanitizer) would otherwise only ever run the replacements queued before
        // the ticks' calls, and no tick would come.
        for (int i = 0; i < 4 && queued - (int) get ("swaps") < 8; ++i, ++queued)
            mc.getJavascriptThreadPool().addTask (JavascriptThreadPool::TaskType::HiPriorityCallbackExecution, script, [] (Processor* p)
            {
                auto* jmp = dynamic_cast<JavascriptMidiProcessor*> (p);
                return jmp != nullptr ? jmp->getScriptEngine()->execute ("timer.setTimerCallback(swaps++ % 2 == 0 ? b : a);")
                                      : juce::Result::ok();
            });

        return (int) get ("ticks") >= 10;
    }));

    waitForScriptThread();
    EXPECT_EQ ((int) get ("swaps"), queued);
    EXPECT_TRUE ((bool) get ("timer.isTimerRunning()"));
    run ("timer.stopTimer();");
}

} // namespace kobu::test
