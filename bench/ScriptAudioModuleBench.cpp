// The script audio modules' callbacks on the audio path.
//
// BM_ScriptFXHalvingBesideVectorMultiply: a script FX whose "processBlock" halves both channels,
// per 512-sample stereo block at 48 kHz (renderWholeBuffer(), as the effect chain calls it),
// beside juce::FloatVectorOperations::multiply on the same two channels.
//
// BM_ScriptVoiceStartBesideJuceCallFunction: "onVoiceStart" of a script voice-start modulator,
// per voice start, beside juce::JavascriptEngine::callFunction of the same function.
//
// Counters: the time of each side per block or voice start ("oursNs", "besideNs"), their ratio
// (ours / JUCE's) and the heap calls of our side after one warm-up run ("allocations", which
// must stay 0).

#include "core/effects/EffectProcessorChain.h"
#include "core/synth/ModulatorSynthChain.h"
#include "frontend/controller/MainController.h"
#include "modules/generators/SineSynth.h"
#include "modules/modulators/HostedModulators.h"
#include "scripting/processors/ScriptEffects.h"
#include "scripting/processors/SnippetDocument.h"

#include "BesideCounters.h"
#include "support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace kobu::scriptAudioModuleBench
{

namespace
{
    using Clock = std::chrono::steady_clock;

    // The lambda writes to a local by reference, so the result counts only if the callback runs
    // before compileScript() returns; if it does not, compiled stays false and the caller skips
    // the benchmark.
    bool compile (JavascriptProcessor& p)
    {
        bool compiled = false;
        p.compileScript ([&compiled] (const JavascriptProcessor::SnippetResult& r) { compiled = r.r.wasOk(); });
        return compiled;
    }

    /** A root chain with a sine generator. */
    struct Tree
    {
        // The chain has to be known to mc and exist before the generator is added to it. The sine
        // is created with plain new and only handed to the chain's handler: Tree has no delete for
        // it and keeps the pointer just for access.
        Tree()
        {
            root = std::make_unique<ModulatorSynthChain> (&mc, "Root", 8);
            mc.setMainSynthChain (root.get());
            sine = new SineSynth (&mc, "Sine", 8);
            root->getHandler()->add (sine, nullptr);
        }

        // Clears the controller's pointer while the chain is still alive, then deletes the chain.
        // The other order would leave mc holding a dangling pointer for a moment.
        ~Tree()
        {
            mc.setMainSynthChain (nullptr);
            root.reset();
        }

        // Declared before root, so it is built first and destroyed last; the chain and the
        // processors in it are constructed with its address.
        MainController mc;
        std::unique_ptr<ModulatorSynthChain> root;
        SineSynth* sine = nullptr;
    };
} // namespace

void BM_ScriptFXHalvingBesideVectorMultiply (benchmark::State& state)
{
    constexpr int blockSize = 512;

    Tree tree;
    auto* fx = new JavascriptMasterEffect (&tree.mc, "Script FX");
    tree.root->getEffectChain()->getHandler()->add (fx, nullptr);
    // The callback text has to be in place before compile() below, which is what turns it into
    // something renderWholeBuffer() can run.
    fx->getSnippet (JavascriptMasterEffect::processBlockCallback)
      ->replaceContentWithoutUndo ("function processBlock(channels)\n{\n\tfor (c in channels)\n\t\tc *= 0.5;\n}\n");
    fx->prepareToPlay (48000.0, blockSize);

    if (! compile (*fx))
    {
        // SkipWithError() only marks the run as failed; the function must still return by itself.
        state.SkipWithError ("the script did not compile");
        return;
    }

    juce::AudioBuffer<float> ours (2, blockSize), theirs (2, blockSize);
    auto fill = [] (juce::AudioBuffer<float>& b)
    {
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (b.getWritePointer (c), 0.5f, blockSize);
    };

    fill (ours);
    fx->renderWholeBuffer (ours);  // warm-up

    // Both sides must do the same work.
    fill (ours);
    // The warm-up already halved "ours" to 0.25, so both buffers are set back to 0.5 before the
    // comparison.
    fill (theirs);
    fx->renderWholeBuffer (ours);

    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::multiply (theirs.getWritePointer (c), 0.5f, blockSize);

    // Exact comparison is fine here: 0.5 * 0.5 = 0.25 has an exact float representation, so both
    // sides must agree to the bit. This also catches a script that compiles but leaves the block
    // untouched.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            if (ours.getSample (c, i) != theirs.getSample (c, i))
            {
                state.SkipWithError ("the script FX did not halve the block");
                return;
            }

    Clock::duration oursTime {}, theirsTime {};
    int64_t allocations = 0;

    for (auto _ : state)
    {
        // Refilled in every pass, outside the timed parts. Without it the samples would halve each
        // time (0.5, 0.25, 0.125 and so on), turn subnormal after 126 passes and finally reach
        // zero, which can change the cost of the arithmetic.
        fill (ours);
        fill (theirs);

        {
            // Made before the clock starts and read after it stops, so its own cost stays out of
            // oursTime. The enclosing block ends its life before JUCE's side runs.
            kobu::test::ScopedAllocationCounter counter;
            const auto start = Clock::now();
            fx->renderWholeBuffer (ours);
            oursTime += Clock::now() - start;
            allocations += counter.getCount();
        }

        const auto start = Clock::now();

        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::multiply (theirs.getWritePointer (c), 0.5f, blockSize);

        theirsTime += Clock::now() - start;
        // Makes the buffers' addresses escape, so that the compiler cannot drop the writes as
        // unused.
        benchmark::DoNotOptimize (ours.getReadPointer (0));
        benchmark::DoNotOptimize (theirs.getReadPointer (0));
    }

    kobu::bench::reportBeside (state, oursTime, theirsTime, allocations);
}

void BM_ScriptVoiceStartBesideJuceCallFunction (benchmark::State& state)
{
    // One source text for both engines. For voice index 3 it gives 3 * 0.5 + 1.0 = 2.5, which
    // float and double both hold exactly, so the check below can use plain comparison.
    const char* function = "function onVoiceStart(voiceIndex)\n{\n\treturn voiceIndex * 0.5 + 1.0;\n}\n";

    Tree tree;
    auto* m = new JavascriptVoiceStartModulator (&tree.mc, "Voice Start", 8, Modulation::Gain);
    tree.sine->getGainChain()->getHandler()->add (m, nullptr);
    m->getSnippet (JavascriptVoiceStartModulator::onVoiceStart)->replaceContentWithoutUndo (function);

    if (! compile (*m))
    {
        state.SkipWithError ("the script did not compile");
        return;
    }

    juce::JavascriptEngine juceEngine;
    juceEngine.execute (function);
    const juce::Identifier voiceStartId ("onVoiceStart");

    m->startVoice (3);  // warm-up

    // NativeFunctionArgs keeps only a pointer to its arguments, so this array has to outlive every
    // call that uses it.
    const juce::var juceArgs[] = { 3 };
    const auto juceValue = juceEngine.callFunction (voiceStartId, juce::var::NativeFunctionArgs ({}, juceArgs, 1));

    // Both sides must give 2.5 before anything is timed; otherwise the ratio would compare
    // different work.
    if (m->startVoice (3) != 2.5f || (double) juceValue != 2.5)
    {
        state.SkipWithError ("the two sides do not compute the same value");
        return;
    }

    Clock::duration oursTime {}, theirsTime {};
    int64_t allocations = 0;
    // Takes the results of both sides and is handed to DoNotOptimize() after the loop, so neither
    // call can be removed as unused.
    float sum = 0.0f;

    for (auto _ : state)
    {
        {
            kobu::test::ScopedAllocationCounter counter;
            const auto start = Clock::now();
            sum += m->startVoice (3);
            oursTime += Clock::now() - start;
            allocations += counter.getCount();
        }

        const auto start = Clock::now();
        // Building the argument record and converting the returned var to float are part of JUCE's
        // measured time.
        sum += (float) (double) juceEngine.callFunction (voiceStartId, juce::var::NativeFunctionArgs ({}, juceArgs, 1));
        theirsTime += Clock::now() - start;
    }

    benchmark::DoNotOptimize (sum);
    kobu::bench::reportBeside (state, oursTime, theirsTime, allocations);
}

BENCHMARK (BM_ScriptFXHalvingBesideVectorMultiply);
BENCHMARK (BM_ScriptVoiceStartBesideJuceCallFunction);

} // namespace kobu::scriptAudioModuleBench
