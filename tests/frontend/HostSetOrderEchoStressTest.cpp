// A host that plays and changes a slot's effect again as soon as the plug-in has reported what
// the previous choice gave a knob, while it hands that report back to the processor with its
// next block (a VST3 host does). The echo races the script thread, which runs the new
// choice's callback: before it or after it, the knob ends with what the latest choice gave it,
// and that is what the host hears last.

#include "ScriptedParameterTestHelpers.h"

#include "support/RunningAudio.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace kobu::test
{

namespace
{
    /** "Effect" (1 ... 9) and "Knob" (0 ... 1), both plug-in parameters. */
    juce::String getEchoInterfaceDescription()
    {
        return R"(<UIData>
  <ContentProperties DeviceType="Desktop">
    <Component type="ScriptSlider" id="Effect" x="0" y="0" min="1" max="9" stepSize="1" isPluginParameter="1"/>
    <Component type="ScriptSlider" id="Knob" x="0" y="50" min="0" max="1" stepSize="0" isPluginParameter="1"/>
  </ContentProperties>
</UIData>)";
    }

    /** The third effect gives the knob 0.5, the ninth 0.25, as a network's start value. */
    juce::String getEchoScript()
    {
        return "Content.makeFrontInterface(900, 600);\n"
               "const var Effect = Content.getComponent(\"Effect\");\n"
               "const var Knob = Content.getComponent(\"Knob\");\n"
               "function onNoteOn()\n{\n}\n"
               "function onNoteOff()\n{\n}\n"
               "function onController()\n{\n}\n"
               "function onTimer()\n{\n}\n"
               "function onControl(component, value)\n{\n"
               "    if (component == Effect)\n"
               "        Knob.setValue(value == 3 ? 0.5 : 0.25);\n"
               "}\n";
    }

    /** The last value the host was told, once it was told anything. */
    struct LastReport : public juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float newValue) override
        {
            const std::lock_guard<std::mutex> sl (lock);
            last = newValue;
            ++count;
        }

        void parameterGestureChanged (int, bool) override {}

        bool is (float value) const
        {
            const std::lock_guard<std::mutex> sl (lock);
            return count > 0 && std::abs (last - value) < 1.0e-6f;
        }

        float getLast() const
        {
            const std::lock_guard<std::mutex> sl (lock);
            return last;
        }

        mutable std::mutex lock;
        float last = -1.0f;
        int count = 0;
    };
} // namespace

TEST (HostSetOrderEchoStress, EveryChoiceOfEffectLeavesItsOwnValueOnTheKnobWhateverTheEchoMeets)
{
    auto fp = makeProcessor (scriptedParameterTest::makeTree (getEchoScript(), getEchoInterfaceDescription()));
    auto* interface = JavascriptMidiProcessor::findFrontInterfaceProcessor (fp.get());
    ASSERT_NE (interface, nullptr);
    ASSERT_TRUE (interface->isCompiledOK());

    auto& effect = scriptedParameterTest::findParameter (*fp, "Effect");
    auto& knob = scriptedParameterTest::findParameter (*fp, "Knob");
    LastReport host;
    knob.addListener (&host);

    struct Choice
    {
        float effectValue, knobValue;
    };

    // The third effect and the ninth in turn.
    const Choice choices[] = { { 0.25f, 0.5f }, { 1.0f, 0.25f } };

    {
        const RunningAudio audio (*fp);

        effect.setValue (choices[0].effectValue);
        ASSERT_TRUE (runMessageLoopUntil ("the first report", [&] { return host.is (choices[0].knobValue); }));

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
                return ! knob.hasPendingHostValue() && std::abs (component - next.knobValue) < 1.0e-6f && host.is (next.knobValue);
            }, 5000);

            ASSERT_TRUE (settled) << "round " << round << ": the knob reads "
                                  << (float) (double) interface->getScriptingContent()->getComponentValue ("Knob")
                                  << ", the host heard " << host.getLast() << ", the choice gave " << next.knobValue;
            EXPECT_FLOAT_EQ (knob.getValue(), next.knobValue);
        }
    }

    knob.removeListener (&host);
    fp.reset();
    dispatchPendingMessages();
}

} // namespace kobu::test
