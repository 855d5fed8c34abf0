// Loading the product's demo sample map until its first voice sounds, three ways in one loop:
//
// - "script": a script's Sampler.loadSampleMap with the map's pool reference (it returns at
//   once; the sample-loading thread loads the map with the voices killed),
// - "cpp": ModulatorSampler::loadSampleMap with the same reference from C++,
// - "juce": a juce::Synthesiser given one juce::SamplerSound per sample of the set, read from
//   the same monolith.
//
// Each run starts from an empty sampler (the map is cleared, untimed) and ends at the first
// rendered block of a note-on whose output is not silent. The streaming sampler reads only the
// preload part of each sample when its map loads, JUCE's SamplerSound reads whole samples.
// Counters: script_ms, cpp_ms, juce_ms (per run), ratio_script (script over JUCE's),
// ratio_cpp (C++ over JUCE's) and silentRuns (runs of ours whose note never sounded; must be 0).

#include "DemoSet.h"

#include "core/synth/ModulatorSynthChain.h"
#include "frontend/controller/JavascriptThreadPool.h"
#include "frontend/controller/KillStateHandler.h"
#include "frontend/controller/MainController.h"
#include "update/threading/LockHelpers.h"
#include "modules/sampler/ModulatorSampler.h"
#include "modules/sampler/SampleMap.h"
#include "resources/pools/PoolCollection.h"
#include "resources/pools/PoolHelpers.h"
#include "scripting/engine/KobuJavascriptEngine.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "scripting/processors/SnippetDocument.h"
#include "core/midi/MidiProcessorChain.h"
#include "resources/handlers/FrontendHandler.h"
#include "streaming/codec/KobuLosslessAudioFormat.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

namespace juce
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace kobu::sampleMapLoadBench
{

using quillmere::demo::DemoSet;
using Clock = std::chrono::steady_clock;

constexpr int blockSize = 512;
constexpr double rate = 48000.0;
constexpr int noteKey = 60;

/** Delivers the message thread's pending messages (the bench's main thread is that thread). */
void pumpMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

bool isAudible (const juce::AudioBuffer<float>& b)
{
    return b.getMagnitude (0, b.getNumSamples()) > 0.0f;
}

/** A root chain with the streaming sampler "Sampler" and the script processor "Script", whose
    controller's sample-map pool holds the demo map under its product reference.
*/
struct OurTree
{
    OurTree()
    {
        root = std::make_unique<ModulatorSynthChain> (&mc, "Root", 16);
        mc.setMainSynthChain (root.get());
        sampler = new ModulatorSampler (&mc, "Sampler", 16);
        root->getHandler()->add (sampler, nullptr);
        sampler->addDefaultEnvelope();

        script = new JavascriptMidiProcessor (&mc, "Script");
        script->setOwnerSynth (root.get());
        root->getMidiProcessorChain()->getHandler()->add (script, nullptr);

        juce::MemoryBlock poolData;
        poolOk = DemoSet::createSampleMapPool (poolData).wasOk()
                  && mc.getSampleManager().getProjectHandler()->getPoolCollection()->getSampleMapPool().getDataProvider()->restorePool (PoolHelpers::createStreamWithCopy (poolData)).wasOk();

        mc.prepareToPlay (rate, blockSize);
        script->getSnippet (JavascriptMidiProcessor::onInit)->replaceContentWithoutUndo ("const var s = Synth.getSampler(\"Sampler\");");
        script->compileScript ([this] (const JavascriptProcessor::SnippetResult& r) { compiled = r.r.wasOk(); });
    }

    ~OurTree()
    {
        mc.getJavascriptThreadPool().cancelAndStop();
        mc.setMainSynthChain (nullptr);
    }

    PoolHelpers::Reference reference() { return { &mc, DemoSet::poolReference, FileHandlerBase::SampleMaps }; }

    void clear()
    {
        sampler->clearSampleMapAsync();

        while (sampler->getNumSamplerSounds() > 0 || sampler->getCurrentSampleMapId().isNotEmpty()
                || mc.getKillStateHandler().getState() != KillStateHandler::Running)
            renderSilence();

        pumpMessages();
    }

    void renderSilence()
    {
        juce::AudioBuffer<float> out (2, blockSize);
        juce::MidiBuffer midi;
        out.clear();
        mc.processAudioBlock (out, midi);
        std::this_thread::yield();
    }

    /** Renders blocks until the map is in place and the voices may play again, then until a
        note sounds; false when it never did.
    */
    bool renderUntilTheNoteSounds()
    {
        while (sampler->getNumSamplerSounds() < DemoSet::numSamples || sampler->isPreloadRefreshPending()
                || mc.getKillStateHandler().getState() != KillStateHandler::Running)
        {
            renderSilence();
            pumpMessages();
        }

        juce::AudioBuffer<float> out (2, blockSize);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, noteKey, (juce::uint8) 100), 0);

        bool sounded = false;

        for (int i = 0; i < 1000 && ! sounded; ++i)
        {
            out.clear();
            mc.processAudioBlock (out, midi);
            midi.clear();
            sounded = isAudible (out);
        }

        midi.addEvent (juce::MidiMessage::noteOff (1, noteKey), 0);
        out.clear();
        mc.processAudioBlock (out, midi);
        return sounded;
    }

    MainController mc;
    std::unique_ptr<ModulatorSynthChain> root;
    ModulatorSampler* sampler = nullptr;
    JavascriptMidiProcessor* script = nullptr;
    bool poolOk = false, compiled = false;
};

/** JUCE's side: a synthesiser whose sounds are read from the monolith when it loads. */
struct JuceSide
{
    double loadUntilTheNoteSounds (const juce::File& monolith)
    {
        const auto start = Clock::now();
        juce::Synthesiser synth;
        mavo::KobuLosslessAudioFormat format;
        std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (monolith.createInputStream().release(), true));

        if (reader == nullptr)
            return -1.0;

        for (const auto& s : DemoSet::getSamples())
        {
            juce::AudioSubsectionReader section (reader.get(), s.getMonolithOffset(), DemoSet::sampleLength, false);
            juce::BigInteger keys;
            keys.setRange (s.loKey, s.hiKey - s.loKey + 1, true);
            synth.addSound (new juce::SamplerSound (s.fileName, section, keys, s.root, 0.0, 0.01, 1.0));
        }

        for (int v = 0; v < 16; ++v)
            synth.addVoice (new juce::SamplerVoice());

        synth.setCurrentPlaybackSampleRate (rate);

        juce::AudioBuffer<float> out (2, blockSize);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, noteKey, (juce::uint8) 100), 0);

        for (int i = 0; i < 1000; ++i)
        {
            out.clear();
            synth.renderNextBlock (out, midi, 0, blockSize);
            midi.clear();

            if (isAudible (out))
                break;
        }

        return std::chrono::duration<double> (Clock::now() - start).count();
    }
};

void BM_SampleMapLoadUntilTheFirstVoiceSounds (benchmark::State& state)
{
    const auto monolith = FrontendHandler::getSampleFolder().getChildFile (DemoSet::monolithFileName);
    OurTree tree;

    if (! tree.poolOk || ! tree.compiled || ! monolith.existsAsFile())
    {
        state.SkipWithError ("the demo map, its monolith or the script is missing");
        return;
    }

    JuceSide juceSide;
    double script = 0.0, cpp = 0.0, theirs = 0.0;
    int silentRuns = 0;

    auto runScript = [&]
    {
        tree.clear();
        const auto start = Clock::now();
        {
            const LockHelpers::ScopedLock sl (tree.mc.getEngineLocks(), LockHelpers::Type::ScriptLock);
            tree.script->getScriptEngine()->evaluate ("s.loadSampleMap(\"" + juce::String (DemoSet::poolReference) + "\")");
        }
        silentRuns += tree.renderUntilTheNoteSounds() ? 0 : 1;
        script += std::chrono::duration<double> (Clock::now() - start).count();
    };

    auto runCpp = [&]
    {
        tree.clear();
        const auto start = Clock::now();
        tree.sampler->loadSampleMap (tree.reference());
        silentRuns += tree.renderUntilTheNoteSounds() ? 0 : 1;
        cpp += std::chrono::duration<double> (Clock::now() - start).count();
    };

    for (auto _ : state)
    {
        runScript();
        runCpp();
        theirs += juceSide.loadUntilTheNoteSounds (monolith);
    }

    const auto n = (double) state.iterations();
    state.counters["script_ms"] = script * 1000.0 / n;
    state.counters["cpp_ms"] = cpp * 1000.0 / n;
    state.counters["juce_ms"] = theirs * 1000.0 / n;
    state.counters["ratio_script"] = theirs > 0.0 ? script / theirs : 0.0;
    state.counters["ratio_cpp"] = theirs > 0.0 ? cpp / theirs : 0.0;
    state.counters["silentRuns"] = silentRuns;
}

BENCHMARK (BM_SampleMapLoadUntilTheFirstVoiceSounds)->Unit (benchmark::kMillisecond)->Iterations (10);

} // namespace kobu::sampleMapLoadBench
