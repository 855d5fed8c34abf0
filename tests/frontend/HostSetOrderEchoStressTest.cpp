// A host that plays and changes a slot's effect again as soon as the plug-in has reported what
// the previous choice gave a knob, while it hands that report back to the processor with its
// next block (a VST3 host does). The echo races the script thread, which runs the new
// choice's callback: before it or after it, the knob ends with what the latest choice gave it,
// and that is what the host hears last.

#include "HostSetOrderTestHelpers.h"

#include "support/RunningAudio.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace kobu::test
{

TEST (HostSetOrderEchoStress, EveryChoiceOfEffectLeavesItsOwnValueOnTheKnobWhateverTheEchoMeets)
{
    using namespace hostSetOrderTest;

    auto fp = makeProcessor (scriptedParameterTest::makeTree (getScript(), getInterfaceDescription()));
    auto* interface = JavascriptMidiProcessor::findFrontInterfaceProcessor (fp.get());
    ASSERT_NE (interface, nullptr);
    ASSERT_TRUE (interface->isCompiledOK());

    auto& effect = scriptedParameterTest::findParameter (*fp, "Effect");
    auto& knob = scriptedParameterTest::findParameter (*fp, "Knob");
    HostSide host;
    knob.addListener (&host);

    struct Choice
    {
        float effectValue, knobValue;
    };

    // The third effect and the ninth in turn.
    const Choice choices[] = { { thirdEffect, 0.5f }, { ninthEffect, 0.0f } };

    const auto hostHeardLast = [&host] (float value)
    {
        const auto heard = host.getValues();
        return ! heard.empty() && std::abs (heard.back() - value) < 1.0e-6f;
    };

    {
        const RunningAudio audio (*fp);

        effect.setValue (choices[0].effectValue);
        ASSERT_TRUE (runMessageLoopUntil ("the first report", [&] { return hostHeardLast (choices[0].knobValue); }));

        for (int round = 1; round < 200; ++round)
        {
            const auto& previous = choices[(round - 1) % 2];
            const auto& next = choices[round % 2];

            // The host's block hands the report of the previous choice back while the script
            // thread runs the next choice's callback.
            std::atomic<bool> go { false };
            std::thread hostBlock ([&]
            {
                while (! go.load())
                    std::this_thread::yield();

                knob.setValue (previous.knobValue);
            });

            effect.setValue (next.effectValue);
            go.store (true);
            hostBlock.join();

            const auto settled = runMessageLoopUntil ("the knob to take the choice's value and the host to hear it", [&]
            {
                const auto component = (float) (double) interface->getScriptingContent()->getComponentValue ("Knob");
                return ! knob.hasPendingHostValue() && std::abs (component - next.knobValue) < 1.0e-6f && hostHeardLast (next.knobValue);
            }, 5000);

            ASSERT_TRUE (settled) << "round " << round << ": the knob reads "
                                  << (float) (double) interface->getScriptingContent()->getComponentValue ("Knob")
                                  << ", the host heard " << (host.getValues().empty() ? -1.0f : host.getValues().back()) << ", the choice gave " << next.knobValue;
            EXPECT_FLOAT_EQ (knob.getValue(), next.knobValue);
        }
    }

    knob.removeListener (&host);
    fp.reset();
    dispatchPendingMessages();
}

} // namespace kobu::test
