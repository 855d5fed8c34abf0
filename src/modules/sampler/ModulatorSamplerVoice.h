#pragma once

#include "core/synth/ModulatorSynthVoice.h"
#include "streaming/loader/SampleThreadPool.h"
#include "modules/sampler/ModulatorSampler.h"
#include "streaming/loader/StreamingSamplerVoice.h"

#include <atomic>
#include <memory>

namespace kobu
{

/**
    A voice of the sampler: plays one ModulatorSamplerSound through a StreamingSamplerVoice,
    which reads the sample from its preload buffer and from disk and pitches (or stretches) it.

    Around that core the voice adds what the sampler needs: the velocity cross-fade gain, the
    sample-start offset, the pitch from key tracking and the global pitch factor, the gain and
    group-fade modulation, the per-group gain, the sound's gain, normalisation and balance, the
    voice effects and the displayed playback position. With the group manager as the sampler's
    sound collector, its gain layers (cross-fades, custom layers) shape the voice at control
    rate.

    A stretched note whose pre-roll runs on the sample-loading thread starts its envelopes
    again when the pre-roll has ended (the sampler's voice reset, at the voice's next block).

    Play from purge: while the sampler keeps its sounds without preload, a voice whose sample
    is not loaded yet queues a PlayFromPurger job that loads it on the sample-loading thread
    and only then starts the voice; until then the voice renders silence.

    The first microphone of the sound is played; MultiMicModulatorSamplerVoice plays them all.
    The sound's envelope tables shape each block: the pitch table the block's pitch, the gain
    table its level (a ramp from the position before the block to the one after it), the
    low-pass table the cut-off of the sampler's envelope filters. In "TempoSynced" mode the
    stretch ratio follows the host tempo every block.

    startNote(), calculateBlock(), stopNote() and resetVoice() run on the audio thread and never
    allocate or wait. The setters of buffer sizes, buffer formats and stretch options run in the
    sampler's jobs, while no voice renders.
*/
class ModulatorSamplerVoice : public ModulatorSynthVoice
{
public:
    /** Loads the purged sample of a voice and then starts it ("Play from purge"). */
    class PlayFromPurger : public SampleThreadPool::Job
    {
    public:
        explicit PlayFromPurger (ModulatorSamplerVoice& owner);
        ~PlayFromPurger() override;

        JobStatus run() override;

        /** The start the job makes once the sample is loaded (written by the audio thread
            before the job is queued).
        */
        std::atomic<int> noteNumber { 0 };
        std::atomic<float> velocity { 0.0f };

        /** True when the last run stopped early on a stop request. */
        bool wasStopped() const noexcept                { return stopped.load(); }

    private:
        ModulatorSamplerVoice& voice;
        std::atomic<bool> stopped { false };
    };

    explicit ModulatorSamplerVoice (ModulatorSampler* ownerSampler);
    ~ModulatorSamplerVoice() override;

    //==============================================================================
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound, int pitchWheelPosition) KOBU_NONBLOCKING override;
    void calculateBlock (int startSample, int numSamples) KOBU_NONBLOCKING override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void resetVoice() KOBU_NONBLOCKING override;

    /** True while the voice plays steadily, its sound has no envelope tables and its
        streaming voice plays on past the run at the voice's pitch.
    */
    bool canRenderAcrossEvents (int numSamples) const noexcept override;

    /** This voice's own members and the streaming voice's (the owner has asked for the
        base's already).
    */
    void prefetchRenderState() const noexcept override;

    /** The buffer that the streaming voice reads. */
    void prefetchRenderData() const noexcept override;

    /** The first samples of the streaming voice's next span. */
    void prefetchFirstSamples() const noexcept override;

    /** Renders into the sampler's shared voice and scratch buffers from now on (a stereo
        voice only; a voice of several microphones keeps its own). Not on the audio thread.
    */
    virtual void referToSharedBuffers (juce::AudioBuffer<float>& voice, juce::AudioBuffer<float>& scratchValues);

    //==============================================================================
    /** Jumps to the release start when the voice has not passed it (or, looping, when it has
        not passed it on its way to the loop).
    */
    virtual void triggerReleaseStart() KOBU_NONBLOCKING;

    /** Whether triggerReleaseStart() may jump: allowed, switched off for every note of the
        voice, or for the note it plays now (allowed again when the voice starts a note).
    */
    enum ReleaseStartState { releaseStartAllowed = 0, releaseStartOffForAll, releaseStartOffForNote };

    void setReleaseStartState (ReleaseStartState s) noexcept    { releaseStartState.store ((int) s, std::memory_order_relaxed); }
    int getReleaseStartState() const noexcept                   { return releaseStartState.load (std::memory_order_relaxed); }

    /** Offline rendering: loading jobs run at once on the calling thread. */
    virtual void setNonRealtime (bool shouldBeNonRealtime);

    virtual void setLoaderBufferSize (int numSamples);

    /** The disk load since the last call (and resets it). */
    virtual double getDiskUsage();

    /** The bytes of the streaming buffers. */
    virtual int getStreamingBufferSize() const;

    virtual void setStreamingBufferDataType (bool shouldBeFloat);

    virtual void setTimestretchOptions (const ModulatorSampler::TimestretchOptions& options);

    /** The stretch ratio, limited to 0.0625 ... 2. */
    virtual void setTimestretchRatio (double ratio) noexcept;

    /** The start proper, once the sample is loaded: offset, pitch and the streaming voice. */
    virtual void startVoiceInternal (int noteNumber, float velocity) KOBU_NONBLOCKING;

    /** Points the streaming voices at the sampler's shared buffers and at this voice's index.
        Called by the sampler whenever the buffers were replaced, while no voice renders.
    */
    virtual void connectToSharedBuffers();

    //==============================================================================
    /** Creates or deletes the play-from-purge job. */
    void setPlayFromPurge (bool shouldPlayFromPurge);
    bool isPlayingFromPurge() const noexcept                    { return playFromPurger != nullptr; }
    PlayFromPurger* getPlayFromPurger() const noexcept          { return playFromPurger.get(); }
    bool isWaitingForPurgedSample() const noexcept              { return waitingForPurgedSample.load(); }

    /** 0 ... 1 from the sample-start chain, or a negative offset in samples. */
    void setSampleStartModValue (float value) noexcept          { sampleStartModValue = value; }
    float getSampleStartModValue() const noexcept               { return sampleStartModValue; }

    ModulatorSamplerSound* getCurrentSamplerSound() const noexcept { return currentlyPlayingSamplerSound; }
    float getVelocityXFadeGain() const noexcept                 { return velocityXFadeGain; }

    /** The gain of a sound's velocity cross-fades at a velocity (0 ... 127). */
    static float getVelocityXFadeGain (const ModulatorSamplerSound& sound, int velocity) noexcept;

    /** The offset into the sample of a sample-start value, for a modulation range. */
    static int getSampleStartOffset (float sampleStartModValue, int range) noexcept;

    StreamingSamplerVoice& getStreamingVoice() noexcept         { return wrapper; }

    ModulatorSampler& getSampler() const noexcept               { return *sampler; }

protected:
    /** The pitch the voice streams at for a note (key tracking, global pitch factor). */
    double getNotePitch (int noteNumber) const noexcept;

    /** The pitch factor times the sound's pitch envelope at the voice's position (unchanged
        without a pitch table).
    */
    double applyPitchEnvelope (double pitchFactor) const noexcept;

    /** The sound's gain envelope over the block just rendered, from the position before it to
        the one after it: a change below 0.001 is returned as a constant factor; a larger one
        is applied to every channel of the range as a linear ramp and 1 is returned. 1 without
        a gain table.
    */
    float applyGainEnvelope (double uptimeBefore, double uptimeAfter, int startSample, int numSamples) noexcept;

    /** Runs the sampler's low-pass envelope filters over the range, with the cut-off of the
        sound's low-pass table at the block's start position. Nothing without a low-pass table
        or a filter bank.
    */
    void applyLowPassEnvelope (double uptimeBefore, int startSample, int numSamples) noexcept;

    /** Clears this voice's state in the low-pass envelope filters when its sound uses them. */
    void resetLowPassEnvelope() noexcept;

    /** The stretch ratio in "TempoSynced" mode: host tempo / the tempo of this voice's sample
        (the sampler's fixed ratio while tempo sync is off).
    */
    double getTempoSyncedRatio() const noexcept;

    /** In "TempoSynced" mode: works out the tempo of the sound the voice starts and gives the
        streaming voices the ratio that plays it in time.
    */
    void startTempoSync() noexcept;

    /** The gain of the voice's group: the group fade with crossfade groups, else the
        sampler's per-group gain. Writes per-sample fade values into the scratch buffer and
        returns true in `varying` when the fade changes over the span.
    */
    float getGroupGain (int startSample, int numSamples, bool& varying) noexcept;

    /** The gain of the group manager's gain layers (cross-fades, custom layers) for the
        voice's sound, worked out at control rate: a gain that varies over the span is applied
        to the voice buffer (expanded to audio rate from the voice's last value) and 1 is
        returned; a constant one is returned. 1 without a group manager or gain layers.
    */
    float applyGroupLayerGain (const ModulatorSamplerSound& sound, int startSample, int numSamples) noexcept;

    /** Whether the group manager has gain layers (whose gain may vary over a span). */
    bool hasGroupLayerGains() const noexcept;

    /** The pitch values of the span times the pitch, into the scratch buffer; returns them and
        their sum, or null when the pitch is constant.
    */
    const float* preparePitchValues (double pitch, int startSample, int numSamples, double& totalAdvance) noexcept;

    /** Silence while waiting for a purged sample; true when the span was silenced. */
    bool renderSilenceIfWaiting (int startSample, int numSamples) noexcept;

    /** The displayed position from the streaming voice's place in its sound. */
    void updateDisplayedPosition (StreamingSamplerVoice& streamingVoice) noexcept;

    /** The note start shared by both kinds of voice: sound, cross-fade gain and the decision
        whether the sample must be loaded first. True when the voice may start now.
    */
    bool startNoteCommon (int noteNumber, float velocity, juce::SynthesiserSound* sound) noexcept;

    /** The reset shared by both kinds of voice: the sampler's key display and the pending
        purge and envelope restarts.
    */
    void resetSamplerState() noexcept;

    /** Sets up a streaming voice the way the sampler's voices need it, with the notice of
        its pre-roll (the sampler's voice reset).
    */
    void setUpStreamingVoice (StreamingSamplerVoice& v);

    /** Starts the voice's envelopes again when a stretched note's pre-roll has ended since
        the last block (the sampler's voice reset without its reset flag).
    */
    void restartEnvelopesIfPending() noexcept;

    static void applyTimestretchOptions (StreamingSamplerVoice& v, const ModulatorSampler::TimestretchOptions& options,
                                         bool withPreferredEngine);

    ModulatorSampler* const sampler;
    ModulatorSamplerSound* currentlyPlayingSamplerSound = nullptr;
    float velocityXFadeGain = 1.0f;
    float sampleStartModValue = 0.0f;
    std::unique_ptr<PlayFromPurger> playFromPurger;
    std::atomic<bool> waitingForPurgedSample { false };

    /** Set by the loading thread when a stretched note's pre-roll ended. */
    std::atomic<bool> envelopeRestartPending { false };
    bool nonRealtime = false;
    bool firstBlock = true;

    /** The group layers' gain at the end of the last block (where the next block's ramp
        starts).
    */
    float lastLayerGain = 1.0f;

    /** Samples per value of the group layers' control rate. */
    static constexpr int controlRateFactor = 8;
    int startedNote = -1;

    StreamingSamplerVoice wrapper;

    /** Per-sample pitch and fade values of a span (one block long). */
    juce::AudioBuffer<float> scratch { 2, 0 };

    /** The note's release-start state is cleared when a new note starts. */
    void clearReleaseStartStateOfNote() noexcept
    {
        int expected = releaseStartOffForNote;
        releaseStartState.compare_exchange_strong (expected, releaseStartAllowed, std::memory_order_relaxed);
    }

private:
    std::atomic<int> releaseStartState { releaseStartAllowed };

    JUCE_DECLARE_NON_COPYABLE (ModulatorSamplerVoice)
};

} // namespace kobu
