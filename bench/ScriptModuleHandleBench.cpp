// The script module handles and the effect slot.
//
// - 10^5 "setAttribute" calls through an "Effect" handle in a script loop of a script MIDI
//   processor, beside the same loop in juce::JavascriptEngine calling a native function that
//   sets a juce::AudioParameterFloat; both run the loop once per iteration (parsing included),
//   the "ratio" counter is our time over JUCE's (below 1: ours is faster).
// - For each of the nine networks, the time of a slot handle's "setEffect" that loads it (from
//   another network), and the longest audio block of the main controller during it and the two
//   blocks after it, with 16 voices playing on an audio thread ("longestBlockUs").

#include "core/effects/EffectProcessorChain.h"
#include "core/midi/MidiProcessorChain.h"
#include "core/synth/ModulatorSynthChain.h"
#include "frontend/controller/JavascriptThreadPool.h"
#include "frontend/controller/MainController.h"
#include "update/threading/LockHelpers.h"
#include "modules/effects/GainEffect.h"
#include "modules/generators/SineSynth.h"
#include "networks/compiled/Factory.h"
#include "networks/hosts/HardcodedNetworkEffects.h"
#include "scripting/engine/KobuJavascriptEngine.h"
#include "scripting/engine/RootObject.h"
#include "scripting/objects/ScriptingSlotFX.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "scripting/processors/SnippetDocument.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace kobu::scriptModuleHandleBench
{

using Clock = std::chrono::steady_clock;

/** The root chain with a sine generator of 16 voices, a gain effect "Gain" and a network slot
    "Slot" in its effects, and the script processor "Script", compiled with the onInit.
*/
struct Tree
{
    explicit Tree (const juce::String& onInit)
    {
        root = std::make_unique<ModulatorSynthChain> (&mc, "Root", 16);
        mc.setMainSynthChain (root.get());

        sine = new SineSynth (&mc, "Sine", 16);
        root->getHandler()->add (sine, nullptr);
        root->getEffectChain()->getHandler()->add (new GainEffect (&mc, "Gain"), nullptr);
        slot = new HardcodedMasterFX (&mc, "Slot");
        root->getEffectChain()->getHandler()->add (slot, nullptr);

        script = new JavascriptMidiProcessor (&mc, "Script");
        script->setOwnerSynth (root.get());
        root->getMidiProcessorChain()->getHandler()->add (script, nullptr);
        mc.prepareToPlay (44100.0, 512);

        script->getSnippet (JavascriptMidiProcessor::onInit)->replaceContentWithoutUndo (onInit);
        script->compileScript ([this] (const JavascriptProcessor::SnippetResult& r) { compiled = r.r.wasOk(); });
    }

    ~Tree()
    {
        mc.getJavascriptThreadPool().cancelAndStop();
        mc.setMainSynthChain (nullptr);
    }

    juce::var get (const juce::String& expression)
    {
        const LockHelpers::ScopedLock sl (mc.getEngineLocks(), LockHelpers::Type::ScriptLock);
        return script->getScriptEngine()->evaluate (expression);
    }

    MainController mc;
    std::unique_ptr<ModulatorSynthChain> root;
    SineSynth* sine = nullptr;
    HardcodedMasterFX* slot = nullptr;
    JavascriptMidiProcessor* script = nullptr;
    bool compiled = false;
};

//==============================================================================
void BM_EffectSetAttributeBesideJuceParameter (benchmark::State& state)
{
    Tree tree ("const var fx = Synth.getEffect('Gain');");

    if (! tree.compiled)
    {
        state.SkipWithError ("the script did not compile");
        return;
    }

    const juce::String loop = "for (var i = 0; i < 100000; i++)\n"
                              "    fx.setAttribute(fx.Width, i % 200);\n";

    juce::AudioParameterFloat parameter ("width", "Width", 0.0f, 200.0f, 100.0f);
    juce::JavascriptEngine juceEngine;
    juceEngine.maximumExecutionTime = juce::RelativeTime::seconds (60);
    auto* fx = new juce::DynamicObject();

    fx->setMethod ("setAttribute", [&parameter] (const juce::var::NativeFunctionArgs& a) -> juce::var
    {
        if (a.numArguments > 1)
            parameter.setValueNotifyingHost (parameter.convertTo0to1 ((float) (double) a.arguments[1]));

        return {};
    });

    fx->setProperty ("Width", 1);
    juceEngine.registerNativeObject ("fx", fx);

    double ours = 0.0, theirs = 0.0;
    int iteration = 0;

    for (auto _ : state)
    {
        auto runOurs = [&]
        {
            const LockHelpers::ScopedLock sl (tree.mc.getEngineLocks(), LockHelpers::Type::ScriptLock);
            const auto start = Clock::now();
            const auto r = tree.script->getScriptEngine()->execute (loop);
            ours += std::chrono::duration<double> (Clock::now() - start).count();
            return r.wasOk();
        };

        auto runTheirs = [&]
        {
            const auto start = Clock::now();
            const auto r = juceEngine.execute (loop);
            theirs += std::chrono::duration<double> (Clock::now() - start).count();
            return r.wasOk();
        };

        const auto ranBoth = ((iteration++ & 1) == 0) ? (runOurs() && runTheirs()) : (runTheirs() && runOurs());

        if (! ranBoth)
        {
            state.SkipWithError ("a loop failed");
            break;
        }
    }

    state.counters["ours_ms"] = benchmark::Counter (ours * 1000.0, benchmark::Counter::kAvgIterations);
    state.counters["juce_ms"] = benchmark::Counter (theirs * 1000.0, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = theirs > 0.0 ? ours / theirs : 0.0;
}

BENCHMARK (BM_EffectSetAttributeBesideJuceParameter)->Unit (benchmark::kMillisecond);

//==============================================================================
void BM_SlotSetEffectWhileVoicesPlay (benchmark::State& state)
{
    Tree tree ("const var slot = Synth.getSlotFX('Slot');");
    auto* handle = dynamic_cast<ScriptingObjects::ScriptingSlotFX*> (tree.get ("slot").getObject());

    if (! tree.compiled || handle == nullptr)
    {
        state.SkipWithError ("the script did not compile");
        return;
    }

    const auto names = project::Factory::getNetworkIds();
    const auto network = names[(int) state.range (0)];
    const auto other = names[((int) state.range (0) + 1) % names.size()];
    state.SetLabel (network.toStdString());

    std::atomic<bool> stop { false }, measuring { false };
    std::atomic<int64_t> longestNs { 0 };
    std::atomic<int> blocksDone { 0 };

    std::thread audio ([&]
    {
        tree.mc.getEngineLocks().addAudioThread (juce::Thread::getCurrentThreadId());
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        int block = 0;

        while (! stop.load())
        {
            buffer.clear();
            midi.clear();

            // 16 voices, held; renewed now and then as the voices are killed for a switch.
            if (block++ % 64 == 0)
                for (int v = 0; v < 16; ++v)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 48 + v, (juce::uint8) 100), v);

            const auto start = Clock::now();
            tree.mc.processAudioBlock (buffer, midi);
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds> (Clock::now() - start).count();

            if (measuring.load() && ns > longestNs.load())
                longestNs.store (ns);

            blocksDone.fetch_add (1);

            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }

        tree.mc.getEngineLocks().removeAudioThread (juce::Thread::getCurrentThreadId());
    });

    double switchSeconds = 0.0;

    for (auto _ : state)
    {
        handle->setEffect (other);

        // The blocks that run during the switch and the two after it, in which the voices that
        // the switch killed come back.
        measuring.store (true);
        const auto start = Clock::now();
        handle->setEffect (network);
        switchSeconds += std::chrono::duration<double> (Clock::now() - start).count();

        const auto target = blocksDone.load() + 2;

        while (blocksDone.load() < target)
            std::this_thread::yield();

        measuring.store (false);
    }

    stop.store (true);
    audio.join();

    state.counters["setEffectUs"] = benchmark::Counter (switchSeconds * 1.0e6, benchmark::Counter::kAvgIterations);
    state.counters["longestBlockUs"] = (double) longestNs.load() / 1000.0;
}

BENCHMARK (BM_SlotSetEffectWhileVoicesPlay)->DenseRange (0, 8)->Unit (benchmark::kMicrosecond)->Iterations (20);

} // namespace kobu::scriptModuleHandleBench
