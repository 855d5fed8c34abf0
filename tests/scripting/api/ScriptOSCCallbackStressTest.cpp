// OSC messages arriving over the loopback address while the script adds and removes its OSC
// callbacks, makes new routing references (each listening to the receiver) and drops old
// ones, which leave the receiver's listeners while its thread hands messages to them; and
// while the debugger reads the callbacks' last values, which the receiving thread writes.

#include "ScriptApiTestHelpers.h"

#include "tools/debug/DebugInformationBase.h"

#include <juce_osc/juce_osc.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace kobu::test
{

TEST_F (ScriptApiObjectTest, OSCCallbacksChangedWhileMessagesArriveStress)
{
    int port = 0;

    {
        juce::DatagramSocket probe (false);

        if (! probe.bindToPort (0, "127.0.0.1"))
            GTEST_SKIP() << "the loopback address cannot be bound here";

        port = probe.getBoundPort();
    }

    setCallback (Callback::onInit, "reg received = 0;\n"
                                   "var refs = [];\n"
                                   "const var rm = Engine.getGlobalRoutingManager();\n"
                                   "function onValue(sub, v) { received = received + 1; }\n"
                                   "rm.addOSCCallback(\"/v\", onValue);\n"
                                   "const var stands = rm.connectToOSC({ \"Domain\": \"/s\", \"SourcePort\": "
                                       + juce::String (port) + ", \"TargetPort\": -1 }, 0);\n");
    ASSERT_TRUE (compile().r.wasOk());
    ASSERT_TRUE ((bool) eval ("stands"));

    std::atomic<bool> stop { false };

    std::thread sender ([&]
    {
        juce::OSCSender s;

        if (! s.connect ("127.0.0.1", port))
            return;

        for (int i = 0; ! stop.load(); ++i)
        {
            s.send (juce::OSCMessage (juce::OSCAddressPattern (i % 3 == 0 ? "/s/w" : "/s/v"), (float) (i % 100) * 0.01f));

            // A few thousand a second: every one becomes a queued script call.
            if (i % 5 == 0)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });

    auto* object = dynamic_cast<DebugableObjectBase*> (eval ("rm").getObject());
    ASSERT_NE (object, nullptr);
    ASSERT_EQ (object->getNumChildElements(), 1);
    auto row = object->getChildElement (0);

    std::thread debugger ([&]
    {
        while (! stop.load())
        {
            const auto text = row->getTextForValue();
            juce::ignoreUnused (text);
        }
    });

    for (int round = 0; round < 40; ++round)
    {
        run ("rm.addOSCCallback(\"/w\", onValue);\n"
             "var other = Engine.getGlobalRoutingManager();\n"
             "other.addOSCCallback(\"/v\", onValue);\n"
             "other.connectToOSC({ \"Domain\": \"/s\", \"SourcePort\": " + juce::String (port) + ", \"TargetPort\": -1 }, 0);\n"
             "refs.push(other);\n"
             "if (refs.length > 4) refs.removeElement(0);\n"
             "rm.removeOSCCallback(\"/w\");\n");
        waitForScriptThread();
    }

    EXPECT_TRUE (runMessageLoopUntil ("some messages to reach the script", [this]
    {
        waitForScriptThread();
        return (int) eval ("received") > 0;
    }));

    // A row of its own: each row belongs to the thread that shows it.
    auto shown = object->getChildElement (0);
    EXPECT_TRUE (runMessageLoopUntil ("a value in the callback's row", [&shown] { return shown->getTextForValue().isNotEmpty(); }));

    stop.store (true);
    sender.join();
    debugger.join();
    waitForScriptThread();
}

} // namespace kobu::test
