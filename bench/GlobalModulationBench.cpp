// Global modulation beside the same work done locally.
//
// GlobalContainerBesideLocalModulators: a global modulator container with an LFO, an AHDSR and
// a velocity modulator read by 16 sine generators of 16 voices (through the global kinds),
// beside 16 sine generators that each compute the same three modulators themselves; 16 notes
// held, 512-sample blocks at 48 kHz.
//
// MatrixModulatorBesideSmoothedValues: a matrix modulator with 8 connections computing 64
// voices, beside 8 juce::SmoothedValue multiply-adds per voice and control sample.
//
// Counters (see BesideCounters.h): "oursNs", "besideNs", "ratio" and "allocations" (must be 0).

#include "BesideCounters.h"

#include "core/synth/ModulatorSynthChain.h"
#include "frontend/controller/MainController.h"
#include "modules/generators/GlobalModulatorContainer.h"
#include "modules/generators/SineSynth.h"
#include "modules/modulators/Envelopes.h"
#include "modules/modulators/GlobalModulators.h"
#include "modules/modulators/TimeVariantModulators.h"
#include "modules/modulators/VoiceStartModulators.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace kobu;

// Builds complete synth trees, starts their voices with one untimed render, and then times steady
// blocks against a second way of doing the work. The first benchmark renders two whole trees, one
// reading shared modulators by name and one computing its own copies. The second calls a single
// matrix modulator directly and sets it against a hand-written loop. In both, each tree is
// registered with its controller before modules are added, prepared before the first render, and
// unregistered before it is destroyed.
constexpr int blockSize = 512;
constexpr double sampleRate = 48000.0;
constexpr int numGenerators = 16;
constexpr int numVoices = 16;

// Returns the module with its concrete type, so a caller can go straight on to a call such as
// connectToGlobalModulator.
template <typename T>
T* add (ModulatorChain* chain, T* m)
{
    chain->getHandler()->add (m, nullptr);
    return m;
}

// The names matter: readers connect by "Globals:LFO", "Globals:Env" and "Globals:Vel", so a name
// changed here must change there too. The container gets these modulators in Raw mode, a
// generator's gain chain in Gain mode.
void addSources (MainController& mc, ModulatorChain* chain, Modulation::Mode mode)
{
    add (chain, new LfoModulator (&mc, "LFO", mode));
    add (chain, new AhdsrEnvelope (&mc, "Env", numVoices, mode));
    add (chain, new VelocityModulator (&mc, "Vel", numVoices, mode));
}

KobuEventBuffer makeNotes()
{
    KobuEventBuffer events;

    for (int i = 0; i < numVoices; ++i)
    {
        // Notes 48 to 63 get the event ids 1 to 16, so each note has its own. No note-off follows,
        // which keeps the voices held.
        KobuEvent e (KobuEvent::Type::NoteOn, 1, (uint8_t) (48 + i), 100);
        e.setEventId ((uint16_t) (i + 1));
        events.addEvent (e);
    }

    return events;
}

void GlobalContainerBesideLocalModulators (benchmark::State& state)
{
    // The controllers are declared before the trees and so are destroyed after them, as the
    // modules are constructed with a pointer to their controller.
    MainController globalMc, localMc;
    auto globalRoot = std::make_unique<ModulatorSynthChain> (&globalMc, "Master Chain", 256);
    auto localRoot = std::make_unique<ModulatorSynthChain> (&localMc, "Master Chain", 256);
    globalMc.setMainSynthChain (globalRoot.get());
    localMc.setMainSynthChain (localRoot.get());

    // The container and its three modulators are in the tree before any reader asks for them by
    // name.
    auto* container = new GlobalModulatorContainer (&globalMc, "Globals", numVoices);
    globalRoot->getHandler()->add (container, nullptr);
    addSources (globalMc, container->getModulatorChain(), Modulation::Raw);

    for (int g = 0; g < numGenerators; ++g)
    {
        auto* reader = new SineSynth (&globalMc, "Reader" + juce::String (g), numVoices);
        globalRoot->getHandler()->add (reader, nullptr);
        auto* gain = reader->getGainChain();
        // Each reader gets one global kind per source, mirroring the LFO, envelope and velocity
        // modulators that addSources gives its local counterpart.
        add (gain, new GlobalTimeVariantModulator (&globalMc, "GlobalLFO", Modulation::Gain))->connectToGlobalModulator ("Globals:LFO");
        add (gain, new GlobalEnvelopeModulator (&globalMc, "GlobalEnv", numVoices, Modulation::Gain))->connectToGlobalModulator ("Globals:Env");
        add (gain, new GlobalVoiceStartModulator (&globalMc, "GlobalVel", numVoices, Modulation::Gain))->connectToGlobalModulator ("Globals:Vel");

        auto* local = new SineSynth (&localMc, "Local" + juce::String (g), numVoices);
        localRoot->getHandler()->add (local, nullptr);
        addSources (localMc, local->getGainChain(), Modulation::Gain);
    }

    globalRoot->prepareToPlay (sampleRate, blockSize);
    localRoot->prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> out (2, blockSize);
    auto notes = makeNotes();
    // The note-ons are rendered here, outside the timer, so the cost of starting voices is not
    // measured.
    globalRoot->renderWithModulators (out, notes);
    // The events are made afresh so that the second tree gets the full set whatever the first
    // render did to the buffer.
    notes = makeNotes();
    localRoot->renderWithModulators (out, notes);

    KobuEventBuffer none;
    kobu::bench::BesideTimer timer;

    for (auto _ : state)
    {
        // Both sides clear and fill the same output buffer, so the clearing weighs equally on
        // each. The empty event buffer neither starts nor stops a note.
        timer.time ([&] { out.clear(); globalRoot->renderWithModulators (out, none); },
                    [&] { out.clear(); localRoot->renderWithModulators (out, none); });
        benchmark::DoNotOptimize (out.getReadPointer (0)[0]);
    }

    timer.report (state);
    // The controllers were given raw pointers, so these are withdrawn while the trees still exist.
    globalMc.setMainSynthChain (nullptr);
    localMc.setMainSynthChain (nullptr);
}

BENCHMARK (GlobalContainerBesideLocalModulators);

void MatrixModulatorBesideSmoothedValues (benchmark::State& state)
{
    constexpr int numConnections = 8;
    constexpr int numMatrixVoices = 64;
    // One control value per 8 samples: 512 / 8 = 64 values per voice and block.
    constexpr int numControlValues = blockSize / 8;

    MainController mc;
    auto root = std::make_unique<ModulatorSynthChain> (&mc, "Master Chain", 256);
    mc.setMainSynthChain (root.get());

    auto* container = new GlobalModulatorContainer (&mc, "Globals", numMatrixVoices);
    root->getHandler()->add (container, nullptr);
    addSources (mc, container->getModulatorChain(), Modulation::Raw);

    auto* sine = new SineSynth (&mc, "Sine", numMatrixVoices);
    root->getHandler()->add (sine, nullptr);
    auto* matrix = add (sine->getGainChain(), new MatrixModulator (&mc, "Target", numMatrixVoices, Modulation::Gain));
    root->prepareToPlay (sampleRate, blockSize);

    // The connections use the matrix modulator's name "Target". Over the eight, i % 3 runs 0, 1,
    // 2, 0, 1, 2, 0, 1, staying within the three sources, and the mode alternates between 0 and 1.
    for (int i = 0; i < numConnections; ++i)
        MatrixIds::Helpers::addConnection (container->getRuntimeSource().getMatrixData(), "Target", i % 3)
            .setProperty (MatrixIds::Mode, i % 2, nullptr);

    juce::AudioBuffer<float> out (2, blockSize);
    auto notes = makeNotes();
    root->renderWithModulators (out, notes);

    std::vector<float> values ((size_t) numControlValues);
    // The modulator is handed a raw pointer, so the vector must keep its size and outlive the
    // timed loop.
    matrix->setComputedValuesBuffer (values.data(), numControlValues);

    // makeNotes plays only 16 notes, so all 64 voices are started explicitly.
    for (int v = 0; v < numMatrixVoices; ++v)
        matrix->startVoice (v);

    // One smoother per voice and connection, 512 in all, laid out voice by voice: voice 2,
    // connection 3 is at 2 * 8 + 3 = 19.
    std::vector<juce::SmoothedValue<float>> smoothers ((size_t) (numConnections * numMatrixVoices));

    for (auto& s : smoothers)
    {
        // Smoothers advance once per control value, hence the rate of 6,000 Hz; 0.02 s is then 120
        // steps.
        s.reset (sampleRate / 8.0, 0.02);
        s.setCurrentAndTargetValue (0.5f);
    }

    std::vector<float> beside ((size_t) numControlValues);
    kobu::bench::BesideTimer timer;

    for (auto _ : state)
    {
        timer.time ([&]
        {
            for (int v = 0; v < numMatrixVoices; ++v)
            {
                matrix->setCurrentVoice (v);
                matrix->calculateBlock (0, numControlValues);
            }

            // The voice index is set back to -1 after the last voice; this call is timed too.
            matrix->setCurrentVoice (-1);
        },
        [&]
        {
            for (int v = 0; v < numMatrixVoices; ++v)
            {
                for (int i = 0; i < numControlValues; ++i)
                {
                    float x = 1.0f;

                    // With the smoothers resting at 0.5, x goes from 1 to 0.75, 0.625 and so on,
                    // ending near 0.502 after eight steps.
                    for (int c = 0; c < numConnections; ++c)
                        x = x * smoothers[(size_t) (v * numConnections + c)].getNextValue() + 0.25f;

                    beside[(size_t) i] = x;
                }
            }
        });

        benchmark::DoNotOptimize (values[0]);
        benchmark::DoNotOptimize (beside[0]);
    }

    timer.report (state);
    mc.setMainSynthChain (nullptr);
}

BENCHMARK (MatrixModulatorBesideSmoothedValues);

} // namespace
