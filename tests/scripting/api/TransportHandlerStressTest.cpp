// Transport handlers whose bypass function the script thread replaces, and others that it makes
// and drops, while the message thread delivers the plug-in bypass handler's changes: every
// change queues one of the two functions and no handler is reached after it went (under
// ThreadSanitizer: without a data race between the replacement, the drop and the delivery).

#include "../api/ScriptApiTestHelpers.h"

#include "support/RunningAudio.h"

namespace kobu::test
{

class ScriptTransportHandlerStress : public ScriptApiObjectTest
{
protected:
    void SetUp() override
    {
        ScriptProcessorTest::SetUp();
        setCallback (Callback::onInit, "var calls = 0;\nvar swaps = 0;\n"
                                       "const var th = Engine.createTransportHandler();\n"
                                       "function a(b) { calls++; }\nfunction c(b) { calls++; }\n"
                                       "th.setOnBypass(a);\n");
        ASSERT_TRUE (compile().r.wasOk());
    }
};

TEST_F (ScriptTransportHandlerStress, TheScriptThreadReplacesTheBypassFunctionWhileTheMessageThreadDeliversChanges)
{
    RunningAudio audio (mc);
    auto& states = mc.getPluginBypassHandler().getStateBroadcaster();
    const auto listenersBefore = states.getNumListeners();
    const auto callsBefore = (int) get ("calls");

    int queued = 0;
    bool bypassed = false;

    ASSERT_TRUE (runMessageLoopUntil ("forty calls beside the replacements", [&]
    {
        // At most eight replacements wait at a time, so that the deliveries' calls get their
        // turn on a slow script thread.
        for (int i = 0; i < 4 && queued - (int) get ("swaps") < 8; ++i, ++queued)
            mc.getJavascriptThreadPool().addTask (JavascriptThreadPool::TaskType::HiPriorityCallbackExecution, script, [] (Processor* p)
            {
                auto* jmp = dynamic_cast<JavascriptMidiProcessor*> (p);

                return jmp != nullptr ? jmp->getScriptEngine()->execute ("th.setOnBypass(swaps++ % 2 == 0 ? c : a);\n"
                                                                          "var other = Engine.createTransportHandler();\n"
                                                                          "other.setOnBypass(a);\n"
                                                                          "other = undefined;")
                                      : juce::Result::ok();
            });

        bypassed = ! bypassed;
        states.sendMessage (juce::sendNotificationAsync, bypassed);

        return (int) get ("calls") - callsBefore >= 40;
    }));

    waitForScriptThread();
    EXPECT_EQ ((int) get ("swaps"), queued);

    // The dropped handlers took their listeners with them (or left dead ones, dropped here).
    states.pruneInvalidListeners();
    EXPECT_EQ (states.getNumListeners(), listenersBefore);
}

} // namespace kobu::test
