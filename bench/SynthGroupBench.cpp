// A synth group of four sine children with unison 4 holding 16 notes (256 child voices), and
// the same group in FM mode (the first child modulated by the second), per block of 512
// samples at 48 kHz. In the same run, beside it: the same 256 sine voices played ungrouped
// (four sine generators holding 64 notes each) and JUCE's synthesiser with 256 sine
// voices. The counters give the group's time over each ("vs_plain", "vs_juce"); "allocations"
// (of the group's render) must stay 0.

#include "core/synth/ModulatorSynthChain.h"
#include "core/synth/ModulatorSynthGroup.h"
#include "frontend/controller/MainController.h"
#include "modules/generators/SineSynth.h"

#include "support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

namespace kobu::synthGroupBench
{

constexpr int numChildren = 4;
constexpr int unisonAmount = 4;
constexpr int numNotes = 16;
constexpr int numVoices = 64;

/** The children's voices: more than the notes need, so that none is stolen (a generator keeps
    one voice spare). */
constexpr int numChildVoices = 128;
constexpr int blockSize = 512;
constexpr double sampleRate = 48000.0;

/** A sine voice of JUCE's synthesiser at a quarter of full scale. */
class GroupBenchJuceVoice : public juce::SynthesiserVoice
{
public:
    bool canPlaySound (juce::SynthesiserSound*) override        { return true; }

    void startNote (int note, float, juce::SynthesiserSound*, int) override
    {
        phase = 0.0;
        delta = juce::MidiMessage::getMidiNoteInHertz (note) * juce::MathConstants<double>::twoPi / getSampleRate();
    }

    void stopNote (float, bool) override                        { clearCurrentNote(); }
    void pitchWheelMoved (int) override                         {}
    void controllerMoved (int, int) override                    {}

    void renderNextBlock (juce::AudioBuffer<float>& output, int start, int numSamples) override
    {
        if (! isVoiceActive())
            return;

        for (int i = start; i < start + numSamples; ++i)
        {
            const float x = (float) std::sin (phase) * 0.25f;
            phase += delta;
            output.addSample (0, i, x);
            output.addSample (1, i, x);
        }
    }

    using juce::SynthesiserVoice::renderNextBlock;

private:
    double phase = 0.0, delta = 0.0;
};

struct GroupBenchJuceSound : public juce::SynthesiserSound
{
    bool appliesToNote (int) override       { return true; }
    bool appliesToChannel (int) override    { return true; }
};

/** A root chain whose generators hold the given notes from the first block on. */
struct HeldNotes
{
    HeldNotes()
        : root (&mc, "Root", numVoices)
    {
        mc.setMainSynthChain (&root);
        root.prepareToPlay (sampleRate, blockSize);
    }

    ~HeldNotes()
    {
        mc.setMainSynthChain (nullptr);
    }

    void start (int firstNote, int count)
    {
        KobuEventBuffer events;

        for (int i = 0; i < count; ++i)
        {
            KobuEvent on (KobuEvent::Type::NoteOn, 1, (uint8_t) (firstNote + i), 100);
            on.setEventId ((uint16_t) (i + 1));
            events.addEvent (on);
        }

        render (events);
    }

    void render (KobuEventBuffer& events)
    {
        output.clear();
        root.renderWithModulators (output, events);
        mc.advanceUptime ((double) blockSize / sampleRate);
    }

    MainController mc;
    ModulatorSynthChain root;
    juce::AudioBuffer<float> output { 2, blockSize };
};

void BM_SynthGroupUnison4BesidePlainAndJuceVoices (benchmark::State& state)
{
    const bool fm = state.range (0) != 0;

    HeldNotes grouped;
    auto* group = new ModulatorSynthGroup (&grouped.mc, "Group", numVoices);
    grouped.root.getHandler()->add (group, nullptr);

    for (int i = 0; i < numChildren; ++i)
        group->getHandler()->add (new SineSynth (&grouped.mc, "Sine" + juce::String (i), numChildVoices), nullptr);

    group->setAttribute (ModulatorSynthGroup::UnisonoVoiceAmount, (float) unisonAmount, dispatch::dontDispatch);
    group->setAttribute (ModulatorSynthGroup::UnisonoDetune, 0.2f, dispatch::dontDispatch);

    if (fm)
    {
        group->setAttribute (ModulatorSynthGroup::EnableFM, 1.0f, dispatch::dontDispatch);
        group->setAttribute (ModulatorSynthGroup::CarrierIndex, 1.0f, dispatch::dontDispatch);
        group->setAttribute (ModulatorSynthGroup::ModulatorIndex, 2.0f, dispatch::dontDispatch);
    }

    HeldNotes plain;

    for (int i = 0; i < numChildren; ++i)
        plain.root.getHandler()->add (new SineSynth (&plain.mc, "Sine" + juce::String (i), numChildVoices), nullptr);

    juce::Synthesiser juceSynth;

    for (int v = 0; v < numChildren * numVoices; ++v)
        juceSynth.addVoice (new GroupBenchJuceVoice());

    juceSynth.addSound (new GroupBenchJuceSound());
    juceSynth.setCurrentPlaybackSampleRate (sampleRate);

    juce::MidiBuffer juceStart, noMidi;

    // Every note on four channels: four voices per note, as the four generators play it.
    for (int channel = 1; channel <= numChildren; ++channel)
        for (int i = 0; i < numNotes * unisonAmount; ++i)
            juceStart.addEvent (juce::MidiMessage::noteOn (channel, 30 + i, (juce::uint8) 100), 0);

    juce::AudioBuffer<float> juceOutput (2, blockSize);
    juceOutput.clear();
    juceSynth.renderNextBlock (juceOutput, juceStart, 0, blockSize);

    grouped.start (60, numNotes);
    plain.start (30, numNotes * unisonAmount);

    // Past the attack: every voice holds its note from here on.
    KobuEventBuffer none;

    for (int i = 0; i < 8; ++i)
    {
        grouped.render (none);
        plain.render (none);
    }

    int juceVoices = 0;

    for (int v = 0; v < juceSynth.getNumVoices(); ++v)
        juceVoices += juceSynth.getVoice (v)->isVoiceActive() ? 1 : 0;

    if (juceVoices != numChildren * numNotes * unisonAmount
        || group->getNumActiveVoices() != (fm ? (numNotes * unisonAmount + numNotes) : numNotes * unisonAmount * numChildren)
        || plain.root.getNumActiveVoices() != numNotes * unisonAmount * numChildren)
    {
        state.SkipWithError ("the voices do not all sound");
        return;
    }

    using Clock = std::chrono::steady_clock;
    Clock::duration groupTime {}, plainTime {}, juceTime {};
    int64_t allocations = 0;

    for (auto _ : state)
    {
        const auto t0 = Clock::now();

        {
            test::ScopedAllocationCounter counter;
            grouped.render (none);
            allocations += counter.getCount();
        }

        const auto t1 = Clock::now();
        plain.render (none);
        const auto t2 = Clock::now();

        juceOutput.clear();
        juceSynth.renderNextBlock (juceOutput, noMidi, 0, blockSize);
        const auto t3 = Clock::now();

        groupTime += t1 - t0;
        plainTime += t2 - t1;
        juceTime += t3 - t2;

        benchmark::DoNotOptimize (grouped.output.getReadPointer (0)[blockSize - 1]);
        benchmark::DoNotOptimize (plain.output.getReadPointer (0)[blockSize - 1]);
        benchmark::DoNotOptimize (juceOutput.getReadPointer (0)[blockSize - 1]);
    }

    const auto n = (double) juce::jmax ((benchmark::IterationCount) 1, state.iterations());
    auto us = [n] (Clock::duration d) { return (double) std::chrono::duration_cast<std::chrono::nanoseconds> (d).count() / n / 1000.0; };

    state.counters["groupUs"] = us (groupTime);
    state.counters["plainUs"] = us (plainTime);
    state.counters["juceUs"] = us (juceTime);
    state.counters["vs_plain"] = plainTime.count() > 0 ? (double) groupTime.count() / (double) plainTime.count() : 0.0;
    state.counters["vs_juce"] = juceTime.count() > 0 ? (double) groupTime.count() / (double) juceTime.count() : 0.0;
    state.counters["voices"] = group->getNumActiveVoices();
    state.counters["allocations"] = (double) allocations;
}

BENCHMARK (BM_SynthGroupUnison4BesidePlainAndJuceVoices)->ArgName ("fm")->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);

} // namespace kobu::synthGroupBench
