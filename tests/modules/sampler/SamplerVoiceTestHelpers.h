#pragma once

// A sampler that renders: a default envelope that opens and closes at once, gain 1, prepared
// at the rate of its sample files, with ramp files whose every sample tells its position.

#include "SamplerModuleTestHelpers.h"

#include "update/events/KobuEventBuffer.h"
#include "modules/modulators/SimpleEnvelope.h"
#include "modules/sampler/ModulatorSamplerVoice.h"
#include "modules/sampler/MultiMicModulatorSamplerVoice.h"

#include <vector>

namespace kobu::test::sampler
{

constexpr double voiceTestRate = 44100.0;
constexpr int voiceTestBlockSize = 512;

/** The value of sample i of a ramp file: its position, scaled. */
inline float rampValue (int i, float scale = 1.0f)
{
    return scale * (float) (i + 1) / 131072.0f;
}

/** A mono 32-bit float WAV of rampValue (i, scale). */
inline juce::File writeRampFile (const juce::File& file, int length, float scale = 1.0f)
{
    file.deleteFile();
    file.getParentDirectory().createDirectory();

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), voiceTestRate, 1, 32, {}, 0));
    EXPECT_NE (writer, nullptr);

    if (writer == nullptr)
        return file;

    juce::AudioBuffer<float> buffer (1, length);

    for (int i = 0; i < length; ++i)
        buffer.setSample (0, i, rampValue (i, scale));

    writer->writeFromAudioSampleBuffer (buffer, 0, length);
    return file;
}

/** Gain 1 and a default envelope that opens and closes at once, prepared at the rate of the
    ramp files: the sampler's output is the sum of its voices' samples.
*/
inline void setUpPlainSampler (ModulatorSampler& s)
{
    s.addDefaultEnvelope();
    s.setAttribute (ModulatorSynth::Gain, 1.0f, dispatch::dontDispatch);
    s.prepareToPlay (voiceTestRate, voiceTestBlockSize);

    auto* chain = s.getGainChain();

    for (int i = 0; i < chain->getNumChildProcessors(); ++i)
    {
        if (auto* e = dynamic_cast<SimpleEnvelope*> (chain->getChildProcessor (i)))
        {
            e->setAttribute (SimpleEnvelope::Attack, 0.0f, dispatch::dontDispatch);
            e->setAttribute (SimpleEnvelope::Release, 0.0f, dispatch::dontDispatch);
        }
    }
}

class SamplerVoiceFixture : public SamplerModuleFixture
{
protected:
    void SetUp() override
    {
        SamplerModuleFixture::SetUp();
        setUpSampler (*sampler);
    }

    void setUpSampler (ModulatorSampler& s)     { setUpPlainSampler (s); }

    /** A ramp file in the sample folder, and its reference. */
    juce::String addRampFile (const juce::String& name, int length = 44100, float scale = 1.0f)
    {
        writeRampFile (sampleFolder.getChildFile (name), length, scale);
        return "{PROJECT_FOLDER}" + name;
    }

    static KobuEvent noteOn (int note, uint16_t eventId, int velocity = 100, int timestamp = 0)
    {
        KobuEvent e (KobuEvent::Type::NoteOn, 1, (uint8_t) note, (uint8_t) velocity);
        e.setTimestamp (timestamp);
        e.setEventId (eventId);
        return e;
    }

    static KobuEvent noteOff (int note, uint16_t eventId)
    {
        KobuEvent e (KobuEvent::Type::NoteOff, 1, (uint8_t) note, 64);
        e.setEventId (eventId);
        return e;
    }

    /** One block of the sampler with the events, into a cleared stereo buffer. */
    juce::AudioBuffer<float> render (std::vector<KobuEvent> events = {}, ModulatorSampler* s = nullptr)
    {
        if (s == nullptr)
            s = sampler.get();

        KobuEventBuffer buffer;

        for (const auto& e : events)
            buffer.addEvent (e);

        juce::AudioBuffer<float> out (2, voiceTestBlockSize);
        out.clear();
        s->renderWithModulators (out, buffer);
        mc.advanceUptime ((double) voiceTestBlockSize / voiceTestRate);
        return out;
    }

    int countActiveVoices() const
    {
        int n = 0;

        for (int i = 0; i < sampler->getNumVoices(); ++i)
            if (auto* v = sampler->getVoiceAt (i); v != nullptr && v->isActive())
                ++n;

        return n;
    }
};

} // namespace kobu::test::sampler
