// The built-in modulators beside the plain JUCE way of doing the same job, at 48 kHz in blocks
// of 512 samples:
//
// - the AHDSR, simple, table and flexible AHDSR envelopes for 1 and 256 voices, each voice's
//   values expanded to one per sample and multiplied into a block of its own, beside one
//   juce::ADSR per voice with the same times applied to its own copy of the block (attack
//   5 ms, decay 100 ms, sustain 0.5 and release 300 ms; the simple envelope has no decay and
//   sustains at 1). Every voice plays the same pattern: a note for 100 blocks, released for 100
//   blocks;
// - the LFO (a 3 Hz sine without fade-in) expanded to one value per sample, beside
//   juce::dsp::Oscillator on a 512-point sine table at 3 Hz;
// - a sine generator of 256 voices with an AHDSR, a velocity modulator and an LFO in its gain
//   chain, beside juce::Synthesiser with 256 sine voices that each apply a juce::ADSR (the
//   AHDSR's times, with a release of 20 ms), their velocity and a juce::dsp::Oscillator LFO
//   at the same depth, playing the same notes (32 note-ons a block, each released two blocks
//   later, so that no voice is stolen).
//
// Counters (see BesideCounters.h): "oursNs", "besideNs", "ratio" (ours over JUCE's) and
// "allocations" (must stay 0); the generator pair adds the voices sounding on both sides after
// the last block and the phrase's level ratio ("rms_vs_juce").

#include "BesideCounters.h"

#include "update/events/ControlRateExpansion.h"
#include "core/synth/ModulatorSynthChain.h"
#include "frontend/controller/MainController.h"
#include "modules/generators/SineSynth.h"
#include "modules/modulators/Envelopes.h"
#include "modules/modulators/TimeVariantModulators.h"
#include "modules/modulators/VoiceStartModulators.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace kobu::builtInModulatorBench
{

constexpr int blockSize = 512;
constexpr int numControlValues = blockSize / 8;
constexpr double sampleRate = 48000.0;
constexpr int blocksPerPhase = 100;

/** The signal every voice starts from, made once; each side copies it into a block of its
    own before the envelope is applied.
*/
const std::vector<float>& getSourceBlock()
{
    static const std::vector<float> source = []
    {
        std::vector<float> s ((size_t) blockSize);

        for (int i = 0; i < blockSize; ++i)
            s[(size_t) i] = 0.5f * std::sin ((float) i * 0.01f);

        return s;
    }();

    return source;
}

enum class EnvelopeKind { ahdsr, simple, table, flex };

/** A module of the kind with the benchmark's times, prepared at 48 kHz. */
std::unique_ptr<EnvelopeModulator> makeEnvelope (MainController& mc, EnvelopeKind kind, int numVoices)
{
    std::unique_ptr<EnvelopeModulator> e;

    switch (kind)
    {
        case EnvelopeKind::ahdsr:
        {
            auto* a = new AhdsrEnvelope (&mc, "AHDSR", numVoices, Modulation::Gain);
            a->setAttribute (AhdsrEnvelope::Attack, 5.0f, dispatch::dontDispatch);
            a->setAttribute (AhdsrEnvelope::Hold, 0.0f, dispatch::dontDispatch);
            a->setAttribute (AhdsrEnvelope::Decay, 100.0f, dispatch::dontDispatch);
            a->setAttribute (AhdsrEnvelope::Sustain, -6.0206f, dispatch::dontDispatch);
            a->setAttribute (AhdsrEnvelope::Release, 300.0f, dispatch::dontDispatch);
            e.reset (a);
            break;
        }

        case EnvelopeKind::simple:
        {
            auto* s = new SimpleEnvelope (&mc, "Simple", numVoices, Modulation::Gain);
            s->setAttribute (SimpleEnvelope::Attack, 5.0f, dispatch::dontDispatch);
            s->setAttribute (SimpleEnvelope::Release, 300.0f, dispatch::dontDispatch);
            e.reset (s);
            break;
        }

        case EnvelopeKind::table:
        {
            auto* t = new TableEnvelope (&mc, "Table", numVoices, Modulation::Gain);
            t->setAttribute (TableEnvelope::Attack, 5.0f, dispatch::dontDispatch);
            t->setAttribute (TableEnvelope::Release, 300.0f, dispatch::dontDispatch);
            e.reset (t);
            break;
        }

        case EnvelopeKind::flex:
        default:
        {
            auto* f = new FlexAhdsrEnvelope (&mc, "Flex", numVoices, Modulation::Gain);
            f->setAttribute (FlexAhdsrEnvelope::Attack, 5.0f, dispatch::dontDispatch);
            f->setAttribute (FlexAhdsrEnvelope::Hold, 0.0f, dispatch::dontDispatch);
            f->setAttribute (FlexAhdsrEnvelope::Decay, 100.0f, dispatch::dontDispatch);
            f->setAttribute (FlexAhdsrEnvelope::Sustain, 0.5f, dispatch::dontDispatch);
            f->setAttribute (FlexAhdsrEnvelope::Release, 300.0f, dispatch::dontDispatch);
            e.reset (f);
            break;
        }
    }

    e->prepareToPlay (sampleRate, blockSize);
    return e;
}

void EnvelopeBesideJuceAdsr (benchmark::State& state, EnvelopeKind kind, int numVoices)
{
    MainController mc;
    auto envelope = makeEnvelope (mc, kind, numVoices);

    std::vector<juce::ADSR> adsrs ((size_t) numVoices);
    const juce::ADSR::Parameters times = kind == EnvelopeKind::simple ? juce::ADSR::Parameters { 0.005f, 0.0f, 1.0f, 0.3f }
                                                                        : juce::ADSR::Parameters { 0.005f, 0.1f, 0.5f, 0.3f };

    for (auto& a : adsrs)
    {
        a.setSampleRate (sampleRate);
        a.setParameters (times);
    }

    // The envelope writes its 64 control values into the front of the value buffer, which
    // the expansion turns into 512 samples in place.
    std::vector<float> values ((size_t) blockSize);
    std::vector<float> lastValues ((size_t) numVoices, 0.0f);
    juce::AudioBuffer<float> theirs (1, blockSize);
    std::vector<float> ours ((size_t) blockSize);
    const auto& source = getSourceBlock();
    kobu::bench::BesideTimer timer;
    int block = 0;

    const KobuEvent on (KobuEvent::Type::NoteOn, 1, 64, 100), off (KobuEvent::Type::NoteOff, 1, 64, 0);

    for (auto _ : state)
    {
        const int phase = block % (2 * blocksPerPhase);
        ++block;

        timer.time ([&]
        {
            if (phase == 0)
                envelope->handleKobuEvent (on);
            else if (phase == blocksPerPhase)
                envelope->handleKobuEvent (off);

            for (int v = 0; v < numVoices; ++v)
            {
                if (phase == 0)
                {
                    envelope->setLastStartedVoice (v);
                    envelope->startVoice (v);
                }
                else if (phase == blocksPerPhase)
                {
                    envelope->stopVoice (v);
                }

                juce::FloatVectorOperations::copy (ours.data(), source.data(), blockSize);
                envelope->setCurrentVoice (v);
                envelope->setComputedValuesBuffer (values.data(), numControlValues);
                envelope->calculateBlock (0, numControlValues);

                float& last = lastValues[(size_t) v];

                if (expandControlRateValues (values.data(), 0, blockSize, last))
                    juce::FloatVectorOperations::multiply (ours.data(), values.data(), blockSize);
                else
                    juce::FloatVectorOperations::multiply (ours.data(), last, blockSize);

                benchmark::DoNotOptimize (ours.data());
            }

            envelope->setCurrentVoice (-1);
        },
        [&]
        {
            for (auto& a : adsrs)
            {
                juce::FloatVectorOperations::copy (theirs.getWritePointer (0), source.data(), blockSize);

                if (phase == 0)
                    a.noteOn();
                else if (phase == blocksPerPhase)
                    a.noteOff();

                a.applyEnvelopeToBuffer (theirs, 0, blockSize);
                benchmark::DoNotOptimize (theirs.getReadPointer (0));
            }
        });

        benchmark::ClobberMemory();
    }

    timer.report (state);
}

BENCHMARK_CAPTURE (EnvelopeBesideJuceAdsr, AHDSR/1, EnvelopeKind::ahdsr, 1);
BENCHMARK_CAPTURE (EnvelopeBesideJuceAdsr, AHDSR/256, EnvelopeKind::ahdsr, 256);
BENCHMARK_CAPTURE (EnvelopeBesideJuceAdsr, Simple/1, EnvelopeKind::simple, 1);
BENCHMARK_CAPTURE (EnvelopeBesideJuceAdsr, Simple/256, EnvelopeKind::simple, 256);
BENCHMARK_CAPTURE (EnvelopeBesideJuceAdsr, Table/1, EnvelopeKind::table, 1);
BENCHMARK_CAPTURE (EnvelopeBesideJuceAdsr, Table/256, EnvelopeKind::table, 256);
BENCHMARK_CAPTURE (EnvelopeBesideJuceAdsr, FlexAHDSR/1, EnvelopeKind::flex, 1);
BENCHMARK_CAPTURE (EnvelopeBesideJuceAdsr, FlexAHDSR/256, EnvelopeKind::flex, 256);

//==============================================================================
void LfoBesideJuceOscillator (benchmark::State& state)
{
    MainController mc;
    LfoModulator lfo (&mc, "LFO", Modulation::Gain);
    lfo.prepareToPlay (sampleRate, blockSize);
    lfo.setAttribute (LfoModulator::Frequency, 3.0f, dispatch::dontDispatch);
    lfo.setAttribute (LfoModulator::FadeIn, 0.0f, dispatch::dontDispatch);
    lfo.handleKobuEvent (KobuEvent (KobuEvent::Type::NoteOn, 1, 64, 100));

    juce::dsp::Oscillator<float> oscillator ([] (float x) { return std::sin (x); }, 512);
    oscillator.prepare ({ sampleRate, (juce::uint32) blockSize, 1 });
    oscillator.setFrequency (3.0f, true);

    std::vector<float> ours ((size_t) blockSize), theirs ((size_t) blockSize);
    float last = 1.0f;
    kobu::bench::BesideTimer timer;

    for (auto _ : state)
    {
        timer.time ([&]
        {
            lfo.setComputedValuesBuffer (ours.data(), numControlValues);
            lfo.calculateBlock (0, numControlValues);

            if (! expandControlRateValues (ours.data(), 0, blockSize, last))
                juce::FloatVectorOperations::fill (ours.data(), last, blockSize);

            benchmark::DoNotOptimize (ours.data());
        },
        [&]
        {
            for (int i = 0; i < blockSize; ++i)
                theirs[(size_t) i] = oscillator.processSample (0.0f);

            benchmark::DoNotOptimize (theirs.data());
        });

        benchmark::ClobberMemory();
    }

    timer.report (state);
}

BENCHMARK (LfoBesideJuceOscillator);

//==============================================================================
constexpr int numVoices = 256;
constexpr int numNotesPerBlock = 32;
constexpr int numPreparedBlocks = 64;
constexpr float lfoDepth = 0.3f;

/** The blocks take turns at four sets of 32 notes: the notes that sound at once differ. */
inline int noteFor (int block, int i)
{
    return (block % 4) * 32 + (block * 11 + i * 5) % 32;
}

inline int velocityFor (int block, int i)
{
    return 40 + (block * 7 + i * 13) % 88;
}

/** A sine voice of JUCE's synthesiser with a juce::ADSR of the AHDSR's times, its velocity
    and the shared LFO's value per sample.
*/
class JuceEnvelopedSineVoice : public juce::SynthesiserVoice
{
public:
    explicit JuceEnvelopedSineVoice (const std::vector<float>& lfoValues) : lfo (lfoValues)
    {
        adsr.setParameters ({ 0.005f, 0.1f, 0.5f, 0.02f });
    }

    bool canPlaySound (juce::SynthesiserSound*) override        { return true; }

    void setCurrentPlaybackSampleRate (double newRate) override
    {
        juce::SynthesiserVoice::setCurrentPlaybackSampleRate (newRate);
        adsr.setSampleRate (newRate);
    }

    void startNote (int note, float velocity, juce::SynthesiserSound*, int) override
    {
        phase = 0.0;
        delta = juce::MidiMessage::getMidiNoteInHertz (note) * juce::MathConstants<double>::twoPi / getSampleRate();
        gain = velocity;
        adsr.noteOn();
    }

    void stopNote (float, bool allowTailOff) override
    {
        if (allowTailOff)
        {
            adsr.noteOff();
        }
        else
        {
            adsr.reset();
            clearCurrentNote();
        }
    }

    void pitchWheelMoved (int) override                         {}
    void controllerMoved (int, int) override                    {}

    void renderNextBlock (juce::AudioBuffer<float>& output, int start, int numSamples) override
    {
        if (! isVoiceActive())
            return;

        for (int i = start; i < start + numSamples; ++i)
        {
            const float x = (float) std::sin (phase) * gain * adsr.getNextSample() * lfo[(size_t) i] * 0.25f;
            phase += delta;
            output.addSample (0, i, x);
            output.addSample (1, i, x);
        }

        if (! adsr.isActive())
            clearCurrentNote();
    }

    using juce::SynthesiserVoice::renderNextBlock;

private:
    const std::vector<float>& lfo;
    juce::ADSR adsr;
    double phase = 0.0, delta = 0.0;
    float gain = 1.0f;
};

struct JuceSound : public juce::SynthesiserSound
{
    bool appliesToNote (int) override       { return true; }
    bool appliesToChannel (int) override    { return true; }
};

/** JUCE's synthesiser of 256 enveloped sine voices with its LFO. */
struct JuceSide
{
    JuceSide()
    {
        for (int v = 0; v < numVoices; ++v)
            synth.addVoice (new JuceEnvelopedSineVoice (lfoValues));

        synth.addSound (new JuceSound());
        synth.setCurrentPlaybackSampleRate (sampleRate);

        lfo.initialise ([] (float x) { return std::sin (x); }, 512);
        lfo.prepare ({ sampleRate, (juce::uint32) blockSize, 1 });
        lfo.setFrequency (3.0f, true);
    }

    void render (juce::AudioBuffer<float>& output, const juce::MidiBuffer& events)
    {
        for (int i = 0; i < blockSize; ++i)
            lfoValues[(size_t) i] = 1.0f - lfoDepth + lfoDepth * (0.5f + 0.5f * lfo.processSample (0.0f));

        output.clear();
        synth.renderNextBlock (output, events, 0, blockSize);
    }

    int getNumActiveVoices() const
    {
        int n = 0;

        for (int v = 0; v < synth.getNumVoices(); ++v)
            n += synth.getVoice (v)->isVoiceActive() ? 1 : 0;

        return n;
    }

    std::vector<float> lfoValues = std::vector<float> ((size_t) blockSize, 1.0f);
    juce::dsp::Oscillator<float> lfo;
    juce::Synthesiser synth;
};

/** The root chain with the 256-voice sine generator and its three modulators. */
struct OurSide
{
    OurSide() : root (&mc, "Root", numVoices)
    {
        mc.setMainSynthChain (&root);
        root.prepareToPlay (sampleRate, blockSize);

        auto* sine = new SineSynth (&mc, "Sine", numVoices);
        root.getHandler()->add (sine, nullptr);
        sine->setAttribute (ModulatorSynth::Gain, 0.25f, dispatch::dontDispatch);

        auto* gain = sine->getGainChain();
        auto* ahdsr = new AhdsrEnvelope (&mc, "AHDSR", numVoices, Modulation::Gain);
        gain->getHandler()->add (ahdsr, nullptr);
        ahdsr->setAttribute (AhdsrEnvelope::Attack, 5.0f, dispatch::dontDispatch);
        ahdsr->setAttribute (AhdsrEnvelope::Hold, 0.0f, dispatch::dontDispatch);
        ahdsr->setAttribute (AhdsrEnvelope::Decay, 100.0f, dispatch::dontDispatch);
        ahdsr->setAttribute (AhdsrEnvelope::Sustain, -6.0206f, dispatch::dontDispatch);
        ahdsr->setAttribute (AhdsrEnvelope::Release, 20.0f, dispatch::dontDispatch);
        ahdsr->setAttribute (AhdsrEnvelope::DecayCurve, 1.0f, dispatch::dontDispatch);

        gain->getHandler()->add (new VelocityModulator (&mc, "Velocity", numVoices, Modulation::Gain), nullptr);

        auto* lfo = new LfoModulator (&mc, "LFO", Modulation::Gain);
        gain->getHandler()->add (lfo, nullptr);
        lfo->setAttribute (LfoModulator::Frequency, 3.0f, dispatch::dontDispatch);
        lfo->setAttribute (LfoModulator::FadeIn, 0.0f, dispatch::dontDispatch);
        lfo->setAttribute (LfoModulator::SmoothingTime, 0.0f, dispatch::dontDispatch);
        lfo->setIntensity (lfoDepth);

        root.prepareToPlay (sampleRate, blockSize);
    }

    ~OurSide()
    {
        mc.setMainSynthChain (nullptr);
    }

    void render (juce::AudioBuffer<float>& output, KobuEventBuffer& events)
    {
        output.clear();
        root.renderWithModulators (output, events);
        mc.advanceUptime ((double) blockSize / sampleRate);
    }

    MainController mc;
    ModulatorSynthChain root;
};

void makePhrase (std::vector<KobuEventBuffer>& events, std::vector<juce::MidiBuffer>& midi)
{
    events.resize ((size_t) numPreparedBlocks);
    midi.resize ((size_t) numPreparedBlocks);

    for (int b = 0; b < numPreparedBlocks; ++b)
    {
        const int earlier = (b + numPreparedBlocks - 2) % numPreparedBlocks;

        for (int i = 0; i < numNotesPerBlock; ++i)
        {
            KobuEvent on (KobuEvent::Type::NoteOn, 1, (uint8_t) noteFor (b, i), (uint8_t) velocityFor (b, i));
            on.setTimestamp (i * 16);
            on.setEventId ((uint16_t) (b * numNotesPerBlock + i + 1));
            events[(size_t) b].addEvent (on);

            KobuEvent off (KobuEvent::Type::NoteOff, 1, (uint8_t) noteFor (earlier, i), 0);
            off.setTimestamp (i * 16 + 8);
            off.setEventId ((uint16_t) (earlier * numNotesPerBlock + i + 1));
            events[(size_t) b].addEvent (off);

            midi[(size_t) b].addEvent (juce::MidiMessage::noteOn (1, noteFor (b, i), (juce::uint8) velocityFor (b, i)), i * 16);
            midi[(size_t) b].addEvent (juce::MidiMessage::noteOff (1, noteFor (earlier, i)), i * 16 + 8);
        }
    }
}

void ModulatedVoicesBesideJuceSynthesiser (benchmark::State& state)
{
    std::vector<KobuEventBuffer> events;
    std::vector<juce::MidiBuffer> midi;
    makePhrase (events, midi);

    auto ours = std::make_unique<OurSide>();
    auto theirs = std::make_unique<JuceSide>();

    // Each side timed on its own; only ours counts heap calls (JUCE's synthesiser makes some).
    using Clock = std::chrono::steady_clock;
    Clock::duration oursTime {}, theirsTime {};
    int64_t allocations = 0;

    juce::AudioBuffer<float> a (2, blockSize), b (2, blockSize);
    double sumOurs = 0.0, sumTheirs = 0.0;
    int block = 0;

    for (auto _ : state)
    {
        const auto index = (size_t) (block++ % numPreparedBlocks);

        {
            kobu::test::ScopedAllocationCounter counter;
            const auto start = Clock::now();
            ours->render (a, events[index]);
            oursTime += Clock::now() - start;
            allocations += counter.getCount();
        }

        const auto start = Clock::now();
        theirs->render (b, midi[index]);
        theirsTime += Clock::now() - start;

        for (int i = 0; i < blockSize; ++i)
        {
            sumOurs += (double) a.getSample (0, i) * (double) a.getSample (0, i);
            sumTheirs += (double) b.getSample (0, i) * (double) b.getSample (0, i);
        }

        benchmark::ClobberMemory();
    }

    kobu::bench::reportBeside (state, oursTime, theirsTime, allocations);
    state.counters["voices"] = (double) ours->root.getNumActiveVoices();
    state.counters["juce_voices"] = (double) theirs->getNumActiveVoices();
    state.counters["rms_vs_juce"] = std::sqrt (sumOurs / juce::jmax (sumTheirs, 1.0e-30));
}

BENCHMARK (ModulatedVoicesBesideJuceSynthesiser)->Unit (benchmark::kMicrosecond);

} // namespace kobu::builtInModulatorBench
