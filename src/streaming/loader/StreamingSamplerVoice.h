#pragma once

#include "frontend/controller/threading/RealtimeContext.h"
#include "streaming/loader/SampleLoader.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace kobu
{

/** Plays one streamed sample at a pitch.

    The voice reads its sound through its SampleLoader, interpolates it linearly at the playback
    rate into two output channels (a mono sound feeds both) and, when the sampler asks for it,
    cross-fades into the sound's release-start data. The sampler's voices own one of these per
    microphone position: before every block they set the pitch (setUptimeDelta(),
    setPitchData()) and the block's advance, and afterwards they read the position and whether
    the voice still plays.

    The work buffer that blocks crossing a streaming buffer's end are assembled in is given by
    the sampler and sized when it prepares (getWorkBufferSize()); a block that would need more
    is clamped to it, so that nothing is allocated while rendering. The pitch is limited to 8
    while a sample streams.
*/
class StreamingSamplerVoice : public juce::SynthesiserVoice
{
public:
    /** The highest pitch ratio of a sample that streams from disk. */
    static constexpr double maxStreamingPitch = 8.0;

    explicit StreamingSamplerVoice (SampleThreadPool* pool);
    ~StreamingSamplerVoice() override;

    /** The samples a work buffer needs for blocks of up to maxBlockSize at the highest pitch. */
    static int getWorkBufferSize (int maxBlockSize) noexcept;

    bool canPlaySound (juce::SynthesiserSound*) override        { return true; }
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound, int currentPitchWheelPosition) KOBU_NONBLOCKING override;
    void stopNote (float velocity, bool allowTailOff) KOBU_NONBLOCKING override;
    void pitchWheelMoved (int) override {}
    void controllerMoved (int, int) override {}
    void renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples) KOBU_NONBLOCKING override;
    using juce::SynthesiserVoice::renderNextBlock;

    /** Ends the note at once. */
    void resetVoice() KOBU_NONBLOCKING;

    //==============================================================================
    void setLoaderBufferSize (int numSamples)                   { loader.setBufferSize (numSamples); }
    SampleLoader& getLoader() noexcept                          { return loader; }

    void setUptimeDelta (double delta) noexcept                 { uptimeDelta = delta; }
    double getUptimeDelta() const noexcept                      { return uptimeDelta; }
    void setSampleStartModValue (int offset) noexcept           { sampleStartModValue = juce::jmax (0, offset); }
    void setBlockAdvance (double advance) noexcept              { blockAdvance = advance; }
    void setPitchData (const float* data) noexcept              { pitchData = data; }
    void setReleaseStartPending() noexcept                      { releaseStartPending = true; }

    /** The buffers the voice works in, shared between the sampler's voices (never used at the
        same time). The work buffer has the format of the sound's data.
    */
    void setWorkBuffers (mavo::MavoSampleBuffer* workBuffer, juce::AudioBuffer<float>* conversionBuffer);

    double getVoiceUptime() const noexcept                      { return voiceUptime; }
    bool isActive() const noexcept                              { return active; }

private:
    struct Source
    {
        const mavo::MavoSampleBuffer* buffer;
        int offset;
    };

    void interpolate (Source source, float* left, float* right, int numSamples, double frac, double available) noexcept;
    bool runReleaseFade (Source& source, double frac) noexcept;
    void trackLevel (juce::AudioBuffer<float>& output, int startSample, int numSamples, bool releaseFadeRan) noexcept;

    SampleLoader loader;
    bool active = false;
    int releaseFadeLength = 0;
    double releaseFadeRemaining = 0.0;
    bool releaseStartPending = false;
    float releaseGain = 1.0f;
    double blockAdvance = 0.0;
    mavo::MavoSampleBuffer* tempVoiceBuffer = nullptr;
    juce::AudioBuffer<float>* floatScratch = nullptr;
    const float* pitchData = nullptr;
    double voiceUptime = 0.0;
    double uptimeDelta = 0.0;
    int sampleStartModValue = 0;

    JUCE_DECLARE_NON_COPYABLE (StreamingSamplerVoice)
};

} // namespace kobu
