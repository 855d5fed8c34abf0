// A script processor's note callback on the audio path.
//
// BM_ScriptNoteOnBesideJuceCallFunction: 10^5 note-ons through the processKobuEvent() of a
// script MIDI processor whose "onNoteOn" counts them, each timed on its own, beside 10^5 calls of
// a trivial function through juce::JavascriptEngine::callFunction. The counters give the mean
// and the maximum of each (microseconds), the ratio of the means (ours / JUCE's) and the
// allocations of our callbacks after one warm-up event, which must stay 0.

#include "core/midi/MidiProcessorChain.h"
#include "core/synth/ModulatorSynthChain.h"
#include "frontend/controller/MainController.h"
#include "modules/generators/SineSynth.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "scripting/processors/SnippetDocument.h"

#include "support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace kobu::scriptProcessorBench
{

// Calls of each kind within one benchmark iteration; the means are divided by it.
constexpr int numEvents = 100000;

void BM_ScriptNoteOnBesideJuceCallFunction (benchmark::State& state)
{
    // Declared before root, so the chain is destroyed first on each way out of the function.
    MainController mc;
    auto root = std::make_unique<ModulatorSynthChain> (&mc, "Root", 8);
    mc.setMainSynthChain (root.get());

    auto* script = new JavascriptMidiProcessor (&mc, "Script");
    script->setOwnerSynth (root.get());
    root->getMidiProcessorChain()->getHandler()->add (script, nullptr);

    auto* onInit = script->getSnippet (JavascriptMidiProcessor::onInit);
    auto* onNoteOn = script->getSnippet (JavascriptMidiProcessor::onNoteOn);

    // Each early return detaches the root from the controller first, because the local root is
    // destroyed on return.
    if (onInit == nullptr || onNoteOn == nullptr)
    {
        state.SkipWithError ("the script processor has no note callback");
        mc.setMainSynthChain (nullptr);
        return;
    }

    // Declares the n that onNoteOn counts up. Both texts have to be in place before the compile.
    onInit->replaceContentWithoutUndo ("var n = 0;");
    onNoteOn->replaceContentWithoutUndo ("function onNoteOn()\n{\n\tn++;\n}\n");

    // The callback writes to this local by reference and the flag is tested straight after the
    // call, so the result is needed by then.
    bool compiled = false;
    script->compileScript ([&compiled] (const JavascriptProcessor::SnippetResult& r) { compiled = r.r.wasOk(); });

    if (! compiled)
    {
        state.SkipWithError ("the script did not compile");
        mc.setMainSynthChain (nullptr);
        return;
    }

    juce::JavascriptEngine juceEngine;
    juceEngine.execute ("var n = 0; function onNoteOn() { n++; }");
    // Made once, so turning the name into an identifier is not part of the JUCE times.
    const juce::Identifier noteOnId ("onNoteOn");

    KobuEvent e (KobuEvent::Type::NoteOn, 1, 60, 100);
    script->processKobuEvent (e);  // warm-up

    using Clock = std::chrono::steady_clock;
    double oursTotal = 0.0, oursMax = 0.0, theirsTotal = 0.0, theirsMax = 0.0;
    int64_t allocations = 0;
    juce::Result result = juce::Result::ok();

    for (auto _ : state)
    {
        // The two sides take turns call by call, so a change in the machine's load during the run
        // falls on both.
        for (int i = 0; i < numEvents; ++i)
        {
            {
                // Opened before the clock starts and read after the time is taken, so setting up
                // and reading the counter stay out of the measured time.
                kobu::test::ScopedAllocationCounter counter;
                const auto start = Clock::now();
                script->processKobuEvent (e);
                const auto us = std::chrono::duration<double, std::micro> (Clock::now() - start).count();
                allocations += counter.getCount();
                oursTotal += us;
                oursMax = juce::jmax (oursMax, us);
            }

            {
                const auto start = Clock::now();
                juceEngine.callFunction (noteOnId, juce::var::NativeFunctionArgs ({}, nullptr, 0), &result);
                const auto us = std::chrono::duration<double, std::micro> (Clock::now() - start).count();
                theirsTotal += us;
                theirsMax = juce::jmax (theirsMax, us);
            }
        }
    }

    // Converted to double before multiplying. One iteration gives 100,000 runs, so a total of
    // 50,000 microseconds is a mean of 0.5.
    const auto runs = (double) state.iterations() * numEvents;
    state.counters["ours_mean_us"] = oursTotal / runs;
    state.counters["ours_max_us"] = oursMax;
    state.counters["juce_mean_us"] = theirsTotal / runs;
    state.counters["juce_max_us"] = theirsMax;
    state.counters["ratio"] = theirsTotal > 0.0 ? oursTotal / theirsTotal : 0.0;
    state.counters["allocations_per_callback"] = (double) allocations / runs;

    // The controller gives up the chain before it is deleted, while the controller itself still
    // exists.
    mc.setMainSynthChain (nullptr);
    root.reset();
}

} // namespace kobu::scriptProcessorBench

// One iteration is enough, as it already holds 100,000 timed calls of each kind.
BENCHMARK (kobu::scriptProcessorBench::BM_ScriptNoteOnBesideJuceCallFunction)->Iterations (1)->Unit (benchmark::kMillisecond);
