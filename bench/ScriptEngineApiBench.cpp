// The script API's call path: a script loop of 10^5 calls of Engine.getSamplesForMilliSeconds
// in a script MIDI processor of a prepared module tree (44.1 kHz), beside the same loop in
// juce::JavascriptEngine calling a native function of an "Engine" object that computes the
// same value. Both run the loop once per iteration (parsing included) and must leave the same
// sum; the "ratio" counter is our time over JUCE's (below 1: ours is faster).

#include "core/midi/MidiProcessorChain.h"
#include "core/synth/ModulatorSynthChain.h"
#include "frontend/controller/JavascriptThreadPool.h"
#include "frontend/controller/MainController.h"
#include "update/threading/LockHelpers.h"
#include "scripting/engine/KobuJavascriptEngine.h"
#include "scripting/engine/RootObject.h"
#include "scripting/processors/JavascriptMidiProcessor.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace kobu::scriptEngineApiBench
{

constexpr const char* loop = "var s = 0.0;\n"
                             "for (var i = 0; i < 100000; i++)\n"
                             "    s += Engine.getSamplesForMilliSeconds(i);\n";

void BM_EngineApiCallsBesideJuceNativeFunction (benchmark::State& state)
{
    MainController mc;
    auto root = std::make_unique<ModulatorSynthChain> (&mc, "Root", 8);
    mc.setMainSynthChain (root.get());

    auto* script = new JavascriptMidiProcessor (&mc, "Script");
    script->setOwnerSynth (root.get());
    root->getMidiProcessorChain()->getHandler()->add (script, nullptr);
    mc.prepareToPlay (44100.0, 512);

    bool compiled = false;
    script->compileScript ([&compiled] (const JavascriptProcessor::SnippetResult& r) { compiled = r.r.wasOk(); });

    if (! compiled || script->getScriptEngine() == nullptr)
    {
        state.SkipWithError ("the script did not compile");
        mc.setMainSynthChain (nullptr);
        return;
    }

    // JUCE's side: the same conversion as a native method of an object named "Engine".
    juce::JavascriptEngine juceEngine;
    juceEngine.maximumExecutionTime = juce::RelativeTime::seconds (60);
    auto* juceApi = new juce::DynamicObject();
    const auto sampleRate = root->getSampleRate();

    juceApi->setMethod ("getSamplesForMilliSeconds", [sampleRate] (const juce::var::NativeFunctionArgs& a) -> juce::var
    {
        return a.numArguments > 0 ? (double) a.arguments[0] / 1000.0 * sampleRate : 0.0;
    });

    juceEngine.registerNativeObject ("Engine", juceApi);

    using Clock = std::chrono::steady_clock;
    double ours = 0.0, theirs = 0.0;
    int iteration = 0;

    for (auto _ : state)
    {
        juce::var ourSum, theirSum;

        auto runOurs = [&]
        {
            const LockHelpers::ScopedLock sl (mc.getEngineLocks(), LockHelpers::Type::ScriptLock);
            const auto start = Clock::now();
            const auto r = script->getScriptEngine()->execute (loop);
            ours += std::chrono::duration<double> (Clock::now() - start).count();
            ourSum = script->getScriptEngine()->getRootObject()->getProperty ("s");
            return r.wasOk();
        };

        auto runTheirs = [&]
        {
            const auto start = Clock::now();
            const auto r = juceEngine.execute (loop);
            theirs += std::chrono::duration<double> (Clock::now() - start).count();
            theirSum = juceEngine.getRootObjectProperties()["s"];
            return r.wasOk();
        };

        // In turns, so that neither always runs on what the other left behind.
        const auto ranBoth = ((iteration++ & 1) == 0) ? (runOurs() && runTheirs()) : (runTheirs() && runOurs());

        if (! ranBoth)
        {
            state.SkipWithError ("a loop failed");
            break;
        }

        if ((double) ourSum != (double) theirSum || (double) ourSum <= 0.0)
        {
            state.SkipWithError (("the sums differ: " + ourSum.toString() + " here, " + theirSum.toString() + " in JUCE's engine").toRawUTF8());
            break;
        }
    }

    state.counters["ours_ms"] = benchmark::Counter (ours * 1000.0, benchmark::Counter::kAvgIterations);
    state.counters["juce_ms"] = benchmark::Counter (theirs * 1000.0, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = theirs > 0.0 ? ours / theirs : 0.0;

    mc.getJavascriptThreadPool().cancelAndStop();
    mc.setMainSynthChain (nullptr);
}

BENCHMARK (BM_EngineApiCallsBesideJuceNativeFunction)->Unit (benchmark::kMillisecond);

} // namespace kobu::scriptEngineApiBench
