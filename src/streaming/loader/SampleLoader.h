#pragma once

#include "streaming/loader/SampleThreadPool.h"
#include "update/RealtimeContext.h"
#include "streaming/loader/StreamingSamplerSound.h"

#include <atomic>

namespace kobu
{

/** Streams the sample of one voice from disk.

    A voice starts on its sound's preload buffer. Meanwhile the loader fills the first of two
    streaming buffers on the "Sample Loading Thread"; whenever the voice's read position leaves
    the buffer it reads, the loader swaps the two and asks the thread to fill the other one with
    the next part of the sample. The hand-over is lock-free: the audio thread swaps buffer
    pointers and queues the loader as a job; the thread's fill never touches the buffer that is
    being read.

    When the thread has not even started the previous fill by the time the next one is needed,
    advanceReadIndex() reports the failure: the voice stops instead of playing stale data.

    The loader also measures how busy the disk is and, through a second job (the unmapper),
    gives the sound's file back on the loading thread when the voice ends.
*/
class SampleLoader : public SampleThreadPool::Job
{
public:
    explicit SampleLoader (SampleThreadPool* pool);
    ~SampleLoader() override;

    /** Begins a note: the voice reads the preload buffer from startOffset, and the first fill of
        the streaming buffers is requested unless the sound is wholly in memory.
    */
    void startNote (StreamingSamplerSound* sound, int startOffset) KOBU_NONBLOCKING;

    /** Moves to the voice's position (samples after the sample start). False when the data
        did not arrive in time; the write buffer is then cleared.
    */
    bool advanceReadIndex (double uptime) KOBU_NONBLOCKING
    {
        // The usual span stays in the buffer it reads, with no switch to the release start.
        if (sound.load() != nullptr && ! switchToReleaseStart.load (std::memory_order_relaxed))
        {
            const double index = uptime - lastSwapPosition;

            if (index < (double) readBuffer.load()->getNumSamples())
            {
                readIndexDouble = index;
                return true;
            }
        }

        return moveReadIndex (uptime);
    }

    /** How often, in this process, the data of a voice came too late (advanceReadIndex()
        failed because the loading thread had not started on the part): each such failure ends
        a note early. For diagnostics and benchmarks; any thread.
    */
    static juce::int64 getNumLateBuffers() noexcept     { return numLateBuffers.load (std::memory_order_relaxed); }

    /** Where the voice reads the next `numSamplesNeeded` samples: inside the read buffer, or
        assembled in `temp` when the block crosses its end (offset 0).
    */
    struct ReadPosition
    {
        const mavo::MavoSampleBuffer* buffer = nullptr;
        int offset = 0;
    };

    ReadPosition getBufferForRead (mavo::MavoSampleBuffer& temp, double numSamplesNeeded) KOBU_NONBLOCKING
    {
        // The usual span lies inside the read buffer.
        if (auto* s = sound.load(); ! (entireSampleLoaded && s != nullptr && readsThroughSound (*s)))
        {
            auto* r = readBuffer.load();
            const double i = readIndexDouble;

            if ((int) (i + numSamplesNeeded) + 1 < r->getNumSamples())
                return { r, (int) i };
        }

        return assembleBufferForRead (temp, numSamplesNeeded);
    }

    /** Ends the note: the sound's file is given back through the unmapper. */
    void reset() KOBU_NONBLOCKING;

    /** The voice wants the release-start buffer from its next advanceReadIndex() on. */
    void requestReleaseStart() noexcept                 { switchToReleaseStart.store (true); }

    /** Reads from the release position on to the sample end, without looping (1), or normally (0). */
    void setReadMode (int mode) noexcept                { readMode.store (mode); }
    int getReadMode() const noexcept                    { return readMode.load(); }

    void setBufferSize (int numSamples);
    void setMinimumBufferSize (int numSamples);
    void setStreamingBufferDataType (bool shouldBeFloat);

    /** Runs every request at once on the calling thread (offline rendering). */
    void setNonRealtime (bool shouldBeNonRealtime) noexcept { nonRealtime.store (shouldBeNonRealtime); }
    bool isNonRealtime() const noexcept                 { return nonRealtime.load(); }
    SampleThreadPool* getPool() const noexcept          { return pool; }

    /** The largest disk load (fill time over time between fills) since the last call. */
    float getDiskUsage() noexcept                       { return diskUsage.exchange (0.0f); }

    int getStreamingBufferSize() const noexcept         { return b1->getNumSamples(); }
    bool isStreamingBufferFloat() const noexcept        { return b1->isFloatingPoint(); }
    double getReadIndex() const noexcept                { return readIndexDouble; }
    const mavo::MavoSampleBuffer* getReadBuffer() const noexcept  { return readBuffer.load(); }
    const mavo::MavoSampleBuffer* getWriteBuffer() const noexcept { return writeBuffer.load(); }
    StreamingSamplerSound* getSound() const noexcept    { return sound.load(); }
    bool isEntireSampleLoaded() const noexcept          { return entireSampleLoaded; }

    JobStatus run() override;

    /** Starts loading the members that a span reads into the cache (see
        ModulatorSynthVoice::prefetchRenderState()). Changes nothing.
    */
    void prefetchRenderState() const noexcept
    {
       #if defined (__GNUC__)
        __builtin_prefetch (&sound);
        __builtin_prefetch (&entireSampleLoaded);
       #endif
    }

    /** Starts loading the read buffer's own members (its format, size and channels) from its
        address; it reads the loader's members, so call it once prefetchRenderState()'s lines
        have arrived. Changes nothing.
    */
    void prefetchRenderData() const noexcept;

    /** Starts loading the first lines of each channel that the next span reads, from the read
        position on: the interpolation asks for the rest as it starts. It reads the read
        buffer's members, so call it once prefetchRenderData()'s lines have arrived. Changes
        nothing.
    */
    void prefetchFirstSamples() const noexcept;

private:
    /** Gives the sound's file back on the loading thread once no voice streams from it. */
    class Unmapper : public SampleThreadPool::Job
    {
    public:
        explicit Unmapper (SampleLoader& owner) : Job ("Unmapper"), loader (owner) {}

        JobStatus run() override;
        void detach() noexcept                      { detachFromPool(); }

        std::atomic<StreamingSamplerSound*> sound { nullptr };

    private:
        SampleLoader& loader;
    };

    /** advanceReadIndex() and getBufferForRead() beyond their usual case: the switch to the
        release start, the swap of the buffers, a loop in memory, a span across the buffer's end.
    */
    bool moveReadIndex (double uptime) KOBU_NONBLOCKING;
    ReadPosition assembleBufferForRead (mavo::MavoSampleBuffer& temp, double numSamplesNeeded) KOBU_NONBLOCKING;
    bool requestNextPart() noexcept;
    void assertBufferSize();
    void releaseSound (StreamingSamplerSound* s) noexcept;
    /** One voice less streams from the sound; with closeFilesWhenIdle, a single file whose
        last voice this was is closed (on the loading thread only).
    */
    static void releaseVoiceOf (StreamingSamplerSound& s, bool closeFilesWhenIdle);

    /** A looping sound with a release start that is wholly in memory keeps its plain sample
        there; the voice reads it through the sound, which applies the loop.
    */
    static bool readsThroughSound (const StreamingSamplerSound& s) noexcept
    {
        return s.isLoopEnabled() && s.getLoopEnd() > s.getLoopStart() && s.isReleaseStartActive();
    }

    static double now() noexcept;

    SampleThreadPool* pool;
    Unmapper unmapper { *this };
    juce::CriticalSection lock;

    static inline std::atomic<juce::int64> numLateBuffers { 0 };

    // What the voice's every span reads, side by side (prefetchRenderState()).
    std::atomic<StreamingSamplerSound*> sound { nullptr };
    std::atomic<const mavo::MavoSampleBuffer*> readBuffer { nullptr };
    std::atomic<mavo::MavoSampleBuffer*> writeBuffer { nullptr };
    double readIndexDouble = 0.0;
    double lastSwapPosition = 0.0;
    std::atomic<int> readMode { 0 };
    std::atomic<bool> switchToReleaseStart { false };
    std::atomic<bool> isReadingFromDisk { false };
    bool entireSampleLoaded = false;

    std::atomic<bool> nonRealtime { false };
    std::atomic<bool> cancelled { false };
    std::atomic<bool> buffersNeedClearing { false };    // made and not yet cleared: cleared at the next note

    int bufferSize = 4096;
    int minimumBufferSize = 0;
    std::atomic<int> positionInSampleFile { 0 };
    std::atomic<bool> countedAsVoice { false };

    std::unique_ptr<mavo::MavoSampleBuffer> b1, b2;

    std::atomic<float> diskUsage { 0.0f };
    double lastCallToRequestData = 0.0;

    JUCE_DECLARE_NON_COPYABLE (SampleLoader)
};

} // namespace kobu
