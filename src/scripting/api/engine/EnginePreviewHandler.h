#pragma once

#include "frontend/controller/BufferPreviewListener.h"
#include "frontend/controller/ControlledObject.h"
#include "scripting/api/ScriptingApiEngine.h"
#include "scripting/api/WeakCallbackHolder.h"
#include "update/PooledUIUpdater.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

namespace kobu::ScriptingApi
{

/** Plays script buffers through the main controller's buffer preview for
    "Engine.playBuffer (buffers, function, sampleRate)" and reports the state to the function:
    (true, position) while the buffer plays, the position a fraction of its length rising
    from 0, and (false, 1.0) once it has ended or was stopped.

    The Engine makes one handler on its first call and keeps it. Every call stops the preview
    that plays and makes a new Job current; a replaced job gets no further report. Only a job
    whose preview has really ended is told so: the handler's start, or a stop that the new
    buffer has already replaced, reports nothing.

    One buffer plays on both channels, an array of two buffers of the same length as stereo.
    Anything else (no buffer, more than two, buffers of different lengths, elements that are
    no buffers) stops the preview and starts nothing.

    Stop notifications may come from the audio thread; they become an asynchronous update on
    the message thread, so the script is never called from the audio thread. The reports reach
    the function through the script thread pool.
*/
class Engine::PreviewHandler : public ControlledObject,
                               private juce::AsyncUpdater,
                               public BufferPreviewListener
{
public:
    class Job;

    explicit PreviewHandler (ProcessorWithScriptingContent* processor);
    ~PreviewHandler() override;

    /** Stops the preview and plays the buffers (a sample rate of 0 or less: the engine's). */
    void play (const juce::var& buffers, const juce::var& stateFunction, double sampleRate);

    void previewStateChanged (bool isPlaying, const juce::AudioBuffer<float>& currentPreview) override;

private:
    void handleAsyncUpdate() override;

    juce::CriticalSection jobLock;
    std::unique_ptr<Job> currentJob;
    ProcessorWithScriptingContent* processor = nullptr;

    JUCE_DECLARE_NON_COPYABLE (PreviewHandler)
};

/** One buffer given to "playBuffer": its channels, the value that keeps the script buffers
    alive, and the function told about the state. Its timer reports the position while it
    plays.
*/
class Engine::PreviewHandler::Job : public ControlledObject,
                                    private PooledUIUpdater::SimpleTimer
{
public:
    Job (ProcessorWithScriptingContent* processor, const juce::var& buffers, const juce::var& stateFunction,
         double sampleRate);
    ~Job() override;

    /** True when the buffers gave one or two channels of samples. */
    bool hasAudio() const noexcept          { return numChannels > 0 && numSamples > 0; }

    /** Hands the samples to the controller's preview and starts the timer. */
    void startPlaying();

    /** Stores the state and queues the function with it; a stop also stops the timer. A
        retired job reports nothing.
    */
    void report (bool isPlaying, double progress);

    /** Marks the job as replaced: it reports nothing from now on. */
    void retire();

private:
    void timerCallback() override;

    float* channels[2] = { nullptr, nullptr };
    int numChannels = 0;
    int numSamples = -1;
    bool lastIsPlaying = false;
    double lastProgress = 0.0;
    juce::var bufferValue;
    WeakCallbackHolder stateCallback;
    double sampleRate = 0.0;
    std::atomic<bool> retired { false };

    JUCE_DECLARE_NON_COPYABLE (Job)
};

} // namespace kobu::ScriptingApi
