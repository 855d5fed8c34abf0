#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include "update/events/KobuEventBuffer.h"
#include "frontend/controller/ControlledObject.h"
#include "scripting/processors/VariantBuffer.h"

#include <functional>

namespace kobu
{

class MainController;

//==============================================================================
/**
    Renders the module tree offline, on a thread of its own ("AudioExportThread"), through the
    main controller's audio callback.

    The owner adds buffers of events (timestamps in samples from the start of the render) and
    calls initAfterFillingEventBuffer(), which prepares the render and starts the thread. The
    render then:

    - registers a pending task with the kill-state handler, so that the host's own callbacks
      fade their voices out and stay silent while the render runs, and waits until they are;
    - registers its thread as the export thread and switches the engine to offline rendering;
    - renders silent pre-roll blocks (about 80 ms), then the events block by block, every event
      moved onto the engine's 8-sample raster, then a tail of 50 further blocks that nobody
      hears;
    - hands the channels, cut to the timestamp of the last event, to callUpdateCallback().

    Whatever way the render ends (finished, stopped, or failed), the engine goes back to real
    time, a transport start is followed by its stop, and the export thread is unregistered.

    Destroying the renderer while it renders stops it after the current block; the finished
    call is then not made.
*/
class AudioRendererBase : public juce::Thread,
                          public ControlledObject
{
public:
    /** The most channels a render writes. */
    static constexpr int maxNumChannels = 16;

    /** Blocks rendered after the last one, to let tails and ramps run out. */
    static constexpr int numTailBlocks = 50;

    AudioRendererBase (MainController* mc);
    ~AudioRendererBase() override;

    //==============================================================================
    /** The events to render; add one or more buffers before initAfterFillingEventBuffer(). */
    juce::OwnedArray<KobuEventBuffer>& getEventBuffers() noexcept   { return eventBuffers; }

    /** Prepares the render (block size, pre-roll, length, channels, event positions) and
        starts the thread. Nothing happens when the last buffer holds no event or the engine
        is not prepared. Returns true when the thread was started (a short render may already
        have ended by the time the caller looks at isThreadRunning()).
    */
    bool initAfterFillingEventBuffer();

    /** With pacing (the default) progress is reported at most every 90 ms and the thread
        pauses 60 ms after each report; without it every block is reported and followed by a
        5 ms pause. Set before the render starts.
    */
    void setPaced (bool shouldBePaced) noexcept                     { paced = shouldBePaced; }

    /** When set, the tempo listeners hear a transport start before the render and a stop
        after it. Set before the render starts.
    */
    void setUseTransport (bool shouldUseTransport) noexcept         { useTransport = shouldUseTransport; }

    //==============================================================================
    /** Told about the progress (0 to 1) during the render and once with isFinished and 1.0 at
        its end, on the render thread. The channel buffers hold the result during the final
        call and are released right after it.
    */
    virtual void callUpdateCallback (bool isFinished, double progress) = 0;

    /** The render (the thread's body). */
    void run() override;

    //==============================================================================
    int getBlockSize() const noexcept                               { return blockSize; }
    int getNumPreRollBlocks() const noexcept                        { return numPreRollBlocks; }
    int getNumSamplesToRender() const noexcept                      { return numSamplesToRender; }
    int getExactLength() const noexcept                             { return exactLength; }

    /** The rendered channels (during the final call). */
    const juce::ReferenceCountedArray<juce::VariantBuffer>& getChannelBuffers() const noexcept { return channelBuffers; }

protected:
    /** Releases the channels and the events and ends the export-thread registration. */
    void cleanup();

private:
    /** Renders the blocks; returns false when the render was stopped. */
    bool renderBlocks();

    void setTransport (bool isPlaying);
    void stopMasterClock();

    juce::ReferenceCountedArray<juce::VariantBuffer> channelBuffers;
    juce::OwnedArray<KobuEventBuffer> eventBuffers;

    bool paced = true;
    bool useTransport = false;
    int numPreRollBlocks = 0;
    int numSamplesToRender = 0;
    int numChannels = 0;
    int exactLength = 0;
    float* channelPointers[maxNumChannels] = {};
    int blockSize = 0;

    JUCE_DECLARE_NON_COPYABLE (AudioRendererBase)
};

//==============================================================================
/**
    An offline render whose result goes to a function: it receives the rendered channels as
    a buffer that refers to them, on the render thread, when the render has finished. Copy
    what you want to keep.
*/
class DebugRenderer : public AudioRendererBase
{
public:
    explicit DebugRenderer (MainController* mc) : AudioRendererBase (mc) {}
    ~DebugRenderer() override;

    void callUpdateCallback (bool isFinished, double progress) override;

    std::function<void (juce::AudioBuffer<float>&)> finishCallback;

private:
    JUCE_DECLARE_NON_COPYABLE (DebugRenderer)
};

} // namespace kobu
