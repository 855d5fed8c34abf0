#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace quillmere::host
{

/** A host's audio thread: renders block after block through a prepared plug-in instance (or
    any processor), one block every block's duration, as a DAW's audio callback does while the
    user works in the plug-in's window. The blocks have the sizes given, in turn and repeating
    (a host whose callback hands over blocks of changing sizes); the instance is prepared for
    the largest.

    Each block goes through processBlock under the instance's callback lock, with silence in
    and no MIDI, as JUCE's audio processor player hands a block over. The caller prepares the
    instance before start() and releases it after stop().
*/
class LiveRenderThread : private juce::Thread
{
public:
    /** The sizes are whole numbers from 1; an empty list renders blocks of 512. */
    LiveRenderThread (juce::AudioProcessor& plugin, double sampleRate, juce::Array<int> blockSizes);

    /** Stops the thread (waiting for the block it renders). */
    ~LiveRenderThread() override;

    void start();

    /** Waits for the block that is being rendered, then returns; no block renders afterwards. */
    void stop();

    /** The blocks rendered so far. */
    int getNumBlocksRendered() const noexcept       { return numBlocks.load(); }

    /** The largest magnitude of any rendered sample so far. */
    float getPeak() const noexcept                  { return peak.load(); }

private:
    void run() override;

    juce::AudioProcessor& plugin;
    const double sampleRate;
    const juce::Array<int> blockSizes;
    std::atomic<int> numBlocks { 0 };
    std::atomic<float> peak { 0.0f };

    JUCE_DECLARE_NON_COPYABLE (LiveRenderThread)
};

} // namespace quillmere::host
