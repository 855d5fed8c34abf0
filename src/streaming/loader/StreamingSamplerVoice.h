#pragma once

#include "update/RealtimeContext.h"
#include "streaming/loader/SampleInterpolator.h"
#include "streaming/loader/SampleLoader.h"
#include "streaming/stretch/TimeStretcher.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>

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

    Time stretching: while the voice's TimeStretcher has an engine, every block reads
    numSamples x the stretch ratio samples of the sample at their own pitch into the stretch
    buffer, and the stretcher turns them into the block, transposed by the pitch. A note
    starts with the stretcher's pre-roll (its latency worth of the sample), done in the audio
    thread only when everything it needs is at hand: the stretcher configured for the sound
    already (prepareTimeStretch() does that before notes), the pre-roll's samples in memory
    and the stretcher's lock free (the audio thread only tries it). Otherwise, and always with
    preparedOnLoadingThread, the pre-roll runs on the loading thread while the voice's blocks
    stay silent; the voice goes on once it is done. The audio thread never configures the
    stretcher, waits for its lock or reads from a file.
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
    /** Writes every sample of the span of the output's first two channels (silence where the
        voice has nothing to play), so that the output needs no clearing first.
    */
    void renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples) KOBU_NONBLOCKING override;
    using juce::SynthesiserVoice::renderNextBlock;

    /** Ends the note at once. */
    void resetVoice() KOBU_NONBLOCKING;

    /** Whether the next `advance` positions of the sample play in one run exactly as in
        shorter ones and leave the voice playing: the sound loops (or its end lies beyond
        them), they fit the work buffer, and no time stretching or release start runs.
    */
    bool playsOnWithoutEnding (double advance) const noexcept;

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

    //==============================================================================
    /** The slowest and fastest stretch ratios (samples of the sample per output sample). */
    static constexpr double minStretchRatio = 0.0625, maxStretchRatio = 2.0;

    /** Where the pre-roll of a stretched note runs: in the audio thread when it can
        (preparedInAudioThread), or always on the loading thread (preparedOnLoadingThread).
    */
    enum StretchPrepareMode { preparedInAudioThread = 2, preparedOnLoadingThread = 3 };

    /** Turns stretching on or off, or changes its engine. Call it while the voice does not
        render (the sampler kills its voices first).
    */
    void setTimeStretchEnabled (bool shouldBeEnabled, const juce::Identifier& engineId = {});

    /** Configures the stretcher for sounds of this channel count and rate and sizes what the
        pre-roll needs, so that notes of such sounds start without either. Call it when
        preparing, while the voice does not render.
    */
    void prepareTimeStretch (int numChannels, double sampleRate);

    /** The two-channel float buffer a stretched block is read into (shared like the work
        buffer); it needs getStretchBufferSize() samples.
    */
    void setStretchBuffer (juce::AudioBuffer<float>* buffer) noexcept   { stretchBuffer = buffer; }

    /** The samples a stretch buffer needs for blocks of up to maxBlockSize. */
    static int getStretchBufferSize (int maxBlockSize) noexcept;

    void setStretchRatio (double ratio) noexcept;
    double getStretchRatio() const noexcept                     { return stretchRatio; }
    void setTonality (double newTonality) noexcept              { tonality = juce::jlimit (0.0, 1.0, newTonality); }
    void setStretchPrepareMode (int mode) noexcept              { stretchPrepareMode = mode; }
    void setVoiceIndex (int index) noexcept                     { voiceIndex = index; }

    /** Told when a pre-roll on the loading thread starts (true, on the audio thread) and ends
        (false, on the loading thread), with the voice index. Set it while the voice does not
        render.
    */
    void setStretchCallback (std::function<void (bool, int)> callback) { stretchCallback = std::move (callback); }

    TimeStretcher& getTimeStretcher() noexcept                  { return timeStretcher; }

    /** True while the pre-roll of a stretched note waits for or runs on the loading thread. */
    bool isWaitingForStretchPreparation() const noexcept        { return stretchJob.inFlight.load (std::memory_order_acquire); }

    /** Starts loading the members that a span reads into the cache, the loader's too (see
        ModulatorSynthVoice::prefetchRenderState()). Changes nothing.
    */
    void prefetchRenderState() const noexcept
    {
        loader.prefetchRenderState();
       #if defined (__GNUC__)
        __builtin_prefetch (reinterpret_cast<const char*> (&vectorLevel) - 1);
        __builtin_prefetch (&vectorLevel);
        __builtin_prefetch (&uptimeDelta);
       #endif
    }

    /** Starts loading the buffer that the next span reads (see
        ModulatorSynthVoice::prefetchRenderData()). Changes nothing.
    */
    void prefetchRenderData() const noexcept            { loader.prefetchRenderData(); }

    /** Starts loading the first samples that the next span reads (see
        ModulatorSynthVoice::prefetchFirstSamples()). Changes nothing.
    */
    void prefetchFirstSamples() const noexcept          { loader.prefetchFirstSamples(); }

private:
    struct Source
    {
        const mavo::MavoSampleBuffer* buffer;
        int offset;
    };

    /** What a pre-roll needs to know of the note. */
    struct PreRollSettings
    {
        double semitones = 0.0, tonality = 0.0, ratio = 1.0;
    };

    /** The pre-roll of a stretched note on the loading thread: it configures the stretcher for
        the sound when needed, reads the pre-roll's samples from the sound and feeds them.
    */
    class StretchPreparation : public SampleThreadPool::Job
    {
    public:
        explicit StretchPreparation (StreamingSamplerVoice& owner) : Job ("StretchPreparation"), voice (owner) {}

        JobStatus run() override;
        void detach() noexcept                      { detachFromPool(); }

        // Written by the audio thread before the job is added, read by the job.
        StreamingSamplerSound* sound = nullptr;    // a reference of its own, given back by the job
        int startPosition = 0, readMode = 0, numChannels = 2;
        double sampleRate = 0.0;
        PreRollSettings settings;
        bool withPreRoll = true;

        // Written by the job, read by the audio thread once inFlight is false again.
        double fed = 0.0;
        std::atomic<bool> inFlight { false };

    private:
        StreamingSamplerVoice& voice;
        std::unique_ptr<mavo::MavoSampleBuffer> source;
    };

    /** Reads the sample at the span's positions into the outputs and returns how many samples
        it wrote (fewer where the data ends).
    */
    int interpolate (Source source, float* left, float* right, int numSamples, double frac, double available,
                     double step, const float* pitch) noexcept;
    bool runReleaseFade (Source& source, double frac) noexcept;
    void trackLevel (float* const* channels, int numChannels, int numSamples, bool releaseFadeRan) noexcept;
    bool tracksLevel (const StreamingSamplerSound& sound, bool releaseFadeRan) const noexcept;

    enum class StretchStart { ready, waiting, failed };
    StretchStart prepareStretchedBlock (double semitones) noexcept;
    bool preRollInAudioThread (double semitones) noexcept;
    bool queuePreparation (double semitones, bool withPreRoll) noexcept;
    bool isConfiguredForSound() const noexcept;
    double runPreRoll (const mavo::MavoSampleBuffer& from, int offset, int numSamples,
                       const PreRollSettings& settings, bool inAudioThread) noexcept;
    void sizePreRollBuffer();
    void sizeForStretching();
    static void clearBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples) noexcept;

    SampleLoader loader;

    // The stretcher's engine, at its end, is read by every span as the members after it are.
    TimeStretcher timeStretcher { false };

    const SampleInterpolator::Level vectorLevel = SampleInterpolator::getBestLevel();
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

    juce::AudioBuffer<float>* stretchBuffer = nullptr;
    juce::AudioBuffer<float> preRollBuffer;
    std::function<void (bool, int)> stretchCallback;
    double stretchRatio = 1.0;
    double tonality = 0.0;
    int stretchPrepareMode = preparedOnLoadingThread;
    int voiceIndex = -1;
    bool stretchNeedsPreparation = false;

    // Notes are counted so that a pre-roll finished for an earlier note is not applied to the
    // one that plays now.
    juce::uint32 noteCounter = 0, preparedNote = 0;
    bool awaitingPreparation = false;

    StretchPreparation stretchJob { *this };

    JUCE_DECLARE_NON_COPYABLE (StreamingSamplerVoice)
};

} // namespace kobu
