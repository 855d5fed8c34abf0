// What a script hands on from the audio thread, under the real-time checks: an asynchronous
// broadcaster send (merged into one queued delivery, which wakes the script thread), a
// script's own "sendMessage" from an inline function, a global cable's synchronous callback,
// called where the cable's value is set, a slider pack's new count set from an inline
// function, which the message thread applies, and an MPE modulator's intensity, set by a
// learned controller in the audio callback or by an inline function, while a script's
// broadcaster watches it. Once the thread has run each path, it makes no heap call (and, in
// the build with RealtimeSanitizer, neither allocates, locks nor waits); the deliveries then
// reach the script.

#include "ScriptApiTestHelpers.h"

#include "update/RealtimeContext.h"
#include "frontend/controller/BlockRasterAdapter.h"
#include "modules/modulators/LfoModulator.h"
#include "modules/modulators/MPEModulator.h"
#include "nodegraph/routing/GlobalRoutingManager.h"
#include "scripting/api/GlobalCableReference.h"
#include "scripting/api/ScriptBroadcaster.h"
#include "scripting/api/WeakCallbackHolder.h"
#include "support/AllocationCounter.h"
#include "support/HostAudioThread.h"

#include <algorithm>
#include <functional>

namespace kobu::test
{

/** The script processor's script, with an audio thread of its own that the engine knows. */
class ScriptAudioThreadSendsRealtime : public ScriptApiObjectTest
{
protected:
    void SetUp() override
    {
        ScriptApiObjectTest::SetUp();
        ASSERT_TRUE (audioThread.call ([this] { mc.getEngineLocks().addAudioThread (juce::Thread::getCurrentThreadId()); }));
    }

    void TearDown() override
    {
        audioThread.call ([this] { mc.getEngineLocks().removeAudioThread (juce::Thread::getCurrentThreadId()); });
        ScriptApiObjectTest::TearDown();
    }

    void compileScript (const juce::String& code)
    {
        setCallback (Callback::onInit, code);
        const auto r = compile();
        ASSERT_TRUE (r.r.wasOk()) << r.r.getErrorMessage();
    }

    /** Runs the function on the audio thread twice, the second time as a real-time context;
        the heap calls of the second run.
    */
    int runWarmedUp (const std::function<void()>& f)
    {
        int numHeapCalls = -1;

        EXPECT_TRUE (audioThread.call ([&]
        {
            f(); // the thread's first run may allocate

            ScopedAllocationCounter heapCalls;

            {
                ScopedRealtimeContext realtime;
                f();
            }

            numHeapCalls = heapCalls.getCount();
        }));

        return numHeapCalls;
    }

    HostAudioThread audioThread;
};

namespace
{
    constexpr const char* broadcasterScript = "const var bc = Engine.createBroadcaster({\"id\": \"levels\", \"args\": [\"a\", \"b\"]});\n"
                                              "var received = [];\n"
                                              "bc.addListener(0, \"rec\", function(a, b) { received.push(a * 100 + b); });\n"
                                              "reg first = [1, 2];\n"
                                              "reg second = [3, 4];\n"
                                              "inline function send(useSecond) { bc.sendMessage(useSecond ? second : first, false); }\n";
}

TEST_F (ScriptAudioThreadSendsRealtime, AnAsynchronousBroadcasterSendQueuesItsDeliveryWithoutTouchingTheHeap)
{
    compileScript (broadcasterScript);

    auto* broadcaster = dynamic_cast<ScriptingObjects::ScriptBroadcaster*> (eval ("bc").getObject());
    ASSERT_NE (broadcaster, nullptr);

    // The messages are made before, as a script hands its arrays over.
    const juce::var messages[] = { eval ("first"), eval ("second") };
    int sent = 0;

    const auto numHeapCalls = runWarmedUp ([&] { broadcaster->sendMessageInternal (messages[sent++ % 2], false); });

    if (ScopedAllocationCounter::canCount())
    {
        EXPECT_EQ (numHeapCalls, 0);
    }

    EXPECT_TRUE (runMessageLoopUntil ("the newest values to reach the script", [this]
    {
        return (int) eval ("received.length > 0 ? received[received.length - 1] : 0") == 304;
    }));
}

TEST_F (ScriptAudioThreadSendsRealtime, AScriptsOwnSendFromAnInlineFunctionTouchesNoHeap)
{
    compileScript (broadcasterScript);

    WeakCallbackHolder send (script, nullptr, eval ("send"), 1);
    ASSERT_TRUE (send.isValid());
    bool useSecond = false;
    auto result = juce::Result::ok();

    const auto numHeapCalls = runWarmedUp ([&]
    {
        const juce::var arg (useSecond);
        useSecond = ! useSecond;

        if (result.wasOk())
            result = send.callSync (&arg, 1, nullptr);
    });

    EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();

    if (ScopedAllocationCounter::canCount())
    {
        EXPECT_EQ (numHeapCalls, 0);
    }

    EXPECT_TRUE (runMessageLoopUntil ("the newest values to reach the script", [this]
    {
        return (int) eval ("received.length > 0 ? received[received.length - 1] : 0") == 304;
    }));
}

TEST_F (ScriptAudioThreadSendsRealtime, AGlobalCablesSynchronousCallbackRunsWhereTheValueIsSetWithoutTouchingTheHeap)
{
    compileScript ("const var cable = Engine.getGlobalRoutingManager().getCable(\"gain\");\n"
                   "reg sum = 0.0;\n"
                   "reg calls = 0;\n"
                   "inline function onValue(v) { sum = sum + v; calls = calls + 1; }\n"
                   "cable.registerCallback(onValue, SyncNotification);\n");

    auto* reference = dynamic_cast<ScriptingObjects::GlobalCableReference*> (eval ("cable").getObject());
    ASSERT_NE (reference, nullptr);
    auto* cable = reference->getCable();
    ASSERT_NE (cable, nullptr);

    // Registering gave the callback the current value already.
    const auto callsBefore = (int) eval ("calls");
    const auto sumBefore = (double) eval ("sum");
    bool high = false;

    const auto numHeapCalls = runWarmedUp ([&]
    {
        cable->sendValue (nullptr, high ? 0.75 : 0.25);
        high = ! high;
    });

    if (ScopedAllocationCounter::canCount())
    {
        EXPECT_EQ (numHeapCalls, 0);
    }

    // Called at once, on the audio thread, for each value.
    EXPECT_EQ ((int) eval ("calls") - callsBefore, 2);
    EXPECT_NEAR ((double) eval ("sum") - sumBefore, 1.0, 1.0e-9);
}

TEST_F (ScriptAudioThreadSendsRealtime, ASliderCountSetFromAnInlineFunctionIsAppliedOnTheMessageThread)
{
    auto* lfo = new LfoModulator (&mc, "LFO", Modulation::Gain);
    sine->getGainChain()->getHandler()->add (lfo, nullptr);
    auto* pack = lfo->getSliderPack (0);
    ASSERT_NE (pack, nullptr);
    const int before = pack->getNumSliders();

    compileScript ("const var steps = Engine.getComplexDataReference(\"SliderPack\", \"LFO\", 0);\n"
                   "inline function setSteps(n) { steps.setNumSliders(n); }\n");

    WeakCallbackHolder setSteps (script, nullptr, eval ("setSteps"), 1);
    ASSERT_TRUE (setSteps.isValid());
    const juce::var counts[] = { 8, 4 };
    int call = 0;
    auto result = juce::Result::ok();

    const auto numHeapCalls = runWarmedUp ([&]
    {
        if (result.wasOk())
            result = setSteps.callSync (&counts[call++ % 2], 1, nullptr);
    });

    EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();

    if (ScopedAllocationCounter::canCount())
    {
        EXPECT_EQ (numHeapCalls, 0);
    }

    // The editors and holders of the pack are told on the message thread: the count there is
    // the one asked for last.
    EXPECT_EQ (pack->getNumSliders(), before);
    EXPECT_TRUE (runMessageLoopUntil ("the last count to be applied", [pack] { return pack->getNumSliders() == 4; }));
}

TEST_F (ScriptAudioThreadSendsRealtime, AnMpeIntensitySetOnTheAudioThreadReachesAWatchingBroadcasterFromTheMessageThread)
{
    auto* mpe = new MPEModulator (&mc, "MPE", 8, Modulation::Gain);
    sine->getGainChain()->getHandler()->add (mpe, nullptr);

    constexpr int blockSize = 256;
    mc.prepareToPlay (48000.0, blockSize);

    compileScript ("var got = [];\n"
                   "const var bc = Engine.createBroadcaster({\"id\": \"depth\", \"args\": [\"id\", \"parameter\", \"value\"]});\n"
                   "bc.addListener(0, \"rec\", function(id, parameter, value) { got.push(parameter + \"=\" + value); });\n"
                   "bc.attachToModuleParameter(\"MPE\", [\"Intensity\", \"SmoothedIntensity\"], \"depth\");\n"
                   "const var depth = Synth.getModulator(\"MPE\");\n"
                   "inline function setDepth(v) { depth.setIntensity(v); }\n");

    // The watcher's own first message (delivered at once here, without audio), then the
    // source's initial ones.
    ASSERT_EQ (eval ("got.join(',')").toString(), "Intensity=1.0,Intensity=1.0,SmoothedIntensity=1.0");

    auto& midiAutomation = mc.getMidiControllerAutomationHandler();
    midiAutomation.setPendingLearnTarget (mpe, MPEModulator::SmoothedIntensity, { 0.0, 1.0, 0.25 });
    ASSERT_TRUE (midiAutomation.completeMidiLearn ({ -1, 5 }));

    WeakCallbackHolder setDepth (script, nullptr, eval ("setDepth"), 1);
    ASSERT_TRUE (setDepth.isValid());

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize ((size_t) BlockRasterAdapter::midiRoomBytes);

    auto renderController = [&] (int value)
    {
        midi.clear();
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 5, value), 0);
        buffer.clear();
        mc.processAudioBlock (buffer, midi);
    };

    struct Case
    {
        const char* what;
        std::function<void (bool watched)> setOnTheAudioThread;
        const char* warmUpMessages; // what the warm-up's value sends, all among the script's messages
        float expected;
        const char* expectedMessages; // what the watched value sends
    };

    auto result = juce::Result::ok();

    const Case cases[] = {
        { "a learned controller on SmoothedIntensity", [&] (bool watched) { renderController (watched ? 64 : 32); },
          "Intensity=0.25 SmoothedIntensity=0.25", 0.5f, "Intensity=0.5 SmoothedIntensity=0.5" },
        { "setIntensity from an inline function", [&] (bool watched)
          {
              const juce::var v (watched ? 0.125 : 0.75);

              if (result.wasOk())
                  result = setDepth.callSync (&v, 1, nullptr);
          },
          "Intensity=0.75", 0.125f, "Intensity=0.125" },
    };

    auto scriptReceived = [this] (const char* what, const char* messages)
    {
        const auto expected = juce::StringArray::fromTokens (messages, " ", "");

        return runMessageLoopUntil (what, [&]
        {
            const auto got = juce::StringArray::fromTokens (eval ("got.join(' ')").toString(), " ", "");
            return std::all_of (expected.begin(), expected.end(), [&got] (const juce::String& m) { return got.contains (m); });
        });
    };

    for (const auto& c : cases)
    {
        // The warm-up runs the path once, and its delivery ends before the watched run, which
        // then finds nothing pending.
        ASSERT_TRUE (audioThread.call ([&] { c.setOnTheAudioThread (false); })) << c.what;
        ASSERT_TRUE (scriptReceived (c.what, c.warmUpMessages)) << eval ("got.join(',')").toString();

        int numHeapCalls = -1;

        ASSERT_TRUE (audioThread.call ([&]
        {
            ScopedAllocationCounter heapCalls;

            {
                ScopedRealtimeContext realtime;
                c.setOnTheAudioThread (true);
            }

            numHeapCalls = heapCalls.getCount();
        })) << c.what;

        EXPECT_TRUE (result.wasOk()) << c.what << ": " << result.getErrorMessage();

        if (ScopedAllocationCounter::canCount())
        {
            EXPECT_EQ (numHeapCalls, 0) << c.what;
        }

        EXPECT_EQ (mpe->getIntensity(), c.expected) << c.what;
        EXPECT_TRUE (scriptReceived (c.what, c.expectedMessages)) << eval ("got.join(',')").toString();
    }

    midiAutomation.clear();
}

} // namespace kobu::test
