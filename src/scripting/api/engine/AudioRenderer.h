#pragma once

#include "frontend/diagnostics/AudioRenderer.h"
#include "scripting/api/WeakCallbackHolder.h"

namespace kobu
{

class ProcessorWithScriptingContent;

/** The offline render of "Engine.renderAudio (events, function)": the events of the message
    holders in the list are rendered through the whole module tree on the renderer's own
    thread, and the function is told about the progress and the result.

    The function gets one object: "channels" (one buffer per output channel), "finished" (true
    only in the last call) and "progress" (0 at the start, 1 at the end). Its calls are queued
    on the script thread pool; the script never runs on the render thread.

    The events are sorted by time, all of them, before they are split into the chunks the
    render takes them from, so that events given out of order all sound and the length comes
    from the latest one.

    A render that is stopped (a new render of the Engine, the Engine gone) ends without its
    final call. The renderer waits for its thread to end when it is deleted; it never kills it.
*/
class AudioRenderer : public AudioRendererBase
{
public:
    AudioRenderer (ProcessorWithScriptingContent* processor, const juce::var& function);
    ~AudioRenderer() override;

    /** Adds copies of the events of every message holder in the array, sorted by time (equal
        times keep their order); other elements are skipped.
    */
    void addEvents (const juce::var& eventList);

    /** Queues the function with the channels, the finished flag and the progress. */
    void callUpdateCallback (bool isFinished, double progress) override;

private:
    WeakCallbackHolder finishCallback;

    JUCE_DECLARE_NON_COPYABLE (AudioRenderer)
};

} // namespace kobu
