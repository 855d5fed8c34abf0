#pragma once

// A module tree for the script handles: the root chain with the sine generator and the script
// processor "Script" (ScriptProcessorTestHelpers.h), a gain effect "Gain", two compiled-network
// slots "Slot 1" and "Slot 2" and a script effect "Holder" in the root's master effects, and an
// LFO "LFO" in the sine generator's gain chain. The script's onInit is set and compiled by each
// test, and its values read with eval().

#include "../processors/ScriptProcessorTestHelpers.h"

#include "core/effects/EffectProcessorChain.h"
#include "core/modulation/ModulatorChain.h"
#include "modules/effects/GainEffect.h"
#include "modules/modulators/LfoModulator.h"
#include "networks/hosts/HardcodedNetworkEffects.h"
#include "scripting/engine/RootObject.h"
#include "scripting/processors/ScriptEffects.h"

#include <optional>
#include <thread>

namespace kobu::test
{

class ModuleHandleTest : public ScriptProcessorTest
{
protected:
    void SetUp() override
    {
        ScriptProcessorTest::SetUp();

        gain = addEffect (new GainEffect (&mc, "Gain"));
        slot1 = addEffect (new HardcodedMasterFX (&mc, "Slot 1"));
        slot2 = addEffect (new HardcodedMasterFX (&mc, "Slot 2"));
        holder = addEffect (new JavascriptMasterEffect (&mc, "Holder"));

        lfo = new LfoModulator (&mc, "LFO", Modulation::Gain);
        sine->getGainChain()->getHandler()->add (lfo, nullptr);

        mc.prepareToPlay (44100.0, 512);
        takeConsole();
    }

    template <typename EffectType>
    EffectType* addEffect (EffectType* fx)
    {
        root->getEffectChain()->getHandler()->add (fx, nullptr);
        return fx;
    }

    /** Compiles the script with this onInit; the test fails when it does not compile. */
    void compileOnInit (const juce::String& code)
    {
        setCallback (Callback::onInit, code);
        const auto r = compile();
        ASSERT_TRUE (r.r.wasOk()) << r.r.getErrorMessage();
    }

    /** The value of an expression in the compiled script, or the error text. */
    juce::var eval (const juce::String& expression, juce::String* error = nullptr)
    {
        const LockHelpers::ScopedLock sl (mc.getEngineLocks(), LockHelpers::Type::ScriptLock);
        const ScriptEngineGuard::ScopedScriptRun running (script->getEngineGuard());
        juce::Result r = juce::Result::ok();
        auto v = script->getScriptEngine()->evaluate (expression, &r);

        if (error != nullptr)
            *error = r.getErrorMessage();
        else
            EXPECT_TRUE (r.wasOk()) << expression << ": " << r.getErrorMessage();

        return v;
    }

    /** The time limit of runWhileTheVoicesAreNeverKilled (ms): shorter than a wait for the voices. */
    static constexpr juce::int64 timeLimitOfTimedRuns = 700;

    /** What a run on the script thread gave, and how long it took (ms). */
    struct TimedRun
    {
        std::optional<juce::Result> result;
        juce::int64 took = 0;
    };

    /** Runs the code on the script thread, whose time limit is 700 ms, while a host calls back
        but never gets round to killing the voices: work that waits for them waits as long as
        it may (a second), longer than the script may run. The rest of the run has the other
        700 ms, room enough on a loaded machine.
    */
    TimedRun runWhileTheVoicesAreNeverKilled (const juce::String& code)
    {
        auto& ksh = mc.getKillStateHandler();
        ksh.handleKillState();
        std::atomic<bool> stop { false };

        std::thread host ([&]
        {
            const auto id = juce::Thread::getCurrentThreadId();
            mc.getEngineLocks().addAudioThread (id);

            while (! stop.load())
            {
                ksh.noteAudioCallback();
                juce::Thread::sleep (2);
            }

            mc.getEngineLocks().removeAudioThread (id);
        });

        TimedRun run;

        const bool audioRuns = waitUntil ("the audio to run", [&ksh] { return ksh.isAudioRunning(); });
        EXPECT_TRUE (audioRuns);

        if (audioRuns)
        {
            script->getScriptEngine()->setMaximumExecutionTime (juce::RelativeTime::milliseconds (timeLimitOfTimedRuns));

            mc.getJavascriptThreadPool().addTask (JavascriptThreadPool::TaskType::HiPriorityCallbackExecution, script, [&] (Processor*)
            {
                const auto before = KobuJavascriptEngine::RootObject::getTimeLimitClock();
                run.result = script->getScriptEngine()->execute (code);
                run.took = KobuJavascriptEngine::RootObject::getTimeLimitClock() - before;
                return juce::Result::ok();
            });

            EXPECT_TRUE (runMessageLoopUntil ("the code on the script thread", [&run] { return run.result.has_value(); }));
        }

        stop.store (true);
        host.join();
        return run;
    }

    /** Renders blocks of 512 samples as a host does; with a note, the first block starts
        middle C.
    */
    void renderBlocks (int numBlocks, bool startWithNote)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;

        if (startWithNote)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);

        for (int i = 0; i < numBlocks; ++i)
        {
            mc.getBlockRasterAdapter().processHostBlock (buffer, midi);
            midi.clear();
        }
    }

    /** Removes a module from its chain and deletes it, as a rebuilt tree does. */
    template <typename ChainType>
    void removeAndDelete (ChainType* chain, Processor* p)
    {
        chain->getHandler()->remove (p, true);
    }

    GainEffect* gain = nullptr;
    HardcodedMasterFX* slot1 = nullptr;
    HardcodedMasterFX* slot2 = nullptr;
    JavascriptMasterEffect* holder = nullptr;
    LfoModulator* lfo = nullptr;
};

} // namespace kobu::test
