// A host that chooses an effect and then sets a knob, as a project that loads or an automation
// lane does: the effect's callback gives the knob the effect's default, a consequence of the
// host's set that the plug-in reports to the host. The host's latest set of the knob is the last
// word on it (docs/hosts-and-formats.md, "A value the host sets is the value the plug-in keeps"):
// - a report that the host's set crosses (the host sets the knob while the plug-in's call that
//   reports the default runs) loses nothing: the plug-in keeps the host's value and tells the
//   host its value once more, and the crossed report that a VST3 host hands back to the
//   processor before it has that confirmation changes nothing;
// - a default that the effect's callback gives the knob after the host's set of the knob (the
//   callback waited for the script thread) is older than that set: it is not reported, and the
//   knob gets the host's value again;
// - values that wait for the script thread are applied in the order the host set them.
// Each test drives the order of the events itself: a host thread of its own, a host that is
// inside the plug-in's report while it sets, a script thread held between two callbacks.

#include "HostSetOrderTestHelpers.h"

#include "core/presets/UserPresetHandler.h"

#include "support/HostAudioThread.h"
#include "support/RunningAudio.h"
#include "support/TemporaryFolder.h"
#include "support/TestCaseName.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kobu::test
{

class HostSetOrder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fp = makeProcessor (scriptedParameterTest::makeTree (hostSetOrderTest::getScript(), hostSetOrderTest::getInterfaceDescription()));
        interface = JavascriptMidiProcessor::findFrontInterfaceProcessor (fp.get());
        ASSERT_NE (interface, nullptr);
        ASSERT_TRUE (interface->isCompiledOK());

        fp->getGlobalVariableObject()->setMethod ("knobCallback", [this] (const juce::var::NativeFunctionArgs& args)
        {
            {
                const std::lock_guard<std::mutex> sl (lock);
                knobCallbackValues.push_back (args.numArguments > 0 ? (float) (double) args.arguments[0] : -1.0f);
            }

            // Held once when asked: the script thread waits here.
            if (holdNextKnobCallback.exchange (false))
            {
                knobCallbackHeld.store (true);
                EXPECT_TRUE (waitUntil ("the test to release the knob's callback", [this] { return releaseKnobCallback.load(); }));
            }

            return juce::var();
        });

        effect = &scriptedParameterTest::findParameter (*fp, "Effect");
        knob = &scriptedParameterTest::findParameter (*fp, "Knob");
        knob->addListener (&hostSide);
    }

    void TearDown() override
    {
        // A test that failed while it held the script thread lets it go.
        scriptReleased.store (true);
        releaseKnobCallback.store (true);
        knob->removeListener (&hostSide);
        fp.reset();
        dispatchPendingMessages();
    }

    float getKnobComponentValue() const
    {
        return (float) (double) interface->getScriptingContent()->getComponentValue ("Knob");
    }

    std::vector<float> getKnobCallbackValues() const
    {
        const std::lock_guard<std::mutex> sl (lock);
        return knobCallbackValues;
    }

    /** Queues a task for the script thread that runs the function there. */
    void addScriptTask (std::function<void()> f)
    {
        fp->getJavascriptThreadPool().addTask (JavascriptThreadPool::TaskType::HiPriorityCallbackExecution, interface,
                                               [f] (Processor*) { f(); return juce::Result::ok(); });
    }

    /** Holds the script thread in a task until scriptReleased is set. */
    ::testing::AssertionResult holdScriptThread()
    {
        addScriptTask ([this]
        {
            scriptHeld.store (true);
            EXPECT_TRUE (waitUntil ("the test to release the script thread", [this] { return scriptReleased.load(); }));
        });

        return waitUntil ("the script thread to be held", [this] { return scriptHeld.load(); });
    }

    /** Runs the message loop until the script thread has run what was queued before, and then
        the messages that it posted.
    */
    ::testing::AssertionResult runWhatWaits()
    {
        auto done = std::make_shared<std::atomic<bool>> (false);
        addScriptTask ([done] { done->store (true); });

        auto ran = runMessageLoopUntil ("the script thread to run what waits", [done] { return done->load(); });
        dispatchPendingMessages();
        return ran;
    }

    std::unique_ptr<FrontendProcessor> fp;
    JavascriptMidiProcessor* interface = nullptr;
    ScriptedControlAudioParameter* effect = nullptr;
    ScriptedControlAudioParameter* knob = nullptr;
    hostSetOrderTest::HostSide hostSide;

    mutable std::mutex lock;
    std::vector<float> knobCallbackValues;
    std::atomic<bool> holdNextKnobCallback { false }, knobCallbackHeld { false }, releaseKnobCallback { false };
    std::atomic<bool> scriptHeld { false }, scriptReleased { false };
};

// The host's own thread sets the parameters, as a VST3 host's controller calls do before it
// renders: the effect's callback runs on that thread, and the message thread reports the knob's
// new default to the host. The host sets the knob while it is inside that report.
TEST_F (HostSetOrder, AKnobTheHostSetsWhileTheReportOfItsDefaultIsOnItsWayKeepsTheHostsValue)
{
    using namespace hostSetOrderTest;

    std::atomic<bool> reportOnItsWay { false }, hostHasSet { false }, hostDone { false };

    // The host is told the default: it stays inside that call until its own thread has set the
    // knob.
    hostSide.onReport = [&] (float value)
    {
        if (std::abs (value - 0.5f) < 1.0e-6f && ! reportOnItsWay.exchange (true))
        {
            EXPECT_TRUE (waitUntil ("the host to set the knob", [&] { return hostHasSet.load(); }));
        }
    };

    std::thread host ([&]
    {
        effect->setValue (thirdEffect);

        if (waitUntil ("the report of the knob's new default", [&] { return reportOnItsWay.load(); }))
        {
            knob->setValue (1.0f);
            EXPECT_FLOAT_EQ (getKnobComponentValue(), 1.0f) << "the host's value, set while the plug-in reported another";

            // A VST3 host passes the plug-in's reports on to its processor: the crossed one
            // comes back before the host has the confirmation of its own value.
            knob->setValue (0.5f);
            EXPECT_FLOAT_EQ (getKnobComponentValue(), 1.0f) << "the crossed report handed back changes nothing";
        }

        hostHasSet.store (true);

        // The confirmation reaches the host; the host hands it back, and then sets a value of
        // its own, which is the default's value.
        EXPECT_TRUE (waitUntil ("the host to hear its own value again", [this] { return hostSide.hasHeard (1.0f); }));
        knob->setValue (1.0f);
        knob->setValue (0.5f);
        hostDone.store (true);
    });

    const auto finished = runMessageLoopUntil ("the host thread to finish", [&] { return hostDone.load(); });
    host.join();
    ASSERT_TRUE (finished);
    dispatchPendingMessages();

    EXPECT_EQ (hostSide.getValues(), (std::vector<float> { 0.5f, 1.0f })) << "the default, then the host's own value once more";
    EXPECT_EQ (getKnobCallbackValues(), (std::vector<float> { 1.0f, 0.5f })) << "the host's two values of its own, each once";
    EXPECT_FLOAT_EQ (getKnobComponentValue(), 0.5f);
    EXPECT_FLOAT_EQ (knob->getValue(), 0.5f);
}

// A host that renders no block sets everything on its message thread, as a host does while its
// transport is stopped: the report of the knob's default waits for a block that does not come,
// so the host's value crosses it; the host's later value of the default's number is its own
// (reports come back with the blocks) and is applied, once the crossing and ever after.
TEST_F (HostSetOrder, AHostThatRendersNoBlockSetsTheCrossedReportsValueOnItsMessageThread)
{
    using namespace hostSetOrderTest;

    effect->setValue (thirdEffect);
    ASSERT_TRUE (runMessageLoopUntil ("the report of the knob's new default", [this] { return hostSide.hasHeard (0.5f); }));

    knob->setValue (1.0f);
    ASSERT_TRUE (runMessageLoopUntil ("the knob's callback of the host's value", [this]
    {
        return getKnobCallbackValues() == std::vector<float> { 1.0f };
    }));

    knob->setValue (0.5f);
    EXPECT_FLOAT_EQ (getKnobComponentValue(), 0.5f) << "the host's own value, the crossed report's number";
    EXPECT_TRUE (runMessageLoopUntil ("the knob's callback of the host's second value", [this]
    {
        return getKnobCallbackValues() == std::vector<float> { 1.0f, 0.5f };
    }));

    EXPECT_FLOAT_EQ (knob->getValue(), 0.5f);
}

// While the host plays, a control's callback that a value of the host's message thread runs
// waits for the script thread. The host chooses the effect and sets the knob before the
// script thread runs the effect's callback, which then gives the knob its default: that
// default is older than the host's value of the knob.
TEST_F (HostSetOrder, ADefaultThatTheEffectGivesTheKnobAfterTheHostSetItIsNotReportedAndUndone)
{
    using namespace hostSetOrderTest;

    const RunningAudio audio (*fp);
    ASSERT_TRUE (holdScriptThread());

    effect->setValue (thirdEffect);     // its callback waits behind the held task
    knob->setValue (1.0f);              // the knob has the value at once, its callback waits too
    EXPECT_FLOAT_EQ (getKnobComponentValue(), 1.0f);

    // The effect's callback runs (the knob gets the default), then the knob's, which is held.
    holdNextKnobCallback.store (true);
    scriptReleased.store (true);
    ASSERT_TRUE (waitUntil ("the knob's callback to run", [this] { return knobCallbackHeld.load(); }));
    EXPECT_FLOAT_EQ (getKnobComponentValue(), 0.5f) << "the effect's default, after the host's value";

    // The message thread hears of the default now: the knob's parameter reports it, or it
    // gives the knob the host's value again (which waits for the script thread).
    ASSERT_TRUE (runMessageLoopUntil ("the message thread to hear of the default", [this]
    {
        return knob->hasPendingHostValue() || ! hostSide.getValues().empty();
    }));

    EXPECT_TRUE (hostSide.getValues().empty()) << "the default is older than the host's value of the knob";

    releaseKnobCallback.store (true);
    ASSERT_TRUE (runWhatWaits());

    EXPECT_FLOAT_EQ (getKnobComponentValue(), 1.0f) << "the knob has the host's value again";
    EXPECT_FLOAT_EQ (knob->getValue(), 1.0f);
    EXPECT_TRUE (hostSide.getValues().empty()) << "the host is told neither the default nor its own value";
}

// The host chooses one effect and, once the plug-in has reported the knob's default, another:
// a VST3 host hands the report back to the processor with a block, which may come before the
// script thread has run the second effect's callback. The echo is the plug-in's own value, not
// a set of the host's newer than its choice of the second effect: that effect's default, which
// its callback gives the knob afterwards, stands and reaches the host. Taken as the host's set,
// the echo gave the knob the first effect's default back.
TEST_F (HostSetOrder, TheEchoOfAReportDoesNotUndoWhatTheHostsNextChoiceGivesTheKnob)
{
    using namespace hostSetOrderTest;

    const RunningAudio audio (*fp);

    effect->setValue (thirdEffect);
    ASSERT_TRUE (runMessageLoopUntil ("the report of the third effect's default", [this] { return hostSide.hasHeard (0.5f); }));

    ASSERT_TRUE (holdScriptThread());
    effect->setValue (ninthEffect);     // its callback waits behind the held task

    // The host's block hands the report back on the host's own thread.
    std::thread hostBlock ([this] { knob->setValue (0.5f); });
    hostBlock.join();

    scriptReleased.store (true);
    ASSERT_TRUE (runWhatWaits());
    ASSERT_TRUE (runWhatWaits());

    EXPECT_FLOAT_EQ (getKnobComponentValue(), 0.0f) << "the ninth effect's default";
    EXPECT_FLOAT_EQ (knob->getValue(), 0.0f);
    EXPECT_TRUE (runMessageLoopUntil ("the host to hear the ninth effect's default", [this]
    {
        const auto heard = hostSide.getValues();
        return ! heard.empty() && heard.back() == 0.0f;
    }));
    EXPECT_TRUE (getKnobCallbackValues().empty()) << "the echo runs no callback of the knob";
}

// A host that restores a project sets the parameters and then restores the state it saved (the
// validator does it in that order too): the callbacks that its sets left for the script thread
// belong to the values that the state replaces. Run after the restore, the effect's callback
// would give the knob its default, which is older than the host's value of the knob, and the
// knob would get that value back instead of the restored one.
TEST_F (HostSetOrder, CallbacksThatTheHostsSetsLeftWaitingDoNotRunAfterAStateReplacedTheValues)
{
    using namespace hostSetOrderTest;

    const RunningAudio audio (*fp);

    knob->setValue (0.25f);
    ASSERT_TRUE (runMessageLoopUntil ("the knob's callback", [this] { return getKnobCallbackValues() == std::vector<float> { 0.25f }; }));

    juce::MemoryBlock saved;
    fp->getStateInformation (saved);

    ASSERT_TRUE (holdScriptThread());

    effect->setValue (thirdEffect);     // its callback waits behind the held task
    knob->setValue (1.0f);              // and so does the knob's

    // The script thread goes on once the restore has begun (it may wait for the script lock).
    const auto replacedBefore = fp->getStateReplacedAt();
    std::thread release ([&]
    {
        EXPECT_TRUE (waitUntil ("the restore to begin", [&] { return fp->getStateReplacedAt() > replacedBefore; }));
        scriptReleased.store (true);
    });

    fp->setStateInformation (saved.getData(), (int) saved.getSize());
    release.join();

    ASSERT_TRUE (runWhatWaits());

    EXPECT_FLOAT_EQ (getKnobComponentValue(), 0.25f) << "the restored value";
    EXPECT_FLOAT_EQ (knob->getValue(), 0.25f);
    EXPECT_FLOAT_EQ (effect->getValue(), 0.0f) << "the restored effect";

    for (auto v : getKnobCallbackValues())
        EXPECT_NE (v, 1.0f) << "the callback of the host's value from before the restore ran";
}

// A user preset that the musician loads while the audio runs (the interface's buttons and
// Engine.loadUserPreset load a file this way) is the latest word on the values it holds, as a
// restored state is: the control callbacks that the host's earlier sets left waiting for the
// script thread do not run after it. Run after it, the effect's callback gave the knob its
// default and the knob's callback the host's older value, and the preset was undone.
TEST_F (HostSetOrder, CallbacksThatTheHostsSetsLeftWaitingDoNotRunAfterAUserPresetReplacedTheValues)
{
    using namespace hostSetOrderTest;

    const RunningAudio audio (*fp);

    knob->setValue (0.25f);
    ASSERT_TRUE (runMessageLoopUntil ("the knob's callback", [this] { return getKnobCallbackValues() == std::vector<float> { 0.25f }; }));

    const TemporaryFolder folder;
    const auto presetFile = folder.getChildFile ("Quarter.preset");
    ASSERT_TRUE (UserPresetHelpers::saveUserPreset (fp->getMainSynthChain(), presetFile, false).wasOk());

    ASSERT_TRUE (holdScriptThread());

    effect->setValue (thirdEffect);     // its callback waits behind the held task
    knob->setValue (1.0f);              // and so does the knob's

    // The script thread goes on once the preset has begun to replace the values (its load may
    // wait for the script lock).
    const auto replacedBefore = fp->getStateReplacedAt();
    std::thread release ([&]
    {
        EXPECT_TRUE (waitUntil ("the preset to begin replacing the values", [&] { return fp->getStateReplacedAt() > replacedBefore; }));
        scriptReleased.store (true);
    });

    ASSERT_TRUE (fp->getUserPresetHandler().loadUserPresetFromFile (presetFile));
    release.join();

    ASSERT_TRUE (runMessageLoopUntil ("the preset to give the knob its value", [this]
    {
        const auto values = getKnobCallbackValues();
        return values.size() >= 2 && values.back() == 0.25f && getKnobComponentValue() == 0.25f;
    }));

    ASSERT_TRUE (runWhatWaits());

    EXPECT_FLOAT_EQ (getKnobComponentValue(), 0.25f) << "the preset's value";
    EXPECT_FLOAT_EQ (knob->getValue(), 0.25f);
    EXPECT_FLOAT_EQ (effect->getValue(), 0.0f) << "the preset's effect";

    for (auto v : getKnobCallbackValues())
        EXPECT_NE (v, 1.0f) << "the callback of the host's value from before the preset ran";
}

namespace hostSetOrderTest
{
    struct OrderCase
    {
        const char* name;
        bool knobFirst;
        float knobValue;        // what the knob holds once the script thread applied both
        bool hostHearsDefault;
    };

    void PrintTo (const OrderCase& c, std::ostream* os)
    {
        *os << c.name;
    }
} // namespace hostSetOrderTest

class HostSetOrderOnTheAudioThread : public HostSetOrder,
                                     public ::testing::WithParamInterface<hostSetOrderTest::OrderCase>
{
};

// The host sets both in one block on its audio thread, as an LV2 host hands them over; the
// script thread applies them afterwards.
TEST_P (HostSetOrderOnTheAudioThread, ValuesThatWaitForTheScriptThreadAreAppliedInTheHostsOrder)
{
    using namespace hostSetOrderTest;

    constexpr int blockSize = 512;
    fp->prepareToPlay (48000.0, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    HostAudioThread audioThread;

    // The first block makes the thread the engine's audio thread.
    ASSERT_TRUE (audioThread.call ([&] { fp->processBlock (buffer, midi); }));

    ASSERT_TRUE (audioThread.call ([&]
    {
        if (GetParam().knobFirst)
        {
            knob->setValue (1.0f);
            effect->setValue (thirdEffect);
        }
        else
        {
            effect->setValue (thirdEffect);
            knob->setValue (1.0f);
        }

        buffer.clear();
        fp->processBlock (buffer, midi);
    }));

    ASSERT_TRUE (runMessageLoopUntil ("the script thread to apply both", [this]
    {
        return ! effect->hasPendingHostValue() && ! knob->hasPendingHostValue()
            && std::abs ((float) (double) interface->getScriptingContent()->getComponentValue ("Effect") - 3.0f) < 1.0e-6f;
    }));

    EXPECT_FLOAT_EQ (getKnobComponentValue(), GetParam().knobValue);
    EXPECT_FLOAT_EQ (knob->getValue(), GetParam().knobValue);

    // The default reaches the host when it came last.
    if (GetParam().hostHearsDefault)
    {
        EXPECT_TRUE (runMessageLoopUntil ("the host to hear the default", [this] { return hostSide.hasHeard (0.5f); }));
    }
    else
    {
        runMessageLoopFor (200);
        EXPECT_TRUE (hostSide.getValues().empty());
    }
}

INSTANTIATE_TEST_SUITE_P (Orders, HostSetOrderOnTheAudioThread,
                          ::testing::Values (hostSetOrderTest::OrderCase { "effect then knob", false, 1.0f, false },
                                             hostSetOrderTest::OrderCase { "knob then effect", true, 0.5f, true }),
                          [] (const auto& info) { return toTestCaseName (info.param.name); });

} // namespace kobu::test
