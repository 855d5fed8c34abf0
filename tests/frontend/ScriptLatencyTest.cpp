// The latency that the interface script sets with Engine.setLatencySamples is the one that the
// plug-in reports to the host: set in onInit it is there when the host has made the plug-in,
// and a change later tells the host's listeners once, an equal value not at all.

#include "ScriptedParameterTestHelpers.h"

#include "update/threading/LockHelpers.h"
#include "scripting/engine/KobuJavascriptEngine.h"
#include "scripting/processors/ScriptEngineGuard.h"

#include <gtest/gtest.h>

#include <vector>

namespace kobu::test
{

namespace
{
    // The initCode lands at the script's top level, after the interface exists and outside every
    // callback, so it runs once while the script compiles. The callbacks below it stay empty so
    // that nothing else touches the latency.
    juce::String latencyScriptWith (const juce::String& initCode)
    {
        return "Content.makeFrontInterface(900, 600);\n" + initCode + "\n"
               "function onNoteOn()\n{\n}\n"
               "function onNoteOff()\n{\n}\n"
               "function onController()\n{\n}\n"
               "function onTimer()\n{\n}\n"
               "function onControl(component, value)\n{\n}\n";
    }

    // Runs in the already compiled script, so a setLatencySamples() call made here counts as a
    // change after onInit.
    juce::var evaluateLatencyScript (FrontendProcessor& fp, const juce::String& expression)
    {
        auto* interface = JavascriptMidiProcessor::findFrontInterfaceProcessor (&fp);

        if (interface == nullptr)
        {
            // ASSERT_ macros need a void function, so this one records the failure and returns an
            // empty var, which casts to 0.
            ADD_FAILURE() << "no interface script";
            return {};
        }

        // The lock comes first and the run scope second; both last until the result is returned
        // and end in reverse order.
        const LockHelpers::ScopedLock sl (fp.getEngineLocks(), LockHelpers::Type::ScriptLock);
        const ScriptEngineGuard::ScopedScriptRun running (interface->getEngineGuard());
        auto r = juce::Result::ok();
        auto result = interface->getScriptEngine()->evaluate (expression, &r);
        EXPECT_TRUE (r.wasOk()) << expression << ": " << r.getErrorMessage();
        return result;
    }

    /** Counts the host's latency notifications. */
    struct LatencyListener : public juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

        void audioProcessorChanged (juce::AudioProcessor* p, const ChangeDetails& details) override
        {
            // Hosts get this callback for other changes too, such as parameter info. The latency
            // is read from the processor during the call, so a notification sent before the new
            // value was stored would record the old one.
            if (details.latencyChanged)
                latencies.push_back (p->getLatencySamples());
        }

        std::vector<int> latencies;
    };
}

TEST (ScriptLatency, TheLatencySetInOnInitIsReportedOnceThePluginIsMade)
{
    auto fp = makeProcessor (scriptedParameterTest::makeTree (latencyScriptWith ("Engine.setLatencySamples(256);")));
    auto* interface = JavascriptMidiProcessor::findFrontInterfaceProcessor (fp.get());
    ASSERT_NE (interface, nullptr);
    ASSERT_TRUE (interface->isCompiledOK());

    EXPECT_EQ (static_cast<juce::AudioProcessor&> (*fp).getLatencySamples(), 256);
    EXPECT_EQ ((int) evaluateLatencyScript (*fp, "Engine.getLatencySamples()"), 256);

    fp.reset();
    dispatchPendingMessages();
}

TEST (ScriptLatency, AChangeTellsTheHostOnceAndAnEqualValueNotAtAll)
{
    // Each case starts from the 256 of onInit. With 64, 64, 0 the first call tells 64, the second
    // equals the current value and is silent, the third tells 0. With 512, 256 the 256 is told,
    // because the comparison is with the latest value.
    const struct
    {
        std::vector<int> calls;
        std::vector<int> expectedNotifications;
    } cases[] =
    {
        { { 128 },          { 128 } },
        { { 256 },          {} },           // the value onInit set
        { { 64, 64, 0 },    { 64, 0 } },
        { { 512, 256 },     { 512, 256 } },
    };

    for (const auto& c : cases)
    {
        auto fp = makeProcessor (scriptedParameterTest::makeTree (latencyScriptWith ("Engine.setLatencySamples(256);")));
        juce::AudioProcessor& host = *fp;

        LatencyListener listener;
        // Added only after the processor is made, so the latency set in onInit leaves no entry.
        host.addListener (&listener);

        for (auto samples : c.calls)
            evaluateLatencyScript (*fp, "Engine.setLatencySamples(" + juce::String (samples) + ")");

        // No messages are dispatched before this check, so the notifications must arrive during
        // the evaluate calls themselves.
        EXPECT_EQ (listener.latencies, c.expectedNotifications) << "last call " << c.calls.back();
        EXPECT_EQ (host.getLatencySamples(), c.calls.back());
        EXPECT_EQ ((int) evaluateLatencyScript (*fp, "Engine.getLatencySamples()"), c.calls.back());

        // The listener lives on the stack and host refers into fp, so the removal has to come
        // before the reset.
        host.removeListener (&listener);
        fp.reset();
        dispatchPendingMessages();
    }
}

} // namespace kobu::test
