#pragma once

#include "modules/sampler/ModulatorSamplerVoice.h"

#include <memory>
#include <vector>

namespace kobu
{

/**
    The sampler's voice for sounds of several microphone positions: one StreamingSamplerVoice
    per position plays that position's streaming sound into its own stereo pair of the voice
    buffer (position i into channels 2i and 2i + 1), so that the sampler's routing can mix the
    pairs. A position whose sound is purged or missing leaves its pair silent.

    Everything else behaves as in ModulatorSamplerVoice; the preferred stretch engine is not
    used here (every position takes the stretcher's default engine).
*/
class MultiMicModulatorSamplerVoice : public ModulatorSamplerVoice
{
public:
    MultiMicModulatorSamplerVoice (ModulatorSampler* ownerSampler, int numMicPositions);
    ~MultiMicModulatorSamplerVoice() override;

    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound, int pitchWheelPosition) KOBU_NONBLOCKING override;
    void calculateBlock (int startSample, int numSamples) KOBU_NONBLOCKING override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void resetVoice() KOBU_NONBLOCKING override;

    /** Renders span by span: its microphones' voices are not asked. */
    bool canRenderAcrossEvents (int) const noexcept override    { return false; }

    /** Keeps its own buffers: it renders a pair of channels per microphone. */
    void referToSharedBuffers (juce::AudioBuffer<float>&, juce::AudioBuffer<float>&) override {}

    void triggerReleaseStart() KOBU_NONBLOCKING override;
    void setNonRealtime (bool shouldBeNonRealtime) override;
    void setLoaderBufferSize (int numSamples) override;
    double getDiskUsage() override;
    int getStreamingBufferSize() const override;
    void setStreamingBufferDataType (bool shouldBeFloat) override;
    void setTimestretchOptions (const ModulatorSampler::TimestretchOptions& options) override;
    void setTimestretchRatio (double ratio) noexcept override;
    void startVoiceInternal (int noteNumber, float velocity) KOBU_NONBLOCKING override;
    void connectToSharedBuffers() override;

    int getNumMicPositions() const noexcept                     { return (int) wrappers.size(); }
    StreamingSamplerVoice& getStreamingVoice (int micIndex)     { return *wrappers[(size_t) micIndex]; }

private:
    std::vector<std::unique_ptr<StreamingSamplerVoice>> wrappers;

    JUCE_DECLARE_NON_COPYABLE (MultiMicModulatorSamplerVoice)
};

} // namespace kobu
