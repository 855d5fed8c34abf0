#pragma once

// A sound generator whose voices play a constant value, so that gains, fades, envelopes and
// voice handling can be read off the output sample by sample; and a fixture that prepares,
// feeds and renders sound generators block by block.

#include "../effects/EffectTestHelpers.h"

#include "core/synth/ModulatorSynth.h"
#include "core/synth/ModulatorSynthChain.h"
#include "modules/modulators/SimpleEnvelope.h"

#include <vector>

namespace kobu::test
{

//==============================================================================
/** A voice that writes a constant value into every channel of its buffer. */
class TestDcVoice : public ModulatorSynthVoice
{
public:
    TestDcVoice (ModulatorSynth* owner, int numChannels)
        : ModulatorSynthVoice (owner)
    {
        voiceBuffer.setSize (numChannels, 0);
    }

    void startNote (int note, float velocity, juce::SynthesiserSound* sound, int pitchWheel) override
    {
        ModulatorSynthVoice::startNote (note, velocity, sound, pitchWheel);
        uptimeDelta = 1.0;
    }

    void calculateBlock (int startSample, int numSamples) override
    {
        for (int c = 0; c < voiceBuffer.getNumChannels(); ++c)
            juce::FloatVectorOperations::fill (voiceBuffer.getWritePointer (c, startSample), value, numSamples);

        voiceUptime += uptimeDelta * (double) numSamples;
        ++numCalculatedSpans;

        applyGainModulation (startSample, numSamples);
        renderPolyphonicEffects (startSample, numSamples);
    }

    float value = 1.0f;
    int numCalculatedSpans = 0;
};

/** A sound generator of constant-value voices with one sound that plays everything. */
class TestDcSynth : public ModulatorSynth
{
public:
    TestDcSynth (MainController* mc, const juce::String& id, int numVoices, int numChannels = 2, bool needsEnvelope = true)
        : ModulatorSynth (mc, id, numVoices),
          envelopeNeeded (needsEnvelope)
    {
        finaliseModChains();

        for (int i = 0; i < numVoices; ++i)
            addModulatorSynthVoice (new TestDcVoice (this, numChannels));

        addModulatorSynthSound (new SimpleSound());
    }

    juce::Identifier getType() const override                   { return "TestDcSynth"; }
    juce::String getDescription() const override                { return "a constant-value test generator"; }
    bool requiresEnvelope() const override                      { return envelopeNeeded; }

    TestDcVoice* voice (int index) const                        { return static_cast<TestDcVoice*> (getVoiceAt (index)); }

    const bool envelopeNeeded;
};

//==============================================================================
/** Collects sounds as the base does and hands out one chosen voice start record per sound. */
class TestSoundCollector : public ModulatorSynth::SoundCollectorBase
{
public:
    explicit TestSoundCollector (ModulatorSynth& s) : synth (s) {}

    ModulatorSynth::VoiceStartData getVoiceStartData (const KobuEvent& e, ModulatorSynthSound* sound) override
    {
        auto data = record;
        data.event = e;
        data.sound = sound;
        return data;
    }

    void collectSounds (const KobuEvent& e, SynthStack<ModulatorSynthSound*>& soundsToBeStarted) override
    {
        for (int i = 0; i < synth.getNumSounds(); ++i)
            if (auto* s = dynamic_cast<ModulatorSynthSound*> (synth.getSound (i).get()))
                if (synth.soundCanBePlayed (s, e.getChannel(), e.getNoteNumber(), 1.0f))
                    soundsToBeStarted.insert (s);
    }

    ModulatorSynth& synth;
    ModulatorSynth::VoiceStartData record;
};

//==============================================================================
/** Prepares, feeds and renders sound generators; the main controller's clock moves on with
    every rendered block.
*/
class SynthTest : public ModuleTreeTest
{
protected:
    static KobuEvent noteOn (int note, int timestamp, uint16_t eventId, int channel = 1, int velocity = 100)
    {
        KobuEvent e (KobuEvent::Type::NoteOn, (uint8_t) channel, (uint8_t) note, (uint8_t) velocity);
        e.setTimestamp (timestamp);
        e.setEventId (eventId);
        return e;
    }

    static KobuEvent noteOff (int note, int timestamp, uint16_t eventId, int channel = 1)
    {
        KobuEvent e (KobuEvent::Type::NoteOff, (uint8_t) channel, (uint8_t) note, 64);
        e.setTimestamp (timestamp);
        e.setEventId (eventId);
        return e;
    }

    void prepare (ModulatorSynth& synth, double newSampleRate = 48000.0, int newBlockSize = 512)
    {
        sampleRate = newSampleRate;
        blockSize = newBlockSize;
        synth.prepareToPlay (sampleRate, blockSize);
    }

    /** Renders one block of numSamples (the block size when -1) with the events into a
        cleared stereo buffer.
    */
    juce::AudioBuffer<float> render (ModulatorSynth& synth, std::vector<KobuEvent> events = {}, int numSamples = -1)
    {
        KobuEventBuffer buffer;

        for (const auto& e : events)
            buffer.addEvent (e);

        juce::AudioBuffer<float> out (2, numSamples < 0 ? blockSize : numSamples);
        out.clear();
        synth.renderWithModulators (out, buffer);
        mc.advanceUptime ((double) out.getNumSamples() / sampleRate);
        return out;
    }

    /** Renders blocks until the total length is reached and returns channel 0 of all of them. */
    std::vector<float> renderSamples (ModulatorSynth& synth, int totalSamples, std::vector<KobuEvent> firstBlockEvents = {})
    {
        std::vector<float> result;

        for (int done = 0; done < totalSamples; done += blockSize)
        {
            auto out = render (synth, done == 0 ? firstBlockEvents : std::vector<KobuEvent>());
            result.insert (result.end(), out.getReadPointer (0), out.getReadPointer (0) + out.getNumSamples());
        }

        result.resize ((size_t) totalSamples);
        return result;
    }

    /** The synth's default envelope, with the given times (milliseconds). */
    static SimpleEnvelope* setDefaultEnvelope (ModulatorSynth& synth, float attack, float release)
    {
        auto* chain = synth.getGainChain();

        for (int i = 0; i < chain->getNumChildProcessors(); ++i)
        {
            if (auto* e = dynamic_cast<SimpleEnvelope*> (chain->getChildProcessor (i)))
            {
                e->setAttribute (SimpleEnvelope::Attack, attack, dispatch::dontDispatch);
                e->setAttribute (SimpleEnvelope::Release, release, dispatch::dontDispatch);
                return e;
            }
        }

        return nullptr;
    }

    /** A constant-value generator with a default envelope that opens and closes at once. */
    std::unique_ptr<TestDcSynth> makeDcSynth (int numVoices = 8, int numChannels = 2)
    {
        auto synth = std::make_unique<TestDcSynth> (&mc, "Dc", numVoices, numChannels);
        synth->addDefaultEnvelope();
        synth->setAttribute (ModulatorSynth::Gain, 1.0f, dispatch::dontDispatch);
        prepare (*synth, sampleRate, blockSize);
        setDefaultEnvelope (*synth, 0.0f, 0.0f);
        return synth;
    }

    double sampleRate = 48000.0;
    int blockSize = 512;
};

//==============================================================================
/** The frequency of a periodic signal, from its rising zero crossings (interpolated). */
inline double measureFrequency (const float* data, int numSamples, double sampleRate)
{
    double first = -1.0, last = -1.0;
    int numCrossings = 0;

    for (int i = 1; i < numSamples; ++i)
    {
        if (data[i - 1] < 0.0f && data[i] >= 0.0f)
        {
            const double t = (double) (i - 1) + (double) (-data[i - 1]) / (double) (data[i] - data[i - 1]);

            if (first < 0.0)
                first = t;

            last = t;
            ++numCrossings;
        }
    }

    if (numCrossings < 2)
        return 0.0;

    return (double) (numCrossings - 1) / (last - first) * sampleRate;
}

/** The largest magnitude of a range of samples. */
inline float peakOf (const std::vector<float>& data, size_t start, size_t end)
{
    float peak = 0.0f;

    for (size_t i = start; i < end && i < data.size(); ++i)
        peak = juce::jmax (peak, std::abs (data[i]));

    return peak;
}

} // namespace kobu::test
