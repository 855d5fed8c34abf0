// The waveform, wavetable and audio loop generators and the noise grain player, 512-sample
// blocks at 48 kHz, each beside the plain JUCE way of doing the same job in the same run:
//
// - the waveform and the wavetable generator with 32 and 256 held voices beside
//   juce::Synthesiser with as many voices of a 2,048-point juce::dsp::Oscillator (goal: a
//   ratio of at most 1.0);
// - the loop player (32 held voices) beside juce::Synthesiser with juce::SamplerVoice;
// - the noise grain player on a waveform generator of 64 voices beside the same generator
//   without it;
// - the wavetable load job on a 10 s file at 48 kHz: the first load (resynthesis) beside a
//   load that the cache answers (wall time).
//
// Each side holds the same number of sounding voices (checked: a benchmark whose sides differ
// fails in its row); "allocations" counts the audio thread's heap calls, which must stay 0.

#include "BesideCounters.h"

#include "complexdata/MultiChannelAudioBuffer.h"
#include "core/effects/EffectProcessorChain.h"
#include "core/synth/ModulatorSynthChain.h"
#include "frontend/controller/MainController.h"
#include "modules/effects/NoiseGrainPlayer.h"
#include "modules/generators/AudioLooper.h"
#include "modules/generators/WaveSynth.h"
#include "modules/generators/WavetableSynth.h"
#include "modules/generators/wavetable/WavetableCycleSet.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace kobu::otherGeneratorsBench
{

// Renders the same held notes on two sides and times one block of each per iteration. Each
// generator benchmark builds its sides first, starts the notes in an untimed block, then times
// blocks that carry no events, so the figures cover sustained voices and not note starts. The
// three comparisons with juce::Synthesiser share runBeside(), which also checks the voice counts.
// The grain player compares two of our own generators, and the load job renders no audio but times
// two loads on one synth.
constexpr int blockSize = 512;
constexpr double sampleRate = 48000.0;

/** Note-ons of numVoices notes, 12 to 119 on as many MIDI channels as they need. */
KobuEventBuffer makeChord (int numVoices)
{
    KobuEventBuffer events;

    for (int i = 0; i < numVoices; ++i)
    {
        // Each pair of channel and note occurs once, as juce::Synthesiser stops a ringing note
        // when the same pair starts again. i = 107 gives channel 1, note 119; i = 108 wraps to
        // channel 2, note 12; the last of 256 voices, i = 255, is channel 3, note 51.
        KobuEvent on (KobuEvent::Type::NoteOn, (uint8_t) (1 + i / 108), (uint8_t) (12 + i % 108), 100);
        on.setTimestamp (0);
        // Ids count from 1, so no two notes of the chord share one.
        on.setEventId ((uint16_t) (i + 1));
        events.addEvent (on);
    }

    return events;
}

juce::MidiBuffer makeMidiChord (int numVoices)
{
    juce::MidiBuffer midi;

    // Must keep the same mapping from i to channel and note as makeChord(), or the two sides would
    // play different pitches.
    for (int i = 0; i < numVoices; ++i)
        midi.addEvent (juce::MidiMessage::noteOn (1 + i / 108, 12 + i % 108, (juce::uint8) 100), 0);

    return midi;
}

//==============================================================================
/** A root chain with one generator that holds a chord. */
struct OurGenerator
{
    // `create` is called once, in here, so a lambda that captures the caller's locals by reference
    // is fine. The root is prepared before the generator is made and again once the generator is
    // in the chain.
    explicit OurGenerator (const std::function<ModulatorSynth* (MainController*)>& create)
        : root (&mc, "Root", 256)
    {
        mc.setMainSynthChain (&root);
        root.prepareToPlay (sampleRate, blockSize);
        generator = create (&mc);
        root.getHandler()->add (generator, nullptr);
        // From 109 voices up the chord holds one note number on several channels: note 12 comes at
        // i = 0, 108 and 216. These notes have to sound together for the voice count to be
        // reached.
        generator->setKillRetriggeredNote (false);
        root.prepareToPlay (sampleRate, blockSize);
    }

    ~OurGenerator()
    {
        // Runs before the members are destroyed, so the controller no longer refers to the root
        // when the root goes.
        mc.setMainSynthChain (nullptr);
    }

    // Renders one block and moves the controller's time on by its length, 512 / 48000 = 10.67 ms.
    // Clearing the output is part of the timed work, so the JUCE side clears its buffer inside its
    // timed lambda too.
    void render (juce::AudioBuffer<float>& output, KobuEventBuffer& events)
    {
        output.clear();
        root.renderWithModulators (output, events);
        mc.advanceUptime ((double) blockSize / sampleRate);
    }

    // Declared before the root, which takes its address: the controller is built first and
    // destroyed last.
    MainController mc;
    ModulatorSynthChain root;
    ModulatorSynth* generator = nullptr;
};

/** A voice of JUCE's synthesiser that plays a 2,048-point table oscillator (a sawtooth). */
class JuceOscillatorVoice : public juce::SynthesiserVoice
{
public:
    JuceOscillatorVoice()
    {
        // JUCE samples this function from -pi to pi, so x / pi runs from -1 to 1 over one period.
        oscillator.initialise ([] (float x) { return x / juce::MathConstants<float>::pi; }, 2048);
        oscillator.prepare ({ sampleRate, (juce::uint32) blockSize, 1 });
    }

    bool canPlaySound (juce::SynthesiserSound*) override        { return true; }

    void startNote (int note, float, juce::SynthesiserSound*, int) override
    {
        // `true` sets the new frequency at once instead of gliding to it from the old one.
        oscillator.setFrequency ((float) juce::MidiMessage::getMidiNoteInHertz (note), true);
        oscillator.reset();
    }

    // Frees the voice at once, with no release tail.
    void stopNote (float, bool) override                        { clearCurrentNote(); }
    void pitchWheelMoved (int) override                         {}
    void controllerMoved (int, int) override                    {}

    void renderNextBlock (juce::AudioBuffer<float>& output, int start, int numSamples) override
    {
        // The synthesiser calls this for idle voices as well; without the test they would add
        // sound and cost time.
        if (! isVoiceActive())
            return;

        float* left = output.getWritePointer (0, start);
        float* right = output.getWritePointer (1, start);

        for (int i = 0; i < numSamples; ++i)
        {
            // The argument is added to the oscillator's output, so 0 gives the bare oscillator.
            // The factor 0.1 lowers the level of the summed voices.
            const float x = oscillator.processSample (0.0f) * 0.1f;
            // Adds instead of assigning because the voices share one buffer, which the caller has
            // to clear before each block.
            left[i] += x;
            right[i] += x;
        }
    }

    using juce::SynthesiserVoice::renderNextBlock;

private:
    juce::dsp::Oscillator<float> oscillator;
};

struct AnySound : public juce::SynthesiserSound
{
    bool appliesToNote (int) override       { return true; }
    // The chord reaches channel 3 at 256 voices, so a sound limited to one channel would leave
    // voices silent.
    bool appliesToChannel (int) override    { return true; }
};

int countActive (const juce::Synthesiser& s)
{
    int n = 0;

    for (int v = 0; v < s.getNumVoices(); ++v)
        n += s.getVoice (v)->isVoiceActive() ? 1 : 0;

    return n;
}

/** Times our generator against JUCE's synthesiser, both holding a chord of numVoices. */
void runBeside (benchmark::State& state, OurGenerator& ours, juce::Synthesiser& theirs, int numVoices)
{
    juce::AudioBuffer<float> a (2, blockSize), b (2, blockSize);
    auto chord = makeChord (numVoices);
    // Starts the notes outside the timed part. One more block without events follows before the
    // voices are counted.
    ours.render (a, chord);

    KobuEventBuffer none;
    const juce::MidiBuffer noMidi;
    ours.render (a, none);

    // Our voice allocation keeps one voice free for the next note (it steals before the last
    // one is taken): JUCE's side plays as many notes as ours holds.
    const int held = ours.root.getNumActiveVoices();
    b.clear();
    // Plays the first `held` notes of the same sequence: with 31 held these are notes 12 to 42 on
    // channel 1.
    theirs.renderNextBlock (b, makeMidiChord (held), 0, blockSize);

    // Our side may hold up to two voices fewer than asked for, so of 32 voices 30 pass and 29
    // fail. JUCE's side must match the held count exactly, or the ratio would compare different
    // amounts of work.
    if (held < numVoices - 2 || countActive (theirs) != held)
    {
        state.SkipWithError (("not the same voices: ours " + juce::String (ours.root.getNumActiveVoices())
                              + ", JUCE's " + juce::String (countActive (theirs))).toRawUTF8());
        return;
    }

    bench::BesideTimer timer;

    for (auto _ : state)
    {
        timer.time ([&] { ours.render (a, none); },
                    [&] { b.clear(); theirs.renderNextBlock (b, noMidi, 0, blockSize); });

        // Reading a sample of each output keeps the compiler from dropping the rendering as
        // unused.
        benchmark::DoNotOptimize (a.getReadPointer (0)[blockSize - 1]);
        benchmark::DoNotOptimize (b.getReadPointer (0)[blockSize - 1]);
    }

    timer.report (state);
    state.counters["voices"] = held;
}

// Fills the synthesiser, which takes ownership of the voices and the sound, and returns it so that
// the call can stand in an argument list. The sample rate has to be set before the first render
// and before notes start, as changing it stops all notes.
juce::Synthesiser& makeJuceOscillators (juce::Synthesiser& s, int numVoices)
{
    for (int v = 0; v < numVoices; ++v)
        s.addVoice (new JuceOscillatorVoice());

    s.addSound (new AnySound());
    s.setCurrentPlaybackSampleRate (sampleRate);
    return s;
}

//==============================================================================
void BM_WaveSynthBesideJuceOscillators (benchmark::State& state)
{
    const int numVoices = (int) state.range (0);
    OurGenerator ours ([numVoices] (MainController* mc) { return new WaveSynth (mc, "Wave", numVoices); });
    juce::Synthesiser theirs;
    runBeside (state, ours, makeJuceOscillators (theirs, numVoices), numVoices);
}

void BM_WavetableSynthBesideJuceOscillators (benchmark::State& state)
{
    const int numVoices = (int) state.range (0);
    OurGenerator ours ([numVoices] (MainController* mc)
    {
        auto* w = new WavetableSynth (mc, "Wavetable", numVoices);
        WavetableCycleSet set;
        set.sampleRate = sampleRate;

        // The 64 cycles fade from a pure sine at k = 0 to almost a pure sawtooth at k = 63. The
        // two weights add up to 1, so samples stay within -1 and 1. For k = 32 and i = 512 the
        // sine gives 1 * 0.5 and the ramp -0.5 * 0.5, together 0.25.
        for (int k = 0; k < 64; ++k)
        {
            juce::AudioBuffer<float> cycle (1, 2048);

            for (int i = 0; i < 2048; ++i)
                cycle.setSample (0, i, std::sin (juce::MathConstants<float>::twoPi * (float) i / 2048.0f) * (float) (64 - k) / 64.0f
                                        + (2.0f * (float) i / 2048.0f - 1.0f) * (float) k / 64.0f);

            set.cycles.push_back (cycle);
        }

        // Comes after the sample rate and all cycles are set, and before the set's tree is handed
        // to the synth.
        set.renderMipMaps (12, false, false);
        w->loadWavetablesFromTree (set.wavetableData);
        w->setAttribute (WavetableSynth::TableIndexValue, 0.5f, dispatch::dontDispatch);
        return w;
    });

    juce::Synthesiser theirs;
    runBeside (state, ours, makeJuceOscillators (theirs, numVoices), numVoices);
}

void BM_AudioLooperBesideJuceSampler (benchmark::State& state)
{
    // Being constexpr, it can be used in the lambda below without a capture.
    constexpr int numVoices = 32;

    // Two seconds at 48 kHz. The 220 Hz tone fits 440 whole periods into them, so a loop over the
    // full length joins without a step.
    juce::AudioBuffer<float> tone (2, 96000);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (c, i, 0.3f * std::sin (juce::MathConstants<float>::twoPi * 220.0f * (float) i / 48000.0f));

    OurGenerator ours ([&tone] (MainController* mc)
    {
        auto* looper = new AudioLooper (mc, "Looper", numVoices);
        looper->getAudioFileSlot()->setFromAudioBuffer (tone, sampleRate, {});
        looper->setAttribute (AudioLooper::PitchTracking, 1.0f, dispatch::dontDispatch);
        // Note 57 is 220 Hz, the pitch of the tone. The SamplerSound below gets the same root
        // note, so both sides transpose by the same interval.
        looper->setAttribute (AudioLooper::RootNote, 57.0f, dispatch::dontDispatch);
        looper->setAttribute (AudioLooper::LoopEnabled, 1.0f, dispatch::dontDispatch);
        return looper;
    });

    // JUCE's sampler plays the same file from a WAV in memory.
    juce::MemoryBlock wav;
    {
        juce::WavAudioFormat format;
        // The writer owns the stream and completes the WAV when it is destroyed, so this block
        // must end before `wav` is read.
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::MemoryOutputStream (wav, false), sampleRate, 2, 24, {}, 0));
        writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());
    }

    juce::WavAudioFormat format;
    // The input stream reads `wav` in place (`false` means no copy), so the block has to outlive
    // the reader.
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::MemoryInputStream (wav, false), true));
    juce::BigInteger allNotes;
    allNotes.setRange (0, 128, true);

    juce::Synthesiser theirs;

    for (int v = 0; v < numVoices; ++v)
        theirs.addVoice (new juce::SamplerVoice());

    // The last three values are attack, release and maximum length in seconds; 2.0 just takes in
    // all 96,000 samples of the tone.
    theirs.addSound (new juce::SamplerSound ("tone", *reader, allNotes, 57, 0.005, 0.01, 2.0));
    theirs.setCurrentPlaybackSampleRate (sampleRate);

    runBeside (state, ours, theirs, numVoices);
}

void BM_NoiseGrainPlayer64Voices (benchmark::State& state)
{
    constexpr int numVoices = 64;

    // Returns a maker for either side, so that the two generators differ in the grain player
    // alone. The inner lambda copies `withGrains` because it outlives the outer call.
    const auto create = [] (bool withGrains)
    {
        return [withGrains] (MainController* mc)
        {
            auto* wave = new WaveSynth (mc, "Wave", numVoices);

            if (withGrains)
            {
                auto* grains = new NoiseGrainPlayer (mc, "Grains", numVoices);
                wave->getEffectChain()->getHandler()->add (grains, nullptr);

                juce::AudioBuffer<float> noise (1, 48000);
                // The fixed seed gives the same noise in each run; subtracting 0.5 centres it
                // around zero.
                juce::Random r (5);

                for (int i = 0; i < noise.getNumSamples(); ++i)
                    noise.setSample (0, i, r.nextFloat() - 0.5f);

                grains->getAudioFile (0)->setFromAudioBuffer (noise, sampleRate, {});
                grains->setAttribute (NoiseGrainPlayer::GrainSize, 2.0f, dispatch::dontDispatch);
                // Called once the noise and the grain size are in place.
                grains->recalculate();
                grains->setAttribute (NoiseGrainPlayer::Mix, 0.5f, dispatch::dontDispatch);
                grains->setAttribute (NoiseGrainPlayer::WhiteNoise, 1.0f, dispatch::dontDispatch);
            }

            return wave;
        };
    };

    // Each side has its own controller and root, so neither render advances the other's time.
    OurGenerator withGrains (create (true)), without (create (false));

    juce::AudioBuffer<float> a (2, blockSize), b (2, blockSize);
    // render() takes the events by non-const reference, so each side gets its own chord.
    auto chordA = makeChord (numVoices);
    auto chordB = makeChord (numVoices);
    withGrains.render (a, chordA);
    without.render (b, chordB);

    KobuEventBuffer none;
    bench::BesideTimer timer;

    for (auto _ : state)
    {
        // The ratio shows what the effect adds: 1.25 would mean a quarter more time than the bare
        // generator.
        timer.time ([&] { withGrains.render (a, none); }, [&] { without.render (b, none); });
        benchmark::DoNotOptimize (a.getReadPointer (0)[blockSize - 1]);
    }

    timer.report (state);
    state.counters["voices"] = withGrains.root.getNumActiveVoices();
}

void BM_WavetableLoadJobFirstLoadBesideCacheHit (benchmark::State& state)
{
    MainController mc;
    WavetableSynth synth (&mc, "Wavetable", 4);
    synth.prepareToPlay (sampleRate, blockSize);

    auto options = synth.getResynthesisOptions();
    // Note 45 is 110 Hz, the fundamental of the test file below; the 330 Hz part is its third
    // harmonic.
    options.rootNote = 45;
    synth.setResynthesisOptions (options);

    juce::AudioBuffer<float> file (1, 480000);

    for (int i = 0; i < file.getNumSamples(); ++i)
        file.setSample (0, i, 0.4f * std::sin (juce::MathConstants<float>::twoPi * 110.0f * (float) i / 48000.0f)
                              + 0.2f * std::sin (juce::MathConstants<float>::twoPi * 330.0f * (float) i / 48000.0f));

    auto folder = juce::File::createTempFile ("wavetable-cache");
    // createTempFile() only picks an unused name, so the folder still has to be made.
    folder.createDirectory();

    const auto load = [&] { synth.getAudioFileSlot()->setFromAudioBuffer (file, sampleRate, {}); synth.bufferWasLoaded(); };

    // The cache file of the second side exists before timing.
    synth.setResynthesisCacheFolder (folder);
    load();

    bench::BesideTimer timer;

    for (auto _ : state)
    {
        // Both sides use the same synth, so each has to set its cache folder before loading;
        // otherwise it would load with the folder the other side left behind.
        timer.time ([&] { synth.setResynthesisCacheFolder ({}); load(); },
                    [&] { synth.setResynthesisCacheFolder (folder); load(); });
    }

    timer.report (state);
    // Helps to tell whether the second side was answered by the cache: loads that are should leave
    // this count unchanged.
    state.counters["resyntheses"] = synth.getNumResyntheses();
    folder.deleteRecursively();
}

// The arguments are the voice counts, read through state.range (0).
BENCHMARK (BM_WaveSynthBesideJuceOscillators)->Arg (32)->Arg (256)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_WavetableSynthBesideJuceOscillators)->Arg (32)->Arg (256)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_AudioLooperBesideJuceSampler)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_NoiseGrainPlayer64Voices)->Unit (benchmark::kMicrosecond);
// Three fixed iterations bound the run, as each one resynthesises ten seconds of audio. Real time
// is used in place of the CPU time of the benchmark's thread.
BENCHMARK (BM_WavetableLoadJobFirstLoadBesideCacheHit)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (3);

} // namespace kobu::otherGeneratorsBench
