// Host values that wait for the script thread while another control's callback changes their
// controls, as a host that restores a project sets a slot's network chooser and then its
// knobs: the chooser's callback shows the new network's defaults on the knobs, and the
// message thread may tell the host of that before the script thread gives the knobs the
// host's values. A VST3 host hands what the plug-in tells it back in its next process call,
// so a default told then would replace the host's own value.

#include "ScriptedParameterTestHelpers.h"

#include "support/HostAudioThread.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace kobu::test
{

namespace
{
    /** "Freq" plays the chooser: its callback sets "Amount" to 0, as a new network's
        defaults set a slot's knobs, and then waits in Globals.holdChooser().
    */
    juce::String getChooserScript()
    {
        return "Content.makeFrontInterface(900, 600);\n"
               "const var Freq = Content.getComponent(\"Freq\");\n"
               "const var Amount = Content.getComponent(\"Amount\");\n"
               "function onNoteOn()\n{\n}\n"
               "function onNoteOff()\n{\n}\n"
               "function onController()\n{\n}\n"
               "function onTimer()\n{\n}\n"
               "function onControl(component, value)\n{\n"
               "    if (component == Freq)\n    {\n"
               "        Amount.setValue(0);\n"
               "        Globals.holdChooser();\n"
               "    }\n}\n";
    }

    /** The values that the plug-in tells the host, on whichever thread it tells them. */
    struct ToldValues : public juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float newValue) override
        {
            const std::lock_guard<std::mutex> sl (lock);
            values.push_back (newValue);
        }

        void parameterGestureChanged (int, bool) override {}

        std::vector<float> get() const
        {
            const std::lock_guard<std::mutex> sl (lock);
            return values;
        }

        mutable std::mutex lock;
        std::vector<float> values;
    };
} // namespace

TEST (ScriptedParameterHostValues, AWaitingHostValueIsNotToldBackAsTheValueAnotherCallbackGaveIt)
{
    constexpr int blockSize = 512;

    auto fp = makeProcessor (scriptedParameterTest::makeTree (getChooserScript()));
    auto* interface = JavascriptMidiProcessor::findFrontInterfaceProcessor (fp.get());
    ASSERT_NE (interface, nullptr);
    ASSERT_TRUE (interface->isCompiledOK());

    auto& chooser = scriptedParameterTest::findParameter (*fp, "Freq");
    auto& knob = scriptedParameterTest::findParameter (*fp, "Amount");
    ASSERT_LT (fp->getParameters().indexOf (&chooser), fp->getParameters().indexOf (&knob)) << "the chooser comes first";

    ToldValues told;
    knob.addListener (&told);

    juce::WaitableEvent chooserRuns, messageThreadDone;

    fp->getGlobalVariableObject()->setMethod ("holdChooser", [&] (const juce::var::NativeFunctionArgs&)
    {
        chooserRuns.signal();
        messageThreadDone.wait (30000);
        return juce::var();
    });

    fp->prepareToPlay (48000.0, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    HostAudioThread audioThread;

    const auto render = [&] (const std::function<void()>& parameterChanges)
    {
        return audioThread.call ([&]
        {
            parameterChanges();
            buffer.clear();
            fp->processBlock (buffer, midi);
        });
    };

    // The first block makes the thread the engine's audio thread.
    ASSERT_TRUE (render ([] {}));

    // The host sets the chooser and then the knob to its top; both wait for the script thread.
    ASSERT_TRUE (render ([&]
    {
        chooser.setValue (0.8f);
        knob.setValue (1.0f);
    }));

    ASSERT_TRUE (chooserRuns.wait (30000)) << "the chooser's callback did not run";

    // While the script thread is in the chooser's callback, the message thread delivers the
    // knob's change message, and the host's next process call carries what it was told.
    interface->getScriptingContent()->getComponent ("Amount")->sendSynchronousChangeMessage();

    ASSERT_TRUE (render ([&]
    {
        for (auto v : told.get())
            knob.setValue (v);
    }));

    messageThreadDone.signal();

    EXPECT_TRUE (runMessageLoopUntil ("the host values to reach the controls", [&]
    {
        return ! chooser.hasPendingHostValue() && ! knob.hasPendingHostValue();
    }));

    dispatchPendingMessages();

    for (auto v : told.get())
        EXPECT_FLOAT_EQ (v, 1.0f) << "the host was told a value other than its own";

    EXPECT_FLOAT_EQ ((float) (double) interface->getScriptingContent()->getComponentValue ("Amount"), 10.0f);
    EXPECT_FLOAT_EQ (knob.getValue(), 1.0f);

    knob.removeListener (&told);
    fp->releaseResources();
}

} // namespace kobu::test
