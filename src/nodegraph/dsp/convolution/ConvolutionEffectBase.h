#pragma once

#include "frontend/controller/NonRealtimeProcessor.h"
#include "update/PooledUIUpdater.h"
#include "update/ReadWriteSpinLock.h"
#include "nodegraph/dsp/DelayLine.h"
#include "nodegraph/dsp/convolution/MultithreadedConvolver.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

namespace kobu
{

class MultiChannelAudioBuffer;

/** The convolution engine: an impulse response from an audio file, convolved per channel.

    The owner supplies the audio file (getImpulseSource()); the engine resamples its selected
    range to the processing rate, optionally damps it (an exponential decay) and cuts its highs
    (a cut-off that glides down along the impulse), and convolves the first two channels, each
    with its own MultithreadedConvolver. The output is

        dry gain * input + 0.5 * wet gain * convolution (delayed by the predelay).

    Whenever the impulse is replaced the new convolvers take over in a 20 ms crossfade; turning
    processing off fades the wet signal out over 60 ms, turning it on restarts the convolvers
    from silence and fades it in.

    Threads: processEngine() runs on the audio thread and never waits, allocates or frees: a
    block that meets a rebuild's swap passes unprocessed, and convolvers that a finished
    crossfade leaves behind go to the background thread, which frees them. Rebuilds
    (handleAsyncUpdate()) build the new convolvers off the audio thread and only swap them
    under the lock. With setUseBackgroundThread() the convolvers' tails are computed on the
    background thread as well.
*/
class ConvolutionEffectBase : public LockfreeAsyncUpdater,
                              public NonRealtimeProcessor
{
public:
    static constexpr int maxTailBlockSize = 8192;

    /** The tail block size for a head block size and an impulse length: the next power of two
        not below the impulse length minus the head size, but not below the head size, and at
        most maxTailBlockSize.
    */
    static int chooseTailBlockSize (int headSize, int impulseLength) noexcept;

    static constexpr int predelayCapacity = 4096;
    static constexpr int defaultFFTType = 5;

    /** A gain that glides towards its target by a one-pole step per sample. */
    struct SmoothedGain
    {
        void setTarget (float newTarget) noexcept  { target = newTarget; }
        void reset() noexcept                       { state = target; }
        float getNext() noexcept                    { return state = 0.99f * state + 0.00999999f * target; }
        /** Multiplies one or two channels, both by the same gain per sample. */
        void apply (float* const* channels, int numChannels, int numSamples) noexcept
        {
            for (int i = 0; i < numSamples; ++i)
            {
                const auto g = getNext();

                for (int c = 0; c < numChannels; ++c)
                    channels[c][i] *= g;
            }
        }

        float target = 1.0f;
        float state = 1.0f;
    };

    ConvolutionEffectBase();
    ~ConvolutionEffectBase() override;

    //==============================================================================
    /** The owner's audio file, or null when it has none. */
    virtual MultiChannelAudioBuffer* getImpulseSource() = 0;
    virtual const MultiChannelAudioBuffer* getImpulseSource() const = 0;

    //==============================================================================
    /** Sizes the buffers (they only grow), takes the sample rate and, when it is above 0,
        rebuilds the impulse at once. Off the audio thread.
    */
    void prepareEngine (double sampleRate, int blockSize);

    /** Returns to silence: smoothers at their targets, buffers and predelay cleared, the
        convolvers' histories dropped (their impulses stay).
    */
    void resetEngine() noexcept;

    /** Processes the first one or two channels in place; more channels pass unchanged. */
    void processEngine (float* const* channels, int numChannels, int numSamples) noexcept;

    /** Rebuilds the impulse from the audio file and crossfades to it. Off the audio thread. */
    void handleAsyncUpdate() override;

    /** Cancels a pending asynchronous rebuild and rebuilds at once on the calling thread. */
    void rebuildImpulseNow();

    //==============================================================================
    /** Processing on (with a 60 ms fade and a restart of the convolvers) or off (fading out). */
    void setProcessInput (bool shouldProcess) noexcept;

    void setPredelay (float milliseconds) noexcept;
    void updatePredelay() noexcept;

    /** The damping in dB (-100 and below: a gain of 0); a change rebuilds the impulse. */
    void setDamping (double decibels);

    /** The high-cut frequency in Hz (20000 and above: no filter); a change rebuilds. */
    void setHighCut (double hz);

    /** Computes the convolvers' tails on the background thread (not while offline). On the
        message thread, a thread that holds the message manager's lock, or without a message
        manager, the convolvers change at once; from any
        other thread, as the audio thread that a host's automation or a modulating node sets
        it on, they change on the message thread shortly after, so that the caller neither
        waits for the lock nor starts the thread.
    */
    void setUseBackgroundThread (bool shouldUse);

    void setDryGain (float gainFactor) noexcept     { dryGain.setTarget (gainFactor); dryGainValue = gainFactor; }
    void setWetGain (float gainFactor) noexcept     { wetGain.setTarget (gainFactor); wetGainValue = gainFactor; }
    void setFFTType (int typeCode) noexcept         { fftType = typeCode; }

    /** The host renders offline: the tails are computed in the processing call. The
        convolvers change as for setUseBackgroundThread(): at once on the message thread,
        else on the message thread shortly after (the host may switch from its own thread).
    */
    void offlineModeChanged (bool isOffline);
    void nonRealtimeModeChanged (bool isNonRealtime) override   { offlineModeChanged (isNonRealtime); }

    //==============================================================================
    bool isPrepared() const noexcept                { return prepared; }
    double getSampleRate() const noexcept           { return sampleRate; }
    bool isProcessingInput() const noexcept         { return processInput; }
    bool getProcessingState() const noexcept        { return processingState; }
    bool isEnableFadeActive() const noexcept        { return enableFadeActive; }
    bool isRestartPending() const noexcept          { return restartFadeIn; }
    float getDampingGain() const noexcept           { return damping; }
    double getHighCut() const noexcept              { return highCut; }
    float getPredelay() const noexcept              { return predelay; }
    bool isUsingBackgroundThread() const noexcept   { return useBackgroundThread.load(); }

    /** True when the current left convolver computes its tail on the background thread (off
        while offline). While a rebuild swaps the convolvers, the setting is answered instead.
    */
    bool isLeftConvolverOnBackgroundThread() const noexcept;
    bool isCrossfading() const noexcept             { return fadingConvolvers[0] != nullptr; }
    float getDryGain() const noexcept               { return dryGainValue; }
    float getWetGain() const noexcept               { return wetGainValue; }
    int getFFTType() const noexcept                 { return fftType; }

    /** The convolution output of the last processed piece (2 channels, the prepared block
        size long). Audio thread.
    */
    const juce::AudioBuffer<float>& getWetBuffer() const noexcept   { return wetBuffer; }

    /** The convolver of a channel (0 or 1); fading: the one being crossfaded out. */
    MultithreadedConvolver* getConvolver (int channel, bool fading = false) const noexcept;

    /** The processed impulse of the last rebuild (2 channels; kept for inspection). */
    const juce::AudioBuffer<float>& getLastImpulse() const noexcept     { return lastImpulse; }

    MultithreadedConvolver::BackgroundThread& getBackgroundThread() noexcept    { return *backgroundThread; }

protected:
    /** Rebuilds now when no message manager exists, else on the message thread. The request
        is the lock-free updater's flag, so an owner may ask from the audio thread (a node's
        damping or high cut that another node modulates, a module's attribute that a MIDI
        controller drives): it neither locks nor allocates.
    */
    virtual void requestImpulseUpdate();

private:
    void processConvolution (float* const* channels, int numChannels, int numSamples) noexcept;
    void applyWorker();
    void applyWorkerNow();

    /** Gives the convolvers the worker of the setting and the offline mode: at once under the
        write side of the lock on the message thread (or without a message manager), else
        through the worker updater.
    */
    void updateWorker();
    MultithreadedConvolver::BackgroundThread* getWorkerToUse() noexcept;
    void buildImpulse (const MultiChannelAudioBuffer& source, juce::AudioBuffer<float>& impulse);
    void swapInConvolvers (MultithreadedConvolver::Ptr left, MultithreadedConvolver::Ptr right);
    void silenceConvolvers();

    // Held apart: the thread's queue is aligned wider than node objects may be.
    std::unique_ptr<MultithreadedConvolver::BackgroundThread> backgroundThread { std::make_unique<MultithreadedConvolver::BackgroundThread>() };
    mutable ReadWriteSpinLock lock;

    std::atomic<bool> useBackgroundThread { false };
    std::atomic<bool> nonRealtime { false };
    bool processInput = true;
    int fftType = defaultFFTType;

    SmoothedGain wetGain, dryGain;
    juce::AudioBuffer<float> wetBuffer { 2, 0 }, fadeOutBuffer { 2, 0 }, inputCopies { 2, 0 };

    float crossfadePosition = 0.0f;
    float crossfadeStep = 0.001f;
    std::atomic<bool> processing { false };
    bool restartFadeIn = false;
    bool enableFadeActive = false;
    bool enableFadeDirection = true;
    bool processingState = true;
    int enableFadeCounter = 0;

    DelayLine<predelayCapacity> predelayLines[2];

    float dryGainValue = 0.0f;
    float wetGainValue = 1.0f;
    float damping = 1.0f;
    float predelay = 0.0f;

    MultithreadedConvolver::Ptr convolvers[2];
    MultithreadedConvolver::Ptr fadingConvolvers[2];

    double highCut = 20000.0;
    double sampleRate = 0.0;
    int blockSize = 0;
    bool prepared = false;

    juce::AudioBuffer<float> lastImpulse;

    /** Gives the convolvers the worker of a setting made off the message thread. */
    struct WorkerUpdater : public LockfreeAsyncUpdater
    {
        explicit WorkerUpdater (ConvolutionEffectBase& o) : owner (o) {}
        void handleAsyncUpdate() override   { owner.applyWorkerNow(); }
        ConvolutionEffectBase& owner;
    };

    // Last: it stops polling before anything it reaches goes.
    WorkerUpdater workerUpdater { *this };

    JUCE_DECLARE_NON_COPYABLE (ConvolutionEffectBase)
};

} // namespace kobu
